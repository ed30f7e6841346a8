#include "korvane.h"

#include <cstring>
#include <new>
#include <string_view>

#include "controls.h"
#include "noise_source.h"

using korvane::kControls;

namespace {

static_assert(std::atomic<float>::is_always_lock_free, "controls must be lock-free on the audio thread");
static_assert(sizeof(float) == 4, "the chunk holds 4-byte floats");

// The chunk holds little-endian IEEE floats.
void writeFloatLE(unsigned char* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

float readFloatLE(const unsigned char* in) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

Korvane::Korvane(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 0, korvane::kNumControls),
      programName(),
      canDoSet(),
      A(kControls[0].defaultValue),
      B(kControls[1].defaultValue),
      C(kControls[2].defaultValue),
      D(kControls[3].defaultValue),
      state() {
    // The left generator draws first.
    korvane::seedNoise(state.noiseL);
    korvane::seedNoise(state.noiseR);
    canDoSet.insert("plugAsChannelInsert");
    canDoSet.insert("plugAsSend");
    canDoSet.insert("x2in2out");
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(VST_FOURCC('k', 'r', 'v', 'n'));
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
    copyVstString(programName, "Default", kVstMaxProgNameLen);
}

Korvane::~Korvane() = default;

std::atomic<float>* Korvane::control(VstInt32 index) {
    static_assert(korvane::kNumControls == 4, "one atomic member per control");
    switch (index) {
        case 0: return &A;
        case 1: return &B;
        case 2: return &C;
        case 3: return &D;
        default: return nullptr;
    }
}

korvane::ControlSet Korvane::readControls() const {
    return {A.load(std::memory_order_relaxed), B.load(std::memory_order_relaxed), C.load(std::memory_order_relaxed),
            D.load(std::memory_order_relaxed)};
}

void Korvane::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    korvane::processStereoBlock(state, static_cast<double>(getSampleRate()), readControls(), inputs, outputs,
                                sampleFrames);
}

void Korvane::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    korvane::processStereoBlock(state, static_cast<double>(getSampleRate()), readControls(), inputs, outputs,
                                sampleFrames);
}

void Korvane::setParameter(VstInt32 index, float value) {
    // Stored as given: the 0..1 range is the host's convention, not enforced.
    if (std::atomic<float>* c = control(index)) c->store(value, std::memory_order_relaxed);
}

float Korvane::getParameter(VstInt32 index) {
    const std::atomic<float>* c = control(index);
    return c ? c->load(std::memory_order_relaxed) : 0.0f;
}

void Korvane::setProgramName(char* name) { copyVstString(programName, name, kVstMaxProgNameLen); }

void Korvane::getProgramName(char* name) { copyVstString(name, programName, kVstMaxProgNameLen); }

void Korvane::getParameterLabel(VstInt32 index, char* label) {
    if (korvane::isControlIndex(index)) copyVstString(label, "", kVstMaxParamStrLen);
}

void Korvane::getParameterDisplay(VstInt32 index, char* text) {
    if (const std::atomic<float>* c = control(index))
        float2string(c->load(std::memory_order_relaxed), text, kVstMaxParamStrLen);
}

void Korvane::getParameterName(VstInt32 index, char* text) {
    if (korvane::isControlIndex(index)) copyVstString(text, kControls[index].name, kVstMaxParamStrLen);
}

VstInt32 Korvane::getChunk(void** data, bool /*isPreset: bank and program chunks are the same*/) {
    if (!data) return 0;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kChunkSize]());
    if (!buffer) {
        *data = nullptr;
        return 0;
    }
    for (VstInt32 i = 0; i < korvane::kNumControls; ++i)
        writeFloatLE(buffer.get() + 4 * i, control(i)->load(std::memory_order_relaxed));
    // The previous buffer is released only now: the host has read it.
    chunkBuffer = std::move(buffer);
    *data = chunkBuffer.get();
    return kChunkSize;
}

VstInt32 Korvane::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
    // A chunk shorter than the four floats is not one of ours (or was cut):
    // it is ignored whole rather than restored in part. Bytes beyond the
    // first 16 are ignored.
    if (!data || byteSize < kChunkSize) return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (VstInt32 i = 0; i < korvane::kNumControls; ++i)
        control(i)->store(korvane::restoreClamp(readFloatLE(bytes + 4 * i)), std::memory_order_relaxed);
    return 0;
}

bool Korvane::getEffectName(char* name) {
    copyVstString(name, "Korvane", kVstMaxEffectNameLen);
    return true;
}

bool Korvane::getVendorString(char* text) {
    copyVstString(text, "mossgate", kVstMaxVendorStrLen);
    return true;
}

bool Korvane::getProductString(char* text) {
    copyVstString(text, "mossgate Korvane", kVstMaxProductStrLen);
    return true;
}

VstInt32 Korvane::getVendorVersion() { return 1000; }

VstInt32 Korvane::canDo(char* text) { return canDoSet.count(std::string_view(text)) ? 1 : -1; }

VstPlugCategory Korvane::getPlugCategory() { return kPlugCategEffect; }
