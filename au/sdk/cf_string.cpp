/*
 * Copies constant strings out as C strings and deletes objects whose ownership a caller holds.
 */
#include "cf_string.h"

#include <cstring>

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    if (buffer == nullptr || bufferSize <= 0) return false;
    buffer[0] = '\0';
    if (string == nullptr || encoding != kCFStringEncodingUTF8) return false;
    const std::size_t length = std::strlen(string->bytes());
    // The terminating zero needs a byte too, so 8 bytes of text take a bufferSize of at least 9.
    if (length >= static_cast<std::size_t>(bufferSize)) return false;
    std::memcpy(buffer, string->bytes(), length + 1);
    return true;
}

void CFRelease(CFTypeRef object) {
    const CFObject* owned = static_cast<const CFObject*>(object);
    if (owned != nullptr && !owned->isConstant()) delete owned;
}
