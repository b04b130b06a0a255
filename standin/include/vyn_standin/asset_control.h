/* Test-only control of the asset stand-in in libandroid. Only tests include this header. */
#ifndef VYN_STANDIN_ASSET_CONTROL_H
#define VYN_STANDIN_ASSET_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Names the directory that plays the application package's assets: AAssetManager_open of
   "a/b" opens <dir>/a/b. While no directory is named (or after NULL), AAssetManager_fromJava
   answers NULL, as when the conversion fails. Returns 1 on success, 0 when memory runs out. */
int vyn_standin_set_asset_root(const char *dir);
/* Makes every following AAsset_read fail (non-zero) or work again (0). */
void vyn_standin_fail_asset_reads(int fail);
/* Assets opened and not yet closed. */
int vyn_standin_open_asset_count(void);

#ifdef __cplusplus
}
#endif

#endif /* VYN_STANDIN_ASSET_CONTROL_H */
