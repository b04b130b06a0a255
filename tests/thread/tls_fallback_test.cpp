// Thread-local storage when the process has no thread keys left.
#include <gtest/gtest.h>

#include <pthread.h>

#include <vector>

#include "VYN.h"
#include "thread_test_util.h"

namespace {

int g_destroyed = 0;

void VYNCALL CountDestroy(void *)
{
    ++g_destroyed;  // only ever touched by the thread that is waited for, then read after the join
}

TEST(TLSFallback, WorksWithoutAThreadKey)
{
    // Take every key there is, before the library makes its own.
    std::vector<pthread_key_t> keys;
    pthread_key_t key;
    while (keys.size() < 100000 && pthread_key_create(&key, nullptr) == 0) {
        keys.push_back(key);
    }

    static VYN_TLSID id;
    static int mine;
    ASSERT_TRUE(VYN_SetTLS(&id, &mine, nullptr)) << VYN_GetError();
    EXPECT_EQ(VYN_GetTLS(&id), &mine);

    VYN_Thread *thread = VYN_CreateThread(
        [](void *) -> int {
            static int theirs;
            if (VYN_GetTLS(&id) != nullptr) {
                return 1;
            }
            if (!VYN_SetTLS(&id, &theirs, CountDestroy) || VYN_GetTLS(&id) != &theirs) {
                return 2;
            }
            return 0;
        },
        "tls fallback", nullptr);
    ASSERT_NE(thread, nullptr) << VYN_GetError();
    int status = -2;
    VYN_WaitThread(thread, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(VYN_GetTLS(&id), &mine);

    // Quitting releases the fallback; afterwards a key can be made normally again.
    VYN_Quit();
    EXPECT_EQ(VYN_GetTLS(&id), nullptr);
    for (pthread_key_t k : keys) {
        pthread_key_delete(k);
    }
    ASSERT_TRUE(VYN_SetTLS(&id, &mine, nullptr));
    EXPECT_EQ(VYN_GetTLS(&id), &mine);
    VYN_Quit();
}

} // namespace
