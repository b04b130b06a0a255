/* The 2D renderer: renderers, textures and drawing. */
#ifndef VYN_render_h_
#define VYN_render_h_

#include "VYN_stdinc.h"
#include "VYN_blendmode.h"
#include "VYN_events.h"
#include "VYN_pixels.h"
#include "VYN_properties.h"
#include "VYN_rect.h"
#include "VYN_surface.h"
#include "VYN_video.h"

#include "VYN_begin_code.h"

/* Hints read by the renderer. */
#define VYN_HINT_RENDER_DRIVER      "VYN_RENDER_DRIVER"
#define VYN_HINT_RENDER_VSYNC       "VYN_RENDER_VSYNC"
#define VYN_HINT_RENDER_LINE_METHOD "VYN_RENDER_LINE_METHOD"

#define VYN_SOFTWARE_RENDERER "software"

/* Vertex of VYN_RenderGeometry: 32 bytes. */
typedef struct VYN_Vertex {
    /* Starts at byte 0 and takes 8 bytes; the colour follows at 8 and the texture coordinate at
       24, which makes 8 + 16 + 8 = 32. Uploads that rely on these offsets break if members are
       moved. */
    VYN_FPoint position;
    VYN_FColor color;
    VYN_FPoint tex_coord;
} VYN_Vertex;

/* The values are written out because they also travel as plain numbers under
   VYN_PROP_TEXTURE_CREATE_ACCESS_NUMBER; renumbering them would change what already built callers
   ask for. */
typedef enum VYN_TextureAccess {
    VYN_TEXTUREACCESS_STATIC = 0,
    VYN_TEXTUREACCESS_STREAMING = 1,
    VYN_TEXTUREACCESS_TARGET = 2
} VYN_TextureAccess;

/* Here 0 is a working mode and the invalid value is -1, so a zero-filled variable selects AUTO.
   Under AUTO, coordinates from 0 to 1 clamp, while a range from 0 to 2.5 wraps. */
typedef enum VYN_TextureAddressMode {
    VYN_TEXTURE_ADDRESS_INVALID = -1,
    VYN_TEXTURE_ADDRESS_AUTO = 0, /* wrap when a coordinate leaves [0, 1], else clamp */
    VYN_TEXTURE_ADDRESS_CLAMP = 1,
    /* Only the fractional part of a coordinate counts, so 1.25 samples the same place as 0.25. */
    VYN_TEXTURE_ADDRESS_WRAP = 2
} VYN_TextureAddressMode;

/* Decides how a logical size meets an output of another shape. A 320x240 size in a 1920x1080
   output has ratios of 6 and 4.5; as they differ, keeping the proportions and exactly filling the
   output exclude each other. */
typedef enum VYN_RendererLogicalPresentation {
    VYN_LOGICAL_PRESENTATION_DISABLED = 0,
    VYN_LOGICAL_PRESENTATION_STRETCH = 1,
    VYN_LOGICAL_PRESENTATION_LETTERBOX = 2,
    VYN_LOGICAL_PRESENTATION_OVERSCAN = 3,
    VYN_LOGICAL_PRESENTATION_INTEGER_SCALE = 4
} VYN_RendererLogicalPresentation;

/* The struct body is not given here, so applications can only hold pointers and its members may
   change without breaking their builds. */
typedef struct VYN_Renderer VYN_Renderer;

/* The first members of a texture are readable by applications (the library's own record
   continues with private members). */
#ifndef VYN_BUILDING_LIBRARY
struct VYN_Texture {
    /* These four members must match the start of the library's own record in type and order,
       because applications read that memory through this shorter view. For the same reason an
       application must not allocate, copy by value or take sizeof a texture. */
    VYN_PixelFormat format;
    int w;
    int h;
    int refcount;
};
#endif
/* Stands outside the guard so that both builds know the name; in a library build the struct stays
   incomplete until the private record defines it. */
typedef struct VYN_Texture VYN_Texture;

/* GPU objects, owned by the GPU API. */
typedef struct VYN_GPUDevice VYN_GPUDevice;
/* An incomplete type is enough because this header only handles pointers to it. Repeating an
   identical typedef is legal in C11 and C++, so another header may declare the same names. */
