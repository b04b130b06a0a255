// The raw controller-type table (controller_identification_table.cpp).
#pragma once

#include "VYN_stdinc.h"

struct VYN_ControllerTypeEntry {
    uint32_t vidpid; // vendor << 16 | product
    int type;
    const char *name; // may be null
};

const VYN_ControllerTypeEntry *VYN_FindControllerTypeEntry(uint16_t vendor_id, uint16_t product_id);
int VYN_GetControllerTypeTableSize(void);
