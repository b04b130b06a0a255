// Streams over the application package's assets.
#pragma once

#include "VYN_iostream.h"

// Opens the asset `path` (relative to the package's assets); NULL with "Couldn't open asset
// '%s'" or "Couldn't create asset manager".
VYN_IOStream *IO_FromAsset(const char *path);