typedef struct VYN_GPUShader VYN_GPUShader;
typedef struct VYN_GPUTexture VYN_GPUTexture;
typedef struct VYN_GPUSampler VYN_GPUSampler;
typedef struct VYN_GPUBuffer VYN_GPUBuffer;
#ifndef VYN_GPU_TEXTURE_SAMPLER_BINDING_DEFINED
#define VYN_GPU_TEXTURE_SAMPLER_BINDING_DEFINED
/* Unlike a typedef, a struct body may appear only once per translation unit. The guard macro lets
   whichever header comes first define it, so every definition under that macro must stay
   identical. */
typedef struct VYN_GPUTextureSamplerBinding {
    VYN_GPUTexture *texture;
    VYN_GPUSampler *sampler;
} VYN_GPUTextureSamplerBinding;
#endif

/* Holds three pairs of a count and an array; a count must not exceed the entries its array really
   has. Zero-initialise the struct so that unused pairs are 0 and NULL and props means no group. */
typedef struct VYN_GPURenderStateCreateInfo {
    VYN_GPUShader *fragment_shader;
    int32_t num_sampler_bindings;
    const VYN_GPUTextureSamplerBinding *sampler_bindings;
    int32_t num_storage_textures;
    /* Points to an array of texture pointers. The const protects the array's entries, not the
       textures they refer to. */
    VYN_GPUTexture *const *storage_textures;
    int32_t num_storage_buffers;
    VYN_GPUBuffer *const *storage_buffers;
    VYN_PropertiesID props;
} VYN_GPURenderStateCreateInfo;

typedef struct VYN_GPURenderState VYN_GPURenderState;

/* Renderer creation properties. */
#define VYN_PROP_RENDERER_CREATE_NAME_STRING                               "VYN.renderer.create.name"
/* The last word of each macro tells which accessor fits: POINTER, STRING, NUMBER, FLOAT or
   BOOLEAN. Storing a value with a setter of another type gives it a different tag from the one the
   name promises. */
#define VYN_PROP_RENDERER_CREATE_WINDOW_POINTER                            "VYN.renderer.create.window"
#define VYN_PROP_RENDERER_CREATE_SURFACE_POINTER                           "VYN.renderer.create.surface"
#define VYN_PROP_RENDERER_CREATE_OUTPUT_COLORSPACE_NUMBER                  "VYN.renderer.create.output_colorspace"
#define VYN_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER                      "VYN.renderer.create.present_vsync"
#define VYN_PROP_RENDERER_CREATE_GPU_DEVICE_POINTER                        "VYN.renderer.create.gpu.device"
#define VYN_PROP_RENDERER_CREATE_GPU_SHADERS_SPIRV_BOOLEAN                 "VYN.renderer.create.gpu.shaders_spirv"
#define VYN_PROP_RENDERER_CREATE_GPU_SHADERS_DXIL_BOOLEAN                  "VYN.renderer.create.gpu.shaders_dxil"
#define VYN_PROP_RENDERER_CREATE_GPU_SHADERS_MSL_BOOLEAN                   "VYN.renderer.create.gpu.shaders_msl"
#define VYN_PROP_RENDERER_CREATE_VULKAN_INSTANCE_POINTER                   "VYN.renderer.create.vulkan.instance"
/* The surface is a number while the instance and devices are pointers, because Vulkan surfaces are
   non-dispatchable handles: 64 bits wide even where pointers have 32. */
#define VYN_PROP_RENDERER_CREATE_VULKAN_SURFACE_NUMBER                     "VYN.renderer.create.vulkan.surface"
#define VYN_PROP_RENDERER_CREATE_VULKAN_PHYSICAL_DEVICE_POINTER            "VYN.renderer.create.vulkan.physical_device"
#define VYN_PROP_RENDERER_CREATE_VULKAN_DEVICE_POINTER                     "VYN.renderer.create.vulkan.device"
/* Vulkan lets drawing and presenting use different queue families, hence two indices; they may
   also be equal. */
#define VYN_PROP_RENDERER_CREATE_VULKAN_GRAPHICS_QUEUE_FAMILY_INDEX_NUMBER "VYN.renderer.create.vulkan.graphics_queue_family_index"
#define VYN_PROP_RENDERER_CREATE_VULKAN_PRESENT_QUEUE_FAMILY_INDEX_NUMBER  "VYN.renderer.create.vulkan.present_queue_family_index"

/* Renderer properties. */
#define VYN_PROP_RENDERER_NAME_STRING                               "VYN.renderer.name"
/* Differs from the creation key only by the missing create part, yet it is a separate property: a
   value stored under one is not found under the other. */
