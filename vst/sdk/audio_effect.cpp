/*
 * Turns the host's C-style calls on an AEffect record into virtual calls on the C++ object behind
 * it. The constructor fills the record with the free functions below and a pointer back to the
 * object, which each of them uses to find its instance. Dispatcher opcodes reach AudioEffectX
 * first and fall through to AudioEffect when it has no case for them, while audio and parameter
 * calls go straight to their virtual methods. Calls the other way, from plug-in to host, pass
 * through callHost with the same record.
 */
#include "audio_effect.h"

#include <limits>

namespace {

// The cast from void* is exact only because the constructor stores its `this` as an AudioEffect*.
// Storing a derived pointer there could give a wrong address under multiple inheritance.
AudioEffect* owner(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

// Host's main thread. effClose runs the instance's close and then deletes it.
VST_HOST_ENTRY VstIntPtr VSTCALLBACK dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                    void* ptr, float opt) {
    AudioEffect* effect = owner(e);
    if (!effect) return 0;
    if (opcode == effClose) {
        // Close runs while the object is still whole, so a derived override is reached; a virtual
        // call from the base destructor would no longer find it.
        effect->dispatcher(opcode, index, value, ptr, opt);
        // The record is a member of the object, so `e` dangles from here on and the answer must
        // not be read from either.
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

// Audio thread.
VST_HOST_ENTRY void VSTCALLBACK processEffect(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
    owner(e)->process(inputs, outputs, sampleFrames);
}

// Audio thread.
VST_HOST_ENTRY void VSTCALLBACK processReplacingEffect(AEffect* e, float** inputs, float** outputs,
                                                       VstInt32 sampleFrames) {
    owner(e)->processReplacing(inputs, outputs, sampleFrames);
}

// Audio thread.
VST_HOST_ENTRY void VSTCALLBACK processDoubleReplacingEffect(AEffect* e, double** inputs, double** outputs,
                                                             VstInt32 sampleFrames) {
    owner(e)->processDoubleReplacing(inputs, outputs, sampleFrames);
}

// Any host thread; may run while audio runs.
VST_HOST_ENTRY void VSTCALLBACK setParameterEffect(AEffect* e, VstInt32 index, float value) {
    owner(e)->setParameter(index, value);
}

// Any host thread; may run while audio runs.
VST_HOST_ENTRY float VSTCALLBACK getParameterEffect(AEffect* e, VstInt32 index) {
    return owner(e)->getParameter(index);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback hostCallback, VstInt32 programCount, VstInt32 paramCount)
    : numPrograms(programCount), numParams(paramCount), audioMaster(hostCallback), cEffect() {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processEffect;
    cEffect.setParameter = setParameterEffect;
    cEffect.getParameter = getParameterEffect;
    // The record holds copies of both counts: changing the members later does not change what the
    // host reads.
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    // The double-precision entry is filled in below regardless, but its flag stays off until
    // canDoubleReplacing(true). A plug-in that sets it must override processDoubleReplacing, whose
    // base version writes no output.
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = VST_FOURCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEffect;
    cEffect.processDoubleReplacing = processDoubleReplacingEffect;
}

AudioEffect::~AudioEffect() = default;

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // Without a host callback the answer is 0, which wantEvents reports as false.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // Opcodes that hand over a buffer or text are ignored without one.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose: close(); return 1;
        case effSetProgram:
            // The range is checked at full width, before the cast: where VstIntPtr has 64 bits,
            // 4294967296 would otherwise narrow to program 0.
            if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName:
            if (text) setProgramName(text);
            return 0;
        case effGetProgramName:
            if (text) getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text) getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text) getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text) getParameterName(index, text);
            return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
        case effMainsChanged:
            if (value)
                resume();
            else
                suspend();
            return 0;
        case effIdentify: return VST_FOURCC('N', 'v', 'E', 'f');  // deprecated; one fixed answer
        // Here ptr is where getChunk puts the address of its data, and the result is the byte
        // count. A nonzero index asks for a single preset.
        case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk: {
            // A count beyond 32 bits is still "at least this much"; a
            // negative one stays negative and is refused by setChunk.
            const VstIntPtr limit = std::numeric_limits<VstInt32>::max();
            // With a 64-bit value, 5000000000 becomes 2147483647, where a bare cast would give
            // 705032704. Negatives all become -1, since a large one such as -4294967295 would
            // narrow to 1.
            const VstInt32 byteSize = static_cast<VstInt32>(value < 0 ? -1 : (value > limit ? limit : value));
            return setChunk(ptr, byteSize, index != 0);
        }
        default: return 0;
    }
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effGetPlugCategory: return getPlugCategory();
        // The bool result reaches the host as 1 or 0.
        case effGetEffectName: return text ? getEffectName(text) : 0;
        case effGetVendorString: return text ? getVendorString(text) : 0;
        case effGetProductString: return text ? getProductString(text) : 0;
        case effGetVendorVersion: return getVendorVersion();
        case effCanDo: return text ? canDo(text) : 0;
        case effGetVstVersion: return getVstVersion();
        case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
        case effGetSpeakerArrangement:
            // No arrangement of our own: the host's two pointers (value
            // points to the input's) are cleared.
            if (value) *reinterpret_cast<void**>(value) = nullptr;
            // Each pointer is tested by itself, so a host that passes just one still gets that one
            // cleared.
            if (ptr) *static_cast<void**>(ptr) = nullptr;
            return 0;
        // No MIDI programs.
        case effGetCurrentMidiProgram: return -1;
        // An offline host's sample count, taken as given.
        case effSetTotalSampleToProcess: return static_cast<VstInt32>(value);
        // Deprecated, still sent by older hosts: the answers they expect.
        case effGetNumProgramCategories: return 1;
        case effConnectInput:
        case effConnectOutput: return 1;
        case effSetBlockSizeAndSampleRate:
            // Goes through the same virtual setters as the two separate opcodes, so overrides see
            // both changes, block size first.
            setBlockSize(static_cast<VstInt32>(value));
            setSampleRate(opt);
            return 1;
        case effKeysRequired: return 1;  // 1 says no keys are needed
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume() {
    char midi[] = "receiveVstMidiEvent";
    // Only an answer of exactly 1 counts, so the default canDo, which returns 0, never leads to a
    // request. An override of resume that still wants MIDI has to call this version or wantEvents
    // itself.
    if (canDo(midi) == 1) wantEvents();
}

// The filter travels in the value argument, with index 0.
bool AudioEffectX::wantEvents(VstInt32 filter) { return callHost(audioMasterWantMidi, 0, filter) != 0; }
