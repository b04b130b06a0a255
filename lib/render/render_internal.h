// The 2D renderer's records and the core's entry points for the drawing code and the backends.
#pragma once

#include "VYN_internal.h"

struct VYN_Window;
struct SoftwareYUVTexture;

// One view per draw destination: the window (main_view) and each target texture.
struct RenderView {
    int pixel_w, pixel_h;          // size drawn into, in pixels
    VYN_Rect viewport;             // render coordinates; w, h = -1: the whole output
    VYN_Rect pixel_viewport;       // derived
    VYN_Rect clip_rect;            // render coordinates, relative to the viewport
    VYN_Rect pixel_clip_rect;      // derived
    bool clipping_enabled;
    VYN_FPoint scale;              // user scale
    VYN_RendererLogicalPresentation logical_presentation_mode;
    int logical_w, logical_h;
    VYN_FRect logical_src_rect;
    VYN_FRect logical_dst_rect;
    VYN_FPoint logical_scale;
    VYN_FPoint logical_offset;
    VYN_FPoint current_scale;      // scale x logical_scale: applied to every coordinate
};

typedef enum RenderCommandType {
    RENDERCMD_NO_OP = 0,
    RENDERCMD_SETVIEWPORT = 1,
    RENDERCMD_SETCLIPRECT = 2,
    RENDERCMD_SETDRAWCOLOR = 3,
    RENDERCMD_CLEAR = 4,
    RENDERCMD_DRAW_POINTS = 5,
    RENDERCMD_DRAW_LINES = 6,
    RENDERCMD_FILL_RECTS = 7,
    RENDERCMD_COPY = 8,
    RENDERCMD_COPY_EX = 9,
    RENDERCMD_GEOMETRY = 10
} RenderCommandType;

// A queued command. The core fills every field before the backend's queue function runs;
// the backend stores its vertex data in the arena and may rewrite first/count.
struct RenderCommand {
    RenderCommandType command;
    size_t first; // offset into the vertex arena
    union {
        struct {
            VYN_Rect rect; // pixels
        } viewport;
        struct {
            bool enabled;
            VYN_Rect rect; // pixels, relative to the viewport
        } cliprect;
        struct {
            float color_scale;
            VYN_FColor color;
        } color; // SETDRAWCOLOR, CLEAR
        struct {
            size_t count;
            float color_scale;
            VYN_FColor color;
            VYN_BlendMode blend;
            VYN_Texture *texture;
            VYN_ScaleMode texture_scale_mode;
            VYN_TextureAddressMode texture_address_mode_u;
            VYN_TextureAddressMode texture_address_mode_v;
            VYN_GPURenderState *gpu_render_state;
        } draw;
    } data;
    RenderCommand *next;
};

// One backend palette per VYN_Palette per renderer, shared by the native indexed textures.
struct RenderPalette {
    int refcount;
    uint32_t version;                 // VYN_Palette version last uploaded
    uint32_t last_command_generation; // generation in which pending commands last used it
    void *internal;                   // backend data
};

struct VYN_GPURenderStateUniformBuffer {
    uint32_t slot_index;
    void *data;
    uint32_t length;
};

struct VYN_GPURenderState {
    VYN_Renderer *renderer;
    uint32_t last_command_generation;
    VYN_GPUShader *fragment_shader;
    int num_sampler_bindings;
    VYN_GPUTextureSamplerBinding *sampler_bindings;
    int num_storage_textures;
    VYN_GPUTexture **storage_textures;
    int num_storage_buffers;
    VYN_GPUBuffer **storage_buffers;
    int num_uniform_buffers;
    VYN_GPURenderStateUniformBuffer *uniform_buffers;
};

#ifdef VYN_BUILDING_LIBRARY
// The texture record; the first four members are the public ones.
struct VYN_Texture {
    VYN_PixelFormat format;
    int w, h;
    int refcount;

    VYN_Renderer *renderer;
    VYN_Colorspace colorspace;
    float SDR_white_point;
    float HDR_headroom;
    VYN_TextureAccess access;
    VYN_BlendMode blendMode;
    VYN_ScaleMode scale_mode;
    VYN_FColor color; // colour and alpha modulation
    RenderView view;  // used while the texture is the render target

