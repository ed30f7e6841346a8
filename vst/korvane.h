// The VST 2.4 plug-in class: stereo in, stereo out, four controls, one
// 16-byte chunk. It only translates host calls into core calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "sdk/audio_effect.h"
#include "stereo_processor.h"

class Korvane : public AudioEffectX {
public:
    static constexpr VstInt32 kChunkSize = 16;

    // Host's thread that calls the entry.
    explicit Korvane(audioMasterCallback audioMaster);
    // Host's main thread (effClose).
    ~Korvane() override;

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    // Audio thread.
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // Any host thread; may run while audio runs.
    void setParameter(VstInt32 index, float value) override;
    // Any host thread; may run while audio runs.
    float getParameter(VstInt32 index) override;

    // Host's main thread, for every operation below.
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    // May run while audio runs.
    VstInt32 getChunk(void** data, bool isPreset) override;
    // May run while audio runs.
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstPlugCategory getPlugCategory() override;

private:
    std::atomic<float>* control(VstInt32 index);
    korvane::ControlSet readControls() const;

    char programName[kVstMaxProgNameLen + 1];
    std::set<std::string, std::less<>> canDoSet;
    // The ControlSet, shared with host threads; each is read once per call.
    std::atomic<float> A, B, C, D;
    // GainState, noiseL, noiseR: the stereo processor's state.
    korvane::StereoState state;
    // The last chunk handed to the host; kept until the next getChunk or the
    // instance's end.
    std::unique_ptr<unsigned char[]> chunkBuffer;
};
