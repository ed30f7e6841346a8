// The platform's reference-counted objects, as far as audio units and
// their hosts use them: strings, numbers, byte data and dictionaries. An
// object a Create or Copy call returns, or one retained with CFRetain,
// belongs to the caller until CFRelease; constant strings (CFSTR) live as
// long as the process.
#pragma once

#include <MacTypes.h>

#include <cstddef>

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;

// The objects behind the references; opaque to callers.
struct CFAllocatorObject;
struct CFStringObject;
struct CFNumberObject;
struct CFDataObject;
struct CFDictionaryObject;
struct CFArrayObject;
struct CFURLObject;

typedef const CFAllocatorObject* CFAllocatorRef;  // only the default (null) allocator exists
typedef const CFStringObject* CFStringRef;
typedef const CFNumberObject* CFNumberRef;
typedef const CFDataObject* CFDataRef;
typedef CFDataObject* CFMutableDataRef;
typedef const CFDictionaryObject* CFDictionaryRef;
typedef CFDictionaryObject* CFMutableDictionaryRef;
typedef const CFArrayObject* CFArrayRef;  // never made here
typedef const CFURLObject* CFURLRef;      // never made here
typedef CFTypeRef CFPropertyListRef;

typedef UInt32 CFStringEncoding;
enum : CFStringEncoding {
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

enum CFNumberType : CFIndex { kCFNumberSInt32Type = 3 };  // the one number type made here

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
};

struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
};

extern "C" {

// Keys and values that are objects: retained while held, keys compared by CFEqual.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
// Strings, numbers and data by content, every other object by identity.
Boolean CFEqual(CFTypeRef a, CFTypeRef b);

CFTypeID CFStringGetTypeID(void);
CFTypeID CFNumberGetTypeID(void);
CFTypeID CFDataGetTypeID(void);
CFTypeID CFDictionaryGetTypeID(void);

// The interned constant string with these UTF-8 bytes (what CFSTR expands to).
CFStringRef __CFStringMakeConstantString(const char* utf8);
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
// printf conversions only (no %@).
CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFDictionaryRef formatOptions, CFStringRef format, ...);
// The string and a terminating zero into buffer; false when it does not fit
// or is not representable in the encoding (UTF-8, or ASCII).
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data);

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Either array may be null; otherwise each has room for the count.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values);

}  // extern "C"

#define CFSTR(literal) __CFStringMakeConstantString("" literal "")
