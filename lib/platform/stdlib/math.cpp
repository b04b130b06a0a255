// Maths on the platform libc; classification results normalised to 1 or 0.
#include "VYN_internal.h"

#include <math.h>
#include <stdlib.h>

// Forwards to the C library's maths functions, the f suffix marking the float versions, and keeps
// no state of its own.
int VYN_abs(int x) { return abs(x); }
double VYN_acos(double x) { return acos(x); }
float VYN_acosf(float x) { return acosf(x); }
double VYN_asin(double x) { return asin(x); }
float VYN_asinf(float x) { return asinf(x); }
double VYN_atan(double x) { return atan(x); }
float VYN_atanf(float x) { return atanf(x); }
// Takes y before x and uses both signs to choose the quadrant: (1, -1) gives three quarters of pi,
// where atan(1 / -1) would give minus one quarter.
double VYN_atan2(double y, double x) { return atan2(y, x); }
float VYN_atan2f(float y, float x) { return atan2f(y, x); }
double VYN_ceil(double x) { return ceil(x); }
float VYN_ceilf(float x) { return ceilf(x); }
double VYN_copysign(double x, double y) { return copysign(x, y); }
float VYN_copysignf(float x, float y) { return copysignf(x, y); }
double VYN_cos(double x) { return cos(x); }
float VYN_cosf(float x) { return cosf(x); }
double VYN_exp(double x) { return exp(x); }
float VYN_expf(float x) { return expf(x); }
double VYN_fabs(double x) { return fabs(x); }
float VYN_fabsf(float x) { return fabsf(x); }
double VYN_floor(double x) { return floor(x); }
float VYN_floorf(float x) { return floorf(x); }
// Rounds towards zero, unlike VYN_floor: -1.5 becomes -1 here and -2 there.
double VYN_trunc(double x) { return trunc(x); }
float VYN_truncf(float x) { return truncf(x); }
// The result has the sign of x, so fmod(-7, 3) is -1; code that wraps a value into 0..y must
// handle negative input itself.
double VYN_fmod(double x, double y) { return fmod(x, y); }
float VYN_fmodf(float x, float y) { return fmodf(x, y); }
// glibc's isinf gives -1 for negative infinity; callers get 1 or 0.
int VYN_isinf(double x) { return isinf(x) ? 1 : 0; }
int VYN_isinff(float x) { return isinf(x) ? 1 : 0; }
int VYN_isnan(double x) { return isnan(x) ? 1 : 0; }
int VYN_isnanf(float x) { return isnan(x) ? 1 : 0; }
double VYN_log(double x) { return log(x); }
float VYN_logf(float x) { return logf(x); }
double VYN_log10(double x) { return log10(x); }
float VYN_log10f(float x) { return log10f(x); }
// Stores the whole part through y, which must not be null, and returns the fraction. Both keep the
// sign: -3.25 splits into -3 and -0.25.
double VYN_modf(double x, double *y) { return modf(x, y); }
float VYN_modff(float x, float *y) { return modff(x, y); }
double VYN_pow(double x, double y) { return pow(x, y); }
float VYN_powf(float x, float y) { return powf(x, y); }
// Halves go away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3.
double VYN_round(double x) { return round(x); }
float VYN_roundf(float x) { return roundf(x); }
long VYN_lround(double x) { return lround(x); }
long VYN_lroundf(float x) { return lroundf(x); }
// Multiplies by a power of two: x = 3 and n = 4 give 3 * 16 = 48.
double VYN_scalbn(double x, int n) { return scalbn(x, n); }
float VYN_scalbnf(float x, int n) { return scalbnf(x, n); }
double VYN_sin(double x) { return sin(x); }
float VYN_sinf(float x) { return sinf(x); }
double VYN_sqrt(double x) { return sqrt(x); }
float VYN_sqrtf(float x) { return sqrtf(x); }
double VYN_tan(double x) { return tan(x); }
float VYN_tanf(float x) { return tanf(x); }
