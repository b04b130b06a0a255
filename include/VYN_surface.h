/* CPU-side images: creation, blit state, locking, conversion, blits and pixel access. */
#ifndef VYN_surface_h_
#define VYN_surface_h_

#include "VYN_stdinc.h"
#include "VYN_blendmode.h"
#include "VYN_iostream.h"
#include "VYN_pixels.h"
#include "VYN_properties.h"
#include "VYN_rect.h"

#include "VYN_begin_code.h"

/* Declares the C interface for images held in CPU memory. A VYN_Surface exposes its size, format,
   pitch and pixel pointer directly, while its palette, colourspace and blit state are reached
   through functions. Blit state is set on the surface before drawing, because the blit calls take
   surfaces, rectangles and scaling or border arguments but no colour key, modulation or blend
   mode. Code that touches the pixels itself tests VYN_MUSTLOCK first and, if it is true, brackets
   the access with VYN_LockSurface and VYN_UnlockSurface. File loading and saving come in pairs,
   one taking a path and one taking an open VYN_IOStream. */
typedef uint32_t VYN_SurfaceFlags;

/* Whoever supplied the buffer must keep it allocated for as long as the surface uses it, and
   release it afterwards. */
#define VYN_SURFACE_PREALLOCATED 0x00000001u /* the pixel memory is not owned by the surface */
#define VYN_SURFACE_LOCK_NEEDED  0x00000002u /* lock before touching the pixels (e.g. RLE-encoded) */
/* A momentary state, unlike VYN_SURFACE_LOCK_NEEDED, which says that a lock is required at all. */
#define VYN_SURFACE_LOCKED       0x00000004u
#define VYN_SURFACE_SIMD_ALIGNED 0x00000008u /* pixels allocated with the SIMD alignment */

/* Dereferences S, so S must not be NULL. With flags 0x0000000A the mask leaves 0x2 and the result
   is true; with 0x00000009 it leaves 0 and the result is false. The locked bit plays no part, so
   the answer does not say whether a lock is held now. */
#define VYN_MUSTLOCK(S) ((((S)->flags) & VYN_SURFACE_LOCK_NEEDED) == VYN_SURFACE_LOCK_NEEDED)

/* Nearest copies one source pixel for each target pixel and keeps hard edges; linear blends
   neighbouring pixels. */
typedef enum VYN_ScaleMode {
    VYN_SCALEMODE_NEAREST = 0,
    VYN_SCALEMODE_LINEAR = 1,
    VYN_SCALEMODE_PIXELART = 2
} VYN_ScaleMode;

/* Bits; horizontal | vertical flips both ways. */
typedef enum VYN_FlipMode {
    VYN_FLIP_NONE = 0,
    /* The two directions are separate bits, so both together give 3, which has no enumerator. Test
       with & rather than a switch over the named values; in C++ the result of | is an int and
       needs a cast back to VYN_FlipMode. */
    VYN_FLIP_HORIZONTAL = 1,
    VYN_FLIP_VERTICAL = 2
} VYN_FlipMode;

/* The palette and colourspace have no member here, so reading indexed or colour-managed pixels
   takes the accessor functions as well as this struct. */
typedef struct VYN_Surface {
    VYN_SurfaceFlags flags;
    VYN_PixelFormat format;
    int w, h;
    /* Distance in bytes from one row to the next, which may include padding, so never step rows by
       width. With 4-byte pixels, w = 3 and pitch = 16, pixel (2, 1) starts at byte 1 * 16 + 2 * 4
       = 24, not at 20. */
    int pitch;
    /* Untyped: format decides how the bytes are read, and VYN_SURFACE_PREALLOCATED tells whether
       the surface owns them. */
    void *pixels;
    /* A plain int, so an ordinary increment or decrement from two threads is not atomic. */
    int refcount;
    void *reserved; /* the library's validity marker while the surface lives */
} VYN_Surface;

/* Keys for the property set returned by VYN_GetSurfaceProperties. The macro's suffix names the
   value type to read or write: float, string or number. */
#define VYN_PROP_SURFACE_SDR_WHITE_POINT_FLOAT "VYN.surface.SDR_white_point"
#define VYN_PROP_SURFACE_HDR_HEADROOM_FLOAT    "VYN.surface.HDR_headroom"
#define VYN_PROP_SURFACE_TONEMAP_OPERATOR_STRING "VYN.surface.tonemap"
#define VYN_PROP_SURFACE_ROTATION_FLOAT        "VYN.surface.rotation"
#define VYN_PROP_SURFACE_HOTSPOT_X_NUMBER      "VYN.surface.hotspot.x"
#define VYN_PROP_SURFACE_HOTSPOT_Y_NUMBER      "VYN.surface.hotspot.y"

