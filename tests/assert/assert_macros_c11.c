/* The assertion macros used from strict C11. */
#include <VYN.h>

int vyn_test_c_assert_release(int value);

int vyn_test_c_assert_release(int value)
{
    VYN_assert_release(value != 0);
    VYN_assert_paranoid(value > 1000);
    return value;
}
