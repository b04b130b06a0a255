// The library's one keyed map: open addressing with Robin Hood displacement.
#pragma once

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

// Opaque to callers, who reach it through the functions below. How keys compare is set by the
// callbacks given to HashTable_Create.
typedef struct VYN_HashTable VYN_HashTable;

// Must agree with the match callback: two keys that match need the same hash, or a lookup would
// search from the wrong slot and miss the entry.
typedef uint32_t (*VYN_HashCallback)(void *userdata, const void *key);
typedef bool (*VYN_HashKeyMatchCallback)(void *userdata, const void *a, const void *b);
typedef void (*VYN_HashDestroyCallback)(void *userdata, const void *key, const void *value);
typedef bool (*VYN_HashTableIterateCallback)(void *userdata, const VYN_HashTable *table,
                                             const void *key, const void *value);

VYN_HashTable *HashTable_Create(int estimated_capacity, bool threadsafe, VYN_HashCallback hash,
                                VYN_HashKeyMatchCallback keymatch, VYN_HashDestroyCallback destroy,
                                void *userdata);
void HashTable_Destroy(VYN_HashTable *table);
bool HashTable_Insert(VYN_HashTable *table, const void *key, const void *value, bool replace);
bool HashTable_Find(const VYN_HashTable *table, const void *key, const void **value);
bool HashTable_Remove(VYN_HashTable *table, const void *key);
bool HashTable_Iterate(const VYN_HashTable *table, VYN_HashTableIterateCallback callback,
                       void *userdata);

uint32_t HashTable_HashPointer(void *userdata, const void *key);
bool HashTable_MatchPointer(void *userdata, const void *a, const void *b);
// Works byte by byte from 5381: "a" (97) gives 5381 * 33 = 177573, then XOR 97 = 177604.
uint32_t HashTable_HashString(void *userdata, const void *key);
bool HashTable_MatchString(void *userdata, const void *a, const void *b);
uint32_t HashTable_HashID(void *userdata, const void *key);
bool HashTable_MatchID(void *userdata, const void *a, const void *b);
// Suits a table whose key and value are one allocation, as in the string pool: freeing through the
// key releases it once.
void HashTable_DestroyKey(void *userdata, const void *key, const void *value);
void HashTable_DestroyValue(void *userdata, const void *key, const void *value);

#include "VYN_end_code.h"
