// The generic stream object: interface checks, status word, size by seeking, printf and the
// whole-stream load and save, over application-defined stream kinds.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "VYN.h"

namespace {

// The streams here run on callbacks over a Scripted record on the test's own stack, so each must
// be closed before that record goes out of scope.
class IOStreamInterfaceTest : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

// A scripted stream: reads hand out `data` in pieces, with "not ready" answers in between;
// only a seek is offered for the size when `seekable`.
struct Scripted {
    std::string data;
    // Shared by ScriptedRead and ScriptedSeek; tests also set it directly to rewind a stream that
    // offers no seek.
    size_t pos = 0;
    int not_ready_every = 0; // every n-th call answers "not ready" (0: never)
    // Counts reads and writes together and drives not_ready_every; seeks and closes don't count.
    int calls = 0;
    // Upper limit for one transfer, so a larger request comes back short without being at the end.
    size_t piece = 700;
    std::string written;
    bool close_result = true;
    int closes = 0;
};

// Gives the smallest of the request, the piece and what is left. With 3000 bytes and a piece of
// 700, a request of 1024 gets 700 and no status, since data remains.
size_t VYNCALL ScriptedRead(void *userdata, void *ptr, size_t size, VYN_IOStatus *status)
{
    Scripted *s = static_cast<Scripted *>(userdata);
    ++s->calls;
    // With not_ready_every at 2, calls 2, 4, 6 and so on transfer nothing. The status is what
    // tells this zero apart from the end of the data.
    if (s->not_ready_every && s->calls % s->not_ready_every == 0) {
        *status = VYN_IO_STATUS_NOT_READY;
        return 0;
    }
    size_t n = std::min({ size, s->piece, s->data.size() - s->pos });
    memcpy(ptr, s->data.data() + s->pos, n);
    s->pos += n;
    // Both conditions are needed: a short piece in the middle isn't the end, and a request that is
    // met in full reports nothing even when it takes the last byte. EOF then comes with the next
    // call.
    if (n < size && s->pos == s->data.size()) {
        *status = VYN_IO_STATUS_EOF;
    }
    return n;
}

// Accepts at most one piece per call and appends it to written, so a caller has to go on from the
// returned count. It leaves the status alone on a partial write.
size_t VYNCALL ScriptedWrite(void *userdata, const void *ptr, size_t size, VYN_IOStatus *status)
{
    Scripted *s = static_cast<Scripted *>(userdata);
    ++s->calls;
    if (s->not_ready_every && s->calls % s->not_ready_every == 0) {
        *status = VYN_IO_STATUS_NOT_READY;
        return 0;
    }
    const size_t n = std::min(size, s->piece);
    s->written.append(static_cast<const char *>(ptr), n);
    return n;
}

// Neither end is clamped, and ScriptedRead subtracts pos from the data size, so tests must seek
// within the data.
int64_t VYNCALL ScriptedSeek(void *userdata, int64_t offset, VYN_IOWhence whence)
{
    Scripted *s = static_cast<Scripted *>(userdata);
    int64_t base = whence == VYN_IO_SEEK_SET ? 0 : whence == VYN_IO_SEEK_CUR ? int64_t(s->pos) : int64_t(s->data.size());
    s->pos = size_t(base + offset);
    return int64_t(s->pos);
}

bool VYNCALL ScriptedClose(void *userdata)
{
    Scripted *s = static_cast<Scripted *>(userdata);
    ++s->closes;
    // Sets its own message so that a test can see it come through VYN_CloseIO unchanged.
    if (!s->close_result) {
        VYN_SetError("close failed on purpose");
    }
    return s->close_result;
}

// Fails without touching the status, which leaves it to VYN_FlushIO to turn that into ERROR.
bool VYNCALL FailingFlush(void *, VYN_IOStatus *)
{
    return false;
}

// Initialises first and fills in callbacks afterwards, because the initialiser sets the version
// and leaves the callbacks null. Tests add write, seek or flush to the result before they open a
// stream with it.
VYN_IOStreamInterface ReadOnlyInterface()
{
    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    iface.read = ScriptedRead;
    iface.close = ScriptedClose;
    return iface;
}

TEST_F(IOStreamInterfaceTest, InterfaceRecordIsVersionedBySize)
{
    // The figure assumes 8-byte pointers. Adding a callback changes it, and with it the version
    // that VYN_OpenIO checks.
    EXPECT_EQ(sizeof(VYN_IOStreamInterface), 56u);
    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    EXPECT_EQ(iface.version, 56u);
    EXPECT_EQ(iface.read, nullptr);
}

TEST_F(IOStreamInterfaceTest, OpenRefusesMissingOrUninitialisedInterface)
{
    EXPECT_EQ(VYN_OpenIO(nullptr, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'iface' is invalid");

    // 0 is what a merely zeroed record holds, and 55 is one byte less than the real size.
    for (uint32_t version : { 0u, 55u }) {
        VYN_IOStreamInterface iface = ReadOnlyInterface();
        iface.version = version;
        EXPECT_EQ(VYN_OpenIO(&iface, nullptr), nullptr) << version;
        EXPECT_STREQ(VYN_GetError(), "Invalid interface, should be initialized with VYN_INIT_INTERFACE()");
    }
}

TEST_F(IOStreamInterfaceTest, OpenCopiesTheInterface)
{
    Scripted s;
    s.data = "abc";
    VYN_IOStreamInterface iface = ReadOnlyInterface();
    VYN_IOStream *io = VYN_OpenIO(&iface, &s);
    ASSERT_NE(io, nullptr);
    iface.read = nullptr; // the stream keeps its own copy
    char buf[3];
    EXPECT_EQ(VYN_ReadIO(io, buf, 3), 3u);
    EXPECT_TRUE(VYN_CloseIO(io));
}

TEST_F(IOStreamInterfaceTest, NullStreamAnswers)
{
    char buf[1];
    EXPECT_TRUE(VYN_CloseIO(nullptr));
    EXPECT_EQ(VYN_GetIOStatus(nullptr), VYN_IO_STATUS_ERROR);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'context' is invalid");
    // Cleared so that the next check can't pass on the message left by the previous call.
    VYN_ClearError();
    EXPECT_EQ(VYN_GetIOProperties(nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'context' is invalid");
    VYN_ClearError();
    EXPECT_EQ(VYN_ReadIO(nullptr, buf, 1), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'context' is invalid");
    EXPECT_EQ(VYN_WriteIO(nullptr, buf, 1), 0u);
    EXPECT_EQ(VYN_GetIOSize(nullptr), -1);
    EXPECT_EQ(VYN_SeekIO(nullptr, 0, VYN_IO_SEEK_SET), -1);
}

// The status names what the stream is left with: no read callback gives WRITEONLY and no write
// callback gives READONLY. Size, seek and tell simply answer -1, while a missing flush or close
// counts as success.
TEST_F(IOStreamInterfaceTest, MissingOperationsSetStatusAndUnsupported)
{
    Scripted s;
    VYN_IOStreamInterface iface;
    VYN_INIT_INTERFACE(&iface);
    VYN_IOStream *io = VYN_OpenIO(&iface, &s); // no operations at all
    ASSERT_NE(io, nullptr);
    char buf[4] = {};
    EXPECT_EQ(VYN_ReadIO(io, buf, 4), 0u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_WRITEONLY);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_EQ(VYN_WriteIO(io, buf, 4), 0u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_READONLY);
    EXPECT_EQ(VYN_GetIOSize(io), -1);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_EQ(VYN_SeekIO(io, 0, VYN_IO_SEEK_SET), -1);
    EXPECT_EQ(VYN_TellIO(io), -1);
    EXPECT_TRUE(VYN_FlushIO(io)); // no flush is success
    // The flush has reset the READONLY that the refused write left behind.
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_READY);
    EXPECT_TRUE(VYN_CloseIO(io)); // no close is success
}

TEST_F(IOStreamInterfaceTest, ReadResetsStatusAndClearsErrorFirst)
{
    Scripted s;
    s.data = "xy";
    VYN_IOStreamInterface iface = ReadOnlyInterface();
    VYN_IOStream *io = VYN_OpenIO(&iface, &s);
    ASSERT_NE(io, nullptr);
    char buf[8];
    EXPECT_EQ(VYN_ReadIO(io, buf, 8), 2u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_EOF);
    // Planted so that the test can tell a call that clears the error from one that leaves it
    // alone.
    VYN_SetError("stale");
    // A zero-byte request touches nothing.
    EXPECT_EQ(VYN_ReadIO(io, buf, 0), 0u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_EOF);
    EXPECT_STREQ(VYN_GetError(), "stale");
    // Rewinds the script itself, as this interface has no seek. The stream still holds EOF, and
    // the next nonzero read must replace it with READY.
    s.pos = 0;
    EXPECT_EQ(VYN_ReadIO(io, buf, 1), 1u);
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_READY);
    EXPECT_STREQ(VYN_GetError(), "");
    VYN_CloseIO(io);
}

// No size callback is set, so the size has to come from the seek callback. Starting at 17 rather
// than 0 shows that the old position is put back and not just the start.
TEST_F(IOStreamInterfaceTest, SizeIsFoundBySeekingAndPositionRestored)
{
    Scripted s;
    s.data = std::string(1234, 'q');
    VYN_IOStreamInterface iface = ReadOnlyInterface();
    iface.seek = ScriptedSeek;
    VYN_IOStream *io = VYN_OpenIO(&iface, &s);
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(VYN_SeekIO(io, 17, VYN_IO_SEEK_SET), 17);
    EXPECT_EQ(VYN_GetIOSize(io), 1234);
    EXPECT_EQ(VYN_TellIO(io), 17);
    VYN_CloseIO(io);
}

TEST_F(IOStreamInterfaceTest, FailingFlushThatLeftStatusReadyBecomesError)
{
    Scripted s;
    VYN_IOStreamInterface iface = ReadOnlyInterface();
    iface.flush = FailingFlush;
    VYN_IOStream *io = VYN_OpenIO(&iface, &s);
    ASSERT_NE(io, nullptr);
    EXPECT_FALSE(VYN_FlushIO(io));
    EXPECT_EQ(VYN_GetIOStatus(io), VYN_IO_STATUS_ERROR);
    VYN_CloseIO(io);
}

TEST_F(IOStreamInterfaceTest, CloseFreesStreamAndReportsCloseFailure)
{
    Scripted s;
    s.close_result = false;
    VYN_IOStreamInterface iface = ReadOnlyInterface();
    VYN_IOStream *io = VYN_OpenIO(&iface, &s);
    ASSERT_NE(io, nullptr);
    ASSERT_NE(VYN_GetIOProperties(io), 0u);
    // Asking again must not create a second group, or properties set through the first would be
    // lost.
    EXPECT_EQ(VYN_GetIOProperties(io), VYN_GetIOProperties(io)); // one group per stream
    EXPECT_FALSE(VYN_CloseIO(io)); // freed all the same (the leak checker would tell)
    EXPECT_EQ(s.closes, 1);
    EXPECT_STREQ(VYN_GetError(), "close failed on purpose");
}

TEST_F(IOStreamInterfaceTest, PrintfWritesFormattedText)
{
    VYN_IOStream *io = VYN_IOFromDynamicMem();
    ASSERT_NE(io, nullptr);
    // "width=640;" is 5 + 1 + 3 + 1 = 10 characters; the count leaves out the terminator.
    EXPECT_EQ(VYN_IOprintf(io, "%s=%d;", "width", 640), 10u);
    EXPECT_EQ(VYN_IOprintf(io, "%s", ""), 0u);
    char buf[16] = {};
    VYN_SeekIO(io, 0, VYN_IO_SEEK_SET);
    EXPECT_EQ(VYN_ReadIO(io, buf, sizeof(buf)), 10u);
    EXPECT_STREQ(buf, "width=640;");
    VYN_CloseIO(io);
}

// Each delivering call gives at most 700 bytes, so 3000 bytes need at least five of them, with an
// empty "not ready" answer after each. The loader must retry those and stop only at EOF, growing
// its buffer as it goes.
TEST_F(IOStreamInterfaceTest, LoadOfUnknownSizeWaitsOutNotReadyAndTerminates)
{
    Scripted s;
    for (int i = 0; i < 3000; ++i) {
        s.data.push_back(char('a' + i % 26));
    }
    s.not_ready_every = 2;
    VYN_IOStreamInterface iface = ReadOnlyInterface(); // no size, no seek: unknown size
    VYN_IOStream *io = VYN_OpenIO(&iface, &s);
    ASSERT_NE(io, nullptr);
    size_t size = 99;
    char *data = static_cast<char *>(VYN_LoadFile_IO(io, &size, true));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3000u);
    EXPECT_EQ(std::string(data, size), s.data);
    EXPECT_EQ(data[3000], '\0');
    EXPECT_EQ(s.closes, 1);
    VYN_free(data);
}

TEST_F(IOStreamInterfaceTest, LoadAndSaveArgumentChecks)
{
    size_t size = 5;
    EXPECT_EQ(VYN_LoadFile_IO(nullptr, &size, true), nullptr);
    // The size is set to 0 even when there is no stream to read from.
    EXPECT_EQ(size, 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src' is invalid");
    EXPECT_FALSE(VYN_SaveFile_IO(nullptr, "x", 1, true));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src' is invalid");

    // Null data with a size fails, and the stream is still closed when asked.
    Scripted s;
    VYN_IOStreamInterface iface = ReadOnlyInterface();
    iface.write = ScriptedWrite;
    VYN_IOStream *io = VYN_OpenIO(&iface, &s);
    ASSERT_NE(io, nullptr);
    EXPECT_FALSE(VYN_SaveFile_IO(io, nullptr, 4, true));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'data' is invalid");
    EXPECT_EQ(s.closes, 1);
}

// 1050 bytes in pieces of 100 take eleven accepted writes, the last of 50, and each third call is
// refused. The marked first and last bytes would show a piece that was lost, repeated or cut off.
TEST_F(IOStreamInterfaceTest, SaveRetriesNotReadyAndWritesEverything)
{
    Scripted s;
    s.not_ready_every = 3;
    s.piece = 100;
    VYN_IOStreamInterface iface = ReadOnlyInterface();
    iface.write = ScriptedWrite;
    VYN_IOStream *io = VYN_OpenIO(&iface, &s);
    ASSERT_NE(io, nullptr);
    std::string payload(1050, 'z');
    payload[0] = 'A';
    payload[1049] = 'Z';
    EXPECT_TRUE(VYN_SaveFile_IO(io, payload.data(), payload.size(), false));
    EXPECT_EQ(s.written, payload);
    // The false passed above leaves the stream open, so the test closes it itself.
    EXPECT_EQ(s.closes, 0);
    VYN_CloseIO(io);
}

// A zero write is retried only while the status is NOT_READY. Here it is READONLY, so the save
// must give up rather than loop for ever.
TEST_F(IOStreamInterfaceTest, SaveFailsOnZeroWriteWithOtherStatus)
{
    VYN_IOStream *io = VYN_IOFromConstMem("abc", 3); // no write operation
    ASSERT_NE(io, nullptr);
    EXPECT_FALSE(VYN_SaveFile_IO(io, "xyz", 3, true));
}

} // namespace
