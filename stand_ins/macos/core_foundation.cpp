#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

enum : CFTypeID { kStringType = 1, kNumberType, kDataType, kDictionaryType };

}  // namespace

// Every object: its type and its count of owners. Constant strings have no
// count; they are never freed.
struct CFObject {
    CFObject(CFTypeID type, bool isConstant) : typeID(type), constant(isConstant) {}
    virtual ~CFObject() = default;
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;

    const CFTypeID typeID;
    const bool constant;
    std::atomic<CFIndex> owners{1};
};

struct CFStringObject final : CFObject {
    CFStringObject(std::string t, bool isConstant) : CFObject(kStringType, isConstant), text(std::move(t)) {}
    const std::string text;
};

struct CFNumberObject final : CFObject {
    explicit CFNumberObject(SInt32 v) : CFObject(kNumberType, false), value(v) {}
    const SInt32 value;
};

struct CFDataObject final : CFObject {
    explicit CFDataObject(std::vector<UInt8> b) : CFObject(kDataType, false), bytes(std::move(b)) {}
    std::vector<UInt8> bytes;
};

struct CFDictionaryObject final : CFObject {
    CFDictionaryObject(const CFDictionaryKeyCallBacks* k, const CFDictionaryValueCallBacks* v)
        : CFObject(kDictionaryType, false),
          keyCallBacks(k ? *k : CFDictionaryKeyCallBacks{}),
          valueCallBacks(v ? *v : CFDictionaryValueCallBacks{}) {}
    ~CFDictionaryObject() override {
        for (const auto& [key, value] : entries) {
            if (keyCallBacks.release) keyCallBacks.release(nullptr, key);
            if (valueCallBacks.release) valueCallBacks.release(nullptr, value);
        }
    }
    // Keys compare with the key callbacks' equal, or by identity without one.
    std::size_t find(const void* key) const {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == key || (keyCallBacks.equal && keyCallBacks.equal(entries[i].first, key))) return i;
        return entries.size();
    }

    const CFDictionaryKeyCallBacks keyCallBacks;
    const CFDictionaryValueCallBacks valueCallBacks;
    std::vector<std::pair<const void*, const void*>> entries;  // in the order they were added
};

namespace {

const CFObject& object(CFTypeRef ref) {
    if (ref == nullptr) {
        std::fputs("CoreFoundation stand-in: null object\n", stderr);
        std::abort();  // as the platform does
    }
    return *static_cast<const CFObject*>(ref);
}

template <class T>
const T* as(CFTypeRef ref, CFTypeID type) {
    const CFObject& o = object(ref);
    return o.typeID == type ? static_cast<const T*>(&o) : nullptr;
}

const void* retainCallBack(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseCallBack(CFAllocatorRef, const void* value) { CFRelease(value); }

}  // namespace

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,       retainCallBack, releaseCallBack,
                                                                nullptr, CFEqual,        nullptr};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, retainCallBack, releaseCallBack, nullptr,
                                                                    CFEqual};

CFTypeRef CFRetain(CFTypeRef ref) {
    const CFObject& o = object(ref);
    if (!o.constant) const_cast<CFObject&>(o).owners.fetch_add(1, std::memory_order_relaxed);
    return ref;
}

void CFRelease(CFTypeRef ref) {
    const CFObject& o = object(ref);
    if (o.constant) return;
    if (const_cast<CFObject&>(o).owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete &o;
}

CFIndex CFGetRetainCount(CFTypeRef ref) {
    const CFObject& o = object(ref);
    return o.constant ? std::numeric_limits<CFIndex>::max() : o.owners.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef ref) { return object(ref).typeID; }

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    if (a == b) return true;
    const CFObject& x = object(a);
    const CFObject& y = object(b);
    if (x.typeID != y.typeID) return false;
    switch (x.typeID) {
        case kStringType:
            return static_cast<const CFStringObject&>(x).text == static_cast<const CFStringObject&>(y).text;
        case kNumberType:
            return static_cast<const CFNumberObject&>(x).value == static_cast<const CFNumberObject&>(y).value;
        case kDataType: return static_cast<const CFDataObject&>(x).bytes == static_cast<const CFDataObject&>(y).bytes;
        default: return false;
    }
}

CFTypeID CFStringGetTypeID(void) { return kStringType; }
CFTypeID CFNumberGetTypeID(void) { return kNumberType; }
CFTypeID CFDataGetTypeID(void) { return kDataType; }
CFTypeID CFDictionaryGetTypeID(void) { return kDictionaryType; }

