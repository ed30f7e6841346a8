// Two doubles worked side by side, the left and the right channel of a
// stereo frame, in one SSE2 register. Every operation is the IEEE operation
// of each lane (divisions stay divisions), so each lane gives the same bits
// as the scalar code would.
#pragma once

#include <cstdint>

#include "exact_math.h"

namespace korvane {

#if KORVANE_SSE2

struct DoublePair {
    __m128d v;

    static DoublePair of(double left, double right) { return {_mm_set_pd(right, left)}; }
    static DoublePair both(double x) { return {_mm_set1_pd(x)}; }
    static DoublePair load(const double* p) { return {_mm_loadu_pd(p)}; }
    // Two floats widened exactly.
    static DoublePair ofFloats(float left, float right) {
        return {_mm_cvtps_pd(_mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right)))};
    }
    // Two unsigned 32-bit values, exactly: 2^52 + v by the bits, less 2^52.
    static DoublePair ofUnsigned(uint32_t left, uint32_t right) {
#if defined(__x86_64__) || defined(_M_X64)
        // Both values in one general register, moved over in one go.
        const __m128i values = _mm_cvtsi64_si128(static_cast<long long>(left | static_cast<uint64_t>(right) << 32));
#else
        const __m128i values =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(left)), _mm_cvtsi32_si128(static_cast<int>(right)));
#endif
        const __m128i bits = _mm_unpacklo_epi32(values, _mm_set1_epi32(0x43300000));
        return {_mm_sub_pd(_mm_castsi128_pd(bits), _mm_set1_pd(4503599627370496.0))};
    }

    double left() const { return _mm_cvtsd_f64(v); }
    double right() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
    void store(double* p) const { _mm_storeu_pd(p, v); }
};

inline DoublePair operator+(DoublePair a, DoublePair b) { return {_mm_add_pd(a.v, b.v)}; }
inline DoublePair operator-(DoublePair a, DoublePair b) { return {_mm_sub_pd(a.v, b.v)}; }
inline DoublePair operator*(DoublePair a, DoublePair b) { return {_mm_mul_pd(a.v, b.v)}; }
inline DoublePair operator/(DoublePair a, DoublePair b) { return {_mm_div_pd(a.v, b.v)}; }

inline DoublePair abs(DoublePair a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }

// The high lane of a, then the low lane of b.
inline DoublePair highThenLow(DoublePair a, DoublePair b) { return {_mm_shuffle_pd(a.v, b.v, 1)}; }

inline DoublePair select(__m128d mask, DoublePair a, DoublePair b) { return {selectLanes(mask, a.v, b.v)}; }

// The lane-wise forms of fminC, fmaxC and clampC (exact_math.h).
inline DoublePair fminC(DoublePair x, DoublePair y) {
    return select(_mm_cmpunord_pd(x.v, x.v), y, {minLanes(y.v, x.v)});
}
inline DoublePair fmaxC(DoublePair x, DoublePair y) {
    return select(_mm_cmpunord_pd(x.v, x.v), y, {maxLanes(y.v, x.v)});
}
inline DoublePair clampC(DoublePair x, double lo, double hi) {
    return {maxLanes(minLanes(x.v, _mm_set1_pd(hi)), _mm_set1_pd(lo))};
}
// The processor's max of each lane and the other lane: a.left > a.right ?
// a.left : a.right, and the same the other way round (for a NaN, the second
// operand).
inline DoublePair fmaxBothWays(DoublePair a) { return {maxLanes(a.v, _mm_shuffle_pd(a.v, a.v, 1))}; }
// The lane-wise fminNotNaN (exact_math.h).
inline DoublePair fminNotNaN(DoublePair x, DoublePair y) { return {minLanes(x.v, y.v)}; }
inline DoublePair fminNotNaN(DoublePair x, double y) { return fminNotNaN(x, DoublePair::both(y)); }

// Lane-wise |x| < limit ? replacement : x; a NaN x is kept.
inline DoublePair replaceIfBelow(DoublePair x, double limit, DoublePair replacement) {
    return select(_mm_cmplt_pd(abs(x).v, _mm_set1_pd(limit)), replacement, x);
}

// Lane-wise floatExponentScale (exact_math.h) of each lane rounded to float.
inline DoublePair floatExponentScale(DoublePair y, int offset) {
    const __m128d widened = _mm_cvtps_pd(_mm_cvtpd_ps(y.v));
    const __m128i field = _mm_and_si128(_mm_castpd_si128(widened), _mm_set1_epi64x(0x7FF0000000000000));
    const __m128i scaled =
        _mm_add_epi64(field, _mm_set1_epi64x(static_cast<long long>(static_cast<uint64_t>(offset + 1) << 52)));
    const __m128d isZero = _mm_cmpeq_pd(widened, _mm_setzero_pd());
    return select(isZero, DoublePair::both(powerOfTwo(offset)), {_mm_castsi128_pd(scaled)});
}

