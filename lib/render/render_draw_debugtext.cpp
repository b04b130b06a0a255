/*
 * Draws UTF-8 text with a built-in 8x8 bitmap font, one textured copy per visible glyph. The font
 * atlas is built on the first call, kept on the renderer and reused, so its colour and alpha
 * modulation are set again on each call. The formatted variant produces a string and hands it to
 * the plain one, which does the argument checks and the drawing.
 */
#include "VYN_internal.h"
#include "render/render_draw_internal.h"
#include "render/render_draw_paths.h"

using namespace vyn::draw;

namespace {

VYN_Texture *CreateFontTexture(VYN_Renderer *renderer)
{
    VYN_Surface *atlas = VYN_CreateSurface(kAtlasSize, kAtlasSize, VYN_PIXELFORMAT_RGBA8888);
    if (!atlas) {
        return nullptr;
    }
    // Clears by row because pitch may exceed the row's pixel bytes; DrawFontAtlas writes only the
    // lit pixels and relies on zeroes elsewhere.
    for (int y = 0; y < kAtlasSize; ++y) {
        VYN_memset((uint8_t *)atlas->pixels + (size_t)y * (size_t)atlas->pitch, 0, (size_t)kAtlasSize * 4);
    }
    DrawFontAtlas((uint32_t *)atlas->pixels, atlas->pitch);
    VYN_Texture *texture = VYN_CreateTextureFromSurface(renderer, atlas);
    // The surface is released whether or not the texture was created, so only the texture outlives
    // this function.
    VYN_DestroySurface(atlas);
    if (texture && !VYN_SetTextureScaleMode(texture, VYN_SCALEMODE_PIXELART)) {
        VYN_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

} // namespace

bool VYN_RenderDebugText(VYN_Renderer *renderer, float x, float y, const char *str)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (!str) {
        return VYN_SetInvalidParamError("text");
    }
    // A failed creation leaves the field null, so the next call tries again.
    if (!renderer->debug_char_texture_atlas) {
        renderer->debug_char_texture_atlas = CreateFontTexture(renderer);
        if (!renderer->debug_char_texture_atlas) {
            return false;
        }
    }
    VYN_Texture *font = renderer->debug_char_texture_atlas;

    // The text takes the draw colour as its modulation, in whole bytes like the colour getter.
    uint8_t r, g, b, a;
    if (!VYN_GetRenderDrawColor(renderer, &r, &g, &b, &a) ||
        !VYN_SetTextureColorModFloat(font, r / 255.0f, g / 255.0f, b / 255.0f) ||
        !VYN_SetTextureAlphaModFloat(font, a / 255.0f)) {
        return false;
    }

    size_t left = VYN_strlen(str);
    // VYN_StepUTF8 moves str and left forward together; only the local copy of the pointer
    // changes.
    while (left > 0) {
        const uint32_t codepoint = VYN_StepUTF8(&str, &left);
        if (codepoint == 0) {
            break;
        }
        const int glyph = GlyphForCodepoint(codepoint);
        if (glyph >= 0) {
            const VYN_FRect src = GlyphAtlasRect(glyph);
            const VYN_FRect dst = {x, y, (float)kGlyphSize, (float)kGlyphSize};
            if (!VYN_RenderTexture(renderer, font, &src, &dst)) {
                return false;
            }
        }
        // The pen moves even when no glyph is drawn: "A B" at x = 10 puts A at 10 and B at 26. A
        // newline also just advances it, as y never changes.
        x += (float)kGlyphSize;
    }
    return true;
}

bool VYN_RenderDebugTextFormat(VYN_Renderer *renderer, float x, float y, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    if (fmt && VYN_strcmp(fmt, "%s") == 0) {
        // Draw the argument as it is: no formatting pass, no copy.
        const char *str = va_arg(ap, const char *);
        va_end(ap);
        return VYN_RenderDebugText(renderer, x, y, str);
    }
    char *text = nullptr;
    // A null fmt skips formatting but still reaches va_end before the error return.
    const int len = fmt ? VYN_vasprintf(&text, fmt, ap) : -1;
    va_end(ap);
    if (!fmt) {
        return VYN_SetInvalidParamError("fmt");
    }
    if (len < 0 || !text) {
        VYN_free(text);
        return false;
    }
    const bool ok = VYN_RenderDebugText(renderer, x, y, text);
    VYN_free(text);
    return ok;
}
