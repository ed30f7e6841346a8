// Sets the floating-point control state the signal arithmetic needs for the
// length of a processing call and gives the caller's back on return. Hosts
// often run audio with flush-to-zero / denormals-are-zero (default-NaN on
// 64-bit ARM) set, or could change the rounding mode; either would change
// our bits.
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
#define KORVANE_X86 1
#include <xmmintrin.h>
#else
#define KORVANE_X86 0
#endif

#if defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVANE_ARM64 1
#else
#define KORVANE_ARM64 0
#endif

namespace korvane {

// SSE: every exception masked, rounding to nearest, flush-to-zero and
// denormals-are-zero off.
inline constexpr uint32_t kWantedMxcsr = 0x1F80u;
// x87: every exception masked, 64-bit significand, rounding to nearest.
inline constexpr uint16_t kWantedX87ControlWord = 0x037Fu;

// 64-bit ARM FPCR: the fields the arithmetic needs clear, the rest (half
// precision's own controls) left as the caller has them. Clear: the rounding
// mode (bits 22-23; 0 rounds to nearest), flush-to-zero (24), default NaN
// (25), the exception trap enables (8-12, 15), so that every exception stays
// untrapped as on x86, and, on processors with the alternate floating-point
// behaviour, flushing inputs to zero (0) and that behaviour itself (1).
inline constexpr uint64_t kFpcrRoundingMode = 3u << 22;
inline constexpr uint64_t kFpcrFlushToZero = 1u << 24;
inline constexpr uint64_t kFpcrDefaultNaN = 1u << 25;
inline constexpr uint64_t kFpcrTrapEnables = 0x9F00u;
inline constexpr uint64_t kFpcrAlternateBehaviour = 0x3u;
inline constexpr uint64_t kFpcrCleared =
    kFpcrRoundingMode | kFpcrFlushToZero | kFpcrDefaultNaN | kFpcrTrapEnables | kFpcrAlternateBehaviour;

#if KORVANE_X86
inline uint16_t readX87ControlWord() {
    uint16_t cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}
inline void writeX87ControlWord(uint16_t cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw)); }
#endif

#if KORVANE_ARM64
inline uint64_t readFpcr() {
    uint64_t fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}
// A memory clobber, so that no load or store of samples moves across it.
inline void writeFpcr(uint64_t fpcr) { __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr) : "memory"); }
#endif

// x86: both units are set: the mono dither runs on the x87 unit, and so may
// the C library's pow and sqrt (32-bit glibc and mingw use it). 64-bit ARM:
// FPCR, written (a slow, serialising write on some cores) only when the
// caller's differs from what the arithmetic needs.
class FloatingPointGuard {
public:
    FloatingPointGuard() {
#if KORVANE_X86
        savedMxcsr_ = _mm_getcsr();
        _mm_setcsr(kWantedMxcsr);
        savedX87_ = readX87ControlWord();
        if (savedX87_ != kWantedX87ControlWord) writeX87ControlWord(kWantedX87ControlWord);
#elif KORVANE_ARM64
        savedFpcr_ = readFpcr();
        if ((savedFpcr_ & kFpcrCleared) != 0) writeFpcr(savedFpcr_ & ~kFpcrCleared);
#endif
    }

    ~FloatingPointGuard() {
#if KORVANE_X86
        if (savedX87_ != kWantedX87ControlWord) writeX87ControlWord(savedX87_);
        _mm_setcsr(savedMxcsr_);  // also the caller's exception flags
#elif KORVANE_ARM64
        if ((savedFpcr_ & kFpcrCleared) != 0) writeFpcr(savedFpcr_);
#endif
    }

    FloatingPointGuard(const FloatingPointGuard&) = delete;
    FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

private:
#if KORVANE_X86
    uint32_t savedMxcsr_;
    uint16_t savedX87_;
#elif KORVANE_ARM64
    uint64_t savedFpcr_;
#endif
};

}  // namespace korvane
