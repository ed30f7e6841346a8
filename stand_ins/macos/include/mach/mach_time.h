// The host clock: a monotonic count of ticks and their length.
#pragma once

#include <cstdint>
#include <ctime>

typedef int kern_return_t;

// Ticks are nanoseconds here: numer / denom = 1.
struct mach_timebase_info {
    uint32_t numer;
    uint32_t denom;
};
typedef struct mach_timebase_info* mach_timebase_info_t;

inline uint64_t mach_absolute_time() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

inline kern_return_t mach_timebase_info(mach_timebase_info_t info) {
    info->numer = 1;
    info->denom = 1;
    return 0;
}
