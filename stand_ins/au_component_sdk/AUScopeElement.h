// Elements (parameter store, stream format and buffers, input supplier) and
// the scopes that hold them.
#pragma once

#include <AudioToolbox/AudioUnitProperties.h>

#include <atomic>
#include <memory>
#include <vector>

#include "AUBuffer.h"

class AUBase;

// One element of a scope: its parameters. Indexed parameters are a fixed
// list of IDs 0 to count - 1; values are atomic so that a host thread may
// write while the render thread reads.
class AUElement {
public:
    explicit AUElement(AUBase* audioUnit) : mAudioUnit(audioUnit) {}
    virtual ~AUElement() = default;
    AUElement(const AUElement&) = delete;
    AUElement& operator=(const AUElement&) = delete;

    // Replaces the parameter list by numberOfParameters values, all 0.
    void UseIndexedParameters(int numberOfParameters);
    UInt32 GetNumberOfParameters() const { return mParameterCount; }
    bool HasParameterID(AudioUnitParameterID id) const { return id < mParameterCount; }

    // Both throw kAudioUnitErr_InvalidParameter for an ID not in the list.
    AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const;
    void SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);

    AUBase* GetAudioUnit() const { return mAudioUnit; }

private:
    AUBase* mAudioUnit;
    std::unique_ptr<std::atomic<AudioUnitParameterValue>[]> mParameters;
    UInt32 mParameterCount = 0;
};

// An input or output element: a stream format and a buffer of its own.
class AUIOElement : public AUElement {
public:
    explicit AUIOElement(AUBase* audioUnit);

    const AudioStreamBasicDescription& GetStreamFormat() const { return mStreamFormat; }
    void SetStreamFormat(const AudioStreamBasicDescription& format) { mStreamFormat = format; }
    UInt32 NumberChannels() const { return mStreamFormat.mChannelsPerFrame; }

    void AllocateBuffer(UInt32 maxFrames) { mBuffers.Allocate(mStreamFormat, maxFrames); }
    void DeallocateBuffer() { mBuffers.Deallocate(); }
    AudioBufferList& PrepareBuffer(UInt32 frames) { return mBuffers.PrepareBuffer(frames); }
    AudioBufferList& SetBufferList(const AudioBufferList& list) { return mBuffers.SetBufferList(list); }
    AudioBufferList& GetBufferList() { return mBuffers.GetBufferList(); }

private:
    AudioStreamBasicDescription mStreamFormat;
    AUBufferList mBuffers;
};

// The input element pulls its samples from the host's render callback.
class AUInputElement : public AUIOElement {
public:
    using AUIOElement::AUIOElement;

    void SetInputCallback(const AURenderCallbackStruct& callback) { mCallback = callback; }
    bool HasInput() const { return mCallback.inputProc != nullptr; }

    // Hands the host this element's buffers for frames frames; the host may
    // fill them or point them at its own. Fails when the result does not fit.
    OSStatus PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                       AudioUnitElement inElement, UInt32 frames);

private:
    AURenderCallbackStruct mCallback{nullptr, nullptr};
};

// The output element renders into the host's buffers when the host passes
// some, otherwise into a buffer the unit chooses for each render.
class AUOutputElement : public AUIOElement {
public:
    using AUIOElement::AUIOElement;

    bool NeedsBuffer() const { return mNeedsBuffer; }
    void SetNeedsBuffer(bool needsBuffer) { mNeedsBuffer = needsBuffer; }

private:
    bool mNeedsBuffer = true;
};

// The elements of one scope, numbered from 0.
class AUScope {
public:
    void Add(std::unique_ptr<AUElement> element) { mElements.push_back(std::move(element)); }
    UInt32 GetNumberOfElements() const { return static_cast<UInt32>(mElements.size()); }
    // Throws kAudioUnitErr_InvalidElement beyond the last element.
    AUElement* GetElement(AudioUnitElement element) const;
    AUElement* SafeGetElement(AudioUnitElement element) const {
        return element < mElements.size() ? mElements[element].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<AUElement>> mElements;
};