// Both lanes rounded to float (nearest, ties to even) and stored.
inline void storeFloats(DoublePair a, float& left, float& right) {
    const __m128 f = _mm_cvtpd_ps(a.v);
    _mm_store_ss(&left, f);
    _mm_store_ss(&right, _mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 1, 1, 1)));
}

#else  // Plain two-lane form for targets without SSE2.

struct DoublePair {
    double l, r;

    static DoublePair of(double left, double right) { return {left, right}; }
    static DoublePair both(double x) { return {x, x}; }
    static DoublePair load(const double* p) { return {p[0], p[1]}; }
    static DoublePair ofFloats(float left, float right) { return {left, right}; }
    static DoublePair ofUnsigned(uint32_t left, uint32_t right) {
        return {unsignedToDouble(left), unsignedToDouble(right)};
    }
    double left() const { return l; }
    double right() const { return r; }
    void store(double* p) const {
        p[0] = l;
        p[1] = r;
    }
};

inline DoublePair operator+(DoublePair a, DoublePair b) { return {a.l + b.l, a.r + b.r}; }
inline DoublePair operator-(DoublePair a, DoublePair b) { return {a.l - b.l, a.r - b.r}; }
inline DoublePair operator*(DoublePair a, DoublePair b) { return {a.l * b.l, a.r * b.r}; }
inline DoublePair operator/(DoublePair a, DoublePair b) { return {a.l / b.l, a.r / b.r}; }
inline DoublePair abs(DoublePair a) { return {std::fabs(a.l), std::fabs(a.r)}; }
inline DoublePair highThenLow(DoublePair a, DoublePair b) { return {a.r, b.l}; }
inline DoublePair fmaxBothWays(DoublePair a) { return {a.l > a.r ? a.l : a.r, a.r > a.l ? a.r : a.l}; }
inline DoublePair fminC(DoublePair x, DoublePair y) { return {fminC(x.l, y.l), fminC(x.r, y.r)}; }
inline DoublePair fmaxC(DoublePair x, DoublePair y) { return {fmaxC(x.l, y.l), fmaxC(x.r, y.r)}; }
inline DoublePair clampC(DoublePair x, double lo, double hi) { return {clampC(x.l, lo, hi), clampC(x.r, lo, hi)}; }
inline DoublePair fminNotNaN(DoublePair x, DoublePair y) { return {fminNotNaN(x.l, y.l), fminNotNaN(x.r, y.r)}; }
inline DoublePair fminNotNaN(DoublePair x, double y) { return fminNotNaN(x, DoublePair::both(y)); }
inline DoublePair replaceIfBelow(DoublePair x, double limit, DoublePair replacement) {
    return {std::fabs(x.l) < limit ? replacement.l : x.l, std::fabs(x.r) < limit ? replacement.r : x.r};
}
inline DoublePair floatExponentScale(DoublePair y, int offset) {
    return {floatExponentScale(static_cast<float>(y.l), offset), floatExponentScale(static_cast<float>(y.r), offset)};
}
inline void storeFloats(DoublePair a, float& left, float& right) {
    left = static_cast<float>(a.l);
    right = static_cast<float>(a.r);
}

#endif

inline DoublePair operator+(DoublePair a, double b) { return a + DoublePair::both(b); }
inline DoublePair operator-(DoublePair a, double b) { return a - DoublePair::both(b); }
inline DoublePair operator*(DoublePair a, double b) { return a * DoublePair::both(b); }
inline DoublePair operator/(DoublePair a, double b) { return a / DoublePair::both(b); }
inline DoublePair operator+(double a, DoublePair b) { return DoublePair::both(a) + b; }
inline DoublePair operator-(double a, DoublePair b) { return DoublePair::both(a) - b; }
inline DoublePair operator*(double a, DoublePair b) { return DoublePair::both(a) * b; }
inline DoublePair operator/(double a, DoublePair b) { return DoublePair::both(a) / b; }

// The min/max helpers the gain computer uses, as one set handed to its
// templates: these are the instructions in SSE encoding; the AVX loop hands in
// a VEX-encoded set, so that no SSE-encoded instruction runs among its
// 256-bit ones.
struct SseMinMax {
    static double fminNotNaN(double x, double y) { return korvane::fminNotNaN(x, y); }
    static double fmaxNotNaN(double x, double y) { return korvane::fmaxNotNaN(x, y); }
    static DoublePair fminNotNaN(DoublePair x, double y) { return korvane::fminNotNaN(x, y); }
    static double fminC(double x, double y) { return korvane::fminC(x, y); }
    static double fmaxC(double x, double y) { return korvane::fmaxC(x, y); }
};

}  // namespace korvane
