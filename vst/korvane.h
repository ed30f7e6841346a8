// The VST 2.4 plug-in class: stereo in, stereo out, the controls of the
// control table, the saved state as its chunk. It only translates host calls
// into calls on its core StereoInstance.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "sdk/audio_effect.h"
#include "stereo_instance.h"

class Korvane : public AudioEffectX {
public:
    // Host's thread that calls the entry.
    explicit Korvane(audioMasterCallback hostCallback);
    // Host's main thread (effClose).
    ~Korvane() override;

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    // Audio thread.
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // Host's main thread (effSetSampleRate).
    void setSampleRate(float newRate) override;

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
    char programName[kVstMaxProgNameLen + 1];
    std::set<std::string, std::less<>> canDoSet;
    // The controls, the rate and the processor's state; seeded at creation.
    korvane::StereoInstance instance;
    // The last chunk handed to the host; kept until the next getChunk or the
    // instance's end.
    std::unique_ptr<unsigned char[]> chunkBuffer;
};
