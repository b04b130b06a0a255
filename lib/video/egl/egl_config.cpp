// Choice of the EGL config for the requested GL attributes.
#include "VYN_internal.h"

#include "video/egl/egl_internal.h"

namespace {

// Upper limit on what eglChooseConfig may return; matches beyond it are not considered.
constexpr int kMaxConfigs = 128;
constexpr int kMaxScoredPairs = 32;

// The flat key/value list EGL expects. Add does not check for room: ChoosePass adds at most 14
// pairs plus a terminator, 29 of the 64 slots, so recount when adding attributes.
struct AttrList {
    EGLint v[64];
    int n = 0;
    void Add(EGLint key, EGLint value)
    {
        v[n++] = key;
        v[n++] = value;
    }
};

// One search over the configs: builds the attribute list, lets EGL filter, then picks the config
// that exceeds the request the least. It also sets and binds `egl->api` as a side effect, even if
// no config is found.
bool ChoosePass(VideoDevice *_this, bool allow_slow)
{
    VYN_GLState *gl = VYN_GL_GetState();
    VYN_EGLData *egl = gl->egl;
    const int *a = gl->attr;
    AttrList list;
    list.Add(EGL_RED_SIZE, a[VYN_GL_RED_SIZE]);
    list.Add(EGL_GREEN_SIZE, a[VYN_GL_GREEN_SIZE]);
    list.Add(EGL_BLUE_SIZE, a[VYN_GL_BLUE_SIZE]);
    // EGL_NONE as the caveat rules out configs marked slow or non-conformant. The second pass
    // drops this demand.
    if (!allow_slow) {
        list.Add(EGL_CONFIG_CAVEAT, EGL_NONE);
    }
    const struct {
        EGLint key;
        VYN_GLAttr attr;
    } optional[] = {
        { EGL_ALPHA_SIZE, VYN_GL_ALPHA_SIZE },          { EGL_BUFFER_SIZE, VYN_GL_BUFFER_SIZE },
        { EGL_DEPTH_SIZE, VYN_GL_DEPTH_SIZE },          { EGL_STENCIL_SIZE, VYN_GL_STENCIL_SIZE },
        { EGL_SAMPLE_BUFFERS, VYN_GL_MULTISAMPLEBUFFERS }, { EGL_SAMPLES, VYN_GL_MULTISAMPLESAMPLES },
    };
    // A zero attribute is left out of the list, so EGL's own default applies and it plays no part
    // in the score.
    for (const auto &o : optional) {
        if (a[o.attr]) {
            list.Add(o.key, a[o.attr]);
        }
    }
    if (a[VYN_GL_FLOATBUFFERS]) {
        list.Add(EGL_COLOR_COMPONENT_TYPE_EXT, EGL_COLOR_COMPONENT_TYPE_FLOAT_EXT);
    }
    if (egl->is_device_display) {
        list.Add(EGL_SURFACE_TYPE, EGL_PBUFFER_BIT);
    }
    const int profile = a[VYN_GL_CONTEXT_PROFILE_MASK];
    const int major = a[VYN_GL_CONTEXT_MAJOR_VERSION];
    if (profile == VYN_GL_CONTEXT_PROFILE_ES) {
        // Version 3 without EGL_KHR_create_context falls through both tests and keeps the ES2 bit,
        // since the ES3 bit comes from that extension. Version 1 gets the ES1 bit.
        EGLint renderable = EGL_OPENGL_ES2_BIT;
        if (major >= 3 && VYN_EGL_HasExtension(_this, true, "EGL_KHR_create_context")) {
            renderable = EGL_OPENGL_ES3_BIT_KHR;
        } else if (major < 2) {
            renderable = EGL_OPENGL_ES_BIT;
        }
        list.Add(EGL_RENDERABLE_TYPE, renderable);
        egl->api = EGL_OPENGL_ES_API;
    } else {
        list.Add(EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT);
        egl->api = EGL_OPENGL_API;
    }
    egl->eglBindAPI(egl->api);
    if (egl->surface_type_request) {
        list.Add(EGL_SURFACE_TYPE, egl->surface_type_request);
    }
    // The terminator has no value, so `n` becomes odd; the scoring loop stops at `n - 1` to avoid
    // reading it as a key.
    list.v[list.n++] = EGL_NONE;

    EGLConfig configs[kMaxConfigs];
    EGLint found = 0;
    // EGL reports success even when nothing matches, so the count is checked too; otherwise the
    // slow pass would never get its turn.
    if (egl->eglChooseConfig(egl->display, list.v, configs, kMaxConfigs, &found) != EGL_TRUE || found <= 0) {
        return false;
    }

    bool visual_filter = false;
    // The visual is a preference, not a demand: the filter is switched on only if at least one
    // config has it, otherwise all stay candidates.
    if (egl->native_visual_id) {
        for (EGLint i = 0; i < found && !visual_filter; ++i) {
            EGLint id = 0;
            egl->eglGetConfigAttrib(egl->display, configs[i], EGL_NATIVE_VISUAL_ID, &id);
            visual_filter = id == egl->native_visual_id;
        }
    }

    int best = -1, best_score = 0;
    int best_888 = -1, best_888_score = 0;
    for (EGLint i = 0; i < found; ++i) {
        if (visual_filter) {
            EGLint id = 0;
            egl->eglGetConfigAttrib(egl->display, configs[i], EGL_NATIVE_VISUAL_ID, &id);
            if (id != egl->native_visual_id) {
                continue;
            }
        }
        // The score is the total surplus over the request. Asking for 5/6/5 with depth 16, a
        // config of 8/8/8 with depth 24 scores 3+2+3+8 = 16, and an exact one scores 0.
        int score = 0;
        for (int k = 0; k < list.n - 1 && k / 2 < kMaxScoredPairs; k += 2) {
            const EGLint key = list.v[k];
            // The EGL constants from alpha to stencil are contiguous and cover alpha, blue, green,
            // red, depth and stencil sizes. Other keys are flags or masks whose difference would
            // mean nothing; -1 is EGL_DONT_CARE.
            if (key < EGL_ALPHA_SIZE || key > EGL_STENCIL_SIZE || list.v[k + 1] == -1) {
                continue;
            }
            EGLint value = 0;
            egl->eglGetConfigAttrib(egl->display, configs[i], key, &value);
            score += value - list.v[k + 1];
        }
        // The strict comparison keeps the earlier config on a tie, and so respects the order EGL
        // sorted them in.
        if (best < 0 || score < best_score) {
            best = i;
            best_score = score;
        }
        EGLint r = 0, g = 0, b = 0;
        egl->eglGetConfigAttrib(egl->display, configs[i], EGL_RED_SIZE, &r);
        egl->eglGetConfigAttrib(egl->display, configs[i], EGL_GREEN_SIZE, &g);
        egl->eglGetConfigAttrib(egl->display, configs[i], EGL_BLUE_SIZE, &b);
        if (r == 8 && g == 8 && b == 8 && (best_888 < 0 || score < best_888_score)) {
            best_888 = i;
            best_888_score = score;
        }
    }
    if (best < 0) {
        return false;
    }
    // Low colour requests get a full 8/8/8 config when there is one: it looks no worse and is
    // what compositors and readbacks expect.
    if (a[VYN_GL_RED_SIZE] + a[VYN_GL_GREEN_SIZE] + a[VYN_GL_BLUE_SIZE] <= 16 && best_888 >= 0) {
        // A 5/6/5 request adds up to 16 and is switched; 8/8/8 adds up to 24 and keeps the best
        // score. The replacement has passed the same visual filter.
        best = best_888;
    }
    egl->config = configs[best];
    return true;
}

} // namespace

bool VYN_EGL_ChooseConfig(VideoDevice *_this)
{
    // The name `egl` matters: the VYN_EGL_SetError macro reads the error code through a variable
    // of that name.
    VYN_EGLData *egl = VYN_GL_GetState()->egl;
    if (!egl) {
        return VYN_SetError("EGL not initialized");
    }
    if (ChoosePass(_this, false)) {
        return true;
    }
    if (ChoosePass(_this, true)) {
        VYN_Log("VYN_EGL_ChooseConfig: found a slow EGL config");
        return true;
    }
    return VYN_EGL_SetError("Couldn't find matching EGL config", "eglChooseConfig");
}
