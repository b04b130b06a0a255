/* Host stand-in for the NDK asset manager: assets are the regular files below a directory
   that tests name through vyn_standin_set_asset_root. */
#define _GNU_SOURCE
#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>
#include <vyn_standin/asset_control.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

/* Serves assets from a directory on the host through the NDK's asset calls. The test controls set
   the root directory and the read failure switch, and opening an asset joins the root and the name
   into a path and wraps the file in an AAsset. asset_lock guards the root, the switch and the
   count of open assets, but is not held during file access. */
struct AAssetManager {
    int unused;
};

struct AAsset {
    FILE *file;
    /* Size at the time of opening; later changes to the file don't show here. */
    off64_t length;
};

static pthread_mutex_t asset_lock = PTHREAD_MUTEX_INITIALIZER;
static char *asset_root;
static int fail_reads;
static int open_assets;
static AAssetManager the_manager;

int vyn_standin_set_asset_root(const char *dir)
{
    char *copy = NULL;
    if (dir) {
        /* Copied before the old root is freed, so running out of memory leaves the previous root
           in force. */
        copy = strdup(dir);
        if (!copy) {
            return 0;
        }
    }
    pthread_mutex_lock(&asset_lock);
    free(asset_root);
    asset_root = copy;
    pthread_mutex_unlock(&asset_lock);
    return 1;
}

void vyn_standin_fail_asset_reads(int fail)
{
    pthread_mutex_lock(&asset_lock);
    fail_reads = fail;
    pthread_mutex_unlock(&asset_lock);
}

int vyn_standin_open_asset_count(void)
{
    pthread_mutex_lock(&asset_lock);
    const int count = open_assets;
    pthread_mutex_unlock(&asset_lock);
    return count;
}

AAssetManager *AAssetManager_fromJava(JNIEnv *env, jobject assetManager)
{
    (void)env;
    pthread_mutex_lock(&asset_lock);
    AAssetManager *mgr = (assetManager && asset_root) ? &the_manager : NULL;
    pthread_mutex_unlock(&asset_lock);
    return mgr;
}

AAsset *AAssetManager_open(AAssetManager *mgr, const char *filename, int mode)
{
    (void)mode;
    /* Names are relative to the root, so one with a leading slash finds nothing. */
    if (!mgr || !filename || filename[0] == '/') {
        return NULL;
    }
    pthread_mutex_lock(&asset_lock);
    char *path = NULL;
    if (asset_root && asprintf(&path, "%s/%s", asset_root, filename) < 0) {
        /* asprintf leaves the pointer undefined on failure, so it is reset before the test below. */
        path = NULL;
    }
    /* The path is a private copy, so the root may be replaced while the file is being opened. */
    pthread_mutex_unlock(&asset_lock);
    if (!path) {
        return NULL;
    }
    AAsset *asset = NULL;
    struct stat64 st;
    /* Packages hold files only: a directory is not an asset. */
    if (stat64(path, &st) == 0 && S_ISREG(st.st_mode)) {
        FILE *file = fopen64(path, "rb");
        if (file) {
            asset = calloc(1, sizeof(*asset));
            if (asset) {
                asset->file = file;
                asset->length = st.st_size;
                pthread_mutex_lock(&asset_lock);
                ++open_assets;
                pthread_mutex_unlock(&asset_lock);
            } else {
                fclose(file);
            }
        }
    }
    free(path);
    return asset;
}

int AAsset_read(AAsset *asset, void *buf, size_t count)
{
    pthread_mutex_lock(&asset_lock);
    const int fail = fail_reads;
    pthread_mutex_unlock(&asset_lock);
    if (!asset || fail) {
        return -1;
    }
    /* The result is an int, so a request for 3 GiB is cut to 2147483647 bytes and the caller must
       read again for the rest. */
    if (count > 0x7fffffff) {
        count = 0x7fffffff;
    }
    const size_t got = fread(buf, 1, count, asset->file);
    /* Bytes that arrived before an error are still returned; -1 is only for a read that got
       nothing. Clearing the error keeps the next read from being judged by this one. */
    if (got == 0 && ferror(asset->file)) {
        clearerr(asset->file);
        return -1;
    }
    return (int)got;
}

off64_t AAsset_seek64(AAsset *asset, off64_t offset, int whence)
{
    if (!asset || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)) {
        return -1;
    }
    if (fseeko64(asset->file, offset, whence) != 0) {
        return -1;
    }
    /* fseeko64 reports only success, so the new position is asked for separately. */
    return ftello64(asset->file);
}

off64_t AAsset_getLength64(AAsset *asset)
{
    return asset ? asset->length : 0;
}

void AAsset_close(AAsset *asset)
{
    if (!asset) {
        return;
    }
    fclose(asset->file);
    free(asset);
    pthread_mutex_lock(&asset_lock);
    --open_assets;
    pthread_mutex_unlock(&asset_lock);
}
