// Conversions between the processor's byte order and big-endian.
#pragma once

#include <CoreFoundation/CFBase.h>

inline UInt32 CFSwapInt32(UInt32 value) { return __builtin_bswap32(value); }

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline UInt32 CFSwapInt32HostToBig(UInt32 value) { return value; }
inline UInt32 CFSwapInt32BigToHost(UInt32 value) { return value; }
#else
// Reversing the bytes twice restores the value, so one swap serves both directions: 0x01020304
// becomes 0x04030201 and back again.
inline UInt32 CFSwapInt32HostToBig(UInt32 value) { return CFSwapInt32(value); }
inline UInt32 CFSwapInt32BigToHost(UInt32 value) { return CFSwapInt32(value); }
#endif