#define VYN_PROP_RENDERER_WINDOW_POINTER                            "VYN.renderer.window"
#define VYN_PROP_RENDERER_SURFACE_POINTER                           "VYN.renderer.surface"
#define VYN_PROP_RENDERER_VSYNC_NUMBER                              "VYN.renderer.vsync"
#define VYN_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER                   "VYN.renderer.max_texture_size"
#define VYN_PROP_RENDERER_TEXTURE_FORMATS_POINTER                   "VYN.renderer.texture_formats"
#define VYN_PROP_RENDERER_TEXTURE_WRAPPING_BOOLEAN                  "VYN.renderer.texture_wrapping"
#define VYN_PROP_RENDERER_OUTPUT_COLORSPACE_NUMBER                  "VYN.renderer.output_colorspace"
#define VYN_PROP_RENDERER_HDR_ENABLED_BOOLEAN                       "VYN.renderer.HDR_enabled"
#define VYN_PROP_RENDERER_SDR_WHITE_POINT_FLOAT                     "VYN.renderer.SDR_white_point"
#define VYN_PROP_RENDERER_HDR_HEADROOM_FLOAT                        "VYN.renderer.HDR_headroom"
#define VYN_PROP_RENDERER_GPU_DEVICE_POINTER                        "VYN.renderer.gpu.device"
#define VYN_PROP_RENDERER_VULKAN_INSTANCE_POINTER                   "VYN.renderer.vulkan.instance"
#define VYN_PROP_RENDERER_VULKAN_SURFACE_NUMBER                     "VYN.renderer.vulkan.surface"
#define VYN_PROP_RENDERER_VULKAN_PHYSICAL_DEVICE_POINTER            "VYN.renderer.vulkan.physical_device"
#define VYN_PROP_RENDERER_VULKAN_DEVICE_POINTER                     "VYN.renderer.vulkan.device"
#define VYN_PROP_RENDERER_VULKAN_GRAPHICS_QUEUE_FAMILY_INDEX_NUMBER "VYN.renderer.vulkan.graphics_queue_family_index"
#define VYN_PROP_RENDERER_VULKAN_PRESENT_QUEUE_FAMILY_INDEX_NUMBER  "VYN.renderer.vulkan.present_queue_family_index"
#define VYN_PROP_RENDERER_VULKAN_SWAPCHAIN_IMAGE_COUNT_NUMBER       "VYN.renderer.vulkan.swapchain_image_count"

/* Texture creation properties. */
#define VYN_PROP_TEXTURE_CREATE_COLORSPACE_NUMBER           "VYN.texture.create.colorspace"
#define VYN_PROP_TEXTURE_CREATE_FORMAT_NUMBER               "VYN.texture.create.format"
#define VYN_PROP_TEXTURE_CREATE_ACCESS_NUMBER               "VYN.texture.create.access"
#define VYN_PROP_TEXTURE_CREATE_WIDTH_NUMBER                "VYN.texture.create.width"
#define VYN_PROP_TEXTURE_CREATE_HEIGHT_NUMBER               "VYN.texture.create.height"
#define VYN_PROP_TEXTURE_CREATE_PALETTE_POINTER             "VYN.texture.create.palette"
#define VYN_PROP_TEXTURE_CREATE_SDR_WHITE_POINT_FLOAT       "VYN.texture.create.SDR_white_point"
#define VYN_PROP_TEXTURE_CREATE_HDR_HEADROOM_FLOAT          "VYN.texture.create.HDR_headroom"
/* OpenGL ES names textures with unsigned integers, so this is a number and not a pointer. Names
   made by glGenTextures are never 0. */
#define VYN_PROP_TEXTURE_CREATE_OPENGLES2_TEXTURE_NUMBER    "VYN.texture.create.opengles2.texture"
/* Chroma can arrive as one interleaved UV texture, the arrangement VYN_UpdateNVTexture takes, or
   as separate U and V textures as in VYN_UpdateYUVTexture; the key without a suffix is for the
   remaining plane. */
#define VYN_PROP_TEXTURE_CREATE_OPENGLES2_TEXTURE_UV_NUMBER "VYN.texture.create.opengles2.texture_uv"
#define VYN_PROP_TEXTURE_CREATE_OPENGLES2_TEXTURE_U_NUMBER  "VYN.texture.create.opengles2.texture_u"
#define VYN_PROP_TEXTURE_CREATE_OPENGLES2_TEXTURE_V_NUMBER  "VYN.texture.create.opengles2.texture_v"
#define VYN_PROP_TEXTURE_CREATE_VULKAN_TEXTURE_NUMBER       "VYN.texture.create.vulkan.texture"
/* Vulkan offers no way to ask an image for its current layout, so whoever supplies the image has
   to state it. */