#ifndef VYN_HINT_SURFACE_MALLOC
/* The guard keeps a definition made by an earlier include. */
#define VYN_HINT_SURFACE_MALLOC "VYN_SURFACE_MALLOC"
#endif

/* Creation and life cycle. */
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_CreateSurface(int width, int height, VYN_PixelFormat format);
/* The pitch is passed in because rows of an existing buffer may be padded. For a packed format the
   buffer has to cover every row: 50 rows at a pitch of 400 span 20000 bytes. */
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_CreateSurfaceFrom(int width, int height, VYN_PixelFormat format,
                                                             void *pixels, int pitch);
/* Pixels that the surface does not own (VYN_SURFACE_PREALLOCATED) remain the caller's to free
   after this call. */
extern VYN_DECLSPEC void VYNCALL VYN_DestroySurface(VYN_Surface *surface);
extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetSurfaceProperties(VYN_Surface *surface);
extern VYN_DECLSPEC bool VYNCALL VYN_SetSurfaceColorspace(VYN_Surface *surface, VYN_Colorspace colorspace);
extern VYN_DECLSPEC VYN_Colorspace VYNCALL VYN_GetSurfaceColorspace(VYN_Surface *surface);
extern VYN_DECLSPEC VYN_Palette *VYNCALL VYN_CreateSurfacePalette(VYN_Surface *surface);
extern VYN_DECLSPEC bool VYNCALL VYN_SetSurfacePalette(VYN_Surface *surface, VYN_Palette *palette);
extern VYN_DECLSPEC VYN_Palette *VYNCALL VYN_GetSurfacePalette(VYN_Surface *surface);
/* Added images are listed by VYN_GetSurfaceImages after the surface itself, so two additions to a
   plain surface give three pointers and the closing NULL. */
extern VYN_DECLSPEC bool VYNCALL VYN_AddSurfaceAlternateImage(VYN_Surface *surface, VYN_Surface *image);
extern VYN_DECLSPEC bool VYNCALL VYN_SurfaceHasAlternateImages(VYN_Surface *surface);
/* NULL-terminated; the surface itself first. Free the array with VYN_free. */
extern VYN_DECLSPEC VYN_Surface **VYNCALL VYN_GetSurfaceImages(VYN_Surface *surface, int *count);
extern VYN_DECLSPEC void VYNCALL VYN_RemoveSurfaceAlternateImages(VYN_Surface *surface);
/* Touch the pixels only after this returned true, and pair each successful call with
   VYN_UnlockSurface. */
extern VYN_DECLSPEC bool VYNCALL VYN_LockSurface(VYN_Surface *surface);
extern VYN_DECLSPEC void VYNCALL VYN_UnlockSurface(VYN_Surface *surface);
/* With closeio true the stream is handed over, and the caller must not close it again. */
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_LoadSurface_IO(VYN_IOStream *src, bool closeio);
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_LoadSurface(const char *file);
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_DuplicateSurface(VYN_Surface *surface);
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_ScaleSurface(VYN_Surface *surface, int width, int height,
                                                        VYN_ScaleMode scaleMode);
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_ConvertSurface(VYN_Surface *surface, VYN_PixelFormat format);
/* Unlike VYN_ConvertSurface, this lets the caller choose the target palette and colourspace; a
   palette has a meaning only for indexed target formats. */
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_ConvertSurfaceAndColorspace(VYN_Surface *surface,
                                                                       VYN_PixelFormat format,
                                                                       VYN_Palette *palette,
                                                                       VYN_Colorspace colorspace,
                                                                       VYN_PropertiesID props);

