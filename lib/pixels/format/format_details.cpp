// The process-wide cache of immutable per-format details records.
//
// Surfaces keep pointers to these records and may outlive VYN_Quit (they need no VYN_Init),
// so the cache is never torn down: records stay valid until the process exits.
#include "VYN_internal.h"

#include "pixels/format/format_internal.h"

namespace {

VYN_InitState g_details_init;
VYN_HashTable *g_details_cache = nullptr;

static_assert(sizeof(VYN_PixelFormatDetails) == 32, "the details record is 32 bytes");

VYN_HashTable *DetailsCache()
{
    if (VYN_ShouldInit(&g_details_init)) {
        g_details_cache = HashTable_Create(32, true, HashTable_HashID, HashTable_MatchID, nullptr, nullptr);
        // A failed creation stays uninitialised so a later call can retry.
        VYN_SetInitialized(&g_details_init, g_details_cache != nullptr);
    }
    return g_details_cache;
}

void MaskBitsAndShift(uint32_t mask, uint8_t *bits, uint8_t *shift)
{
    *bits = 0;
    *shift = 0;
    if (mask == 0) {
        return;
    }
    uint8_t s = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    uint8_t n = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++n;
    }
    *bits = n;
    *shift = s;
}

bool FillDetails(VYN_PixelFormat format, VYN_PixelFormatDetails *details)
{
    int bpp = 0;
    uint32_t R = 0, G = 0, B = 0, A = 0;
    if (!VYN_GetMasksForPixelFormat(format, &bpp, &R, &G, &B, &A)) {
        return false;
    }
    VYN_zerop(details);
    details->format = format;
    details->bits_per_pixel = static_cast<uint8_t>(bpp);
    details->bytes_per_pixel = static_cast<uint8_t>((bpp + 7) / 8);
    details->Rmask = R;
    details->Gmask = G;
    details->Bmask = B;
    details->Amask = A;
    MaskBitsAndShift(R, &details->Rbits, &details->Rshift);
    MaskBitsAndShift(G, &details->Gbits, &details->Gshift);
    MaskBitsAndShift(B, &details->Bbits, &details->Bshift);
    MaskBitsAndShift(A, &details->Abits, &details->Ashift);
    return true;
}

const void *Key(VYN_PixelFormat format)
{
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(static_cast<uint32_t>(format)));
}

} // namespace

const VYN_PixelFormatDetails *VYN_GetPixelFormatDetails(VYN_PixelFormat format)
{
    VYN_HashTable *cache = DetailsCache();
    if (!cache) {
        return nullptr;
    }

    const void *found = nullptr;
    if (HashTable_Find(cache, Key(format), &found)) {
        return static_cast<const VYN_PixelFormatDetails *>(found);
    }

    vyn::MallocPtr<VYN_PixelFormatDetails> details(
        static_cast<VYN_PixelFormatDetails *>(VYN_malloc(sizeof(VYN_PixelFormatDetails))));
    if (!details || !FillDetails(format, details.get())) {
        return nullptr;
    }
    if (HashTable_Insert(cache, Key(format), details.get(), false)) {
        return details.release();
    }
    // Another thread inserted the same code first: its record is the one everybody uses.
    if (HashTable_Find(cache, Key(format), &found)) {
        VYN_ClearError();
        return static_cast<const VYN_PixelFormatDetails *>(found);
    }
    return nullptr;
}

void VYN_QuitPixelFormatDetails(void)
{
    // Nothing to free: live surfaces may still point into the cache (see the file comment).
}