CFStringRef __CFStringMakeConstantString(const char* utf8) {
    // Never freed, so constant strings outlive every static that holds one.
    static auto* const table = new std::unordered_map<std::string, const CFStringObject*>;
    static auto* const lock = new std::mutex;
    const std::lock_guard<std::mutex> held(*lock);
    const CFStringObject*& constant = (*table)[utf8];
    if (constant == nullptr) constant = new CFStringObject(utf8, true);
    return constant;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (text == nullptr || (encoding != kCFStringEncodingUTF8 && encoding != kCFStringEncodingASCII)) return nullptr;
    return new CFStringObject(text, false);
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef, CFDictionaryRef, CFStringRef format, ...) {
    const CFStringObject* f = as<CFStringObject>(format, kStringType);
    if (f == nullptr) return nullptr;
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, f->text.c_str(), args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0u, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, f->text.c_str(), again);
    va_end(again);
    return length < 0 ? nullptr : new CFStringObject(std::move(text), false);
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    const CFStringObject* s = as<CFStringObject>(string, kStringType);
    if (s == nullptr || buffer == nullptr || bufferSize <= 0) return false;
    const std::string& text = s->text;
    bool representable = encoding == kCFStringEncodingUTF8;
    if (encoding == kCFStringEncodingASCII) {
        representable = true;
        for (const char c : text) representable = representable && static_cast<unsigned char>(c) < 0x80;
    }
    if (!representable || text.size() >= static_cast<std::size_t>(bufferSize)) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
    if (type != kCFNumberSInt32Type || value == nullptr) return nullptr;
    SInt32 v;
    std::memcpy(&v, value, sizeof v);
    return new CFNumberObject(v);
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
    const CFNumberObject* n = as<CFNumberObject>(number, kNumberType);
    if (n == nullptr || type != kCFNumberSInt32Type || value == nullptr) return false;
    std::memcpy(value, &n->value, sizeof n->value);
    return true;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
    return new CFDataObject(std::vector<UInt8>(bytes, bytes + length));
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) { return new CFDataObject({}); }

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length) {
    CFDataObject* d = const_cast<CFDataObject*>(as<CFDataObject>(data, kDataType));
    if (d != nullptr && bytes != nullptr && length > 0) d->bytes.insert(d->bytes.end(), bytes, bytes + length);
}

CFIndex CFDataGetLength(CFDataRef data) {
    const CFDataObject* d = as<CFDataObject>(data, kDataType);
    return d ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data) {
    const CFDataObject* d = as<CFDataObject>(data, kDataType);
    return d ? d->bytes.data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data) {
    CFDataObject* d = const_cast<CFDataObject*>(as<CFDataObject>(data, kDataType));
    return d ? d->bytes.data() : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    return new CFDictionaryObject(keyCallBacks, valueCallBacks);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    CFDictionaryObject* d = const_cast<CFDictionaryObject*>(as<CFDictionaryObject>(dictionary, kDictionaryType));
    if (d == nullptr) return;
    if (d->valueCallBacks.retain) value = d->valueCallBacks.retain(nullptr, value);
    const std::size_t i = d->find(key);
    if (i < d->entries.size()) {
        std::swap(d->entries[i].second, value);
        if (d->valueCallBacks.release) d->valueCallBacks.release(nullptr, value);
        return;
    }
    if (d->keyCallBacks.retain) key = d->keyCallBacks.retain(nullptr, key);
    d->entries.emplace_back(key, value);
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    const CFDictionaryObject* d = as<CFDictionaryObject>(dictionary, kDictionaryType);
    if (d == nullptr) return nullptr;
    const std::size_t i = d->find(key);
    return i < d->entries.size() ? d->entries[i].second : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key) {
    const CFDictionaryObject* d = as<CFDictionaryObject>(dictionary, kDictionaryType);
    return d != nullptr && d->find(key) < d->entries.size();
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    const CFDictionaryObject* d = as<CFDictionaryObject>(dictionary, kDictionaryType);
    return d ? static_cast<CFIndex>(d->entries.size()) : 0;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values) {
    const CFDictionaryObject* d = as<CFDictionaryObject>(dictionary, kDictionaryType);
    if (d == nullptr) return;
    for (std::size_t i = 0; i < d->entries.size(); ++i) {
        if (keys) keys[i] = d->entries[i].first;
        if (values) values[i] = d->entries[i].second;
    }
}

}  // extern "C"
