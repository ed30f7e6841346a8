// The least of the platform's object and string types that a component
// needs: constant strings with CFStringGetCString, opaque arrays, and
// property-list objects handed to a host, which releases them with CFRelease.
#pragma once

#include <cstddef>

#include "mac_types.h"

typedef long CFIndex;
typedef UInt32 CFStringEncoding;
enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };

// Base of every object behind a CFTypeRef. Constant strings live for the
// whole process; other objects belong to whoever received them.
class CFObject {
public:
    virtual ~CFObject() = default;
    virtual bool isConstant() const { return false; }
};

// An immutable UTF-8 string.
class CFString final : public CFObject {
public:
    explicit constexpr CFString(const char* utf8) : mBytes(utf8) {}
    bool isConstant() const override { return true; }
    const char* bytes() const { return mBytes; }

private:
    const char* mBytes;
};

class CFArray;  // opaque: this library builds no arrays

typedef const void* CFTypeRef;
typedef const CFString* CFStringRef;
typedef const CFArray* CFArrayRef;
typedef CFTypeRef CFPropertyListRef;

// A constant string from a literal; the object lives as long as the process.
#define CFSTR(literal)                              \
    ([]() -> CFStringRef {                          \
        static const CFString constant("" literal); \
        return &constant;                           \
    }())

// Copies the string and a terminating zero into buffer. Returns false, with
// the buffer holding an empty string, when it does not fit in bufferSize
// bytes or the encoding is not UTF-8.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

// Releases an object the caller received ownership of; constant strings
// and null are left alone.
void CFRelease(CFTypeRef object);
