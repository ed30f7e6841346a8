// Counts every allocation of the test executable, the plug-in libraries it
// loads included: counting_allocator.cpp replaces malloc (over glibc's) and
// operator new, and a loaded library's calls bind to those definitions.
// Compile counting_allocator.cpp into the test executable itself.
#pragma once

#include <atomic>

namespace korvane::testing {

extern std::atomic<long> allocationCount;
// While set, every allocation fails (malloc answers null, new throws).
extern std::atomic<bool> failAllocations;

}  // namespace korvane::testing