#define VYN_PROP_TEXTURE_CREATE_VULKAN_LAYOUT_NUMBER        "VYN.texture.create.vulkan.layout"
#define VYN_PROP_TEXTURE_CREATE_GPU_TEXTURE_POINTER         "VYN.texture.create.gpu.texture"
#define VYN_PROP_TEXTURE_CREATE_GPU_TEXTURE_UV_POINTER      "VYN.texture.create.gpu.texture_uv"
#define VYN_PROP_TEXTURE_CREATE_GPU_TEXTURE_U_POINTER       "VYN.texture.create.gpu.texture_u"
#define VYN_PROP_TEXTURE_CREATE_GPU_TEXTURE_V_POINTER       "VYN.texture.create.gpu.texture_v"

/* Texture properties. */
#define VYN_PROP_TEXTURE_COLORSPACE_NUMBER           "VYN.texture.colorspace"
#define VYN_PROP_TEXTURE_FORMAT_NUMBER               "VYN.texture.format"
#define VYN_PROP_TEXTURE_ACCESS_NUMBER               "VYN.texture.access"
#define VYN_PROP_TEXTURE_WIDTH_NUMBER                "VYN.texture.width"
#define VYN_PROP_TEXTURE_HEIGHT_NUMBER               "VYN.texture.height"
#define VYN_PROP_TEXTURE_SDR_WHITE_POINT_FLOAT       "VYN.texture.SDR_white_point"
#define VYN_PROP_TEXTURE_HDR_HEADROOM_FLOAT          "VYN.texture.HDR_headroom"
#define VYN_PROP_TEXTURE_OPENGLES2_TEXTURE_NUMBER    "VYN.texture.opengles2.texture"
#define VYN_PROP_TEXTURE_OPENGLES2_TEXTURE_UV_NUMBER "VYN.texture.opengles2.texture_uv"
#define VYN_PROP_TEXTURE_OPENGLES2_TEXTURE_U_NUMBER  "VYN.texture.opengles2.texture_u"
#define VYN_PROP_TEXTURE_OPENGLES2_TEXTURE_V_NUMBER  "VYN.texture.opengles2.texture_v"
/* The string ends in target alone, without the second texture that the macro name suggests, so use
   the macro and not a key typed by analogy. OpenGL ES needs this value because a texture can only
   be bound to the target it was first bound to. */
#define VYN_PROP_TEXTURE_OPENGLES2_TEXTURE_TARGET_NUMBER "VYN.texture.opengles2.target"
#define VYN_PROP_TEXTURE_VULKAN_TEXTURE_NUMBER       "VYN.texture.vulkan.texture"
#define VYN_PROP_TEXTURE_GPU_TEXTURE_POINTER         "VYN.texture.gpu.texture"
#define VYN_PROP_TEXTURE_GPU_TEXTURE_UV_POINTER      "VYN.texture.gpu.texture_uv"
#define VYN_PROP_TEXTURE_GPU_TEXTURE_U_POINTER       "VYN.texture.gpu.texture_u"
#define VYN_PROP_TEXTURE_GPU_TEXTURE_V_POINTER       "VYN.texture.gpu.texture_v"

/* Debug text glyphs are 8x8 pixels. */
#define VYN_DEBUG_TEXT_FONT_CHARACTER_SIZE 8

/* ---- Drivers and creation ---- */
extern VYN_DECLSPEC int VYNCALL VYN_GetNumRenderDrivers(void);
/* Valid indices run from 0 to VYN_GetNumRenderDrivers() - 1. */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetRenderDriver(int index);
/* Both objects come back through the last two arguments; check the result before using either. */
extern VYN_DECLSPEC bool VYNCALL VYN_CreateWindowAndRenderer(const char *title, int width, int height,
                                                             VYN_WindowFlags window_flags, VYN_Window **window,
                                                             VYN_Renderer **renderer);
extern VYN_DECLSPEC VYN_Renderer *VYNCALL VYN_CreateRenderer(VYN_Window *window, const char *name);
/* Reaches options the fixed-argument calls have no room for, such as output colourspace, vsync and
   existing Vulkan handles. */
