// Non-recursive quicksort (median-of-three / ninther pivots, explicit stack) finished by one
// insertion sort pass, and binary search.
#include "VYN_internal.h"

#include <string.h>

namespace {

// Partitions of 13 or more elements are split; smaller ones are left to the insertion sort.
constexpr size_t kSplitThreshold = 12; // in elements minus one
// Compared with the count minus one, so the ninther is used from 42 elements upwards.
constexpr size_t kNintherThreshold = 40;

// Binds the callback to its userdata, so the sorting code can compare two elements directly.
struct Compare {
    VYN_CompareCallback_r compare;
    void *userdata;
    int operator()(const void *a, const void *b) const { return compare(userdata, a, b); }
};

// Element moves: whole 32-bit words when base and size allow it, bytes otherwise.
enum class Mode { Word, Words, Bytes };

// The mode is fixed at compile time, so the inner loops do not test it again. Both word modes need
// a base and a size that are multiples of 4, which VYN_qsort_r checks before choosing them.
template <Mode M>
inline void Swap(char *a, char *b, size_t size)
{
    if constexpr (M == Mode::Word) {
        uint32_t t = *reinterpret_cast<uint32_t *>(a);
        *reinterpret_cast<uint32_t *>(a) = *reinterpret_cast<uint32_t *>(b);
        *reinterpret_cast<uint32_t *>(b) = t;
    } else if constexpr (M == Mode::Words) {
        uint32_t *pa = reinterpret_cast<uint32_t *>(a);
        uint32_t *pb = reinterpret_cast<uint32_t *>(b);
        for (size_t i = 0; i < size / 4; ++i) {
            const uint32_t t = pa[i];
            pa[i] = pb[i];
            pb[i] = t;
        }
    } else {
        for (size_t i = 0; i < size; ++i) {
            const char t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}

template <Mode M>
inline void Copy(char *dst, const char *src, size_t size)
{
    if constexpr (M == Mode::Word) {
        *reinterpret_cast<uint32_t *>(dst) = *reinterpret_cast<const uint32_t *>(src);
    } else {
        memcpy(dst, src, size);
    }
}

// Returns a pointer to the median of the three and moves nothing, using two or three comparisons.
inline char *Median3(char *a, char *b, char *c, const Compare &cmp)
{
    if (cmp(a, b) < 0) {
        if (cmp(b, c) < 0) {
            return b;
        }
        return cmp(a, c) < 0 ? c : a;
    }
    if (cmp(b, c) > 0) {
        return b;
    }
    return cmp(a, c) < 0 ? a : c;
}

// A part still to be sorted; count is in elements, while positions elsewhere are computed in
// bytes.
struct Range {
    char *first;
    size_t count;
};

template <Mode M>
void Sort(char *base, size_t count, size_t size, const Compare &cmp, char *pivot)
{
    // Each push keeps the larger side, so the depth stays below log2(count) + 1.
    Range stack[sizeof(size_t) * 8];
    size_t depth = 0;

    // Needs count to be at least 2, which VYN_qsort_r ensures; with 0 the subtraction would wrap
    // around.
    if (count - 1 >= kSplitThreshold) {
        Range range = { base, count };
        for (;;) {
            char *first = range.first;
            const size_t d = range.count - 1;
            char *last = first + d * size;
            char *mid = first + (d / 2) * size;

            if (d > kNintherThreshold) {
                // Spreads nine samples over the range. For d = 80 the step is 10 elements, giving
                // indexes 0, 10, 20, then 30, 40, 50, then 60, 70, 80; the pivot is the median of
                // the three medians.
                const size_t step = (d / 8) * size;
                char *m1 = Median3(first, first + step, first + 2 * step, cmp);
                char *m2 = Median3(mid - step, mid, mid + step, cmp);
                char *m3 = Median3(last - 2 * step, last - step, last, cmp);
                Copy<M>(pivot, Median3(m1, m2, m3, cmp), size);
            } else {
                // Sorts the first, middle and last element in place, which leaves the median in
                // the middle. The check after the second swap is needed because the element moved
                // to mid may be smaller than the first.
                if (cmp(mid, first) < 0) {
                    Swap<M>(mid, first, size);
                }
                if (cmp(last, mid) < 0) {
                    Swap<M>(last, mid, size);
                    if (cmp(mid, first) < 0) {
                        Swap<M>(mid, first, size);
                    }
                }
                // The pivot is copied out because the swaps below may move the element it came
                // from.
                Copy<M>(pivot, mid, size);
            }

            // Hoare partition around the copied pivot: both sides end up non-empty. The
            // bounds only matter for an inconsistent comparison, which must not make the
            // scans leave the array.
            char *i = first - size;
            // Both scans start one element outside the range, because they step before they
            // compare.
            char *j = last + size;
            for (;;) {
                do {
                    i += size;
                } while (i < last && cmp(i, pivot) < 0);
                // Both scans also stop at elements equal to the pivot. This swaps equal keys
                // needlessly but keeps the split near the middle when many keys are the same.
                do {
                    j -= size;
                } while (j > first && cmp(pivot, j) < 0);
                if (i >= j) {
                    break;
                }
                Swap<M>(i, j, size);
            }
            // Happens when the pivot is the single largest element and sits at the end: both scans
            // stop there, and the right side would be empty. Moving j back one leaves that element
            // alone on the right.
            if (j >= last) {
                j = last - size;
            }

            const Range left = { first, static_cast<size_t>(j - first) / size + 1 };
            const Range right = { j + size, range.count - left.count };
            const bool left_big = left.count - 1 >= kSplitThreshold;
            const bool right_big = right.count - 1 >= kSplitThreshold;
            // A side with fewer than 13 elements is dropped here and left to the insertion sort.
            // If both are large, work continues on the smaller one, which bounds the stack.
            if (left_big && right_big) {
                if (left.count > right.count) {
                    stack[depth++] = left;
                    range = right;
                } else {
                    stack[depth++] = right;
                    range = left;
                }
            } else if (left_big) {
                range = left;
            } else if (right_big) {
                range = right;
            } else if (depth > 0) {
                range = stack[--depth];
            } else {
                break;
            }
        }
    }

    // After partitioning the smallest element is among the first 12 (or the whole array when
    // it was too short to split): bring it to the front as the insertion sort's sentinel.
    const size_t head = VYN_min(count, kSplitThreshold);
    char *smallest = base;
    for (size_t k = 1; k < head; ++k) {
        if (cmp(base + k * size, smallest) < 0) {
            smallest = base + k * size;
        }
    }
    if (smallest != base) {
        Swap<M>(base, smallest, size);
    }

    // Starts at 2 because the smallest element is already in front, so the first two are in order.
    for (size_t k = 2; k < count; ++k) {
        char *hole = base + k * size;
        // Elements already in place cost one comparison and no copy.
        if (cmp(hole - size, hole) <= 0) {
            continue;
        }
        // The pivot buffer is free again once partitioning is over and now holds the element being
        // inserted. In 1, 5, 7, 3 the 3 is saved, 7 and 5 move up one place, and 3 goes in after
        // 1.
        Copy<M>(pivot, hole, size);
        do {
            Copy<M>(hole, hole - size, size);
            hole -= size;
        } while (hole > base && cmp(hole - size, pivot) > 0);
        Copy<M>(hole, pivot, size);
    }
}

// Used only when the temporary element cannot be allocated: slow but still sorts.
void SwapInsertionSort(char *base, size_t count, size_t size, const Compare &cmp)
{
    for (size_t k = 1; k < count; ++k) {
        // Moves each element down by swapping neighbours, which needs no buffer for a whole
        // element; byte swaps suit any size and alignment.
        for (char *p = base + k * size; p > base && cmp(p - size, p) > 0; p -= size) {
            Swap<Mode::Bytes>(p - size, p, size);
        }
    }
}

// Adapts a callback without userdata to the form with it: the function pointer itself travels as
// the userdata.
int CallPlain(void *userdata, const void *a, const void *b)
{
    return reinterpret_cast<VYN_CompareCallback>(userdata)(a, b);
}

} // namespace

// Sorts in place and does not keep the order of elements that compare equal, because partitioning
// swaps across long distances. Missing arguments, a zero size and fewer than two elements return
// without touching the array.
void VYN_qsort_r(void *base, size_t nmemb, size_t size, VYN_CompareCallback_r compare, void *userdata)
{
    if (!base || !compare || size == 0 || nmemb < 2) {
        return;
    }
    const Compare cmp = { compare, userdata };
    // Room for one element, shared by partitioning and the insertion sort.
    char *pivot = static_cast<char *>(VYN_malloc(size));
    char *b = static_cast<char *>(base);
    if (!pivot) {
        SwapInsertionSort(b, nmemb, size, cmp);
        return;
    }
    // An aligned array of 12-byte elements moves in words, whereas a size of 6 or an odd base
    // address falls back to bytes.
    const bool words = (reinterpret_cast<uintptr_t>(base) % 4) == 0 && (size % 4) == 0;
    if (words && size == 4) {
        Sort<Mode::Word>(b, nmemb, size, cmp, pivot);
    } else if (words) {
        Sort<Mode::Words>(b, nmemb, size, cmp, pivot);
    } else {
        Sort<Mode::Bytes>(b, nmemb, size, cmp, pivot);
    }
    VYN_free(pivot);
}

void VYN_qsort(void *base, size_t nmemb, size_t size, VYN_CompareCallback compare)
{
    // Must be tested here: VYN_qsort_r would see only CallPlain, which is not null, and the null
    // pointer would then be called.
    if (!compare) {
        return;
    }
    VYN_qsort_r(base, nmemb, size, CallPlain, reinterpret_cast<void *>(compare));
}

// The array must already be in the order that compare defines. The key is passed as the first
// argument and the element as the second. If several elements match, the one returned need not be
// the first.
void *VYN_bsearch_r(const void *key, const void *base, size_t nmemb, size_t size, VYN_CompareCallback_r compare,
                    void *userdata)
{
    if (!base || !compare) {
        return nullptr;
    }
    const char *b = static_cast<const char *>(base);
    size_t low = 0;
    size_t high = nmemb;
    // The match, if there is one, lies in low..high-1. Looking for 8 in 2, 4, 6, 8 tests index 2,
    // sets low to 3 and finds it there. With no elements the loop does not run and the result is
    // null.
    while (low < high) {
        // Written this way because low + high could overflow.
        const size_t mid = low + (high - low) / 2;
        const char *element = b + mid * size;
        const int result = compare(userdata, key, element);
        if (result < 0) {
            high = mid;
        } else if (result > 0) {
            low = mid + 1;
        } else {
            return const_cast<char *>(element);
        }
    }
    return nullptr;
}

void *VYN_bsearch(const void *key, const void *base, size_t nmemb, size_t size, VYN_CompareCallback compare)
{
    // Tested before the callback is hidden behind CallPlain, as in VYN_qsort.
    if (!compare) {
        return nullptr;
    }
    return VYN_bsearch_r(key, base, nmemb, size, CallPlain, reinterpret_cast<void *>(compare));
}