    VYN_Palette *palette;
    RenderPalette *palette_resource; // native indexed textures
    uint32_t palette_version;        // wrapper of an indexed format: last blitted; 0 = stale
    VYN_Surface *palette_surface;    // wrapper of an indexed format: the indexed CPU copy

    VYN_Texture *native;             // wrapper only: the texture the backend draws
    SoftwareYUVTexture *yuv;         // wrapper of a YUV format the backend lacks
    void *pixels;                    // streaming wrapper of a general format: staging buffer
    int pitch;
    VYN_Rect locked_rect;
    VYN_Surface *locked_surface;

    uint32_t last_command_generation;
    VYN_PropertiesID props;
    void *internal; // backend data
    VYN_Texture *prev, *next;

    bool backend_created; // the backend's CreateTexture succeeded: DestroyTexture must run
};
#endif

// The backend-independent renderer record. Backends fill the operation table in their create
// function; an empty slot means "not supported".
struct VYN_Renderer {
    void (*WindowEvent)(VYN_Renderer *renderer, const VYN_WindowEvent *event);
    bool (*GetOutputSize)(VYN_Renderer *renderer, int *w, int *h);
    bool (*SupportsBlendMode)(VYN_Renderer *renderer, VYN_BlendMode blendMode);
    bool (*CreateTexture)(VYN_Renderer *renderer, VYN_Texture *texture, VYN_PropertiesID create_props);
    bool (*QueueSetViewport)(VYN_Renderer *renderer, RenderCommand *cmd);
    bool (*QueueSetDrawColor)(VYN_Renderer *renderer, RenderCommand *cmd);
    bool (*QueueDrawPoints)(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FPoint *points, int count);
    bool (*QueueDrawLines)(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FPoint *points, int count);
    bool (*QueueFillRects)(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FRect *rects, int count);
    bool (*QueueCopy)(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *texture, const VYN_FRect *srcrect,
                      const VYN_FRect *dstrect);
    bool (*QueueCopyEx)(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *texture,
                        const VYN_FRect *srcquad, const VYN_FRect *dstrect, double angle, const VYN_FPoint *center,
                        VYN_FlipMode flip, float scale_x, float scale_y);
    bool (*QueueGeometry)(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *texture, const float *xy,
                          int xy_stride, const VYN_FColor *color, int color_stride, const float *uv,
                          int uv_stride, int num_vertices, const void *indices, int num_indices, int size_indices,
                          float scale_x, float scale_y);
    void (*InvalidateCachedState)(VYN_Renderer *renderer);
    bool (*RunCommandQueue)(VYN_Renderer *renderer, RenderCommand *cmd, void *vertices, size_t vertsize);
    bool (*CreatePalette)(VYN_Renderer *renderer, RenderPalette *palette);
    bool (*UpdatePalette)(VYN_Renderer *renderer, RenderPalette *palette, int ncolors, const VYN_Color *colors);
    void (*DestroyPalette)(VYN_Renderer *renderer, RenderPalette *palette);
    bool (*ChangeTexturePalette)(VYN_Renderer *renderer, VYN_Texture *texture);
    bool (*UpdateTexture)(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_Rect *rect, const void *pixels,
                          int pitch);
    bool (*UpdateTextureYUV)(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_Rect *rect,
                             const uint8_t *Yplane, int Ypitch, const uint8_t *Uplane, int Upitch,
                             const uint8_t *Vplane, int Vpitch);
    bool (*UpdateTextureNV)(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_Rect *rect,
                            const uint8_t *Yplane, int Ypitch, const uint8_t *UVplane, int UVpitch);
    bool (*LockTexture)(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_Rect *rect, void **pixels,
                        int *pitch);
    void (*UnlockTexture)(VYN_Renderer *renderer, VYN_Texture *texture);
    bool (*SetRenderTarget)(VYN_Renderer *renderer, VYN_Texture *texture);
    VYN_Surface *(*RenderReadPixels)(VYN_Renderer *renderer, const VYN_Rect *rect);
    bool (*RenderPresent)(VYN_Renderer *renderer);
    void (*DestroyTexture)(VYN_Renderer *renderer, VYN_Texture *texture);
    void (*DestroyRenderer)(VYN_Renderer *renderer);
    bool (*SetVSync)(VYN_Renderer *renderer, int vsync);
    void *(*GetMetalLayer)(VYN_Renderer *renderer);
    void *(*GetMetalCommandEncoder)(VYN_Renderer *renderer);
    bool (*AddVulkanRenderSemaphores)(VYN_Renderer *renderer, uint32_t wait_stage_mask, int64_t wait_semaphore,
                                      int64_t signal_semaphore);