/* Blit state. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetSurfaceRLE(VYN_Surface *surface, bool enabled);
extern VYN_DECLSPEC bool VYNCALL VYN_SurfaceHasRLE(VYN_Surface *surface);
/* The key is a raw pixel value in the surface's own format, the kind VYN_MapSurfaceRGB returns, so
   a key mapped for one format does not fit another. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetSurfaceColorKey(VYN_Surface *surface, bool enabled, uint32_t key);
extern VYN_DECLSPEC bool VYNCALL VYN_SurfaceHasColorKey(VYN_Surface *surface);
/* Check the result before using *key: 0 is a possible pixel value and cannot stand for "no key". */
extern VYN_DECLSPEC bool VYNCALL VYN_GetSurfaceColorKey(VYN_Surface *surface, uint32_t *key);
extern VYN_DECLSPEC bool VYNCALL VYN_SetSurfaceColorMod(VYN_Surface *surface, uint8_t r, uint8_t g, uint8_t b);
extern VYN_DECLSPEC bool VYNCALL VYN_GetSurfaceColorMod(VYN_Surface *surface, uint8_t *r, uint8_t *g, uint8_t *b);
/* Alpha has its own setter, so changing a complete tint takes this call and
   VYN_SetSurfaceColorMod. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetSurfaceAlphaMod(VYN_Surface *surface, uint8_t alpha);
extern VYN_DECLSPEC bool VYNCALL VYN_GetSurfaceAlphaMod(VYN_Surface *surface, uint8_t *alpha);
extern VYN_DECLSPEC bool VYNCALL VYN_SetSurfaceBlendMode(VYN_Surface *surface, VYN_BlendMode blendMode);
extern VYN_DECLSPEC bool VYNCALL VYN_GetSurfaceBlendMode(VYN_Surface *surface, VYN_BlendMode *blendMode);
extern VYN_DECLSPEC bool VYNCALL VYN_SetSurfaceClipRect(VYN_Surface *surface, const VYN_Rect *rect);
extern VYN_DECLSPEC bool VYNCALL VYN_GetSurfaceClipRect(VYN_Surface *surface, VYN_Rect *rect);

/* Blits. */
extern VYN_DECLSPEC bool VYNCALL VYN_BlitSurface(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst,
                                               const VYN_Rect *dstrect);
/* The parameter types match VYN_BlitSurface exactly, so the compiler will not notice one being
   called in place of the other. */
extern VYN_DECLSPEC bool VYNCALL VYN_BlitSurfaceUnchecked(VYN_Surface *src, const VYN_Rect *srcrect,
                                                        VYN_Surface *dst, const VYN_Rect *dstrect);
extern VYN_DECLSPEC bool VYNCALL VYN_BlitSurfaceScaled(VYN_Surface *src, const VYN_Rect *srcrect,
                                                     VYN_Surface *dst, const VYN_Rect *dstrect,
                                                     VYN_ScaleMode scaleMode);
extern VYN_DECLSPEC bool VYNCALL VYN_BlitSurfaceUncheckedScaled(VYN_Surface *src, const VYN_Rect *srcrect,
                                                              VYN_Surface *dst, const VYN_Rect *dstrect,
                                                              VYN_ScaleMode scaleMode);
extern VYN_DECLSPEC bool VYNCALL VYN_StretchSurface(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst,
                                                  const VYN_Rect *dstrect, VYN_ScaleMode scaleMode);
extern VYN_DECLSPEC bool VYNCALL VYN_BlitSurfaceTiled(VYN_Surface *src, const VYN_Rect *srcrect,
                                                    VYN_Surface *dst, const VYN_Rect *dstrect);
/* Here scale and scaleMode stand between the source and the destination, whereas
   VYN_BlitSurfaceScaled takes scaleMode last. */
extern VYN_DECLSPEC bool VYNCALL VYN_BlitSurfaceTiledWithScale(VYN_Surface *src, const VYN_Rect *srcrect,
                                                             float scale, VYN_ScaleMode scaleMode,
                                                             VYN_Surface *dst, const VYN_Rect *dstrect);
/* The four border sizes cut srcrect into nine parts. A 64-pixel-wide srcrect with left_width 10
   and right_width 12 leaves 42 for the middle column, so the borders together must not exceed the
   source size. */
extern VYN_DECLSPEC bool VYNCALL VYN_BlitSurface9Grid(VYN_Surface *src, const VYN_Rect *srcrect, int left_width,
                                                    int right_width, int top_height, int bottom_height,
                                                    float scale, VYN_ScaleMode scaleMode, VYN_Surface *dst,
                                                    const VYN_Rect *dstrect);

/* Pixels. */
extern VYN_DECLSPEC bool VYNCALL VYN_FillSurfaceRect(VYN_Surface *dst, const VYN_Rect *rect, uint32_t color);
/* The colour is an already mapped pixel value shared by all count rectangles, and rects must hold
   at least count entries. */
extern VYN_DECLSPEC bool VYNCALL VYN_FillSurfaceRects(VYN_Surface *dst, const VYN_Rect *rects, int count,
                                                    uint32_t color);
