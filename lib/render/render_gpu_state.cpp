// GPU render states: custom fragment shaders and their resources for the GPU backend.
#include "VYN_internal.h"

#include "render/render_internal.h"

namespace {

// Copies an array into memory the state owns. The copy is shallow: pointers inside it still refer
// to the caller's objects. An empty or null source succeeds and leaves *dst null, so only a failed
// allocation returns false.
template <class T>
bool CopyArray(T **dst, const T *src, int count)
{
    *dst = nullptr;
    if (count <= 0 || !src) {
        return true;
    }
    *dst = static_cast<T *>(VYN_malloc(sizeof(T) * size_t(count)));
    if (!*dst) {
        return false;
    }
    VYN_memcpy(*dst, src, sizeof(T) * size_t(count));
    return true;
}

// Also works on a half-built state, given zeroed memory: the uniform count is then 0 and freeing
// null does nothing. The shader, textures and buffers referred to are not released, so they stay
// with the caller.
void FreeState(VYN_GPURenderState *state)
{
    for (int i = 0; i < state->num_uniform_buffers; ++i) {
        VYN_free(state->uniform_buffers[i].data);
    }
    VYN_free(state->uniform_buffers);
    VYN_free(state->sampler_bindings);
    VYN_free(state->storage_textures);
    VYN_free(state->storage_buffers);
    VYN_free(state);
}

} // namespace

VYN_GPURenderState *VYN_CreateGPURenderState(VYN_Renderer *renderer, VYN_GPURenderStateCreateInfo *createinfo)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    if (!createinfo) {
        VYN_SetInvalidParamError("createinfo");
        return nullptr;
    }
    if (!createinfo->fragment_shader) {
        VYN_SetError("A fragment_shader is required");
        return nullptr;
    }
    if (!VYN_GetPointerProperty(VYN_GetRendererProperties(renderer), VYN_PROP_RENDERER_GPU_DEVICE_POINTER, nullptr)) {
        VYN_SetError("Renderer isn't associated with a GPU device");
        return nullptr;
    }
    // Zeroed memory matters here, because FreeState may run before all the arrays are set.
    auto *state = static_cast<VYN_GPURenderState *>(VYN_calloc(1, sizeof(VYN_GPURenderState)));
    if (!state) {
        return nullptr;
    }
    state->renderer = renderer;
    state->fragment_shader = createinfo->fragment_shader;
    // The chain stops at the first failed copy; the pointers after it are still null from the
    // calloc.
    bool ok = CopyArray(&state->sampler_bindings, createinfo->sampler_bindings, createinfo->num_sampler_bindings) &&
              CopyArray(&state->storage_textures, const_cast<VYN_GPUTexture **>(createinfo->storage_textures),
                        createinfo->num_storage_textures) &&
              CopyArray(&state->storage_buffers, const_cast<VYN_GPUBuffer **>(createinfo->storage_buffers),
                        createinfo->num_storage_buffers);
    if (!ok) {
        FreeState(state);
        return nullptr;
    }
    // A count is taken over only if its array exists. A null array with a count of 3, or a
    // negative count, ends up as 0, so loops over the state cannot run past the data.
    state->num_sampler_bindings = state->sampler_bindings ? createinfo->num_sampler_bindings : 0;
    state->num_storage_textures = state->storage_textures ? createinfo->num_storage_textures : 0;
    state->num_storage_buffers = state->storage_buffers ? createinfo->num_storage_buffers : 0;
    return state;
}

bool VYN_SetGPURenderStateFragmentUniforms(VYN_GPURenderState *state, uint32_t slot_index, const void *data,
                                           uint32_t length)
{
    if (!state) {
        return VYN_SetInvalidParamError("state");
    }
    if (!data && length) {
        return VYN_SetInvalidParamError("data");
    }
    // Queued draws may still depend on the old uniforms, so they have to run before the data
    // changes.
    if (!FlushRenderCommandsIfGPURenderStateNeeded(state)) {
        return false;
    }
    // At least one byte is requested, so an empty upload still gets a real pointer and null means
    // only failure. Copying before the search leaves the old data untouched if memory runs out.
    void *copy = VYN_malloc(length ? length : 1);
    if (!copy) {
        return false;
    }
    if (length) {
        VYN_memcpy(copy, data, length);
    }
    for (int i = 0; i < state->num_uniform_buffers; ++i) {
        VYN_GPURenderStateUniformBuffer &buffer = state->uniform_buffers[i];
        // Each slot has at most one entry: setting it again frees the old data and replaces it in
        // place.
        if (buffer.slot_index == slot_index) {
            VYN_free(buffer.data);
            buffer.data = copy;
            buffer.length = length;
            return true;
        }
    }
    auto *buffers = static_cast<VYN_GPURenderStateUniformBuffer *>(
        VYN_realloc(state->uniform_buffers, sizeof(VYN_GPURenderStateUniformBuffer) * size_t(state->num_uniform_buffers + 1)));
    // A failed realloc leaves the old array valid and still owned by the state, so only the new
    // copy is freed.
    if (!buffers) {
        VYN_free(copy);
        return false;
    }
    buffers[state->num_uniform_buffers++] = VYN_GPURenderStateUniformBuffer{ slot_index, copy, length };
    state->uniform_buffers = buffers;
    return true;
}

bool VYN_SetGPURenderState(VYN_Renderer *renderer, VYN_GPURenderState *state)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    // The renderer borrows the state without owning it. Null deselects the current one.
    renderer->gpu_render_state = state;
    return true;
}

void VYN_DestroyGPURenderState(VYN_GPURenderState *state)
{
    if (!state) {
        return;
    }
    // Queued draws that use this state must run before its memory is freed.
    FlushRenderCommandsIfGPURenderStateNeeded(state);
    // Clears the renderer's pointer so it does not dangle; if another state is selected, it stays
    // selected.
    if (state->renderer->gpu_render_state == state) {
        state->renderer->gpu_render_state = nullptr;
    }
    FreeState(state);
}
