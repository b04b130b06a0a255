// libFuzzer target: any byte string as an application package. Reading its central
// directory into the asset tree must never crash, hang or leak, whatever it holds.
#include <stddef.h>
#include <stdint.h>

#include "VYN_internal.h"
#include "io/filesystem/asset_tree.h"

namespace {

void VYNCALL Quiet(void *, int, VYN_LogPriority, const char *) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    VYN_SetLogOutputFunction(Quiet, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VYN_IOStream *io = VYN_IOFromConstMem(data, size);
    if (!io) {
        return 0;
    }
    AssetNode *tree = FS_CreateAssetNode("", 0, VYN_PATHTYPE_DIRECTORY);
    if (tree) {
        FS_AddArchiveAssets(tree, io, "fuzz.apk");
        // Walk whatever was built, as enumeration would.
        if (const AssetNode *node = FS_FindAssetNode(tree, "")) {
            for (const AssetNode *child = node->first_child; child; child = child->next_sibling) {
                FS_FindAssetNode(tree, child->name);
            }
        }
        FS_DestroyAssetTree(tree);
    }
    VYN_CloseIO(io);
    return 0;
}
