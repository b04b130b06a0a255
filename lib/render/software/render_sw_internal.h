// Shared pieces of the software backend: its renderer data and the packed queue payloads.
#pragma once

#include "render/render_internal.h"

struct SW_RenderData {
    VYN_Surface *surface; // the current output; NULL: fetch the window surface again
    VYN_Surface *window;  // the window surface last obtained, or the application's surface
};

// Queue payloads in the vertex arena; every coordinate truncated to int.
struct SW_CopyPayload {
    VYN_Rect src;
    VYN_Rect dst;
};

struct SW_CopyExPayload {
    VYN_Rect src;
    VYN_Rect dst; // not yet scaled
    double angle; // degrees
    VYN_FPoint center;
    int flip;
    float scale_x, scale_y;
};

// Geometry vertices: positions in half-pixel units (scaled, truncated, then doubled).
struct SW_GeometryVertex {
    int x, y;
    VYN_Color color;
};

struct SW_TexturedVertex {
    int u, v; // texel units
    int x, y;
    VYN_Color color;
};

// The current output, fetching the window surface again when it is unknown or invalid.
VYN_Surface *SW_ActivateRenderer(VYN_Renderer *renderer);

// Queue slots (render_sw_queue.cpp).
bool SW_QueueNoOp(VYN_Renderer *renderer, RenderCommand *cmd);
bool SW_QueueDrawPoints(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FPoint *points, int count);
bool SW_QueueFillRects(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FRect *rects, int count);
bool SW_QueueCopy(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *texture, const VYN_FRect *srcrect,
                  const VYN_FRect *dstrect);
bool SW_QueueCopyEx(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *texture, const VYN_FRect *srcquad,
                    const VYN_FRect *dstrect, double angle, const VYN_FPoint *center, VYN_FlipMode flip,
                    float scale_x, float scale_y);
bool SW_QueueGeometry(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *texture, const float *xy,
                      int xy_stride, const VYN_FColor *color, int color_stride, const float *uv, int uv_stride,
                      int num_vertices, const void *indices, int num_indices, int size_indices, float scale_x,
                      float scale_y);

// Command execution (render_sw_run.cpp).
bool SW_RunCommandQueue(VYN_Renderer *renderer, RenderCommand *cmd, void *vertices, size_t vertsize);

// Copies (render_sw_copy.cpp): the texture surface already carries the command's modulation
// and blend mode; rectangles are in output pixels.
void SW_RenderCopy(VYN_Surface *surface, VYN_Surface *texture, const VYN_Rect *srcrect, const VYN_Rect *dstrect,
                   VYN_ScaleMode scale_mode);
void SW_RenderCopyEx(VYN_Surface *surface, VYN_Surface *texture, const SW_CopyExPayload *copy,
                     VYN_ScaleMode scale_mode);
// Starts fetching the output pixels a coming copy to dstrect will blend with, so they arrive
// while the current command runs (sprites are scattered over the output).
void SW_PrefetchCopyTarget(VYN_Surface *surface, const VYN_Rect *dstrect);

// Float to int without undefined behaviour: truncation, NaN as 0, saturated at +-limit.
inline int SW_Truncate(double v, int limit = 1 << 30)
{
    if (!(v == v)) return 0;
    if (v >= (double)limit) return limit;
    if (v <= -(double)limit) return -limit;
    return (int)v;
}

inline int SW_Clamp32(int64_t v)
{
    return (int)(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// Geometry positions stay within +-2^24 pixels so that edge products cannot overflow.
constexpr int SW_GEOMETRY_LIMIT = 1 << 24;

// Colour byte of a float component: round(clamp(v, 0, 1) x 255).
inline uint8_t SW_ColorByte(float v)
{
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (uint8_t)(v * 255.0f + 0.5f);
}
