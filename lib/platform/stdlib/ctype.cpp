// Character classes of the ASCII range only: the answers never depend on the C locale.
#include "VYN_internal.h"

// Classifies and converts characters by comparing code values, with the broader classes built from
// the narrower ones, so out-of-range input such as -1 belongs to no class and passes through the
// case conversions unchanged.
int VYN_isalpha(int x) { return VYN_isupper(x) || VYN_islower(x); }
int VYN_isalnum(int x) { return VYN_isalpha(x) || VYN_isdigit(x); }
int VYN_isblank(int x) { return x == ' ' || x == '\t'; }
int VYN_iscntrl(int x) { return (x >= 0 && x <= 31) || x == 127; }
int VYN_isdigit(int x) { return x >= '0' && x <= '9'; }
int VYN_isxdigit(int x) { return VYN_isdigit(x) || (x >= 'A' && x <= 'F') || (x >= 'a' && x <= 'f'); }
int VYN_ispunct(int x) { return VYN_isgraph(x) && !VYN_isalnum(x); }
int VYN_isspace(int x) { return x == ' ' || (x >= '\t' && x <= '\r'); }
int VYN_isupper(int x) { return x >= 'A' && x <= 'Z'; }
int VYN_islower(int x) { return x >= 'a' && x <= 'z'; }
int VYN_isprint(int x) { return x >= ' ' && x < 127; }
int VYN_isgraph(int x) { return x > ' ' && x < 127; }
// Shifting by the distance between the two alphabets gives, for 'b', 98 - 97 + 65 = 66, which is
// 'B'.
int VYN_toupper(int x) { return VYN_islower(x) ? x - 'a' + 'A' : x; }
int VYN_tolower(int x) { return VYN_isupper(x) ? x - 'A' + 'a' : x; }
