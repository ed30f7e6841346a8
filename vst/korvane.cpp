/*
 * Answers the host's calls from one StereoInstance: both audio entries, the sample rate, the
 * control accessors and the saved state work on it. A control index is checked before it is used,
 * and texts go into the host's buffers under the VST length limits.
 */
#include "korvane.h"

#include <cstring>
#include <new>
#include <string_view>

#include "control_state.h"
#include "controls.h"
#include "display_text.h"
#include "product_identity.h"

using korvane::isControlIndex;
using korvane::kControls;

// Registers no programs and one parameter per control. The unique ID packs four characters, the
// first in the top byte: 'A', 'B', 'C', 'D' would give 0x41424344. Hosts such as VstEngine test
// the replacing flags before they use either audio entry.
Korvane::Korvane(audioMasterCallback hostCallback)
    : AudioEffectX(hostCallback, 0, korvane::kNumControls), programName(), canDoSet(), instance() {
    canDoSet.insert("plugAsChannelInsert");
    canDoSet.insert("plugAsSend");
    canDoSet.insert("x2in2out");
    setNumInputs(2);
    setNumOutputs(2);
    const char* id = korvane::product::kVstUniqueId;
    setUniqueID(VST_FOURCC(id[0], id[1], id[2], id[3]));
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
    copyVstString(programName, "Default", kVstMaxProgNameLen);
}

Korvane::~Korvane() = default;

void Korvane::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // beginStereoCall runs once per host call, before any frame, and its result serves the whole
    // block. The double entry uses the same instance, so both precisions share one processing
    // state.
    korvane::processStereoFrames(instance, korvane::beginStereoCall(instance), inputs, outputs, 0, sampleFrames);
}

void Korvane::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    korvane::processStereoFrames(instance, korvane::beginStereoCall(instance), inputs, outputs, 0, sampleFrames);
}

void Korvane::setSampleRate(float newRate) {
    AudioEffectX::setSampleRate(newRate);
    korvane::setStereoSampleRate(instance, static_cast<double>(newRate));
}

void Korvane::setParameter(VstInt32 index, float value) {
    // Stored as given: the 0..1 range is the host's convention, not enforced.
    if (isControlIndex(index)) instance.controls.store(index, value);
}

// An unknown index reads as 0.
float Korvane::getParameter(VstInt32 index) { return isControlIndex(index) ? instance.controls.load(index) : 0.0f; }

// The name lives outside instance, so getChunk does not save it.
void Korvane::setProgramName(char* name) { copyVstString(programName, name, kVstMaxProgNameLen); }

void Korvane::getProgramName(char* name) { copyVstString(name, programName, kVstMaxProgNameLen); }

void Korvane::getParameterLabel(VstInt32 index, char* label) {
    if (isControlIndex(index)) copyVstString(label, "", kVstMaxParamStrLen);
}

void Korvane::getParameterDisplay(VstInt32 index, char* text) {
    // An unknown index leaves the host's buffer untouched.
    if (isControlIndex(index)) korvane::formatDisplayText(instance.controls.load(index), text, kVstMaxParamStrLen);
}

void Korvane::getParameterName(VstInt32 index, char* text) {
    if (isControlIndex(index)) copyVstString(text, kControls[index].name, kVstMaxParamStrLen);
}

VstInt32 Korvane::getChunk(void** data, bool /*isPreset: bank and program chunks are the same*/) {
    if (!data) return 0;
    // With nothrow a failed allocation gives null instead of an exception, which must not cross
    // into the host. The earlier chunk then stays alive in chunkBuffer.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[korvane::kControlStateBytes]());
    if (!buffer) {
        *data = nullptr;
        return 0;
    }
    const korvane::ControlStateBytes bytes = korvane::saveStereoInstance(instance);
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    // The previous buffer is released only now: the host has read it.
    chunkBuffer = std::move(buffer);
    *data = chunkBuffer.get();
    return static_cast<VstInt32>(korvane::kControlStateBytes);
}

// The test for a positive size must precede the cast: -1 as size_t would be a huge length. The
// result is 0 whether or not the state was taken.
VstInt32 Korvane::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
    // Only the host's byte count is read. A chunk shorter than the saved
    // state is not one of ours (or was cut): it is ignored whole rather than
    // restored in part. Bytes beyond the saved state are ignored.
    if (byteSize > 0) korvane::restoreStereoInstance(instance, data, static_cast<size_t>(byteSize));
    return 0;
}

bool Korvane::getEffectName(char* name) {
    copyVstString(name, korvane::product::kName, kVstMaxEffectNameLen);
    return true;
}

bool Korvane::getVendorString(char* text) {
    copyVstString(text, korvane::product::kVendor, kVstMaxVendorStrLen);
    return true;
}

bool Korvane::getProductString(char* text) {
    copyVstString(text, korvane::product::kProductText, kVstMaxProductStrLen);
    return true;
}

VstInt32 Korvane::getVendorVersion() { return korvane::product::vstVendorVersion(korvane::product::kVersion); }

// An exact, case-sensitive match: "x2in2out" gives 1, "x1in1out" gives -1. The set's std::less<>
// lets the string_view be looked up without building a std::string.
VstInt32 Korvane::canDo(char* text) { return canDoSet.count(std::string_view(text)) ? 1 : -1; }

VstPlugCategory Korvane::getPlugCategory() { return kPlugCategEffect; }
