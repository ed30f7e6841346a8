// Sets the floating-point control state the signal arithmetic needs for the
// length of a processing call and gives the caller's back on return. Hosts
// often run audio with flush-to-zero / denormals-are-zero set, or could
// change the rounding mode; either would change our bits.
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
#define KORVANE_X86 1
#include <xmmintrin.h>
#else
#define KORVANE_X86 0
#endif

namespace korvane {

// SSE: every exception masked, rounding to nearest, flush-to-zero and
// denormals-are-zero off.
inline constexpr uint32_t kWantedMxcsr = 0x1F80u;
// x87: every exception masked, 64-bit significand, rounding to nearest.
inline constexpr uint16_t kWantedX87ControlWord = 0x037Fu;

#if KORVANE_X86
inline uint16_t readX87ControlWord() {
    uint16_t cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}
inline void writeX87ControlWord(uint16_t cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw)); }
#endif

// Both units are set: the mono dither runs on the x87 unit, and so may the
// C library's pow and sqrt (32-bit glibc and mingw use it).
class FloatingPointGuard {
public:
    FloatingPointGuard() {
#if KORVANE_X86
        savedMxcsr_ = _mm_getcsr();
        _mm_setcsr(kWantedMxcsr);
        savedX87_ = readX87ControlWord();
        if (savedX87_ != kWantedX87ControlWord) writeX87ControlWord(kWantedX87ControlWord);
#endif
    }

    ~FloatingPointGuard() {
#if KORVANE_X86
        if (savedX87_ != kWantedX87ControlWord) writeX87ControlWord(savedX87_);
        _mm_setcsr(savedMxcsr_);  // also the caller's exception flags
#endif
    }

    FloatingPointGuard(const FloatingPointGuard&) = delete;
    FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

private:
#if KORVANE_X86
    uint32_t savedMxcsr_;
    uint16_t savedX87_;
#endif
};

}  // namespace korvane
