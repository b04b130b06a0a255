/* Host stand-in for <android/asset_manager_jni.h>. */
#ifndef ANDROID_ASSET_MANAGER_JNI_H
#define ANDROID_ASSET_MANAGER_JNI_H

#include <jni.h>

#include <android/asset_manager.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The native manager behind a Java android.content.res.AssetManager, or NULL. */
AAssetManager *AAssetManager_fromJava(JNIEnv *env, jobject assetManager);

#ifdef __cplusplus
}
#endif

#endif /* ANDROID_ASSET_MANAGER_JNI_H */