extern VYN_DECLSPEC VYN_Renderer *VYNCALL VYN_CreateRendererWithProperties(VYN_PropertiesID props);
/* The device comes before the window, whereas VYN_CreateRenderer starts with the window. */
extern VYN_DECLSPEC VYN_Renderer *VYNCALL VYN_CreateGPURenderer(VYN_GPUDevice *device, VYN_Window *window);
extern VYN_DECLSPEC VYN_GPUDevice *VYNCALL VYN_GetGPURendererDevice(VYN_Renderer *renderer);
extern VYN_DECLSPEC VYN_Renderer *VYNCALL VYN_CreateSoftwareRenderer(VYN_Surface *surface);
extern VYN_DECLSPEC VYN_Renderer *VYNCALL VYN_GetRenderer(VYN_Window *window);
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_GetRenderWindow(VYN_Renderer *renderer);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetRendererName(VYN_Renderer *renderer);
extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetRendererProperties(VYN_Renderer *renderer);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderOutputSize(VYN_Renderer *renderer, int *w, int *h);
extern VYN_DECLSPEC bool VYNCALL VYN_GetCurrentRenderOutputSize(VYN_Renderer *renderer, int *w, int *h);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyRenderer(VYN_Renderer *renderer);

/* ---- Textures ---- */
extern VYN_DECLSPEC VYN_Texture *VYNCALL VYN_CreateTexture(VYN_Renderer *renderer, VYN_PixelFormat format,
                                                           VYN_TextureAccess access, int w, int h);
/* Takes no format, access or size arguments; the surface is the only description of the picture. */
extern VYN_DECLSPEC VYN_Texture *VYNCALL VYN_CreateTextureFromSurface(VYN_Renderer *renderer, VYN_Surface *surface);
extern VYN_DECLSPEC VYN_Texture *VYNCALL VYN_CreateTextureWithProperties(VYN_Renderer *renderer,
                                                                         VYN_PropertiesID props);
extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetTextureProperties(VYN_Texture *texture);
extern VYN_DECLSPEC VYN_Renderer *VYNCALL VYN_GetRendererFromTexture(VYN_Texture *texture);
/* Returns floats although the texture stores integers, so the size can go straight into a
   VYN_FRect for drawing. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetTextureSize(VYN_Texture *texture, float *w, float *h);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTexturePalette(VYN_Texture *texture, VYN_Palette *palette);
extern VYN_DECLSPEC VYN_Palette *VYNCALL VYN_GetTexturePalette(VYN_Texture *texture);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTextureColorMod(VYN_Texture *texture, uint8_t r, uint8_t g, uint8_t b);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTextureColorModFloat(VYN_Texture *texture, float r, float g, float b);
/* Bytes are coarser than the float form. With 255 as full strength, 0.5 has no exact byte: 127 is
   about 0.498 and 128 about 0.502, so save and restore through the float calls. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetTextureColorMod(VYN_Texture *texture, uint8_t *r, uint8_t *g, uint8_t *b);
extern VYN_DECLSPEC bool VYNCALL VYN_GetTextureColorModFloat(VYN_Texture *texture, float *r, float *g, float *b);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTextureAlphaMod(VYN_Texture *texture, uint8_t alpha);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTextureAlphaModFloat(VYN_Texture *texture, float alpha);
extern VYN_DECLSPEC bool VYNCALL VYN_GetTextureAlphaMod(VYN_Texture *texture, uint8_t *alpha);
extern VYN_DECLSPEC bool VYNCALL VYN_GetTextureAlphaModFloat(VYN_Texture *texture, float *alpha);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTextureBlendMode(VYN_Texture *texture, VYN_BlendMode blendMode);
extern VYN_DECLSPEC bool VYNCALL VYN_GetTextureBlendMode(VYN_Texture *texture, VYN_BlendMode *blendMode);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTextureScaleMode(VYN_Texture *texture, VYN_ScaleMode scaleMode);
extern VYN_DECLSPEC bool VYNCALL VYN_GetTextureScaleMode(VYN_Texture *texture, VYN_ScaleMode *scaleMode);
/* The pitch is the distance in bytes, not pixels, between the starts of two rows. A tightly packed
   100x50 area with 4 bytes per pixel has a pitch of 400 and spans 20000 bytes; padded rows have a
   larger pitch. */
extern VYN_DECLSPEC bool VYNCALL VYN_UpdateTexture(VYN_Texture *texture, const VYN_Rect *rect, const void *pixels,
                                                   int pitch);
/* Each plane brings its own pitch. In a 4:2:0 picture of 640x480 the Y pitch is 640, while U and V
   have 320 bytes in each of 240 rows. The arguments run Y, U, V, so for data that stores V before
   U the pointers must be swapped, not the data. */
