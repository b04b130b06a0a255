// The scanner on fuzzed text with fixed formats: results and counts as the C library's.
#include "VYN.h"
#include "fuzz_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    std::string text = in.Rest();
    int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
    // "%16s" stores up to 16 characters plus the terminator, hence 17.
    char s1[17] = "", s2[17] = "";
    double d1 = 0, d2 = 0;
    unsigned x1 = 0, x2 = 0;
    int n1 = VYN_sscanf(text.c_str(), "%d %16s %lf %x", &i1, s1, &d1, &x1);
    int n2 = std::sscanf(text.c_str(), "%d %16s %lf %x", &i2, s2, &d2, &x2);
    // Both sets of variables start out equal, so fields that the scan never reached still compare
    // equal.
    if (n1 != n2 || i1 != i2 || std::strcmp(s1, s2) != 0 || x1 != x2 ||
        (!(std::isnan(d1) && std::isnan(d2)) && d1 != d2)) {
        std::abort();
    }
    // "%n" is not part of the returned count, so a match of the number alone gives 1.
    n1 = VYN_sscanf(text.c_str(), "%i,%n", &j1, &i1);
    n2 = std::sscanf(text.c_str(), "%i,%n", &j2, &i2);
    if (n1 != n2 || j1 != j2) {
        std::abort();
    }
    return 0;
}
