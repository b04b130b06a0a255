/* Host stand-in for the NDK asset interface: the part of <android/asset_manager.h> the
   library uses. */
#ifndef ANDROID_ASSET_MANAGER_H
#define ANDROID_ASSET_MANAGER_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AAssetManager AAssetManager;
typedef struct AAsset AAsset;

enum {
    AASSET_MODE_UNKNOWN = 0,
    AASSET_MODE_RANDOM = 1,
    AASSET_MODE_STREAMING = 2,
    AASSET_MODE_BUFFER = 3
};

/* NULL when the asset does not exist. */
AAsset *AAssetManager_open(AAssetManager *mgr, const char *filename, int mode);
/* Bytes read, 0 at the end, negative on error. */
int AAsset_read(AAsset *asset, void *buf, size_t count);
/* Like lseek: the new position, or -1. */
off64_t AAsset_seek64(AAsset *asset, off64_t offset, int whence);
off64_t AAsset_getLength64(AAsset *asset);
void AAsset_close(AAsset *asset);

#ifdef __cplusplus
}
#endif

#endif /* ANDROID_ASSET_MANAGER_H */