extern VYN_DECLSPEC bool VYNCALL VYN_UpdateYUVTexture(VYN_Texture *texture, const VYN_Rect *rect,
                                                      const uint8_t *Yplane, int Ypitch, const uint8_t *Uplane,
                                                      int Upitch, const uint8_t *Vplane, int Vpitch);
/* U and V share one plane as byte pairs: at 4:2:0 a row 640 pixels wide has 320 pairs, so the UV
   pitch is again 640, over half as many rows. */
extern VYN_DECLSPEC bool VYNCALL VYN_UpdateNVTexture(VYN_Texture *texture, const VYN_Rect *rect,
                                                     const uint8_t *Yplane, int Ypitch, const uint8_t *UVplane,
                                                     int UVpitch);
/* Hands back a pointer and a pitch. Row y starts y * pitch bytes after pixels; stepping by width
   times pixel size goes wrong as soon as rows are padded. End the access with VYN_UnlockTexture. */
extern VYN_DECLSPEC bool VYNCALL VYN_LockTexture(VYN_Texture *texture, const VYN_Rect *rect, void **pixels,
                                                 int *pitch);
/* Gives the locked area as a surface instead of a raw pointer. It has no unlock call of its own,
   so VYN_UnlockTexture ends this form too. */
extern VYN_DECLSPEC bool VYNCALL VYN_LockTextureToSurface(VYN_Texture *texture, const VYN_Rect *rect,
                                                          VYN_Surface **surface);
/* Pointers obtained from the lock must not be used after this call. */
extern VYN_DECLSPEC void VYNCALL VYN_UnlockTexture(VYN_Texture *texture);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyTexture(VYN_Texture *texture);

/* ---- Target, view and coordinates ---- */
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderTarget(VYN_Renderer *renderer, VYN_Texture *texture);
extern VYN_DECLSPEC VYN_Texture *VYNCALL VYN_GetRenderTarget(VYN_Renderer *renderer);
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderLogicalPresentation(VYN_Renderer *renderer, int w, int h,
                                                                  VYN_RendererLogicalPresentation mode);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderLogicalPresentation(VYN_Renderer *renderer, int *w, int *h,
                                                                  VYN_RendererLogicalPresentation *mode);
/* The rectangle is in floats because scaling and centring leave fractions: a picture 1024 wide
   centred in 1365 starts at 170.5. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderLogicalPresentationRect(VYN_Renderer *renderer, VYN_FRect *rect);
/* Pointer positions measured in the window need this conversion before they are compared with
   things drawn in render coordinates; VYN_RenderCoordinatesToWindow goes the other way. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderCoordinatesFromWindow(VYN_Renderer *renderer, float window_x,
                                                                 float window_y, float *x, float *y);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderCoordinatesToWindow(VYN_Renderer *renderer, float x, float y,
                                                               float *window_x, float *window_y);
/* The event is not const: its coordinates are rewritten in place. Convert an event once, and keep
   a copy if other code still needs window coordinates. */
extern VYN_DECLSPEC bool VYNCALL VYN_ConvertEventToRenderCoordinates(VYN_Renderer *renderer, VYN_Event *event);
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderViewport(VYN_Renderer *renderer, const VYN_Rect *rect);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderViewport(VYN_Renderer *renderer, VYN_Rect *rect);
/* Answers what VYN_GetRenderViewport cannot show by its rectangle alone: whether a viewport was
   set explicitly or the default merely has the same size. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderViewportSet(VYN_Renderer *renderer);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderSafeArea(VYN_Renderer *renderer, VYN_Rect *rect);
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderClipRect(VYN_Renderer *renderer, const VYN_Rect *rect);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderClipRect(VYN_Renderer *renderer, VYN_Rect *rect);
/* Ask this to learn whether clipping is on; the rectangle from VYN_GetRenderClipRect does not say
   so by itself. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderClipEnabled(VYN_Renderer *renderer);
/* The axes scale separately: with factors 2 and 3, a point drawn at (10, 20) lands at (20, 60). */
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderScale(VYN_Renderer *renderer, float scaleX, float scaleY);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderScale(VYN_Renderer *renderer, float *scaleX, float *scaleY);

/* ---- Draw state ---- */
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderDrawColor(VYN_Renderer *renderer, uint8_t r, uint8_t g, uint8_t b,
                                                        uint8_t a);
