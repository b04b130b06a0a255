/* Included at the end of every public header's declarations. */
#ifdef __cplusplus
}
#endif
