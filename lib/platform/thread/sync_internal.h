// The platform objects behind the library's lock handles, shared by the lock files.
#pragma once

#include <pthread.h>
#include <semaphore.h>

struct VYN_Mutex {
    pthread_mutex_t id;
};

struct VYN_RWLock {
    pthread_rwlock_t id;
};

struct VYN_Condition {
    pthread_cond_t id;
};

struct VYN_Semaphore {
    sem_t sem;
};
