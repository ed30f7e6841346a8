// A stereo VST 2.4 plug-in that passes audio through, or misbehaves as the
// environment variable KORVANE_TEST_PLUGIN_FAULT asks, for the host's
// defences:
//   crash         processReplacing writes through a null pointer
//   abort         processReplacing calls abort()
//   huge-chunk    effGetChunk hands out a 16-byte buffer and claims 1 GiB
//   host-strings  the entry asks the host for its vendor and product strings
//                 into 64-byte buffers and returns no instance if the host
//                 wrote past them or left them unterminated
#include <cstdlib>
#include <cstring>
#include <string>

#include "aeffect.h"

namespace {

std::string fault() {
    const char* f = std::getenv("KORVANE_TEST_PLUGIN_FAULT");
    return f != nullptr ? f : "";
}

unsigned char gChunk[16];

VstIntPtr VSTCALLBACK dispatcher(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
        case effClose: delete effect; return 1;
        case effGetChunk:
            *static_cast<void**>(ptr) = gChunk;
            return fault() == "huge-chunk" ? VstIntPtr{1} << 30 : VstIntPtr{sizeof gChunk};
        case effGetEffectName: std::strcpy(static_cast<char*>(ptr), "Misbehaving"); return 1;
        default: return 0;
    }
}

// Read at run time, so that the compiler cannot see the store is to null;
// not instrumented, so that a sanitizer does not report it before the fault.
float* volatile gNowhere = nullptr;

__attribute__((no_sanitize("undefined"))) void crash() { *gNowhere = 1.0f; }

void VSTCALLBACK processReplacing(AEffect*, float** inputs, float** outputs, VstInt32 frames) {
    const std::string f = fault();
    if (f == "crash") crash();
    if (f == "abort") std::abort();
    for (int c = 0; c < 2; ++c) std::memmove(outputs[c], inputs[c], sizeof(float) * static_cast<size_t>(frames));
}

void VSTCALLBACK setParameter(AEffect*, VstInt32, float) {}
float VSTCALLBACK getParameter(AEffect*, VstInt32) { return 0.0f; }

// 64 bytes the host may fill, then bytes it must leave alone.
bool hostStringFits(audioMasterCallback host, VstInt32 opcode) {
    constexpr size_t kGuard = 16;
    unsigned char buffer[kVstMaxVendorStrLen + kGuard];
    std::memset(buffer, 0xA5, sizeof buffer);
    host(nullptr, opcode, 0, 0, buffer, 0.0f);
    for (size_t i = kVstMaxVendorStrLen; i < sizeof buffer; ++i)
        if (buffer[i] != 0xA5) return false;
    return std::memchr(buffer, 0, kVstMaxVendorStrLen) != nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
    if (fault() == "host-strings" &&
        (!hostStringFits(host, audioMasterGetVendorString) || !hostStringFits(host, audioMasterGetProductString)))
        return nullptr;
    auto* effect = new AEffect{};
    effect->magic = kEffectMagic;
    effect->dispatcher = dispatcher;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    effect->numParams = 1;
    effect->numInputs = 2;
    effect->numOutputs = 2;
    effect->flags = effFlagsCanReplacing | effFlagsProgramChunks;
    effect->processReplacing = processReplacing;
    return effect;
}
