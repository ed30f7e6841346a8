// The plug-in side of the VST 2.4 interface: a base class that owns the
// AEffect record, routes the host's dispatcher opcodes to virtual
// operations and stores sample rate and block size. A plug-in derives from
// AudioEffectX and overrides what it needs; every other opcode answers as
// the platform's own base class answers it when nothing overrides it: 0 for
// most, and for the few whose default answer is another (automation, and
// some deprecated opcodes older hosts still send) that answer.
#pragma once

#include "aeffect.h"

// Functions a host calls. 32-bit Windows hosts guarantee only 4-byte stack
// alignment, while our code is compiled assuming 16 (SSE2): realign on entry.
#if defined(_WIN32) && !defined(_WIN64) && defined(__GNUC__)
#define VST_HOST_ENTRY __attribute__((force_align_arg_pointer))
#else
#define VST_HOST_ENTRY
#endif

// Writes the first `limit` characters of src into dst, zero-fills the rest of
// the first `limit` bytes and puts a zero at dst[limit]: exactly limit + 1
// bytes, however long src is. Reads src only up to its terminator or limit.
inline void copyVstString(char* dst, const char* src, VstInt32 limit) {
    VstInt32 i = 0;
    for (; i < limit && src[i] != 0; ++i) dst[i] = src[i];
    for (; i <= limit; ++i) dst[i] = 0;
}

class AudioEffect {
public:
    // Host's thread that creates the instance.
    AudioEffect(audioMasterCallback hostCallback, VstInt32 programCount, VstInt32 paramCount);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Host's main thread: every dispatcher opcode except effClose, which the
    // record's entry handles by calling this and then deleting the instance.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Host's main thread, for the operations up to process.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float newRate) { sampleRate = newRate; }
    virtual void setBlockSize(VstInt32 newSize) { blockSize = newSize; }

    // Audio thread. The deprecated accumulating entry does nothing.
    virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, VstInt32 /*sampleFrames*/) {}

    // Any host thread; may run while audio runs.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }

    // Host's main thread, for the program, text and chunk operations.
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { label[0] = 0; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { text[0] = 0; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { text[0] = 0; }
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/) { return 0; }

    AEffect* getAeffect() { return &cEffect; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }

protected:
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    audioMasterCallback audioMaster;
    AEffect cEffect;

private:
    void setFlag(VstInt32 flag, bool state) {
        cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }
};

// The VST 2 extensions: identity texts, category, canDo, and event requests.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback hostCallback, VstInt32 programCount, VstInt32 paramCount)
        : AudioEffect(hostCallback, programCount, paramCount) {}

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Host's main thread. Asks the host for MIDI events only if the plug-in
    // can receive them.
    void resume() override;

    // Host's main thread, for the identity operations.
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstInt32 canDo(char* /*text*/) { return 0; }
    virtual VstPlugCategory getPlugCategory() { return kPlugCategUnknown; }
    virtual VstInt32 getVstVersion() { return 2400; }
    // Host's main thread. Hosts offer automation of a parameter only when
    // this says yes.
    virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }

    bool wantEvents(VstInt32 filter = 1);
};
