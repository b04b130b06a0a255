// Pieces of the drawing primitives that need no renderer: the debug font, line
// rasterisation, nine-grid and tile layout, geometry input checks. The exported drawing
// calls are built on these; keeping them pure lets them be tested on their own.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "VYN_stdinc.h"
#include "VYN_rect.h"

namespace vyn::draw {

// Growable array on the allocator, with a few entries in place so that the common small
// cases (a rectangle outline, one quad) never touch the heap.
template <class T, int Inline = 16>
class Scratch {
public:
    Scratch() = default;
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    ~Scratch()
    {
        if (data_ != inline_) {
            VYN_free(data_);
        }
    }
    T *data() { return data_; }
    const T *data() const { return data_; }
    int size() const { return size_; }
    T &operator[](int i) { return data_[i]; }
    const T &operator[](int i) const { return data_[i]; }
    void clear() { size_ = 0; }

    bool reserve(int want)
    {
        if (want <= capacity_) {
            return true;
        }
        int cap = capacity_;
        while (cap < want) {
            if (cap > (1 << 29)) {
                return VYN_OutOfMemory();
            }
            cap *= 2;
        }
        T *mem;
        if (data_ == inline_) {
            mem = static_cast<T *>(VYN_malloc(sizeof(T) * (size_t)cap));
            if (mem) {
                VYN_memcpy(mem, inline_, sizeof(T) * (size_t)size_);
            }
        } else {
            mem = static_cast<T *>(VYN_realloc(data_, sizeof(T) * (size_t)cap));
        }
        if (!mem) {
            return false;
        }
        data_ = mem;
        capacity_ = cap;
        return true;
    }
    bool push(const T &v)
    {
        if (size_ == capacity_ && !reserve(size_ + 1)) {
            return false;
        }
        data_[size_++] = v;
        return true;
    }

private:
    T inline_[Inline];
    T *data_ = inline_;
    int size_ = 0;
    int capacity_ = Inline;
};

// ---- Debug font ----------------------------------------------------------------------

inline constexpr int kGlyphCount = 190;
inline constexpr int kGlyphSize = 8;
inline constexpr int kAtlasSize = 140;
inline constexpr int kAtlasColumns = 14;
inline constexpr int kAtlasCell = 10;
inline constexpr int kReplacementGlyph = 189;

// One byte per row, top row first; bit 0 is the leftmost pixel.
extern const uint8_t kDebugFont[kGlyphCount][kGlyphSize];

// Glyph drawn for a code point, or -1 when the code point only advances the pen.
int GlyphForCodepoint(uint32_t codepoint);

// Where a glyph sits in the atlas.
VYN_FRect GlyphAtlasRect(int glyph);

// Draws every glyph into a zero-filled 140x140 buffer of 32-bit pixels.
void DrawFontAtlas(uint32_t *pixels, int pitch_bytes);

// ---- Lines ---------------------------------------------------------------------------

// Result of the points method: axis-aligned runs as pre-scaled rectangles, and the pixels
// of diagonal segments as unscaled integer points.
struct LineRaster {
    Scratch<VYN_FRect> rects;
    Scratch<VYN_FPoint> points;
};

// Rasterises a polyline with exact rectangles for axis-aligned segments and Bresenham for
// the others. Diagonals are clipped to {0, 0, clip_w, clip_h}; one longer than
// max_pixels fails. Each segment includes its start and excludes its end, except the
// final segment of an open polyline, which includes both.
bool RasterizeLinesAsPoints(const VYN_FPoint *points, int count, float scale_x, float scale_y, int clip_w,
                            int clip_h, int max_pixels, LineRaster *out);

// Result of the geometry method: four corners per point and 32-bit triangle indices.
struct LineGeometry {
    Scratch<float, 32> xy;
    Scratch<int, 48> indices;
};

// Covers each point with a square of one scaled pixel and the space between consecutive
// points with the convex hull of their squares.
bool BuildLineGeometry(const VYN_FPoint *points, int count, float scale_x, float scale_y, LineGeometry *out);

// ---- Layout of textured copies --------------------------------------------------------

struct CopyPiece {
    VYN_FRect src;
    VYN_FRect dst;
};

// The nine pieces of a nine-grid in drawing order: centre, top-left, top-right,
// bottom-right, bottom-left, left, right, top, bottom edge.
void NineGridPieces(const VYN_FRect &src, float left_width, float right_width, float top_height,
                    float bottom_height, float scale, const VYN_FRect &dst, CopyPiece out[9]);

// Visits the copies that cover dst with tiles of src scaled by scale, row by row from the
// top-left, the last column and row taking the fractional remainder. Stops at the first
// visit that returns false and returns false then.
template <class Visit>
bool ForEachTile(const VYN_FRect &src, float scale, const VYN_FRect &dst, Visit &&visit)
{
    const float tile_w = src.w * scale;
    const float tile_h = src.h * scale;
    if (!(tile_w > 0.0f) || !(tile_h > 0.0f)) {
        return true;
    }
    const float cols_f = dst.w / tile_w;
    const float rows_f = dst.h / tile_h;
    const int cols = (int)VYN_floorf(cols_f);
    const int rows = (int)VYN_floorf(rows_f);
    const float frac_x = cols_f - (float)cols;
    const float frac_y = rows_f - (float)rows;
    const int last_row = frac_y > 0.0f ? rows : rows - 1;
    const int last_col = frac_x > 0.0f ? cols : cols - 1;
    for (int row = 0; row <= last_row; ++row) {
        const bool part_row = row == rows;
        CopyPiece piece;
        piece.src.y = src.y;
        piece.src.h = part_row ? src.h * frac_y : src.h;
        piece.dst.y = dst.y + (float)row * tile_h;
        piece.dst.h = part_row ? tile_h * frac_y : tile_h;
        for (int col = 0; col <= last_col; ++col) {
            const bool part_col = col == cols;
            piece.src.x = src.x;
            piece.src.w = part_col ? src.w * frac_x : src.w;
            piece.dst.x = dst.x + (float)col * tile_w;
            piece.dst.w = part_col ? tile_w * frac_x : tile_w;
            if (!visit(piece)) {
                return false;
            }
        }
    }
    return true;
}

// ---- Geometry input ---------------------------------------------------------------------

// True when any texture coordinate on the axis (0 = u, 1 = v) lies outside [0, 1] or is
// not a number: such geometry asks for wrapping.
bool TexcoordsNeedWrap(const float *uv, int uv_stride, int num_vertices, int axis);

// True when every index is below num_vertices. size_indices is 1, 2 or 4.
bool IndicesInBounds(const void *indices, int num_indices, int size_indices, int num_vertices);

inline bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

inline int IndexAt(const void *indices, int size_indices, int i)
{
    switch (size_indices) {
    case 1: return ((const uint8_t *)indices)[i];
    case 2: return ((const uint16_t *)indices)[i];
    default: return (int)((const uint32_t *)indices)[i];
    }
}

} // namespace vyn::draw
