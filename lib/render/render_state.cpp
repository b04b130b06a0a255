// Draw state: colour, colour scale, blend and address modes, default scale mode, target.
#include "VYN_internal.h"

#include <math.h>

#include "render/render_core_private.h"

namespace {

// Holds a renderer's drawing state behind checked setters and getters. The 8-bit colour calls
// convert to and from the float ones, so a single float colour is stored. Most setters only
// validate and write a field, but switching the target also flushes queued commands, swaps the
// view under target_mutex and queues the new view state. When the renderer is rejected, getters
// hand back a fixed fallback instead of leaving outputs untouched, and they accept null output
// pointers.
uint8_t ToByte(float v)
{
    return uint8_t(roundf(VYN_clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

bool VYN_SetRenderDrawColor(VYN_Renderer *renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return VYN_SetRenderDrawColorFloat(renderer, r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

bool VYN_SetRenderDrawColorFloat(VYN_Renderer *renderer, float r, float g, float b, float a)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    // Components are stored unclamped, so values above 1 survive here and in the float getter.
    // Only the 8-bit getter limits them: 1.5 reads back as 255.
    renderer->color = VYN_FColor{ r, g, b, a };
    return true;
}

bool VYN_GetRenderDrawColor(VYN_Renderer *renderer, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a)
{
    float fr = 0, fg = 0, fb = 0, fa = 0;
    // After a failed check the float getter has written zeros, so the byte outputs become 0 too.
    // On success rounding makes bytes survive the round trip: 128 is stored as about 0.50196 and
    // comes back as 128.
    const bool ok = VYN_GetRenderDrawColorFloat(renderer, &fr, &fg, &fb, &fa);
    if (r) {
        *r = ToByte(fr);
    }
    if (g) {
        *g = ToByte(fg);
    }
    if (b) {
        *b = ToByte(fb);
    }
    if (a) {
        *a = ToByte(fa);
    }
    return ok;
}

bool VYN_GetRenderDrawColorFloat(VYN_Renderer *renderer, float *r, float *g, float *b, float *a)
{
    VYN_FColor color = { 0, 0, 0, 0 };
    const bool ok = VYN_CheckRenderer(renderer);
    if (ok) {
        color = renderer->color;
    }
    if (r) {
        *r = color.r;
    }
    if (g) {
        *g = color.g;
    }
    if (b) {
        *b = color.b;
    }
    if (a) {
        *a = color.a;
    }
    return ok;
}

bool VYN_SetRenderColorScale(VYN_Renderer *renderer, float scale)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    // Keeps the number the caller asked for, which is what the getter returns.
    // RenderUpdateColorScale must run after every change to it, and VYN_SetRenderTarget runs it
    // again when the target changes.
    renderer->desired_color_scale = scale;
    RenderUpdateColorScale(renderer);
    return true;
}

bool VYN_GetRenderColorScale(VYN_Renderer *renderer, float *scale)
{
    if (scale) {
        *scale = 1.0f;
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (scale) {
        *scale = renderer->desired_color_scale;
    }
    return true;
}

// The listed modes are accepted without asking the backend. Any other mode needs the backend's
// hook to agree, and a backend without the hook supports none of them. The renderer is not checked
// here, so callers validate it first.
bool VYN_IsSupportedBlendMode(VYN_Renderer *renderer, VYN_BlendMode blendMode)
{
    switch (blendMode) {
    case VYN_BLENDMODE_NONE:
    case VYN_BLENDMODE_BLEND:
    case VYN_BLENDMODE_BLEND_PREMULTIPLIED:
    case VYN_BLENDMODE_ADD:
    case VYN_BLENDMODE_ADD_PREMULTIPLIED:
    case VYN_BLENDMODE_MOD:
    case VYN_BLENDMODE_MUL:
        return true;
    default:
        return renderer->SupportsBlendMode && renderer->SupportsBlendMode(renderer, blendMode);
    }
}

bool VYN_SetRenderDrawBlendMode(VYN_Renderer *renderer, VYN_BlendMode blendMode)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    // Tested before the support query so that the caller gets a parameter error rather than an
    // unsupported error. The getter uses the same value to signal failure.
    if (blendMode == VYN_BLENDMODE_INVALID) {
        return VYN_SetInvalidParamError("blendMode");
    }
    if (!VYN_IsSupportedBlendMode(renderer, blendMode)) {
        return VYN_SetUnsupportedError();
    }
    renderer->blendMode = blendMode;
    return true;
}

bool VYN_GetRenderDrawBlendMode(VYN_Renderer *renderer, VYN_BlendMode *blendMode)
{
    if (blendMode) {
        *blendMode = VYN_BLENDMODE_INVALID;
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (blendMode) {
        *blendMode = renderer->blendMode;
    }
    return true;
}

bool VYN_SetRenderTextureAddressMode(VYN_Renderer *renderer, VYN_TextureAddressMode u_mode,
                                     VYN_TextureAddressMode v_mode)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    // Both axes are checked before either is stored, so a bad v_mode leaves the old pair intact.
    // The test relies on the enum order from AUTO to WRAP.
    if (u_mode < VYN_TEXTURE_ADDRESS_AUTO || u_mode > VYN_TEXTURE_ADDRESS_WRAP) {
        return VYN_SetInvalidParamError("u_mode");
    }
    if (v_mode < VYN_TEXTURE_ADDRESS_AUTO || v_mode > VYN_TEXTURE_ADDRESS_WRAP) {
        return VYN_SetInvalidParamError("v_mode");
    }
    renderer->texture_address_mode_u = u_mode;
    renderer->texture_address_mode_v = v_mode;
    return true;
}

bool VYN_GetRenderTextureAddressMode(VYN_Renderer *renderer, VYN_TextureAddressMode *u_mode,
                                     VYN_TextureAddressMode *v_mode)
{
    if (u_mode) {
        *u_mode = VYN_TEXTURE_ADDRESS_INVALID;
    }
    if (v_mode) {
        *v_mode = VYN_TEXTURE_ADDRESS_INVALID;
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (u_mode) {
        *u_mode = renderer->texture_address_mode_u;
    }
    if (v_mode) {
        *v_mode = renderer->texture_address_mode_v;
    }
    return true;
}

bool VYN_SetDefaultTextureScaleMode(VYN_Renderer *renderer, VYN_ScaleMode scale_mode)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    // The unsigned cast turns a negative value into a huge one, so one comparison covers both
    // ends: -1 becomes 4294967295 and is rejected.
    if (unsigned(scale_mode) > VYN_SCALEMODE_PIXELART) {
        return VYN_SetInvalidParamError("scale_mode");
    }
    renderer->scale_mode = scale_mode;
    return true;
}

bool VYN_GetDefaultTextureScaleMode(VYN_Renderer *renderer, VYN_ScaleMode *scale_mode)
{
    if (scale_mode) {
        *scale_mode = VYN_SCALEMODE_LINEAR;
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (scale_mode) {
        *scale_mode = renderer->scale_mode;
    }
    return true;
}

// A null texture selects the renderer's main view again.
bool VYN_SetRenderTarget(VYN_Renderer *renderer, VYN_Texture *texture)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (texture) {
        if (!VYN_CheckTexture(texture)) {
            return false;
        }
        if (texture->renderer != renderer) {
            return VYN_SetError("Texture was not created with this renderer");
        }
        if (texture->access != VYN_TEXTUREACCESS_TARGET) {
            return VYN_SetError("Texture not created with VYN_TEXTUREACCESS_TARGET");
        }
        // The renderer's target field holds the native texture, not its wrapper. Swapping before
        // the comparison below also lets a repeated call with the same wrapper return early.
        if (texture->native) {
            texture = texture->native;
        }
    }
    if (texture == renderer->target) {
        return true;
    }
    // Commands queued so far belong to the old target, so they have to go out before it is
    // replaced.
    FlushRenderCommands(renderer);

    // Target, view and colour scale change together under the lock, so another holder of
    // target_mutex can't see a new target with the old view.
    VYN_LockMutex(renderer->target_mutex);
    renderer->target = texture;
    renderer->view = texture ? &texture->view : &renderer->main_view;
    RenderUpdateColorScale(renderer);
    // A backend without this hook counts as having switched successfully.
    const bool ok = !renderer->SetRenderTarget || renderer->SetRenderTarget(renderer, texture);
    VYN_UnlockMutex(renderer->target_mutex);
    if (!ok) {
        return false;
    }
    return VYN_QueueRenderViewState(renderer);
}

VYN_Texture *VYN_GetRenderTarget(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    VYN_Texture *target = renderer->target;
    if (!target) {
        return nullptr;
    }
    // Undoes the wrapper-to-native swap made in VYN_SetRenderTarget. CreateNative stores the
    // wrapper under this property, and a texture without it is returned as is.
    VYN_Texture *parent =
        static_cast<VYN_Texture *>(VYN_GetPointerProperty(target->props, "VYN.internal.texture.parent", nullptr));
    return parent ? parent : target;
}

bool VYN_RenderingLinearSpace(VYN_Renderer *renderer)
{
    // The current target decides, and the output colour space counts only when no target is set.
    // For a wrapped target this reads the native texture's colour space, which may differ from the
    // wrapper's.
    const VYN_Colorspace colorspace = renderer->target ? renderer->target->colorspace : renderer->output_colorspace;
    return colorspace == VYN_COLORSPACE_SRGB_LINEAR;
}