    const char *name;
    VYN_PixelFormat *texture_formats; // zero-terminated; add through VYN_AddSupportedTextureFormat
    int num_texture_formats;

    bool software;
    bool npot_texture_wrap_unsupported;

    VYN_Window *window;

    bool hidden;
    bool wanted_vsync;
    bool simulate_vsync;
    uint64_t simulate_vsync_interval_ns;
    uint64_t last_present;

    RenderView *view; // &main_view, or the target texture's view
    RenderView main_view;

    VYN_FPoint dpi_scale;

    int line_method; // 0 points, 1 lines, 2 geometry
    VYN_ScaleMode scale_mode;

    VYN_Texture *textures;
    VYN_Texture *target;
    VYN_Mutex *target_mutex;

    VYN_HashTable *palettes; // VYN_Palette * -> RenderPalette *

    VYN_Colorspace output_colorspace;
    float SDR_white_point;
    float HDR_headroom;
    float desired_color_scale;
    float color_scale;

    VYN_FColor color;
    VYN_BlendMode blendMode;

    VYN_TextureAddressMode texture_address_mode_u;
    VYN_TextureAddressMode texture_address_mode_v;

    VYN_GPURenderState *gpu_render_state;

    RenderCommand *render_commands;
    RenderCommand *render_commands_tail;
    RenderCommand *render_commands_pool;
    uint32_t render_command_generation;

    VYN_FColor last_queued_color;
    float last_queued_color_scale;
    VYN_Rect last_queued_viewport;
    VYN_Rect last_queued_cliprect;
    bool last_queued_cliprect_enabled;
    bool color_queued;
    bool viewport_queued;
    bool cliprect_queued;

    void *vertex_data;
    size_t vertex_data_used;
    size_t vertex_data_allocation;

    bool transparent_window;
    VYN_Surface *shape_surface;
    VYN_Texture *shape_texture;

    VYN_PropertiesID props;
    VYN_Texture *debug_char_texture_atlas;

    bool destroyed;
    void *internal; // backend data
    VYN_Renderer *next;
};

// A driver-table entry: create fills the renderer's operation table for the window (or for no
// window: offscreen GPU). A failed create must leave the record as it found it.
struct RenderDriver {
    bool (*CreateRenderer)(VYN_Renderer *renderer, VYN_Window *window, VYN_PropertiesID create_props);
    const char *name;
};

#include "VYN_begin_code.h"

// ---- Checks at the top of public functions ----
// False (with the error set) for an invalid or window-destroyed renderer.
bool VYN_CheckRenderer(VYN_Renderer *renderer);
// False for an invalid texture or one whose renderer was destroyed.
bool VYN_CheckTexture(VYN_Texture *texture);

// ---- Backend helpers ----
// Reads "VYN.renderer.create.output_colorspace" (default sRGB) into output_colorspace; only
// sRGB and linear sRGB are accepted ("Unsupported output colorspace").
bool VYN_SetupRendererColorspace(VYN_Renderer *renderer, VYN_PropertiesID props);
// Appends a format to texture_formats and republishes "VYN.renderer.texture_formats".
bool VYN_AddSupportedTextureFormat(VYN_Renderer *renderer, VYN_PixelFormat format);
// True when the current target (texture, else the output) is in linear sRGB.
bool VYN_RenderingLinearSpace(VYN_Renderer *renderer);

