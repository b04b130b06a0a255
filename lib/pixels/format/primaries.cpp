// Conversion matrices between colour primaries (linear RGB to linear RGB), derived from
// the ITU-T H.273 chromaticities at compile time. White points that differ are adapted
// with the Bradford transform.
#include "VYN_internal.h"

#include "pixels/format/colorspace_internal.h"

namespace {

struct Chromaticity {
    double x, y;
};

// Entries with defined false hold only zeros. Their matrix would have a zero determinant, so
// HasMatrix has to reject them before anything is inverted.
struct Primaries {
    bool defined;
    Chromaticity r, g, b, w;
};

constexpr Chromaticity kD65 = { 0.3127, 0.3290 };
constexpr Chromaticity kIlluminantC = { 0.310, 0.316 };

// Highest code in the table; it also sizes both dimensions of MatrixTable and bounds the lookups.
constexpr int kMaxCode = 12;

// Indexed by H.273 colour primaries code 0..12; 0, 2 and 3 are undefined.
constexpr Primaries kPrimaries[kMaxCode + 1] = {
    { false, {}, {}, {}, {} },
    { true, { 0.640, 0.330 }, { 0.300, 0.600 }, { 0.150, 0.060 }, kD65 },          // 1 BT.709
    { false, {}, {}, {}, {} },
    { false, {}, {}, {}, {} },
    { true, { 0.67, 0.33 }, { 0.21, 0.71 }, { 0.14, 0.08 }, kIlluminantC },        // 4 BT.470 M
    { true, { 0.64, 0.33 }, { 0.29, 0.60 }, { 0.15, 0.06 }, kD65 },                // 5 BT.470 B/G
    { true, { 0.630, 0.340 }, { 0.310, 0.595 }, { 0.155, 0.070 }, kD65 },          // 6 BT.601
    { true, { 0.630, 0.340 }, { 0.310, 0.595 }, { 0.155, 0.070 }, kD65 },          // 7 SMPTE 240
    { true, { 0.681, 0.319 }, { 0.243, 0.692 }, { 0.145, 0.049 }, kIlluminantC },  // 8 generic film
    { true, { 0.708, 0.292 }, { 0.170, 0.797 }, { 0.131, 0.046 }, kD65 },          // 9 BT.2020
    { true, { 1.0, 0.0 }, { 0.0, 1.0 }, { 0.0, 0.0 }, { 1.0 / 3.0, 1.0 / 3.0 } },  // 10 CIE XYZ
    { true, { 0.680, 0.320 }, { 0.265, 0.690 }, { 0.150, 0.060 }, { 0.314, 0.351 } }, // 11 DCI-P3
    { true, { 0.680, 0.320 }, { 0.265, 0.690 }, { 0.150, 0.060 }, kD65 },          // 12 Display P3
};

// Row-major: row i, column j is m[i * 3 + j].
struct M3 {
    double m[9];
};

// The product a * b applies b first when used on a column vector, which is why the chains below
// read from right to left.
constexpr M3 Mul(const M3 &a, const M3 &b)
{
    M3 r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) {
                s += a.m[i * 3 + k] * b.m[k * 3 + j];
            }
            r.m[i * 3 + j] = s;
        }
    }
    return r;
}

// Cofactors divided by the determinant. There is no test for a singular matrix; during the
// compile-time build a zero determinant would stop compilation.
constexpr M3 Inverse(const M3 &a)
{
    const double *m = a.m;
    const double c0 = m[4] * m[8] - m[5] * m[7];
    const double c1 = m[5] * m[6] - m[3] * m[8];
    const double c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    const double inv = 1.0 / det;
    return M3{ { c0 * inv, (m[2] * m[7] - m[1] * m[8]) * inv, (m[1] * m[5] - m[2] * m[4]) * inv,
                 c1 * inv, (m[0] * m[8] - m[2] * m[6]) * inv, (m[2] * m[3] - m[0] * m[5]) * inv,
                 c2 * inv, (m[1] * m[6] - m[0] * m[7]) * inv, (m[0] * m[4] - m[1] * m[3]) * inv } };
}

constexpr void XYZ(const Chromaticity &c, double out[3])
{
    // Y = 1. The CIE XYZ "primaries" red (1, 0) and blue (0, 0) have no luminance: they are
    // the X and Z axes themselves.
    if (c.y == 0.0) {
        // Red (1, 0) becomes (1, 0, 0) and blue (0, 0) becomes (0, 0, 1), which avoids the
        // division by y below.
        out[0] = (c.x == 1.0) ? 1.0 : 0.0;
        out[1] = 0.0;
        out[2] = (c.x == 1.0) ? 0.0 : 1.0;
        return;
    }
    // D65 (0.3127, 0.3290) gives about (0.9505, 1, 1.0891).
    out[0] = c.x / c.y;
    out[1] = 1.0;
    out[2] = (1.0 - c.x - c.y) / c.y;
}

