/*
 * Runs an effect with one input and one output element through one kernel per channel. Initialize
 * builds the kernels; Render pulls the input, settles the output buffers, then either copies when
 * bypassed or passes the samples to the kernels. With parameter changes scheduled, the base class
 * cuts the render into slices that come back through ProcessScheduledSlice, and both routes end in
 * ProcessChannels. The silence flag brings the input's state in and takes the kernels' result out,
 * while mSilentTimeout carries the remaining tail from one render to the next.
 */
#include "AUEffectBase.h"

#include <cstring>

AUEffectBase::AUEffectBase(AudioComponentInstance audioUnit, bool inProcessesInPlace)
    : AUBase(audioUnit, 1, 1), mProcessesInPlace(inProcessesInPlace) {}

AUEffectBase::~AUEffectBase() { DeleteKernels(); }

// Deleting a null entry is harmless, and clearing the list lets the destructor run after Cleanup
// without deleting a kernel twice.
void AUEffectBase::DeleteKernels() {
    for (AUKernelBase* kernel : mKernelList) delete kernel;
    mKernelList.clear();
}

ComponentResult AUEffectBase::Initialize() {
    const AudioStreamBasicDescription& inputFormat = GetInput(0)->GetStreamFormat();
    const AudioStreamBasicDescription& outputFormat = GetOutput(0)->GetStreamFormat();
    const UInt32 outputChannels = outputFormat.mChannelsPerFrame;
    // Kernel i reads input channel i and writes output channel i, so the counts must match and
    // cannot be zero.
    if (inputFormat.mChannelsPerFrame != outputChannels || outputChannels == 0) return kAudioUnitErr_FormatNotSupported;
    // A kernel reads and writes at one stride, so both sides need one layout.
    if (bufferCountOf(inputFormat) != bufferCountOf(outputFormat)) return kAudioUnitErr_FormatNotSupported;
    mKernelList.reserve(outputChannels);
    while (mKernelList.size() < outputChannels) {
        AUKernelBase* kernel = NewKernel();
        mKernelList.push_back(kernel);  // cannot throw after the reserve
    }
    for (UInt32 i = 0; i < outputChannels; ++i)
        if (mKernelList[i] != nullptr) mKernelList[i]->SetChannelNum(i);
    mSilentTimeout = 0;
    return noErr;
}

void AUEffectBase::Cleanup() { DeleteKernels(); }

// Resets every kernel whatever scope and element are given, and drops the remaining tail so that
// earlier sound no longer delays the silent state.
ComponentResult AUEffectBase::Reset(AudioUnitScope, AudioUnitElement) {
    for (AUKernelBase* kernel : mKernelList)
        if (kernel != nullptr) kernel->Reset();
    mSilentTimeout = 0;
    return noErr;
}

Float64 AUEffectBase::GetSampleRate() { return GetOutput(0)->GetStreamFormat().mSampleRate; }

UInt32 AUEffectBase::GetNumberOfChannels() { return GetOutput(0)->NumberChannels(); }

// ---- Properties ----

ComponentResult AUEffectBase::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement, UInt32& outDataSize, Boolean& outWritable) {
    if (inID == kAudioUnitProperty_BypassEffect || inID == kAudioUnitProperty_InPlaceProcessing) {
        if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;
    }
    return AUBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

ComponentResult AUEffectBase::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                          void* outData) {
    if (inID == kAudioUnitProperty_BypassEffect || inID == kAudioUnitProperty_InPlaceProcessing) {
        // Going through a UInt32 makes the bytes written match the size GetPropertyInfo reports,
        // and memcpy asks no alignment of outData.
        const UInt32 value = inID == kAudioUnitProperty_BypassEffect ? IsBypassEffect() : ProcessesInPlace();
        std::memcpy(outData, &value, sizeof value);
        return noErr;
    }
    return AUBase::GetProperty(inID, inScope, inElement, outData);
}

ComponentResult AUEffectBase::SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                          const void* inData, UInt32 inDataSize) {
    if (inID == kAudioUnitProperty_BypassEffect || inID == kAudioUnitProperty_InPlaceProcessing) {
        UInt32 value;
        std::memcpy(&value, inData, sizeof value);
        // Any non-zero value means on. Setting bypass to the state it already has does nothing, so
        // a repeated off does not reset sounding kernels.
        const bool on = value != 0;
        if (inID == kAudioUnitProperty_InPlaceProcessing) {
            SetProcessesInPlace(on);
        } else if (on != IsBypassEffect()) {
            // Leaving bypass starts the kernels afresh.
            if (!on && IsInitialized()) Reset(kAudioUnitScope_Global, 0);
            SetBypassEffect(on);
        }
        return noErr;
    }
    return AUBase::SetProperty(inID, inScope, inElement, inData, inDataSize);
}

// ---- Render ----

