// YUV -> YUV: copies, chroma plane rearrangements and packed <-> 4:2:0 conversion.
#include "VYN_internal.h"

#include "pixels/yuv/yuv_internal.h"

namespace {

// P010 is left out on purpose of the flow here: its samples are two bytes wide, so it can be
// copied to itself by Copy but matches no conversion path and ends in the unsupported error.
bool IsPlanar2x2(uint32_t f)
{
    return f == VYN_PIXELFORMAT_IYUV || f == VYN_PIXELFORMAT_YV12 || f == VYN_PIXELFORMAT_NV12 ||
           f == VYN_PIXELFORMAT_NV21;
}
// In these formats four bytes carry two neighbouring pixels that share one U and one V, and each
// row has chroma of its own.
bool IsPacked4(uint32_t f)
{
    return f == VYN_PIXELFORMAT_YUY2 || f == VYN_PIXELFORMAT_UYVY || f == VYN_PIXELFORMAT_YVYU;
}
// Distance in bytes from one U sample to the next, and likewise for V: 2 where both are
// interleaved in one plane, 1 where each has its own. P010 also yields 1, so callers must deal
// with it before asking.
int ChromaStep(uint32_t f) { return (f == VYN_PIXELFORMAT_NV12 || f == VYN_PIXELFORMAT_NV21) ? 2 : 1; }

// Byte offsets of Y0, U, Y1, V within one packed pair of pixels.
struct PackedOrder {
    // For UYVY the values 1, 0, 3, 2 mean that byte 0 is U, byte 1 is Y0, byte 2 is V and byte 3
    // is Y1.
    int y0, u, y1, v;
};
PackedOrder OrderOf(uint32_t f)
{
    switch (f) {
    case VYN_PIXELFORMAT_UYVY:
        return { 1, 0, 3, 2 };
    case VYN_PIXELFORMAT_YVYU:
        return { 0, 3, 2, 1 };
    // This is the YUY2 order. Callers check IsPacked4 first, so no other format arrives here.
    default:
        return { 0, 1, 2, 3 };
    }
}

struct Planes {
    uint8_t *y, *u, *v;
    // Strides in bytes. U and V share uvs, also when they are interleaved and their pointers lie
    // within the same plane.
    int ys, uvs;
};

// The const is cast away so that one struct can describe either side; planes obtained from a
// source must only be read. On failure the plane pointers in out are not set, so callers return at
// once.
bool PlanesOf(int w, int h, uint32_t f, const void *p, int pitch, Planes *out)
{
    const uint8_t *y, *u, *v;
    if (!VYN_GetYUVPlanes(w, h, (VYN_PixelFormat)f, p, pitch, &y, &u, &v, &out->ys, &out->uvs)) return false;
    out->y = const_cast<uint8_t *>(y);
    out->u = const_cast<uint8_t *>(u);
    out->v = const_cast<uint8_t *>(v);
    return true;
}

void CopyRows(const uint8_t *s, int sp, uint8_t *d, int dp, size_t bytes, int rows)
{
    // The casts compute row offsets at pointer width, which avoids int overflow on large pictures.
    // memmove allows a row to be copied onto itself.
    for (int r = 0; r < rows; ++r) VYN_memmove(d + (ptrdiff_t)r * dp, s + (ptrdiff_t)r * sp, bytes);
}

bool Copy(int w, int h, uint32_t f, const void *src, int src_pitch, void *dst, int dst_pitch)
{
    if (!VYN_IsYUVFormat(f)) {
        return VYN_SetError("VYN_ConvertPixels_YUV_to_YUV_Copy: Unsupported YUV format: %s",
                            VYN_GetPixelFormatName((VYN_PixelFormat)f));
    }
    // Chroma sizes round up so that an odd last column or row keeps its sample: a 5x3 picture has
    // 3x2 chroma samples.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    if (IsPacked4(f)) {
        // An odd last pixel still occupies a whole four-byte group, so a row of width 5 is 12
        // bytes long.
        CopyRows(static_cast<const uint8_t *>(src), src_pitch, static_cast<uint8_t *>(dst), dst_pitch,
                 (size_t)cw * 4, h);
        return true;
    }
    Planes s, d;
    if (!PlanesOf(w, h, f, src, src_pitch, &s) || !PlanesOf(w, h, f, dst, dst_pitch, &d)) return false;
    // Samples take two bytes, so a U and V pair takes four. This test must precede the ChromaStep
    // one, which would send P010 to the one-byte planar branch.
    if (f == VYN_PIXELFORMAT_P010) {
        CopyRows(s.y, s.ys, d.y, d.ys, (size_t)w * 2, h);
        CopyRows(s.u, s.uvs, d.u, d.uvs, (size_t)cw * 4, ch);
    } else if (ChromaStep(f) == 2) {
        CopyRows(s.y, s.ys, d.y, d.ys, (size_t)w, h);
        // The interleaved plane begins with U in NV12 and with V in NV21. Starting at whichever
        // comes first lets one copy move both.
        CopyRows(f == VYN_PIXELFORMAT_NV12 ? s.u : s.v, s.uvs, f == VYN_PIXELFORMAT_NV12 ? d.u : d.v, d.uvs,
                 (size_t)cw * 2, ch);
    } else {
        CopyRows(s.y, s.ys, d.y, d.ys, (size_t)w, h);
        CopyRows(s.u, s.uvs, d.u, d.uvs, (size_t)cw, ch);
        CopyRows(s.v, s.uvs, d.v, d.uvs, (size_t)cw, ch);
    }
    return true;
}

