// Base of every audio unit: scopes and elements, the parameter store,
// stream formats, properties, saved state, scheduled parameter changes,
// initialisation and the render call, and the selector dispatch.
#pragma once

#include <AudioToolbox/AudioUnitProperties.h>
#include <CoreFoundation/CoreFoundation.h>

#include <array>

#include "AUScopeElement.h"
#include "ComponentBase.h"

class AUBase : public ComponentBase {
public:
    static constexpr UInt32 kDefaultMaxFramesPerSlice = 1156;
    static constexpr UInt32 kMaxScheduledEvents = 64;

    AUBase(AudioComponentInstance inInstance, UInt32 numInputElements, UInt32 numOutputElements);
    ~AUBase() override;

    void PostConstructor() override { CreateElements(); }
    void PreDestructor() override { DoCleanup(); }

    // Creates the global element and the input and output elements; only
    // the first call does anything.
    virtual void CreateElements();

    virtual ComponentResult Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual ComponentResult Reset(AudioUnitScope inScope, AudioUnitElement inElement);

    // Properties the standard ones do not cover; the base knows none.
    virtual ComponentResult GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                            AudioUnitElement inElement, UInt32& outDataSize, Boolean& outWritable);
    virtual ComponentResult GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                        void* outData);
    virtual ComponentResult SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                        const void* inData, UInt32 inDataSize);

    virtual ComponentResult GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                             AudioUnitParameterInfo& outParameterInfo);
    // With outStrings null, only says whether the parameter has value strings.
    virtual ComponentResult GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                                     CFArrayRef* outStrings);
    virtual ComponentResult GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                         AudioUnitParameterValue& outValue);
    virtual ComponentResult SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                         AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames);
    virtual ComponentResult ScheduleParameter(const AudioUnitParameterEvent* inParameterEvent, UInt32 inNumEvents);

    // The class-info state: version, component identity, global parameters.
    virtual ComponentResult SaveState(CFPropertyListRef* outData);
    virtual ComponentResult RestoreState(CFPropertyListRef inData);

    virtual Float64 GetLatency() { return 0.0; }
    virtual Float64 GetTailTime() { return 0.0; }
    virtual bool SupportsTail() { return false; }

    virtual bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element);
    // Accepts packed 32-bit float linear PCM, interleaved or not.
    virtual bool ValidFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                             const AudioStreamBasicDescription& inNewFormat);
    virtual ComponentResult ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                               const AudioStreamBasicDescription& inPrevFormat,
                                               const AudioStreamBasicDescription& inNewFormat);

    // Produces inNumberFrames frames into the output element's buffers.
    virtual OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                            UInt32 inNumberFrames);
    // One slice of a render cut at scheduled parameter changes.
    virtual void ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer, UInt32 inSliceFramesToProcess,
                                       UInt32 inTotalBufferFrames);

    bool IsInitialized() const { return mInitialized; }
    UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }

    AUScope& GetScope(AudioUnitScope inScope);  // throws kAudioUnitErr_InvalidScope
    AUElement* Globals() { return mGlobalScope.GetElement(0); }
    AUInputElement* GetInput(AudioUnitElement inElement);
    AUOutputElement* GetOutput(AudioUnitElement inElement);
    const AudioStreamBasicDescription& GetStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement);

    // The steps behind the selectors, with the arguments of the host's call;
    // a null pointer the call needs is paramErr.
    ComponentResult DoInitialize();
    void DoCleanup();
    ComponentResult DoReset(AudioUnitScope inScope, AudioUnitElement inElement);
    ComponentResult DoRender(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                             UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData);
    ComponentResult DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                            AudioUnitElement inElement, UInt32& outDataSize, Boolean& outWritable);
    ComponentResult DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                        void* outData);
    ComponentResult DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                        const void* inData, UInt32 inDataSize);

    ComponentResult DoGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                      UInt32* outDataSize, Boolean* outWritable);
    // Fails with kAudioUnitErr_InvalidPropertyValue when *ioDataSize is too
    // small; with outData null, only gives the size.
    ComponentResult DoGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                  void* outData, UInt32* ioDataSize);
    ComponentResult DoSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                  const void* inData, UInt32 inDataSize);
    ComponentResult DoGetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                   AudioUnitParameterValue* outValue);

    static bool CanDo(SInt16 selector);
    // The thread of the host's call: render and parameter selectors may
    // come from the render thread while others run on the main thread.
    static ComponentResult ComponentEntryDispatch(ComponentParameters* params, AUBase* This);

protected:
    bool HasScheduledParameters() const { return mScheduledCount != 0; }
    // Cuts the render at the scheduled change times and calls
    // ProcessScheduledSlice for each slice, applying the changes due at its
    // start first. Changes at or beyond the end are applied afterwards.
    void ProcessForScheduledParams(UInt32 inFramesToProcess, void* inUserData);
    // Applies every scheduled change in order, without processing.
    void ApplyAllScheduledParameters();

private:
    void ApplyScheduledEvent(const AudioUnitParameterEvent& event);
    void AllocateBuffers();
    void DeallocateBuffers();

    AUScope mGlobalScope;
    AUScope mInputScope;
    AUScope mOutputScope;
    UInt32 mNumInputElements;
    UInt32 mNumOutputElements;
    bool mElementsCreated = false;
    bool mInitialized = false;
    UInt32 mMaxFramesPerSlice = kDefaultMaxFramesPerSlice;
    std::array<AudioUnitParameterEvent, kMaxScheduledEvents> mScheduled{};
    UInt32 mScheduledCount = 0;
};
