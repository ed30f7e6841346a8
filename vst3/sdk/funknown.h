// The base of the VST3 binary interface: interface IDs and their byte order,
// result codes, the calling convention, and FUnknown / IPluginBase, which
// every object a host receives starts with. Written from the public ABI: an
// interface is a C++ class of pure virtual functions whose table lists them
// in declaration order, the base interface's first; no interface has a
// virtual destructor (it would add entries to the table).
#pragma once

#include <cstdint>
#include <cstring>

// Every interface function uses the platform's COM calling convention:
// __stdcall on 32-bit Windows, the plain one everywhere else.
#if defined(_WIN32) && !defined(_WIN64)
#define VST3_CALL __stdcall
#else
#define VST3_CALL
#endif

// Functions a host calls. 32-bit Windows hosts guarantee only 4-byte stack
// alignment, while our code is compiled assuming 16 (SSE2): realign on entry.
#if defined(_WIN32) && !defined(_WIN64) && defined(__GNUC__)
#define VST3_HOST_ENTRY __attribute__((force_align_arg_pointer))
#else
#define VST3_HOST_ENTRY
#endif

namespace vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using ParamID = uint32_t;
using ParamValue = double;
using char16 = char16_t;
using String128 = char16[128];

// Result codes: plain small integers on Linux, COM HRESULTs on Windows.
#if defined(_WIN32)
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif
inline constexpr tresult kResultTrue = kResultOk;

// A 16-byte class or interface ID. IDs are written as four 32-bit words;
// on Linux the bytes are the four words, each big-endian; on Windows they
// are in COM GUID order, the first word and the two halves of the second
// little-endian, the rest as on Linux.
struct TUID {
    unsigned char bytes[16];
};

constexpr TUID makeTUID(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    TUID id{};
    const uint32_t words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) id.bytes[4 * w + b] = static_cast<unsigned char>(words[w] >> (24 - 8 * b));
#if defined(_WIN32)
    const uint32_t guidOrder[8] = {3, 2, 1, 0, 5, 4, 7, 6};
    TUID com = id;
    for (int i = 0; i < 8; ++i) com.bytes[i] = id.bytes[guidOrder[i]];
    return com;
#else
    return id;
#endif
}

inline bool sameTUID(const void* a, const TUID& b) { return a && std::memcmp(a, b.bytes, sizeof b.bytes) == 0; }

class FUnknown {
public:
    // Sets *obj to this object as the interface `iid` (counted) and answers
    // kResultOk, or sets it null and answers kNoInterface.
    virtual tresult VST3_CALL queryInterface(const TUID& iid, void** obj) = 0;
    virtual uint32_t VST3_CALL addRef() = 0;
    virtual uint32_t VST3_CALL release() = 0;

protected:
    ~FUnknown() = default;
};
inline constexpr TUID kFUnknownIID = makeTUID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

class IPluginBase : public FUnknown {
public:
    // context: the host's object (IHostApplication), may be null.
    virtual tresult VST3_CALL initialize(FUnknown* context) = 0;
    virtual tresult VST3_CALL terminate() = 0;

protected:
    ~IPluginBase() = default;
};
inline constexpr TUID kIPluginBaseIID = makeTUID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

// Writes text as UTF-16 into a host's string of `units` units, cut so a
// terminating zero always fits. ASCII text only (our names are ASCII).
inline void copyToString16(char16* dst, const char* src, int units) {
    int i = 0;
    for (; i < units - 1 && src[i] != 0; ++i) dst[i] = static_cast<char16>(static_cast<unsigned char>(src[i]));
    for (; i < units; ++i) dst[i] = 0;
}

// Writes text into a host's 8-bit string of `bytes` bytes, zero-filled.
inline void copyToString8(char* dst, const char* src, int bytes) {
    int i = 0;
    for (; i < bytes - 1 && src[i] != 0; ++i) dst[i] = src[i];
    for (; i < bytes; ++i) dst[i] = 0;
}

}  // namespace vst3
