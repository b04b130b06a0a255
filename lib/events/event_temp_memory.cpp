// Per-thread temporary memory: keeps strings carried by events alive until the thread that
// took the event pumps again.
#include "VYN_internal.h"

#include "events_private.h"

namespace vyn::events {

// Header in front of every block; 16 bytes keep the payload aligned like malloc's.
struct alignas(16) TempBlock {
    // Links within the one list that owns the block: a thread's, or a queue entry's while its
    // event is queued.
    TempBlock *prev;
    TempBlock *next;
};

namespace {

// Each thread's list is created on first need, and DestroyThreadList is registered to free it when
// the thread ends.
VYN_TLSID temp_tls;

void Append(TempList *list, TempBlock *block)
{
    block->prev = list->tail;
    block->next = nullptr;
    if (list->tail) {
        list->tail->next = block;
    } else {
        list->head = block;
    }
    list->tail = block;
}

// The block must be in this very list; with another list, the head or tail of the wrong one would
// be changed.
void Unlink(TempList *list, TempBlock *block)
{
    if (block->prev) {
        block->prev->next = block->next;
    } else {
        list->head = block->next;
    }
    if (block->next) {
        block->next->prev = block->prev;
    } else {
        list->tail = block->prev;
    }
    block->prev = block->next = nullptr;
}

void FreeList(TempList *list)
{
    TempBlock *block = list->head;
    while (block) {
        // Read before the free, as the link lives inside the block.
        TempBlock *next = block->next;
        VYN_free(block);
        block = next;
    }
    list->head = list->tail = nullptr;
}

void VYNCALL DestroyThreadList(void *value)
{
    TempList *list = static_cast<TempList *>(value);
    if (list) {
        FreeList(list);
        vyn::Delete(list);
    }
}

// Passing false avoids creating a list just to find it empty, so such callers must handle null.
TempList *ThreadList(bool create)
{
    TempList *list = static_cast<TempList *>(VYN_GetTLS(&temp_tls));
    if (!list && create) {
        list = vyn::New<TempList>();
        if (!list) {
            return nullptr;
        }
        if (!VYN_SetTLS(&temp_tls, list, DestroyThreadList)) {
            vyn::Delete(list);
            return nullptr;
        }
    }
    return list;
}

// Finds the block whose payload is `ptr`; searched newest first, since a poster normally
// pushes right after allocating.
TempBlock *FindBlock(TempList *list, const void *ptr)
{
    for (TempBlock *block = list->tail; block; block = block->prev) {
        // Only the exact start of the payload matches; a pointer into the middle of a temporary
        // string is not recognised.
        if (block + 1 == ptr) {
            return block;
        }
    }
    return nullptr;
}

} // namespace

// Moves a block from the calling thread's list to dst. Pointers that are not temporary blocks of
// this thread, such as string literals, are left alone, and a repeated pointer finds nothing the
// second time.
void TempMemory_Claim(TempList *dst, const void *ptr)
{
    if (!ptr) {
        return;
    }
    TempList *list = ThreadList(false);
    if (!list) {
        return;
    }
    if (TempBlock *block = FindBlock(list, ptr)) {
        Unlink(list, block);
        Append(dst, block);
    }
}

void TempMemory_GiveToThread(TempList *src)
{
    if (!src->head) {
        return;
    }
    TempList *list = ThreadList(true);
    if (!list) {
        // Nowhere to keep them alive: freeing is the only way not to leak.
        FreeList(src);
        return;
    }
    // Splices the whole chain in one step, whatever its length.
    if (list->tail) {
        list->tail->next = src->head;
        src->head->prev = list->tail;
    } else {
        list->head = src->head;
    }
    list->tail = src->tail;
    // The source must end up empty, or a recycled queue entry would still refer to blocks the
    // thread now owns.
    src->head = src->tail = nullptr;
}

// Returns how many slots of out were filled; the pointers may be null. An event type missing here
// keeps its strings in the poster's list, where that thread's next pump frees them.
int TempMemory_EventPointers(const VYN_Event *event, const void *out[2])
{
    switch (event->type) {
    case VYN_EVENT_TEXT_EDITING:
    case VYN_EVENT_TEXT_INPUT:
    case VYN_EVENT_TEXT_EDITING_CANDIDATES:
    case VYN_EVENT_CLIPBOARD_UPDATE:
        // All four keep their pointer at offset 24.
        out[0] = event->text.text;
        return 1;
    case VYN_EVENT_DROP_FILE:
    case VYN_EVENT_DROP_TEXT:
    case VYN_EVENT_DROP_BEGIN:
    case VYN_EVENT_DROP_COMPLETE:
    case VYN_EVENT_DROP_POSITION:
        out[0] = event->drop.source;
        out[1] = event->drop.data;
        return 2;
    default:
        return 0;
    }
}

// For events that never entered the queue. Unlinking before the free means two fields with the
// same pointer free it once.
void TempMemory_FreeEventBlocks(const VYN_Event *event)
{
    TempList *list = ThreadList(false);
    if (!list) {
        return;
    }
    const void *fields[2];
    const int n = TempMemory_EventPointers(event, fields);
    for (int i = 0; i < n; ++i) {
        if (fields[i]) {
            if (TempBlock *block = FindBlock(list, fields[i])) {
                Unlink(list, block);
                VYN_free(block);
            }
        }
    }
}

} // namespace vyn::events

using namespace vyn::events;

void *VYN_AllocateTemporaryMemory(size_t size)
{
    // Adding the header to a size this large would wrap around and allocate a tiny block.
    if (size > SIZE_MAX - sizeof(TempBlock)) {
        VYN_OutOfMemory();
        return nullptr;
    }
    // Obtained before the block, so a failure here leaves nothing to release.
    TempList *list = ThreadList(true);
    if (!list) {
        return nullptr;
    }
    TempBlock *block = static_cast<TempBlock *>(VYN_malloc(sizeof(TempBlock) + size));
    if (!block) {
        return nullptr;
    }
    Append(list, block);
    return block + 1;
}

char *VYN_CreateTemporaryString(const char *text)
{
    if (!text) {
        return nullptr;
    }
    // Counts the terminator: "abc" needs 4 bytes.
    const size_t len = VYN_strlen(text) + 1;
    char *copy = static_cast<char *>(VYN_AllocateTemporaryMemory(len));
    if (copy) {
        VYN_memcpy(copy, text, len);
    }
    return copy;
}

// Frees what the calling thread still owns. Blocks claimed by queued events are in the entries'
// lists and survive.
void VYN_FreeTemporaryMemory(void)
{
    if (TempList *list = ThreadList(false)) {
        FreeList(list);
    }
}