// Linear RGB in these primaries -> CIE XYZ, scaled so that RGB white has Y = 1.
constexpr M3 RGBToXYZ(const Primaries &p)
{
    double r[3] = {}, g[3] = {}, b[3] = {}, w[3] = {};
    XYZ(p.r, r);
    XYZ(p.g, g);
    XYZ(p.b, b);
    XYZ(p.w, w);
    // The columns are the three primaries, each still at Y = 1, so their relative strengths are
    // not yet right.
    const M3 base{ { r[0], g[0], b[0], r[1], g[1], b[1], r[2], g[2], b[2] } };
    const M3 inv = Inverse(base);
    double s[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Solves base * s = w: s tells how much of each primary adds up to the white point.
        // Scaling the columns by it makes RGB (1, 1, 1) land exactly on that white.
        s[i] = inv.m[i * 3 + 0] * w[0] + inv.m[i * 3 + 1] * w[1] + inv.m[i * 3 + 2] * w[2];
    }
    M3 out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i * 3 + j] = base.m[i * 3 + j] * s[j];
        }
    }
    return out;
}

constexpr M3 kBradford{ { 0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296 } };

constexpr M3 Adaptation(const Chromaticity &from, const Chromaticity &to)
{
    // Exact comparison is enough, as equal whites come from the same constants. The identity
    // avoids rounding noise from a needless round trip.
    if (from.x == to.x && from.y == to.y) {
        return M3{ { 1, 0, 0, 0, 1, 0, 0, 0, 1 } };
    }
    double wf[3] = {}, wt[3] = {};
    XYZ(from, wf);
    XYZ(to, wt);
    double cf[3] = {}, ct[3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            cf[i] += kBradford.m[i * 3 + k] * wf[k];
            ct[i] += kBradford.m[i * 3 + k] * wt[k];
        }
    }
    // In the Bradford space, adaptation is one gain per channel, target white over source white.
    // The return line enters that space, applies the gains and leaves it again, so the source
    // white maps onto the target white.
    const M3 scale{ { ct[0] / cf[0], 0, 0, 0, ct[1] / cf[1], 0, 0, 0, ct[2] / cf[2] } };
    return Mul(Inverse(kBradford), Mul(scale, kBradford));
}

// Decides which pairs get a matrix. The set is not symmetric: Display P3 (12) to BT.709 exists,
// the reverse does not. Codes 4 and 5 convert to BT.2020 but not to BT.709. Equal codes are
// refused, since they need no conversion.
constexpr bool HasMatrix(int src, int dst)
{
    if (src < 0 || dst < 0 || src > kMaxCode || dst > kMaxCode || src == dst) {
        return false;
    }
    if (!kPrimaries[src].defined || !kPrimaries[dst].defined) {
        return false;
    }
    switch (dst) {
    case VYN_COLOR_PRIMARIES_BT709:
        return src >= 6 && src <= 12;
    case VYN_COLOR_PRIMARIES_BT2020:
        return src >= 1 && src <= 12;
    case VYN_COLOR_PRIMARIES_BT601:
    case VYN_COLOR_PRIMARIES_SMPTE240:
        return src == VYN_COLOR_PRIMARIES_BT709 || src == VYN_COLOR_PRIMARIES_BT2020;
    default:
        return false;
    }
}

// The flag separates a missing pair from a real one, as unused slots hold zero matrices.
struct MatrixTable {
    bool present[kMaxCode + 1][kMaxCode + 1];
    float m[kMaxCode + 1][kMaxCode + 1][9];
};

constexpr MatrixTable BuildTable()
{
    MatrixTable t{};
    for (int s = 0; s <= kMaxCode; ++s) {
        for (int d = 0; d <= kMaxCode; ++d) {
            if (!HasMatrix(s, d)) {
                continue;
            }
            // From right to left: source RGB to XYZ, source white to destination white, XYZ to
            // destination RGB.
            const M3 conv = Mul(Inverse(RGBToXYZ(kPrimaries[d])),
                                Mul(Adaptation(kPrimaries[s].w, kPrimaries[d].w), RGBToXYZ(kPrimaries[s])));
            t.present[s][d] = true;
            for (int i = 0; i < 9; ++i) {
                // Rounded to float only here, after all the arithmetic was done in double.
                t.m[s][d][i] = static_cast<float>(conv.m[i]);
            }
        }
    }
    return t;
}

// Being constexpr, the table needs no initialisation at run time and is read without locking.
constexpr MatrixTable kMatrices = BuildTable();

} // namespace

// Returns nine row-major floats in static storage, not to be freed. Null covers equal primaries as
// well as unsupported pairs, so a caller that must tell them apart has to compare the codes
// itself.
const float *VYN_GetColorPrimariesConversionMatrix(VYN_ColorPrimaries src, VYN_ColorPrimaries dst)
{
    const int s = static_cast<int>(src);
    const int d = static_cast<int>(dst);
    // The range test must come first, because it guards the index into present.
    if (s < 0 || d < 0 || s > kMaxCode || d > kMaxCode || !kMatrices.present[s][d]) {
        return nullptr;
    }
    return kMatrices.m[s][d];
}