/* Takes float channels, so no colour has to be mapped to the surface's format first. */
extern VYN_DECLSPEC bool VYNCALL VYN_ClearSurface(VYN_Surface *surface, float r, float g, float b, float a);
/* Returns only success, with no new surface: the flip is applied to the surface passed in. */
extern VYN_DECLSPEC bool VYNCALL VYN_FlipSurface(VYN_Surface *surface, VYN_FlipMode flip);
/* Returns a surface because the bounds can change: a 100 by 50 image turned by a quarter needs 50
   by 100. */
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_RotateSurface(VYN_Surface *surface, float angle);
/* Works on bare memory and gets no buffer sizes, so the caller must make sure that both buffers
   cover all rows at their pitch. */
extern VYN_DECLSPEC bool VYNCALL VYN_ConvertPixels(int width, int height, VYN_PixelFormat src_format,
                                                 const void *src, int src_pitch, VYN_PixelFormat dst_format,
                                                 void *dst, int dst_pitch);
extern VYN_DECLSPEC bool VYNCALL VYN_ConvertPixelsAndColorspace(int width, int height, VYN_PixelFormat src_format,
                                                              VYN_Colorspace src_colorspace,
                                                              VYN_PropertiesID src_properties, const void *src,
                                                              int src_pitch, VYN_PixelFormat dst_format,
                                                              VYN_Colorspace dst_colorspace,
                                                              VYN_PropertiesID dst_properties, void *dst,
                                                              int dst_pitch);
/* Premultiplying scales each colour channel by alpha: 200 with alpha 128 becomes about 200 * 128 /
   255 = 100. */
extern VYN_DECLSPEC bool VYNCALL VYN_PremultiplyAlpha(int width, int height, VYN_PixelFormat src_format,
                                                    const void *src, int src_pitch, VYN_PixelFormat dst_format,
                                                    void *dst, int dst_pitch, bool linear);
/* Works on the surface itself, so a second call multiplies again: a channel that went from 200 to
   100 at alpha 128 would drop to about 50. */
extern VYN_DECLSPEC bool VYNCALL VYN_PremultiplySurfaceAlpha(VYN_Surface *surface, bool linear);
/* The result is valid only for surfaces of the same format, and for indexed formats only with the
   same palette. */
extern VYN_DECLSPEC uint32_t VYNCALL VYN_MapSurfaceRGB(VYN_Surface *surface, uint8_t r, uint8_t g, uint8_t b);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_MapSurfaceRGBA(VYN_Surface *surface, uint8_t r, uint8_t g, uint8_t b,
                                                      uint8_t a);
extern VYN_DECLSPEC bool VYNCALL VYN_ReadSurfacePixel(VYN_Surface *surface, int x, int y, uint8_t *r, uint8_t *g,
                                                    uint8_t *b, uint8_t *a);
/* Floats can carry values outside 0 to 1 and finer steps, which the 8-bit outputs of
   VYN_ReadSurfacePixel cannot hold. */
extern VYN_DECLSPEC bool VYNCALL VYN_ReadSurfacePixelFloat(VYN_Surface *surface, int x, int y, float *r, float *g,
                                                         float *b, float *a);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteSurfacePixel(VYN_Surface *surface, int x, int y, uint8_t r, uint8_t g,
                                                     uint8_t b, uint8_t a);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteSurfacePixelFloat(VYN_Surface *surface, int x, int y, float r, float g,
                                                          float b, float a);

/* BMP and PNG files */
#ifndef VYN_HINT_BMP_SAVE_LEGACY_FORMAT
#define VYN_HINT_BMP_SAVE_LEGACY_FORMAT "VYN_BMP_SAVE_LEGACY_FORMAT"
#endif
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_LoadBMP_IO(VYN_IOStream *src, bool closeio);
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_LoadBMP(const char *file);
/* The surface comes first and the stream second; closeio decides whether the stream is closed by
   this call or left to the caller. */
extern VYN_DECLSPEC bool VYNCALL VYN_SaveBMP_IO(VYN_Surface *surface, VYN_IOStream *dst, bool closeio);
extern VYN_DECLSPEC bool VYNCALL VYN_SaveBMP(VYN_Surface *surface, const char *file);
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_LoadPNG_IO(VYN_IOStream *src, bool closeio);
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_LoadPNG(const char *file);
extern VYN_DECLSPEC bool VYNCALL VYN_SavePNG_IO(VYN_Surface *surface, VYN_IOStream *dst, bool closeio);
extern VYN_DECLSPEC bool VYNCALL VYN_SavePNG(VYN_Surface *surface, const char *file);
/* end of BMP and PNG files */

#include "VYN_end_code.h"

#endif /* VYN_surface_h_ */
