/*
 * Walks the central directory in two stages. FindDirectory reads the records at the end of the
 * archive to learn where the directory starts and how many entries it has;
 * Zip_ReadCentralDirectory then seeks to one entry header after another and passes each entry to
 * the callback. Both go through Reader, which turns a short read into a failure, and through
 * helpers that decode fields byte by byte, whatever the host's byte order.
 */
#include "VYN_internal.h"

#include "io/zip/zip_central_directory.h"

// The archive is trusted for nothing: every offset is range-checked before it is used and
// every field is read from a bounded local buffer.

namespace {

constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr size_t kCentralHeaderSize = 46;
constexpr uint32_t kZip64SizeMarker = 0xFFFFFFFF;
constexpr uint16_t kZip64ExtraId = 1;

uint16_t Le16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t *p)
{
    // Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
    // reach the sign bit. The bytes 50 4b 01 02 give 0x02014b50.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Le64(const uint8_t *p)
{
    return static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

class Reader {
public:
    explicit Reader(VYN_IOStream *stream) : stream_(stream) {}

    bool Seek(uint64_t offset)
    {
        if (offset > static_cast<uint64_t>(INT64_MAX)) {
            VYN_SetError("Offset beyond the end of the archive");
            return false;
        }
        return VYN_SeekIO(stream_, static_cast<int64_t>(offset), VYN_IO_SEEK_SET) == static_cast<int64_t>(offset);
    }

    bool Read(void *buffer, size_t size)
    {
        // A zero size, as for an empty name, succeeds without touching the stream.
        const size_t got = size ? VYN_ReadIO(stream_, buffer, size) : 0;
        if (got != size) {
            if (VYN_GetIOStatus(stream_) == VYN_IO_STATUS_EOF) {
                VYN_SetError("Unexpected end of archive");
            }
            return false;
        }
        return true;
    }

private:
    VYN_IOStream *stream_;
};

struct DirectoryLocation {
    bool zip64;
    uint64_t entries;
    uint64_t offset;
};

ZipDirectoryResult FindDirectory(Reader &in, int64_t size, DirectoryLocation *where)
{
    uint8_t buf[56];
    // A ZIP64 locator takes 20 bytes and sits right before the 22-byte end record, so without an
    // archive comment its signature is at size - 42.
    if (!in.Seek(static_cast<uint64_t>(size - 42)) || !in.Read(buf, 4)) {
        return ZIP_DIRECTORY_IO_ERROR;
    }
    // Without the locator the plain end record is used: its total entry count lies 12 bytes before
    // the end of the archive, and the directory offset 6 bytes after that.
    if (Le32(buf) == kZip64LocatorSignature) {
        // Locator: disk of the ZIP64 end record (4), its offset (8).
        if (!in.Read(buf, 12)) {
            return ZIP_DIRECTORY_IO_ERROR;
        }
        if (Le32(buf) != 0) {
            return ZIP_DIRECTORY_CORRUPT;
        }
        const uint64_t end_offset = Le64(buf + 4);
        // The signature, 28 bytes of unused fields, then entry count, directory size and directory
        // offset of 8 bytes each: 56 in all, the size of buf.
        if (!in.Seek(end_offset) || !in.Read(buf, 4 + 28 + 24)) {
            return ZIP_DIRECTORY_IO_ERROR;
        }
        if (Le32(buf) != kZip64EndSignature) {
            return ZIP_DIRECTORY_CORRUPT;
        }
        where->zip64 = true;
        where->entries = Le64(buf + 32);
        // buf + 40: the directory's size, not needed to walk it.
        where->offset = Le64(buf + 48);
    } else {
        // A 22-byte end record without an archive comment.
        if (!in.Seek(static_cast<uint64_t>(size - 12)) || !in.Read(buf, 10)) {
            return ZIP_DIRECTORY_IO_ERROR;
        }
        where->zip64 = false;
        where->entries = Le16(buf);
        where->offset = Le32(buf + 6);
    }
    return ZIP_DIRECTORY_OK;
}

// The 64-bit uncompressed size from a ZIP64 extra field.
ZipDirectoryResult Zip64Size(const uint8_t *extra, size_t length, uint64_t *size)
{
    size_t pos = 0;
    for (;;) {
        // pos never exceeds length, so the subtraction cannot wrap. Running out of records before
        // the ZIP64 one counts as corrupt, as does an empty extra field.
        if (length - pos < 4) {
            return ZIP_DIRECTORY_CORRUPT;
        }
        const uint16_t id = Le16(extra + pos);
        const uint16_t record = Le16(extra + pos + 2);
        pos += 4;
        if (id != kZip64ExtraId) {
            if (length - pos < record) {
                return ZIP_DIRECTORY_CORRUPT;
            }
            pos += record;
            continue;
        }
        if (record < 8 || length - pos < 8) {
            return ZIP_DIRECTORY_CORRUPT;
        }
        *size = Le64(extra + pos);
        return ZIP_DIRECTORY_OK;
    }
}

} // namespace

ZipDirectoryResult Zip_ReadCentralDirectory(VYN_IOStream *archive, ZipEntryCallback callback, void *userdata)
{
    const int64_t size = VYN_GetIOSize(archive);
    if (size < 0) {
        return ZIP_DIRECTORY_IO_ERROR;
    }
    if (size <= 21) {
        return ZIP_DIRECTORY_NO_END_RECORD;
    }
    // FindDirectory probes at size - 42, which would be negative for anything smaller and become a
    // huge unsigned offset.
    if (size < 42) {
        return ZIP_DIRECTORY_CORRUPT;
    }
    Reader in(archive);
    DirectoryLocation where;
    ZipDirectoryResult result = FindDirectory(in, size, &where);
    if (result != ZIP_DIRECTORY_OK) {
        return result;
    }
    // Names and extra fields are at most 65535 bytes; one more keeps the name terminated.
    vyn::MallocPtr<uint8_t> name(static_cast<uint8_t *>(VYN_malloc(65536)));
    vyn::MallocPtr<uint8_t> extra(static_cast<uint8_t *>(VYN_malloc(65536)));
    if (!name || !extra) {
        return ZIP_DIRECTORY_IO_ERROR;
    }
    uint64_t offset = where.offset;
    for (uint64_t i = 0; i < where.entries; ++i) {
        // Offsets only grow, so a hostile entry count ends at the archive's end.
        uint8_t header[kCentralHeaderSize];
        if (!in.Seek(offset) || !in.Read(header, sizeof(header))) {
            return ZIP_DIRECTORY_IO_ERROR;
        }
        if (Le32(header) != kCentralHeaderSignature) {
            return ZIP_DIRECTORY_CORRUPT;
        }
        const uint32_t dos_time = Le32(header + 12);
        uint64_t uncompressed = Le32(header + 24);
        const uint16_t name_length = Le16(header + 28);
        const uint16_t extra_length = Le16(header + 30);
        const uint16_t comment_length = Le16(header + 32);
        if (!in.Read(name.get(), name_length)) {
            return ZIP_DIRECTORY_IO_ERROR;
        }
        name.get()[name_length] = 0;
        // All ones in the 32-bit field mean that the real size is in the extra field, which
        // directly follows the name. In a plain archive the value is taken as it stands.
        if (where.zip64 && uncompressed == kZip64SizeMarker) {
            if (!in.Read(extra.get(), extra_length)) {
                return ZIP_DIRECTORY_IO_ERROR;
            }
            result = Zip64Size(extra.get(), extra_length, &uncompressed);
            if (result != ZIP_DIRECTORY_OK) {
                return result;
            }
        }
        ZipDirectoryEntry entry;
        // The entry borrows the name buffer, which the next round overwrites, so a callback that
        // keeps the name must copy it.
        entry.name = reinterpret_cast<const char *>(name.get());
        entry.name_length = VYN_strlen(entry.name);
        entry.uncompressed_size = uncompressed;
        entry.dos_time = dos_time;
        if (!callback(userdata, &entry)) {
            return ZIP_DIRECTORY_STOPPED;
        }
        // A 9-byte name with 28 extra bytes and no comment moves on by 46 + 9 + 28 = 83 bytes. The
        // sum cannot wrap, because Seek has already refused offsets above INT64_MAX.
        offset += kCentralHeaderSize + name_length + extra_length + comment_length;
    }
    return ZIP_DIRECTORY_OK;
}
