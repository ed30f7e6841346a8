// Exact helpers for the frame loops: fmin/fmax with the C library's NaN rule
// but without a library call, and powers of two and float exponents formed
// from the bits instead of ldexp/frexp. Every result is bit-identical to the
// library form it replaces.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Inline assembly in the GNU dialect, on x86.
#if (defined(__i386__) || defined(__x86_64__)) && (defined(__GNUC__) || defined(__clang__))
#define KORVANE_X86_ASM 1
#else
#define KORVANE_X86_ASM 0
#endif

// Inlined wherever it is called, also into an AVX form's functions, which
// must not call out to SSE-encoded copies of the per-frame steps.
#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_ALWAYS_INLINE inline __attribute__((always_inline))
#define KORVANE_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
#else
#define KORVANE_ALWAYS_INLINE inline
#define KORVANE_ALWAYS_INLINE_LAMBDA
#endif

// The constraint of an instruction's operand that may be a register or
// memory. clang takes such an operand from memory even when the value is in a
// register, storing it first, so there it is a register.
#if defined(__clang__)
#define KORVANE_ASM_REG_OR_MEM "x"
#else
#define KORVANE_ASM_REG_OR_MEM "xm"
#endif

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define KORVANE_SSE2 1
#include <emmintrin.h>
#else
#define KORVANE_SSE2 0
#endif

namespace korvane {

inline uint64_t doubleBits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

inline uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline double doubleFromBits(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

#if KORVANE_SSE2
// The processor's min and max: a < b ? a : b and a > b ? a : b per lane,
// which is b when either is a NaN. Written as instructions because gcc folds
// its min/max intrinsics on constants as if no NaN could occur.
inline __m128d minLanes(__m128d a, __m128d b) {
    __asm__("minpd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
inline __m128d maxLanes(__m128d a, __m128d b) {
    __asm__("maxpd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
// mask ? a : b per lane, for lanes of all ones or all zeros.
inline __m128d selectLanes(__m128d mask, __m128d a, __m128d b) {
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}
#endif

// fmin/fmax as the C library defines them: when one operand is a NaN the
// result is the other one (when both are, one of them). Of +0 and -0 the
// first is returned; C libraries differ there, a case the signal path never
// meets (every zero it compares is +0).
inline double fminC(double x, double y) {
#if KORVANE_SSE2
    double result = x, min = y, second = y;
    __asm__(
        "cmpunordsd %[result], %[result]\n\t"  // all ones if x is a NaN
        "minsd %[x], %[min]\n\t"               // y < x ? y : x, and x if either is a NaN
        "andpd %[result], %[second]\n\t"
        "andnpd %[min], %[result]\n\t"
        "orpd %[second], %[result]"
        : [result] "+&x"(result), [min] "+&x"(min), [second] "+&x"(second)
        : [x] "x"(x));
    return result;
#else
    return x != x ? y : (y < x ? y : x);
#endif
}

inline double fmaxC(double x, double y) {
#if KORVANE_SSE2
    double result = x, max = y, second = y;
    __asm__(
        "cmpunordsd %[result], %[result]\n\t"
        "maxsd %[x], %[max]\n\t"  // y > x ? y : x, and x if either is a NaN
        "andpd %[result], %[second]\n\t"
        "andnpd %[max], %[result]\n\t"
        "orpd %[second], %[result]"
        : [result] "+&x"(result), [max] "+&x"(max), [second] "+&x"(second)
        : [x] "x"(x));
    return result;
#else
    return x != x ? y : (y > x ? y : x);
#endif
}

// fmin and fmax for a second operand that is never NaN: then x < y ? x : y
// and x > y ? x : y are the whole rule (a NaN x gives y), one instruction.
inline double fminNotNaN(double x, double y) {
#if KORVANE_SSE2
    __asm__("minsd %1, %0" : "+x"(x) : KORVANE_ASM_REG_OR_MEM(y));
    return x;
#else
    return x < y ? x : y;
#endif
}

inline double fmaxNotNaN(double x, double y) {
#if KORVANE_SSE2
    __asm__("maxsd %1, %0" : "+x"(x) : KORVANE_ASM_REG_OR_MEM(y));
    return x;
#else
    return x > y ? x : y;
#endif
}

// fmax(fmin(x, hi), lo) for limits that are never NaN: a NaN x gives hi.
inline double clampC(double x, double lo, double hi) { return fmaxNotNaN(fminNotNaN(x, hi), lo); }

// |x| < limit ? replacement : x, without a branch; a NaN x is kept.
inline double replaceIfBelow(double x, double limit, double replacement) {
#if KORVANE_SSE2
    const __m128d a = _mm_set_sd(x);
    const __m128d below = _mm_cmplt_sd(_mm_andnot_pd(_mm_set_sd(-0.0), a), _mm_set_sd(limit));
    return _mm_cvtsd_f64(selectLanes(below, _mm_set_sd(replacement), a));
#else
    return std::fabs(x) < limit ? replacement : x;
#endif
}

// 2^n, exactly, for n from -1022 to 1023.
inline double powerOfTwo(int n) { return doubleFromBits(static_cast<uint64_t>(n + 1023) << 52); }

// 2^(e + offset), where e is the base-2 exponent of f in the frexp
// convention (f = m * 2^e, 0.5 <= |m| < 1), and e = 0 for zero. e runs from
// -148 to 128, so offset may run from -874 to 895, but not -1: for infinities
// and NaN the result is then some finite value (a term scaled by it leaves an
// infinite or NaN sum as it is, whatever e is taken to be). The float is
// widened to double, where even its subnormals are normal, so the exponent
// field of the double holds e - 1 + 1023; adding offset + 1 to the field
// gives the result (for infinities and NaN the field wraps to a finite one).
inline double floatExponentScale(float f, int offset) {
#if KORVANE_SSE2
    const __m128d widened = _mm_cvtss_sd(_mm_setzero_pd(), _mm_set_ss(f));
    const __m128i field = _mm_and_si128(_mm_castpd_si128(widened), _mm_set_epi32(0, 0, 0x7FF00000, 0));
    const __m128i scaled =
        _mm_add_epi64(field, _mm_set1_epi64x(static_cast<long long>(static_cast<uint64_t>(offset + 1) << 52)));
    const __m128d isZero = _mm_cmpeq_sd(widened, _mm_setzero_pd());
    return _mm_cvtsd_f64(selectLanes(isZero, _mm_set_sd(powerOfTwo(offset)), _mm_castsi128_pd(scaled)));
#else
    const double widened = f;
    const uint64_t field = doubleBits(widened) & 0x7FF0000000000000u;
    const uint64_t scaled = field + (static_cast<uint64_t>(offset + 1) << 52);
    return widened == 0.0 ? powerOfTwo(offset) : doubleFromBits(scaled);
#endif
}

// An unsigned 32-bit value as double, exact, without an integer conversion
// instruction: 2^52 + v is formed by the bits and 2^52 subtracted again.
inline double unsignedToDouble(uint32_t v) {
#if KORVANE_SSE2
    const __m128i bits = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_set1_epi32(0x43300000));
    return _mm_cvtsd_f64(_mm_sub_sd(_mm_castsi128_pd(bits), _mm_set_sd(4503599627370496.0)));
#else
    return doubleFromBits(0x4330000000000000u | v) - 4503599627370496.0;
#endif
}

}  // namespace korvane