bool AUEffectBase::IsInputSilent(AudioUnitRenderActionFlags inActionFlags, UInt32 inFramesToProcess) {
    bool silent = (inActionFlags & kAudioUnitRenderAction_OutputIsSilence) != 0;
    const Float64 timeoutSeconds = GetLatency() + GetTailTime();
    const Float64 timeoutFrames = timeoutSeconds * GetSampleRate();
    // At 48000 Hz, 0.1 seconds of latency and tail give 4800 frames. Values too large for a
    // UInt32, negative ones and NaN become 0, since converting them would be undefined.
    const UInt32 timeout = timeoutFrames > 0.0 && timeoutFrames < 4294967295.0 ? static_cast<UInt32>(timeoutFrames) : 0;
    if (!silent) {
        // Input with sound restores the full count, and silent renders use it up: from 4800, a
        // silent render of 512 frames leaves 4288 and still counts as sounding.
        mSilentTimeout = timeout;
    } else if (mSilentTimeout > inFramesToProcess) {
        mSilentTimeout -= inFramesToProcess;  // latency or tail still sounding
        silent = false;
    } else {
        mSilentTimeout = 0;
    }
    return silent;
}

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                              UInt32 inFramesToProcess) {
    AUInputElement* input = GetInput(0);
    AUOutputElement* output = GetOutput(0);
    // The pull comes first because in-place output borrows the input's buffers and the silence
    // test reads the flags afterwards. A failed pull returns before the output is touched.
    const OSStatus pulled = input->PullInput(ioActionFlags, inTimeStamp, 0, inFramesToProcess);
    if (pulled != noErr) return pulled;
    AudioBufferList& in = input->GetBufferList();
    if (output->NeedsBuffer()) {
        if (ProcessesInPlace())
            output->SetBufferList(in);
        else
            output->PrepareBuffer(inFramesToProcess);
    }
    AudioBufferList& out = output->GetBufferList();
    if (IsBypassEffect()) {
        // Shared buffers already hold the input, so only distinct ones are copied. Initialize
        // matched the buffer counts, which lets one index serve both lists.
        for (UInt32 i = 0; i < out.mNumberBuffers; ++i)
            if (out.mBuffers[i].mData != in.mBuffers[i].mData)
                std::memmove(out.mBuffers[i].mData, in.mBuffers[i].mData,
                             static_cast<std::size_t>(inFramesToProcess) * output->GetStreamFormat().mBytesPerFrame);
        ApplyAllScheduledParameters();
        return noErr;
    }
    if (HasScheduledParameters()) {
        // The silence test runs once for the whole render because it also counts down the tail.
        // The slices share its answer, as ProcessChannels rewrites the flag that the test reads.
        SliceContext context{&ioActionFlags, IsInputSilent(ioActionFlags, inFramesToProcess), &in, &out};
        ProcessForScheduledParams(inFramesToProcess, &context);
    } else {
        ProcessBufferLists(ioActionFlags, in, out, inFramesToProcess);
    }
    if ((ioActionFlags & kAudioUnitRenderAction_OutputIsSilence) != 0 && !ProcessesInPlace())
        for (UInt32 i = 0; i < out.mNumberBuffers; ++i)
            std::memset(out.mBuffers[i].mData, 0,
                        static_cast<std::size_t>(inFramesToProcess) * output->GetStreamFormat().mBytesPerFrame);
    return noErr;
}

void AUEffectBase::ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer, UInt32 inSliceFramesToProcess,
                                         UInt32) {
    SliceContext& context = *static_cast<SliceContext*>(inUserData);
    ProcessChannels(*context.flags, context.silentInput, *context.in, *context.out, inStartFrameInBuffer,
                    inSliceFramesToProcess);
}

OSStatus AUEffectBase::ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& inBuffer,
                                          AudioBufferList& outBuffer, UInt32 inFramesToProcess) {
    const bool silentInput = IsInputSilent(ioActionFlags, inFramesToProcess);
    ProcessChannels(ioActionFlags, silentInput, inBuffer, outBuffer, 0, inFramesToProcess);
    return noErr;
}

void AUEffectBase::ProcessChannels(AudioUnitRenderActionFlags& ioActionFlags, bool silentInput,
                                   const AudioBufferList& in, AudioBufferList& out, UInt32 startFrame, UInt32 frames) {
    // Assumes silence at first; a single kernel reporting sound is enough to clear the flag for
    // this call.
    ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;
    const UInt32 channels = static_cast<UInt32>(mKernelList.size());
    const bool interleaved = in.mNumberBuffers == 1 && channels > 1;
    for (UInt32 channel = 0; channel < channels; ++channel) {
        AUKernelBase* kernel = mKernelList[channel];
        if (kernel == nullptr) continue;
        const UInt32 buffer = interleaved ? 0 : channel;
        const UInt32 stride = interleaved ? channels : 1;
        // Interleaved samples of one channel lie a full frame apart: for stereo, start frame 100
        // and channel 1 give 100 * 2 + 1 = 201. With separate buffers the offset is just 100.
        const std::size_t offset = static_cast<std::size_t>(startFrame) * stride + (interleaved ? channel : 0);
        const Float32* source = static_cast<const Float32*>(in.mBuffers[buffer].mData) + offset;
        Float32* destination = static_cast<Float32*>(out.mBuffers[buffer].mData) + offset;
        // Each kernel gets its own copy, so one channel's result does not become the next
        // channel's input state.
        bool silence = silentInput;
        kernel->Process(source, destination, frames, stride, silence);
        if (!silence) ioActionFlags &= ~kAudioUnitRenderAction_OutputIsSilence;
    }
}