// Luma is moved unchanged and chroma is rewritten sample by sample. The separate source and
// destination steps let one loop serve each pairing of the four formats.
bool Planar2x2(int w, int h, uint32_t sf, const void *src, int src_pitch, uint32_t df, void *dst, int dst_pitch)
{
    Planes s, d;
    if (!PlanesOf(w, h, sf, src, src_pitch, &s) || !PlanesOf(w, h, df, dst, dst_pitch, &d)) return false;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    const bool in_place = src == dst;
    // In place, luma already sits where the destination expects it, provided both pitches agree.
    if (!in_place) CopyRows(s.y, s.ys, d.y, d.ys, (size_t)w, h);

    int sstep = ChromaStep(sf), sstride = s.uvs;
    vyn::MallocPtr<uint8_t> saved;
    if (in_place) {
        // The destination chroma overlaps the source's: take a copy of the source first.
        saved.reset(static_cast<uint8_t *>(VYN_malloc((size_t)cw * ch * 2 + 1)));
        if (!saved) return false;
        // The copy is tightly packed, all U and then all V. For 5x3 that is 6 bytes of U, 6 of V
        // from offset 6, and one spare byte that keeps the request above zero for an empty
        // picture.
        uint8_t *su = saved.get(), *sv = saved.get() + (size_t)cw * ch;
        for (int r = 0; r < ch; ++r) {
            for (int i = 0; i < cw; ++i) {
                su[r * cw + i] = s.u[(ptrdiff_t)r * s.uvs + i * sstep];
                sv[r * cw + i] = s.v[(ptrdiff_t)r * s.uvs + i * sstep];
            }
        }
        // From here the source is the saved copy, so step and stride must change with the
        // pointers. The buffer is owned by saved and lives until the function returns.
        s.u = su;
        s.v = sv;
        sstep = 1;
        sstride = cw;
    }
    const int dstep = ChromaStep(df);
    for (int r = 0; r < ch; ++r) {
        const uint8_t *su = s.u + (ptrdiff_t)r * sstride, *sv = s.v + (ptrdiff_t)r * sstride;
        uint8_t *du = d.u + (ptrdiff_t)r * d.uvs, *dv = d.v + (ptrdiff_t)r * d.uvs;
        for (int i = 0; i < cw; ++i) {
            const uint8_t cu = su[i * sstep], cv = sv[i * sstep];
            du[i * dstep] = cu;
            dv[i * dstep] = cv;
        }
    }
    return true;
}

void Packed4(int w, int h, uint32_t sf, const uint8_t *src, int src_pitch, uint32_t df, uint8_t *dst, int dst_pitch)
{
    const PackedOrder so = OrderOf(sf), dor = OrderOf(df);
    const int cw = (w + 1) / 2;
    for (int r = 0; r < h; ++r) {
        const uint8_t *s = src + (ptrdiff_t)r * src_pitch;
        uint8_t *d = dst + (ptrdiff_t)r * dst_pitch;
        for (int i = 0; i < cw; ++i) {
            // All four bytes are read before any is written, so a group can be reordered onto
            // itself when source and destination are the same buffer with equal pitches.
            const uint8_t y0 = s[i * 4 + so.y0], u = s[i * 4 + so.u], y1 = s[i * 4 + so.y1], v = s[i * 4 + so.v];
            d[i * 4 + dor.y0] = y0;
            d[i * 4 + dor.u] = u;
            d[i * 4 + dor.y1] = y1;
            d[i * 4 + dor.v] = v;
        }
    }
}

