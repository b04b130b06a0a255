/* Host stand-in for Android's system properties. Values come from tests, either through
   vyn_standin_set_property or through environment variables
   VYN_STANDIN_PROP_<name with '.' written as '_'> (for example
   VYN_STANDIN_PROP_ro_build_version_sdk for "ro.build.version.sdk"). */
#define _GNU_SOURCE
#include <sys/system_properties.h>
#include <vyn_standin/property_control.h>

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

/* Answers property queries from a linked list that tests fill, then from the environment. A node
   owns its name and value strings, and one mutex guards the list and the nodes in it. A query
   copies the value into the caller's buffer while holding that lock, so a later change or clear
   can't pull the string away. Setting a null value removes the property, which lets the
   environment answer again. */
typedef struct Property {
    char *name;
    char *value;
    struct Property *next;
} Property;

static pthread_mutex_t prop_lock = PTHREAD_MUTEX_INITIALIZER;
static Property *prop_list;

static const char env_prefix[] = "VYN_STANDIN_PROP_";

static void free_property(Property *prop)
{
    free(prop->name);
    free(prop->value);
    free(prop);
}

/* Cuts the value to PROP_VALUE_MAX - 1 bytes, so the destination must hold PROP_VALUE_MAX; returns
   the length after the cut. */
static int store_value(char *value, const char *src)
{
    size_t n = strlen(src);
    if (n > PROP_VALUE_MAX - 1) {
        n = PROP_VALUE_MAX - 1;
    }
    memcpy(value, src, n);
    value[n] = '\0';
    return (int)n;
}

int __system_property_get(const char *name, char *value)
{
    if (!value) {
        return 0;
    }
    value[0] = '\0';
    if (!name || !*name) {
        return 0;
    }

    /* -1 means not in the list. A listed empty value has length 0 and must still hide the
       environment variable. */
    int length = -1;
    pthread_mutex_lock(&prop_lock);
    for (const Property *prop = prop_list; prop; prop = prop->next) {
        if (strcmp(prop->name, name) == 0) {
            length = store_value(value, prop->value);
            break;
        }
    }
    pthread_mutex_unlock(&prop_lock);
    if (length >= 0) {
        return length;
    }

    size_t name_len = strlen(name);
    /* sizeof(env_prefix) already counts a terminator, so this is room for the whole name. */
    char *env_name = (char *)malloc(sizeof(env_prefix) + name_len);
    if (!env_name) {
        return 0;
    }
    memcpy(env_name, env_prefix, sizeof(env_prefix) - 1);
    /* Runs to name_len inclusive to copy the terminator too. "a.b" and "a_b" end up at the same
       variable. */
    for (size_t i = 0; i <= name_len; ++i) {
        env_name[sizeof(env_prefix) - 1 + i] = (name[i] == '.') ? '_' : name[i];
    }
    const char *env_value = getenv(env_name);
    free(env_name);
    return env_value ? store_value(value, env_value) : 0;
}

int vyn_standin_set_property(const char *name, const char *value)
{
    if (!name || !*name) {
        return 0;
    }
    char *value_copy = NULL;
    if (value) {
        value_copy = strdup(value);
        if (!value_copy) {
            return 0;
        }
    }

    pthread_mutex_lock(&prop_lock);
    /* link is the pointer that leads to the current node, so unlinking the head needs no special
       case. */
    Property **link = &prop_list;
    while (*link && strcmp((*link)->name, name) != 0) {
        link = &(*link)->next;
    }
    if (*link) {
        Property *found = *link;
        if (value_copy) {
            free(found->value);
            found->value = value_copy;
        } else {
            *link = found->next;
            free_property(found);
        }
        pthread_mutex_unlock(&prop_lock);
        return 1;
    }
    if (!value_copy) {
        pthread_mutex_unlock(&prop_lock);
        return 1; /* unsetting what was never set */
    }
    Property *prop = (Property *)malloc(sizeof(Property));
    char *name_copy = strdup(name);
    /* Either allocation may have failed; free accepts the null one, and the list is still
       unchanged. */
    if (!prop || !name_copy) {
        pthread_mutex_unlock(&prop_lock);
        free(prop);
        free(name_copy);
        free(value_copy);
        return 0;
    }
    prop->name = name_copy;
    prop->value = value_copy;
    prop->next = prop_list;
    prop_list = prop;
    pthread_mutex_unlock(&prop_lock);
    return 1;
}

void vyn_standin_clear_properties(void)
{
    pthread_mutex_lock(&prop_lock);
    Property *prop = prop_list;
    /* Once detached under the lock, the nodes can't be reached by other threads and are freed
       outside it. */
    prop_list = NULL;
    pthread_mutex_unlock(&prop_lock);
    while (prop) {
        Property *next = prop->next;
        free_property(prop);
        prop = next;
    }
}