/* Floats can carry values above 1.0, which the byte form has no way to express. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderDrawColorFloat(VYN_Renderer *renderer, float r, float g, float b,
                                                             float a);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderDrawColor(VYN_Renderer *renderer, uint8_t *r, uint8_t *g,
                                                        uint8_t *b, uint8_t *a);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderDrawColorFloat(VYN_Renderer *renderer, float *r, float *g,
                                                             float *b, float *a);
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderColorScale(VYN_Renderer *renderer, float scale);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderColorScale(VYN_Renderer *renderer, float *scale);
/* Belongs to the renderer; a texture has its own mode, set by VYN_SetTextureBlendMode. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderDrawBlendMode(VYN_Renderer *renderer, VYN_BlendMode blendMode);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderDrawBlendMode(VYN_Renderer *renderer, VYN_BlendMode *blendMode);
/* The two axes are independent, so a strip can wrap horizontally and clamp vertically. The setting
   belongs to the renderer and not to a texture, so code that changes it for one draw should read
   the old modes first and put them back. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderTextureAddressMode(VYN_Renderer *renderer,
                                                                 VYN_TextureAddressMode u_mode,
                                                                 VYN_TextureAddressMode v_mode);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderTextureAddressMode(VYN_Renderer *renderer,
                                                                 VYN_TextureAddressMode *u_mode,
                                                                 VYN_TextureAddressMode *v_mode);
/* A renderer-wide default; VYN_SetTextureScaleMode sets the mode of a single texture. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetDefaultTextureScaleMode(VYN_Renderer *renderer, VYN_ScaleMode scale_mode);
extern VYN_DECLSPEC bool VYNCALL VYN_GetDefaultTextureScaleMode(VYN_Renderer *renderer, VYN_ScaleMode *scale_mode);

/* ---- Drawing ---- */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderClear(VYN_Renderer *renderer);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderPoint(VYN_Renderer *renderer, float x, float y);
/* count is the number of points, not of floats: an array of 8 floats holds 4 points. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderPoints(VYN_Renderer *renderer, const VYN_FPoint *points, int count);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderLine(VYN_Renderer *renderer, float x1, float y1, float x2, float y2);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderLines(VYN_Renderer *renderer, const VYN_FPoint *points, int count);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderRect(VYN_Renderer *renderer, const VYN_FRect *rect);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderRects(VYN_Renderer *renderer, const VYN_FRect *rects, int count);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderFillRect(VYN_Renderer *renderer, const VYN_FRect *rect);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderFillRects(VYN_Renderer *renderer, const VYN_FRect *rects, int count);
/* Source comes before destination, and both have the same type, so a swap compiles unnoticed. The
   source selects part of the texture, the destination its place in the target. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderTexture(VYN_Renderer *renderer, VYN_Texture *texture,
                                                   const VYN_FRect *srcrect, const VYN_FRect *dstrect);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderTextureRotated(VYN_Renderer *renderer, VYN_Texture *texture,
                                                          const VYN_FRect *srcrect, const VYN_FRect *dstrect,
                                                          double angle, const VYN_FPoint *center,
                                                          VYN_FlipMode flip);
/* Three points fix an affine map, and the fourth corner follows as right + down - origin. With
   origin (0, 0), right (100, 20) and down (-10, 50) it falls at (90, 70), so the result is always
   a parallelogram and cannot show perspective. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderTextureAffine(VYN_Renderer *renderer, VYN_Texture *texture,
                                                         const VYN_FRect *srcrect, const VYN_FPoint *origin,
                                                         const VYN_FPoint *right, const VYN_FPoint *down);
/* The scale sets the size of one tile: a 32 pixel source at scale 2 covers 64, so a destination
   200 wide takes three whole tiles and 8 pixels of a fourth. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderTextureTiled(VYN_Renderer *renderer, VYN_Texture *texture,
                                                        const VYN_FRect *srcrect, float scale,
                                                        const VYN_FRect *dstrect);
/* The four borders cut the source into a 3x3 grid whose corners keep their size apart from scale.
   With a source 48 wide, side borders of 16 and scale 1, a destination of 200 stretches the 16
   pixel middle to 168. Borders are given as left, right, top, bottom, not clockwise. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderTexture9Grid(VYN_Renderer *renderer, VYN_Texture *texture,
                                                        const VYN_FRect *srcrect, float left_width,
                                                        float right_width, float top_height, float bottom_height,
                                                        float scale, const VYN_FRect *dstrect);
/* Takes two scales on either side of dstrect: scale before it, as in the stretched form, and
   tileScale after it for the repeated parts. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderTexture9GridTiled(VYN_Renderer *renderer, VYN_Texture *texture,
                                                             const VYN_FRect *srcrect, float left_width,
                                                             float right_width, float top_height,
                                                             float bottom_height, float scale,
                                                             const VYN_FRect *dstrect, float tileScale);
/* num_indices counts indices, not triangles. A quad drawn as two triangles has 4 vertices and 6
   indices, such as 0, 1, 2, 0, 2, 3; an index must be below num_vertices. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderGeometry(VYN_Renderer *renderer, VYN_Texture *texture,
                                                    const VYN_Vertex *vertices, int num_vertices,
                                                    const int *indices, int num_indices);
/* Strides are in bytes, so positions, colours and coordinates may lie in separate arrays or
   interleaved. For an array of VYN_Vertex all three are 32; tightly packed separate arrays use 8,
   16 and 8. indices is untyped, so size_indices must give the width of one index, for example 2
   for uint16_t. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderGeometryRaw(VYN_Renderer *renderer, VYN_Texture *texture,
                                                       const float *xy, int xy_stride, const VYN_FColor *color,
                                                       int color_stride, const float *uv, int uv_stride,
                                                       int num_vertices, const void *indices, int num_indices,
                                                       int size_indices);
/* At 8 pixels per glyph, five characters take 40x8 before any render scale. The string is not a
   format, so percent signs need no doubling. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderDebugText(VYN_Renderer *renderer, float x, float y, const char *str);
/* The 4 after the parameter list is the position of fmt, counted from 1; adding or removing a
   parameter before fmt means changing it too. */
