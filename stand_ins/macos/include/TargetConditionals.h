// What the compilation targets, as the platform's headers describe it: a
// Mac, on the processor the compiler builds for. The class library picks its
// macOS code paths from these (on x86 its render sets flush-to-zero, as on
// an Intel Mac).
#pragma once

#define TARGET_OS_MAC 1
#define TARGET_OS_OSX 1
#define TARGET_OS_IPHONE 0
#define TARGET_OS_IOS 0
#define TARGET_OS_WIN32 0

#if defined(__x86_64__)
#define TARGET_CPU_X86_64 1
#else
#define TARGET_CPU_X86_64 0
#endif
#if defined(__i386__)
#define TARGET_CPU_X86 1
#else
#define TARGET_CPU_X86 0
#endif
#if defined(__aarch64__)
#define TARGET_CPU_ARM64 1
#else
#define TARGET_CPU_ARM64 0
#endif

// Two of the platform compiler's built-ins that gcc lacks and the class
// library's headers use: feature tests (none of clang's features is on) and
// the OS version check (the running system is always new enough).
#if !defined(__clang__)
#if !defined(__has_feature)
#define __has_feature(feature) 0
#endif
#define __builtin_available(...) 1
#endif