// ---- Queue entry points for the drawing code ----
// Each queues viewport/clip/colour state as needed, then one draw command, and calls the
// matching backend slot (which must exist: the caller chooses the fallback). The coordinates
// are already in pixels (multiplied by current_scale) except where noted. On failure the
// command is turned into a NO_OP and false is returned with the error set.
bool QueueCmdClear(VYN_Renderer *renderer);
bool QueueCmdDrawPoints(VYN_Renderer *renderer, const VYN_FPoint *points, int count);
bool QueueCmdDrawLines(VYN_Renderer *renderer, const VYN_FPoint *points, int count);
bool QueueCmdFillRects(VYN_Renderer *renderer, const VYN_FRect *rects, int count);
// texture must be the native texture; the caller stamps its last_command_generation through
// the preparation step below.
bool QueueCmdCopy(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect, const VYN_FRect *dstrect);
// dstrect unscaled; scale_x/scale_y are current_scale.
bool QueueCmdCopyEx(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcquad,
                    const VYN_FRect *dstrect, double angle, const VYN_FPoint *center, VYN_FlipMode flip,
                    float scale_x, float scale_y);
// xy unscaled; scale_x/scale_y are applied by the backend. Address modes go into the command.
// No SETDRAWCOLOR is queued for geometry (the colours travel with the vertices).
bool QueueCmdGeometry(VYN_Renderer *renderer, VYN_Texture *texture, const float *xy, int xy_stride,
                      const VYN_FColor *color, int color_stride, const float *uv, int uv_stride, int num_vertices,
                      const void *indices, int num_indices, int size_indices, float scale_x, float scale_y,
                      VYN_TextureAddressMode texture_address_mode_u, VYN_TextureAddressMode texture_address_mode_v);

// Queues the current view's viewport and clip when they differ from what was queued last.
bool VYN_QueueRenderViewState(VYN_Renderer *renderer);

// Reserves numbytes in the vertex arena (alignment: 0 or a power of two). Returns the address
// and the offset in *offset, or NULL after "Out of memory". The address is valid until the next
// call; backends store the offset in cmd->first.
void *VYN_AllocateRenderVertices(VYN_Renderer *renderer, size_t numbytes, size_t alignment, size_t *offset);

// ---- Flushing ----
// Runs (or, for a hidden window, drops window-bound work of) the queue; resets the caches and
// advances the generation. True when there was nothing to do.
bool FlushRenderCommands(VYN_Renderer *renderer);
// Flushes when pending commands still use the texture / palette / render state.
bool FlushRenderCommandsIfTextureNeeded(VYN_Texture *texture);
bool FlushRenderCommandsIfPaletteNeeded(VYN_Renderer *renderer, RenderPalette *palette);
bool FlushRenderCommandsIfGPURenderStateNeeded(VYN_GPURenderState *state);

// ---- Texture draws ----
// The preparation every texture draw runs on the texture the application passed: refreshes
// the palette (native or wrapper) and returns the texture to draw (the native counterpart),
// stamping its last_command_generation. NULL with the error set on failure.
VYN_Texture *VYN_PrepareTextureDraw(VYN_Texture *texture);

// ---- View helpers ----
// The current view's viewport in render units: {0, 0, w, h} where a whole-output side is
// pixel_w / current_scale (the default destination of draws).
void VYN_GetRenderViewportInCurrentUnits(VYN_Renderer *renderer, VYN_FRect *rect);

// ---- Blend modes ----
// True for predefined modes, else asks SupportsBlendMode.
bool VYN_IsSupportedBlendMode(VYN_Renderer *renderer, VYN_BlendMode blendMode);
// Field readers; predefined modes are expanded first.
VYN_BlendFactor VYN_GetBlendModeSrcColorFactor(VYN_BlendMode blendMode);
VYN_BlendFactor VYN_GetBlendModeDstColorFactor(VYN_BlendMode blendMode);
VYN_BlendOperation VYN_GetBlendModeColorOperation(VYN_BlendMode blendMode);
VYN_BlendFactor VYN_GetBlendModeSrcAlphaFactor(VYN_BlendMode blendMode);
VYN_BlendFactor VYN_GetBlendModeDstAlphaFactor(VYN_BlendMode blendMode);
VYN_BlendOperation VYN_GetBlendModeAlphaOperation(VYN_BlendMode blendMode);

// ---- Lifecycle ----
// Destroys every renderer (VYN_Quit).
void VYN_QuitRender(void);
// Internal destroy step: the renderer becomes "destroyed" but stays registered.
void VYN_DestroyRendererWithoutFreeing(VYN_Renderer *renderer);

// Test seam (not exported): puts a driver before the built-in table, or removes it with NULL.
void VYN_TestRegisterRenderDriver(const RenderDriver *driver);

#include "VYN_end_code.h"