extern VYN_DECLSPEC bool VYNCALL VYN_RenderDebugTextFormat(VYN_Renderer *renderer, float x, float y,
                                                           VYN_PRINTF_FORMAT_STRING const char *fmt, ...)
    VYN_PRINTF_VARARG_FUNC(4);

/* ---- Execution ---- */
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_RenderReadPixels(VYN_Renderer *renderer, const VYN_Rect *rect);
extern VYN_DECLSPEC bool VYNCALL VYN_RenderPresent(VYN_Renderer *renderer);
extern VYN_DECLSPEC bool VYNCALL VYN_FlushRenderer(VYN_Renderer *renderer);
/* Returned as void * so that this header needs no Metal types; the caller casts it. */
extern VYN_DECLSPEC void *VYNCALL VYN_GetRenderMetalLayer(VYN_Renderer *renderer);
extern VYN_DECLSPEC void *VYNCALL VYN_GetRenderMetalCommandEncoder(VYN_Renderer *renderer);
/* The mask names the pipeline stages that wait. Vulkan semaphores are 64-bit non-dispatchable
   handles, hence int64_t; wait comes before signal, and as both have the same type a swap is not
   caught. */
extern VYN_DECLSPEC bool VYNCALL VYN_AddVulkanRenderSemaphores(VYN_Renderer *renderer, uint32_t wait_stage_mask,
                                                               int64_t wait_semaphore, int64_t signal_semaphore);
/* An int and not a bool: 0 and -1 have names below, and a plain truth test would treat -1 simply
   as on. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetRenderVSync(VYN_Renderer *renderer, int vsync);
extern VYN_DECLSPEC bool VYNCALL VYN_GetRenderVSync(VYN_Renderer *renderer, int *vsync);

#define VYN_RENDERER_VSYNC_DISABLED 0
/* Negative, so keep the setting in a signed type and test for this value before reading it as an
   interval. */
#define VYN_RENDERER_VSYNC_ADAPTIVE (-1)

/* ---- GPU render states ---- */
extern VYN_DECLSPEC VYN_GPURenderState *VYNCALL VYN_CreateGPURenderState(VYN_Renderer *renderer,
                                                                         VYN_GPURenderStateCreateInfo *createinfo);
/* Acts on the state, not on a renderer. length is in bytes, and because data is untyped its layout
   has to match what the fragment shader expects in that slot. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetGPURenderStateFragmentUniforms(VYN_GPURenderState *state,
                                                                       uint32_t slot_index, const void *data,
                                                                       uint32_t length);
/* Selecting is separate from creating, so several states can be prepared in advance and switched
   between draws. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetGPURenderState(VYN_Renderer *renderer, VYN_GPURenderState *state);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyGPURenderState(VYN_GPURenderState *state);

#include "VYN_end_code.h"

#endif /* VYN_render_h_ */
