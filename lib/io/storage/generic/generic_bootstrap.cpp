// Bootstrap records of the generic drivers, for the driver tables of the front end.
#include "VYN_internal.h"
#include "io/storage/generic/generic_storage.h"

const VYN_TitleStorageBootstrap VYN_GenericTitleStorage = {
    "generic", "VYN generic title storage driver", VYN_OpenGenericTitleStorage
};

const VYN_UserStorageBootstrap VYN_GenericUserStorage = {
    "generic", "VYN generic user storage driver", VYN_OpenGenericUserStorage
};