void PackedToPlanar(int w, int h, uint32_t sf, const uint8_t *src, int src_pitch, const Planes &d, int dstep)
{
    const PackedOrder so = OrderOf(sf);
    for (int r = 0; r < h; ++r) {
        const uint8_t *s = src + (ptrdiff_t)r * src_pitch;
        uint8_t *dy = d.y + (ptrdiff_t)r * d.ys;
        // Pixel 3 lies in group 1, so for YUY2 its luma is byte 4 + 2 = 6. Looping over w rather
        // than whole groups avoids writing a luma sample past an odd width.
        for (int x = 0; x < w; ++x) dy[x] = s[(x / 2) * 4 + ((x & 1) ? so.y1 : so.y0)];
    }
    const int cw = (w + 1) / 2;
    for (int r = 0; r < h; r += 2) {
        const uint8_t *s0 = src + (ptrdiff_t)r * src_pitch;
        // With an odd height the last row has no partner. It is averaged with itself, which leaves
        // its chroma unchanged and avoids reading past the source.
        const uint8_t *s1 = r + 1 < h ? s0 + src_pitch : s0;
        uint8_t *du = d.u + (ptrdiff_t)(r / 2) * d.uvs, *dv = d.v + (ptrdiff_t)(r / 2) * d.uvs;
        for (int i = 0; i < cw; ++i) {
            // The sum is formed as int, so 255 + 255 does not wrap. The division rounds down: 100
            // and 101 give 100.
            du[i * dstep] = (uint8_t)((s0[i * 4 + so.u] + s1[i * 4 + so.u]) / 2);
            dv[i * dstep] = (uint8_t)((s0[i * 4 + so.v] + s1[i * 4 + so.v]) / 2);
        }
    }
}

// An odd last pixel's second luma slot repeats its own luma.
void PlanarToPacked(int w, int h, const Planes &s, int sstep, uint32_t df, uint8_t *dst, int dst_pitch)
{
    const PackedOrder dor = OrderOf(df);
    const int cw = (w + 1) / 2;
    for (int r = 0; r < h; ++r) {
        const uint8_t *sy = s.y + (ptrdiff_t)r * s.ys;
        // Two luma rows share one chroma row, so rows 2 and 3 both read chroma row 1. Samples are
        // repeated, not interpolated.
        const uint8_t *su = s.u + (ptrdiff_t)(r / 2) * s.uvs, *sv = s.v + (ptrdiff_t)(r / 2) * s.uvs;
        uint8_t *d = dst + (ptrdiff_t)r * dst_pitch;
        for (int i = 0; i < cw; ++i) {
            d[i * 4 + dor.y0] = sy[2 * i];
            d[i * 4 + dor.y1] = 2 * i + 1 < w ? sy[2 * i + 1] : sy[2 * i];
            d[i * 4 + dor.u] = su[i * sstep];
            d[i * 4 + dor.v] = sv[i * sstep];
        }
    }
}

const char *Name(uint32_t f) { return VYN_GetPixelFormatName((VYN_PixelFormat)f); }

} // namespace

bool VYN_ConvertPixels_YUV_to_YUV(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                                  VYN_PropertiesID src_properties, const void *src, int src_pitch,
                                  VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                                  VYN_PropertiesID dst_properties, void *dst, int dst_pitch)
{
    (void)src_properties;
    (void)dst_properties;
    // Sample values are only moved or averaged, never recomputed for another colorspace, so this
    // applies even when the formats match.
    if (src_colorspace != dst_colorspace) {
        return VYN_SetError("VYN_ConvertPixels_YUV_to_YUV: colorspace conversion not supported");
    }
    if (src_format == dst_format) return Copy(width, height, src_format, src, src_pitch, dst, dst_pitch);

    if (IsPlanar2x2(src_format) && IsPlanar2x2(dst_format)) {
        return Planar2x2(width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch);
    }
    if (IsPacked4(src_format) && IsPacked4(dst_format)) {
        Packed4(width, height, src_format, static_cast<const uint8_t *>(src), src_pitch, dst_format,
                static_cast<uint8_t *>(dst), dst_pitch);
        return true;
    }
    const bool to_planar = IsPacked4(src_format) && IsPlanar2x2(dst_format);
    const bool to_packed = IsPlanar2x2(src_format) && IsPacked4(dst_format);
    if (to_planar || to_packed) {
        // The layouts place bytes differently, so writing one over the other would destroy source
        // samples that have not been read yet.
        if (src == dst) return VYN_SetError("Can't change YUV plane types in-place");
        // Describes the planar side only, whichever that is; the packed side needs just its
        // pointer and pitch.
        Planes p;
        if (to_planar) {
            if (!PlanesOf(width, height, dst_format, dst, dst_pitch, &p)) return false;
            PackedToPlanar(width, height, src_format, static_cast<const uint8_t *>(src), src_pitch, p,
                           ChromaStep(dst_format));
        } else {
            if (!PlanesOf(width, height, src_format, src, src_pitch, &p)) return false;
            PlanarToPacked(width, height, p, ChromaStep(src_format), dst_format, static_cast<uint8_t *>(dst),
                           dst_pitch);
        }
        return true;
    }
    return VYN_SetError("VYN_ConvertPixels_YUV_to_YUV: Unsupported YUV conversion: %s -> %s", Name(src_format),
                        Name(dst_format));
}
