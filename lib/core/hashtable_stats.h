// Read-only figures of a hash table, for tests and diagnostics.
#pragma once

#include "core/hashtable.h"

uint32_t HashTable_GetCapacity(const VYN_HashTable *table);
int HashTable_GetCount(const VYN_HashTable *table);
// Longest distance from its home slot of any entry placed since the last resize.
uint32_t HashTable_GetMaxProbeLength(const VYN_HashTable *table);
