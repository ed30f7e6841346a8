// An effect with one input and one output element and one kernel per
// channel: the channel check at initialisation, the kernel list, the render
// loop over the kernels, and the bypass and in-place properties.
#pragma once

#include <vector>

#include "AUBase.h"

class AUKernelBase;

class AUEffectBase : public AUBase {
public:
    explicit AUEffectBase(AudioComponentInstance audioUnit, bool inProcessesInPlace = true);
    ~AUEffectBase() override;

    // Fails with kAudioUnitErr_FormatNotSupported unless input and output
    // have the same, non-zero channel count (and the same layout: one
    // buffer per channel or one interleaved buffer); then makes one kernel per
    // output channel through NewKernel, numbered in channel order.
    ComponentResult Initialize() override;
    // Deletes the kernels.
    void Cleanup() override;
    // Resets every kernel, in channel order.
    ComponentResult Reset(AudioUnitScope inScope, AudioUnitElement inElement) override;

    // Bypass and in-place processing; the rest goes to AUBase.
    ComponentResult GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                    UInt32& outDataSize, Boolean& outWritable) override;
    ComponentResult GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                void* outData) override;
    ComponentResult SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                const void* inData, UInt32 inDataSize) override;

    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                    UInt32 inFramesToProcess) override;
    void ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer, UInt32 inSliceFramesToProcess,
                               UInt32 inTotalBufferFrames) override;

    // Hands every kernel its channel: separate buffers with stride 1, or one
    // interleaved buffer with the channel count as stride.
    virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& inBuffer,
                                        AudioBufferList& outBuffer, UInt32 inFramesToProcess);

    virtual AUKernelBase* NewKernel() { return nullptr; }

    // The sample rate of output element 0.
    Float64 GetSampleRate();
    UInt32 GetNumberOfChannels();

    using AUBase::GetParameter;
    using AUBase::SetParameter;
    // Global-scope values, element 0.
    AudioUnitParameterValue GetParameter(AudioUnitParameterID paramID) { return Globals()->GetParameter(paramID); }
    void SetParameter(AudioUnitParameterID paramID, AudioUnitParameterValue value) {
        Globals()->SetParameter(paramID, value);
    }

    bool ProcessesInPlace() const { return mProcessesInPlace; }
    void SetProcessesInPlace(bool inProcessesInPlace) { mProcessesInPlace = inProcessesInPlace; }
    bool IsBypassEffect() const { return mBypassEffect; }
    virtual void SetBypassEffect(bool inFlag) { mBypassEffect = inFlag; }

    // The kernel of a channel, or null beyond the last.
    AUKernelBase* GetKernel(UInt32 index) const { return index < mKernelList.size() ? mKernelList[index] : nullptr; }

protected:
    // True when the input was marked silent and latency and tail have run out.
    bool IsInputSilent(AudioUnitRenderActionFlags inActionFlags, UInt32 inFramesToProcess);

private:
    void ProcessChannels(AudioUnitRenderActionFlags& ioActionFlags, bool silentInput, const AudioBufferList& in,
                         AudioBufferList& out, UInt32 startFrame, UInt32 frames);
    void DeleteKernels();

    struct SliceContext {
        AudioUnitRenderActionFlags* flags;
        bool silentInput;
        const AudioBufferList* in;
        AudioBufferList* out;
    };

    std::vector<AUKernelBase*> mKernelList;
    bool mProcessesInPlace;
    bool mBypassEffect = false;
    UInt32 mSilentTimeout = 0;
};

// The per-channel worker of an effect.
class AUKernelBase {
public:
    explicit AUKernelBase(AUEffectBase* inAudioUnit) : mAudioUnit(inAudioUnit) {}
    virtual ~AUKernelBase() = default;
    AUKernelBase(const AUKernelBase&) = delete;
    AUKernelBase& operator=(const AUKernelBase&) = delete;

    virtual void Reset() {}
    // inNumChannels is the distance in samples between this channel's frames.
    virtual void Process(const Float32* inSourceP, Float32* inDestP, UInt32 inFramesToProcess, UInt32 inNumChannels,
                         bool& ioSilence) = 0;

    Float64 GetSampleRate() { return mAudioUnit->GetSampleRate(); }
    AudioUnitParameterValue GetParameter(AudioUnitParameterID paramID) { return mAudioUnit->GetParameter(paramID); }
    void SetChannelNum(UInt32 inChan) { mChannelNum = inChan; }
    UInt32 GetChannelNum() const { return mChannelNum; }

protected:
    AUEffectBase* mAudioUnit;
    UInt32 mChannelNum = 0;
};
