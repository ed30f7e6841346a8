/*
 * Turns a host's component calls into work on an audio unit's scopes and elements, with default
 * answers that a derived unit overrides. ComponentEntryDispatch unpacks the arguments and passes
 * them to the Do... methods, which check pointers, sizes and state before reaching the virtual
 * methods. CreateElements has to run before anything that looks up an element, and DoInitialize
 * before DoRender. Parameter events queue up in ScheduleParameter, are split over a render by
 * ProcessForScheduledParams, and never outlive the DoRender call that follows. Errors come back as
 * result codes or as a thrown OSStatus, which nothing here turns into a code.
 */
#include "AUBase.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "AUPlugInDispatch.h"
#include "au_saved_state.h"

namespace {

// Copies bytes instead of assigning through a cast pointer, so the host's memory needs no
// particular alignment. T must be trivially copyable, and the caller must have checked that there
// is room for it.
template <class T>
void writeValue(void* out, const T& value) {
    std::memcpy(out, &value, sizeof value);
}

// The counterpart of writeValue. DoSetProperty has compared the host's size with the property's
// size before a value is read this way.
template <class T>
T readValue(const void* in) {
    T value;
    std::memcpy(&value, in, sizeof value);
    return value;
}

}  // namespace

// Only records how many elements to make; the scopes stay empty until CreateElements.
AUBase::AUBase(AudioComponentInstance inInstance, UInt32 numInputElements, UInt32 numOutputElements)
    : ComponentBase(inInstance), mNumInputElements(numInputElements), mNumOutputElements(numOutputElements) {}

AUBase::~AUBase() = default;

// The flag makes a repeated call harmless; without it a second set of elements would be added to
// each scope. It is set last, once every element exists.
void AUBase::CreateElements() {
    if (mElementsCreated) return;
    mGlobalScope.Add(std::make_unique<AUElement>(this));
    for (UInt32 i = 0; i < mNumInputElements; ++i) mInputScope.Add(std::make_unique<AUInputElement>(this));
    for (UInt32 i = 0; i < mNumOutputElements; ++i) mOutputScope.Add(std::make_unique<AUOutputElement>(this));
    mElementsCreated = true;
}

ComponentResult AUBase::Reset(AudioUnitScope, AudioUnitElement) { return noErr; }

// Never returns null: an unknown scope leaves as an exception, so callers chain straight on to
// GetElement.
AUScope& AUBase::GetScope(AudioUnitScope inScope) {
    switch (inScope) {
        case kAudioUnitScope_Global: return mGlobalScope;
        case kAudioUnitScope_Input: return mInputScope;
        case kAudioUnitScope_Output: return mOutputScope;
        // A catch clause matches on the thrown type, so the cast makes this an OSStatus whatever
        // type the constant has.
        default: throw static_cast<OSStatus>(kAudioUnitErr_InvalidScope);
    }
}

// The unchecked cast holds because CreateElements puts nothing but AUInputElement objects in this
// scope; GetOutput relies on the same for its own.
AUInputElement* AUBase::GetInput(AudioUnitElement inElement) {
    return static_cast<AUInputElement*>(mInputScope.GetElement(inElement));
}

AUOutputElement* AUBase::GetOutput(AudioUnitElement inElement) {
    return static_cast<AUOutputElement*>(mOutputScope.GetElement(inElement));
}

const AudioStreamBasicDescription& AUBase::GetStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement) {
    // The scope must be checked before the cast below: the global scope holds a plain AUElement,
    // which has no stream format.
    if (inScope != kAudioUnitScope_Input && inScope != kAudioUnitScope_Output)
        throw static_cast<OSStatus>(kAudioUnitErr_InvalidScope);
    return static_cast<AUIOElement*>(GetScope(inScope).GetElement(inElement))->GetStreamFormat();
}

// ---- Initialisation ----

ComponentResult AUBase::DoInitialize() {
    // Initialising twice is a success that does nothing, so buffers are not allocated again.
    if (mInitialized) return noErr;
    try {
        const ComponentResult result = Initialize();
        if (result != noErr) {
            // Initialize may have stopped part way, so Cleanup must cope with a half-prepared
            // unit. No buffers have been allocated yet on this path.
            Cleanup();
            return result;
        }
        AllocateBuffers();
    } catch (...) {
        // Leave nothing half made behind: no kernels, no buffers.
        Cleanup();
        // AllocateBuffers may have thrown between two elements, so DeallocateBuffer also gets
        // called on elements that received no buffer.
        DeallocateBuffers();
        throw;
    }
    // Set only after both steps succeed, since DoRender takes this flag as proof that the buffers
    // exist.
    mInitialized = true;
    return noErr;
}

void AUBase::DoCleanup() {
    // Keeps Cleanup from running for a unit that was never initialised or has already been cleaned
    // up.
    if (!mInitialized) return;
    Cleanup();
    DeallocateBuffers();
    mInitialized = false;
}

ComponentResult AUBase::DoReset(AudioUnitScope inScope, AudioUnitElement inElement) {
    return Reset(inScope, inElement);
}

// Every element gets room for the largest slice. DoRender refuses longer ones, and the maximum
// cannot be changed while the unit is initialised.
void AUBase::AllocateBuffers() {
    for (UInt32 i = 0; i < mInputScope.GetNumberOfElements(); ++i) GetInput(i)->AllocateBuffer(mMaxFramesPerSlice);
    for (UInt32 i = 0; i < mOutputScope.GetNumberOfElements(); ++i) GetOutput(i)->AllocateBuffer(mMaxFramesPerSlice);
}

void AUBase::DeallocateBuffers() {
    for (UInt32 i = 0; i < mInputScope.GetNumberOfElements(); ++i) GetInput(i)->DeallocateBuffer();
    for (UInt32 i = 0; i < mOutputScope.GetNumberOfElements(); ++i) GetOutput(i)->DeallocateBuffer();
}

// ---- Stream formats ----

bool AUBase::StreamFormatWritable(AudioUnitScope, AudioUnitElement) { return !IsInitialized(); }

// Accepts packed 32-bit float PCM only. A frame counts one sample per buffer: stereo needs 4 bytes
// per frame when non-interleaved and 8 when interleaved.
bool AUBase::ValidFormat(AudioUnitScope, AudioUnitElement, const AudioStreamBasicDescription& f) {
    const bool nonInterleaved = (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0;
    // The product is taken in 64 bits so that a huge channel count cannot wrap round to a small
    // size and match mBytesPerFrame.
    const UInt64 bytesPerFrame = sizeof(Float32) * static_cast<UInt64>(nonInterleaved ? 1 : f.mChannelsPerFrame);
    return f.mFormatID == kAudioFormatLinearPCM && (f.mFormatFlags & kAudioFormatFlagIsFloat) != 0 &&
           f.mBitsPerChannel == 32 && f.mFramesPerPacket == 1 && std::isfinite(f.mSampleRate) && f.mSampleRate > 0.0 &&
           f.mBytesPerFrame == bytesPerFrame && f.mBytesPerPacket == bytesPerFrame;
}

// The cast needs an input or output scope. DispatchSetProperty ensures that by calling
// GetStreamFormat, which throws for other scopes, before it comes here.
ComponentResult AUBase::ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                           const AudioStreamBasicDescription&,
                                           const AudioStreamBasicDescription& inNewFormat) {
    static_cast<AUIOElement*>(GetScope(inScope).GetElement(inElement))->SetStreamFormat(inNewFormat);
    return noErr;
}

// ---- Parameters ----

ComponentResult AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&) {
    return kAudioUnitErr_InvalidParameter;
}

ComponentResult AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;
}

ComponentResult AUBase::GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                     AudioUnitParameterValue& outValue) {
    outValue = GetScope(inScope).GetElement(inElement)->GetParameter(inID);
    return noErr;
}

// The unnamed last argument, the buffer offset, is ignored: the value takes effect at once.
// Changes within a slice go through ScheduleParameter.
ComponentResult AUBase::SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                     AudioUnitParameterValue inValue, UInt32) {
    GetScope(inScope).GetElement(inElement)->SetParameter(inID, inValue);
    return noErr;
}

// All or nothing: the first loop checks every event and the second queues them, so a bad event in
// the middle leaves the queue as it was.
ComponentResult AUBase::ScheduleParameter(const AudioUnitParameterEvent* inParameterEvent, UInt32 inNumEvents) {
    if (inNumEvents == 0) return noErr;
    // Subtracting from the capacity avoids the overflow that adding a huge inNumEvents to the
    // count could cause. The count never exceeds the capacity, so the difference cannot wrap.
    if (inParameterEvent == nullptr || inNumEvents > kMaxScheduledEvents - mScheduledCount) return paramErr;
    for (UInt32 i = 0; i < inNumEvents; ++i) {
        const AudioUnitParameterEvent& event = inParameterEvent[i];
        // Ramps are not offered by this library; only immediate changes.
        if (event.eventType != kParameterEvent_Immediate) return paramErr;
        if (!GetScope(event.scope).GetElement(event.element)->HasParameterID(event.parameter))
            return kAudioUnitErr_InvalidParameter;
    }
    for (UInt32 i = 0; i < inNumEvents; ++i) mScheduled[mScheduledCount++] = inParameterEvent[i];
    return noErr;
}

// Reads the immediate member of the event's union, which is valid because ScheduleParameter lets
// no other event type into the queue.
void AUBase::ApplyScheduledEvent(const AudioUnitParameterEvent& event) {
    GetScope(event.scope).GetElement(event.element)->SetParameter(event.parameter, event.eventValues.immediate.value);
}

// Cuts the render at each event's offset, so that a change takes effect at its own frame. With 128
// frames and events at 64, 0 and 64, the second event applies first, frames 0 to 63 run, the other
// two apply in queue order, and frames 64 to 127 run.
void AUBase::ProcessForScheduledParams(UInt32 inFramesToProcess, void* inUserData) {
    // Stable order by offset, so changes at one time apply in the host's order.
    std::array<UInt32, kMaxScheduledEvents> order;
    for (UInt32 i = 0; i < mScheduledCount; ++i) {
        UInt32 j = i;
        const UInt32 offset = mScheduled[i].eventValues.immediate.bufferOffset;
        // An insertion sort over indexes, leaving the events in place. The strict comparison is
        // what keeps equal offsets in queue order.
        for (; j > 0 && mScheduled[order[j - 1]].eventValues.immediate.bufferOffset > offset; --j)
            order[j] = order[j - 1];
        order[j] = i;
    }
    auto offsetAt = [&](UInt32 k) { return mScheduled[order[k]].eventValues.immediate.bufferOffset; };
    UInt32 next = 0;
    UInt32 start = 0;
    // Each pass first applies all events due by start, so the next offset is greater than start
    // and every slice has at least one frame. Events at or past the end cut nothing and are
    // applied after the last slice.
    while (start < inFramesToProcess) {
        while (next < mScheduledCount && offsetAt(next) <= start) ApplyScheduledEvent(mScheduled[order[next++]]);
        const UInt32 end =
            next < mScheduledCount && offsetAt(next) < inFramesToProcess ? offsetAt(next) : inFramesToProcess;
        ProcessScheduledSlice(inUserData, start, end - start, inFramesToProcess);
        start = end;
    }
    while (next < mScheduledCount) ApplyScheduledEvent(mScheduled[order[next++]]);
    // Empties the queue so that no event is applied twice.
    mScheduledCount = 0;
}

// With zero frames the slice loop is skipped and the whole queue is applied in offset order, so
// the null user data never reaches ProcessScheduledSlice.
void AUBase::ApplyAllScheduledParameters() { ProcessForScheduledParams(0, nullptr); }

// Does nothing by default. A unit that calls ProcessForScheduledParams with frames overrides this
// to render the given stretch.
void AUBase::ProcessScheduledSlice(void*, UInt32, UInt32, UInt32) {}

// ---- Saved state ----

ComponentResult AUBase::SaveState(CFPropertyListRef* outData) {
    *outData = makeSavedState(GetComponentDescription(), *Globals());
    return noErr;
}

// Like SaveState, covers the global element only; parameters in other scopes are not passed on.
ComponentResult AUBase::RestoreState(CFPropertyListRef inData) {
    return restoreSavedState(inData, GetComponentDescription(), *Globals());
}

// ---- Properties ----

ComponentResult AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&, Boolean&) {
    return kAudioUnitErr_InvalidProperty;
}

ComponentResult AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*) {
    return kAudioUnitErr_InvalidProperty;
}

ComponentResult AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32) {
    return kAudioUnitErr_InvalidProperty;
}

// Gives the size and writability that the Do... property calls check against, so each size here
// must match what DispatchGetProperty writes and DispatchSetProperty reads. Properties not listed
// go to the virtual GetPropertyInfo.
ComponentResult AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                                AudioUnitElement inElement, UInt32& outDataSize, Boolean& outWritable) {
    const bool global = inScope == kAudioUnitScope_Global;
    outWritable = false;
    switch (inID) {
        case kAudioUnitProperty_ClassInfo:
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(CFPropertyListRef);
            outWritable = true;
            return noErr;
        case kAudioUnitProperty_ParameterList: {
            // A scope without an element 0 has an empty list, size 0, and is not an error.
            const AUElement* element = GetScope(inScope).SafeGetElement(0);
            outDataSize = (element ? element->GetNumberOfParameters() : 0) * sizeof(AudioUnitParameterID);
            return noErr;
        }
        case kAudioUnitProperty_ParameterInfo: outDataSize = sizeof(AudioUnitParameterInfo); return noErr;
        case kAudioUnitProperty_StreamFormat:
            // The result is dropped; the call is here because it throws for a scope that has no
            // stream formats.
            GetStreamFormat(inScope, inElement);
            outDataSize = sizeof(AudioStreamBasicDescription);
            outWritable = StreamFormatWritable(inScope, inElement);
            return noErr;
        case kAudioUnitProperty_Latency:
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(Float64);
            return noErr;
        case kAudioUnitProperty_MaximumFramesPerSlice:
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(UInt32);
            outWritable = true;
            return noErr;
        case kAudioUnitProperty_ParameterValueStrings: {
            // The null pointer asks only whether strings exist, so an override must accept it and
            // write nothing through it.
            const ComponentResult result = GetParameterValueStrings(inScope, inElement, nullptr);
            if (result != noErr) return result;
            outDataSize = sizeof(CFArrayRef);
            return noErr;
        }
        case kAudioUnitProperty_TailTime:
            // Tested before the scope, so a unit without a tail reports the property as unknown in
            // every scope.
            if (!SupportsTail()) return kAudioUnitErr_InvalidProperty;
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(Float64);
            return noErr;
        case kAudioUnitProperty_SetRenderCallback:
            if (inScope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
            GetInput(inElement);
            outDataSize = sizeof(AURenderCallbackStruct);
            outWritable = true;
            return noErr;
        default: return GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
    }
}

ComponentResult AUBase::DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                            AudioUnitElement inElement, void* outData) {
    switch (inID) {
        case kAudioUnitProperty_ClassInfo: {
            CFPropertyListRef state = nullptr;
            const ComponentResult result = SaveState(&state);
            // Written only on success, so a failed save leaves the host's memory untouched.
            if (result == noErr) writeValue(outData, state);
            return result;
        }
        case kAudioUnitProperty_ParameterList: {
            const AUElement* element = GetScope(inScope).SafeGetElement(0);
            const UInt32 count = element ? element->GetNumberOfParameters() : 0;
            // Lists the IDs as 0 to count - 1, so a unit must number its parameters from zero
            // without gaps.
            for (AudioUnitParameterID id = 0; id < count; ++id)
                writeValue(static_cast<char*>(outData) + id * sizeof id, id);
            return noErr;
        }
        case kAudioUnitProperty_ParameterInfo:
            return GetParameterInfo(inScope, inElement, *static_cast<AudioUnitParameterInfo*>(outData));
        case kAudioUnitProperty_StreamFormat: writeValue(outData, GetStreamFormat(inScope, inElement)); return noErr;
        case kAudioUnitProperty_Latency: writeValue(outData, GetLatency()); return noErr;
        case kAudioUnitProperty_MaximumFramesPerSlice: writeValue(outData, mMaxFramesPerSlice); return noErr;
        case kAudioUnitProperty_ParameterValueStrings:
            return GetParameterValueStrings(inScope, inElement, static_cast<CFArrayRef*>(outData));
        case kAudioUnitProperty_TailTime: writeValue(outData, GetTailTime()); return noErr;
        case kAudioUnitProperty_SetRenderCallback: return kAudioUnitErr_InvalidProperty;  // write-only
        default: return GetProperty(inID, inScope, inElement, outData);
    }
}

ComponentResult AUBase::DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                            AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    switch (inID) {
        case kAudioUnitProperty_ClassInfo: return RestoreState(readValue<CFPropertyListRef>(inData));
        case kAudioUnitProperty_StreamFormat: {
            const AudioStreamBasicDescription format = readValue<AudioStreamBasicDescription>(inData);
            // No channels is no format, whatever a unit's own check says.
            if (format.mChannelsPerFrame == 0 || !ValidFormat(inScope, inElement, format))
                return kAudioUnitErr_FormatNotSupported;
            // A copy, since GetStreamFormat returns a reference and ChangeStreamFormat, which
            // receives both, overwrites the element's format.
            const AudioStreamBasicDescription previous = GetStreamFormat(inScope, inElement);
            return ChangeStreamFormat(inScope, inElement, previous, format);
        }
        case kAudioUnitProperty_MaximumFramesPerSlice:
            // The buffers were allocated for the old maximum, so raising it now would let DoRender
            // accept slices longer than they hold.
            if (IsInitialized()) return kAudioUnitErr_Initialized;
            mMaxFramesPerSlice = readValue<UInt32>(inData);
            return noErr;
        case kAudioUnitProperty_SetRenderCallback:
            GetInput(inElement)->SetInputCallback(readValue<AURenderCallbackStruct>(inData));
            return noErr;
        default: return SetProperty(inID, inScope, inElement, inData, inDataSize);
    }
}

// ---- Render ----

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32) { return noErr; }

// Checks the call, settles whose buffers the output uses, then lets Render do the work. The host
// passes either all its buffers or none; in the second case it gets pointers to the unit's own.
ComponentResult AUBase::DoRender(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                                 UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
    // The destructor empties the queue on every way out, early errors and exceptions included.
    // Otherwise events from a refused render would linger into the next one and use up the queue's
    // capacity.
    struct ClearScheduled {
        UInt32& count;
        ~ClearScheduled() { count = 0; }
    } clearScheduled{mScheduledCount};
    if (inTimeStamp == nullptr || ioData == nullptr) return paramErr;
    // A host may pass no flags: the render then works on a word of its own.
    AudioUnitRenderActionFlags noFlags = 0;
    if (ioActionFlags == nullptr) ioActionFlags = &noFlags;
    if (!mInitialized) return kAudioUnitErr_Uninitialized;
    if (inNumberFrames > mMaxFramesPerSlice) return kAudioUnitErr_TooManyFramesToProcess;
    AUOutputElement* output = GetOutput(inBusNumber);
    const AudioStreamBasicDescription& format = output->GetStreamFormat();
    if (ioData->mNumberBuffers != bufferCountOf(format)) return paramErr;
    UInt32 nulls = 0;
    // The comparison adds 1 for each null pointer, so 0 means the host supplied every buffer, and
    // a count between 0 and the total is a mixture that is refused below.
    for (UInt32 i = 0; i < ioData->mNumberBuffers; ++i) nulls += ioData->mBuffers[i].mData == nullptr;
    const bool hostBuffers = nulls == 0;
    if (hostBuffers) {
        if (!bufferListFits(*ioData, format, inNumberFrames)) return paramErr;
        output->SetBufferList(*ioData);
    } else if (nulls != ioData->mNumberBuffers) {
        return paramErr;
    }
    output->SetNeedsBuffer(!hostBuffers);
    const OSStatus result = Render(*ioActionFlags, *inTimeStamp, inNumberFrames);
    // Points the host at the samples in the output's own buffers. The sizes cover the frames asked
    // for, not the allocated maximum: 512 non-interleaved frames give 2048 bytes per buffer. After
    // a failed render the pointers stay null.
    if (result == noErr && !hostBuffers) {
        const AudioBufferList& used = output->GetBufferList();
        for (UInt32 i = 0; i < ioData->mNumberBuffers; ++i) {
            ioData->mBuffers[i].mData = used.mBuffers[i].mData;
            ioData->mBuffers[i].mDataByteSize = inNumberFrames * format.mBytesPerFrame;
        }
    }
    return result;
}

// ---- The calls as a host makes them ----

ComponentResult AUBase::DoGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                          UInt32* outDataSize, Boolean* outWritable) {
    // Local values let the host pass null for either result, and leave its variables alone on
    // failure.
    UInt32 size = 0;
    Boolean writable = false;
    const ComponentResult result = DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (result == noErr) {
        if (outDataSize != nullptr) *outDataSize = size;
        if (outWritable != nullptr) *outWritable = writable;
    }
    return result;
}

// Serves two kinds of call: with null outData it reports only the size needed, otherwise it copies
// the value. Either way the property must first pass DispatchGetPropertyInfo.
ComponentResult AUBase::DoGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                      void* outData, UInt32* ioDataSize) {
    if (ioDataSize == nullptr) return paramErr;
    UInt32 size = 0;
    Boolean writable = false;
    ComponentResult result = DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (result != noErr) return result;
    if (outData == nullptr) {
        *ioDataSize = size;
        return noErr;
    }
    if (*ioDataSize < size) return kAudioUnitErr_InvalidPropertyValue;
    result = DispatchGetProperty(inID, inScope, inElement, outData);
    // Tells the host how much was written, which may be less than the room it offered.
    if (result == noErr) *ioDataSize = size;
    return result;
}

ComponentResult AUBase::DoSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                      const void* inData, UInt32 inDataSize) {
    if (inData == nullptr) return paramErr;
    UInt32 size = 0;
    Boolean writable = false;
    const ComponentResult result = DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (result != noErr) return result;
    if (!writable) return kAudioUnitErr_PropertyNotWritable;
    // A larger block than needed is accepted; only a shorter one, which would be read past its
    // end, is refused.
    if (inDataSize < size) return kAudioUnitErr_InvalidPropertyValue;
    return DispatchSetProperty(inID, inScope, inElement, inData, inDataSize);
}

ComponentResult AUBase::DoGetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                       AudioUnitParameterValue* outValue) {
    if (outValue == nullptr) return paramErr;
    // The value goes through a local so that the host's variable changes only on success.
    AudioUnitParameterValue value = 0.0f;
    const ComponentResult result = GetParameter(inID, inScope, inElement, value);
    if (result == noErr) *outValue = value;
    return result;
}

// ---- Component Manager dispatch ----

bool AUBase::CanDo(SInt16 selector) {
    switch (selector) {
        case kComponentOpenSelect:
        case kComponentCloseSelect:
        case kComponentCanDoSelect:
        case kComponentVersionSelect: return true;
        default: return AUBaseLookup::Lookup(selector) != nullptr;
    }
}

// Arguments are fetched by position, so the indexes in each case must follow the order in which
// the host's call passes them.
ComponentResult AUBase::ComponentEntryDispatch(ComponentParameters* params, AUBase* This) {
    if (This == nullptr) return paramErr;
    const ComponentParameters& call = *params;
    auto u32 = [&](int i) { return componentUInt32Argument(call, i); };
    switch (call.what) {
        case kAudioUnitInitializeSelect: return This->DoInitialize();
        case kAudioUnitUninitializeSelect: This->DoCleanup(); return noErr;
        case kAudioUnitGetPropertyInfoSelect:
            return This->DoGetPropertyInfo(u32(0), u32(1), u32(2), componentPointerArgument<UInt32>(call, 3),
                                           componentPointerArgument<Boolean>(call, 4));
        case kAudioUnitGetPropertySelect:
            return This->DoGetProperty(u32(0), u32(1), u32(2), componentPointerArgument<void>(call, 3),
                                       componentPointerArgument<UInt32>(call, 4));
        case kAudioUnitSetPropertySelect:
            return This->DoSetProperty(u32(0), u32(1), u32(2), componentPointerArgument<const void>(call, 3), u32(4));
        case kAudioUnitGetParameterSelect:
            return This->DoGetParameter(u32(0), u32(1), u32(2),
                                        componentPointerArgument<AudioUnitParameterValue>(call, 3));
        case kAudioUnitSetParameterSelect:
            return This->SetParameter(u32(0), u32(1), u32(2), componentFloat32Argument(call, 3), u32(4));
        case kAudioUnitResetSelect: return This->DoReset(u32(0), u32(1));
        case kAudioUnitRenderSelect:
            return This->DoRender(componentPointerArgument<AudioUnitRenderActionFlags>(call, 0),
                                  componentPointerArgument<const AudioTimeStamp>(call, 1), u32(2), u32(3),
                                  componentPointerArgument<AudioBufferList>(call, 4));
        case kAudioUnitScheduleParametersSelect:
            return This->ScheduleParameter(componentPointerArgument<const AudioUnitParameterEvent>(call, 0), u32(1));
        // The answer is a yes or no as 1 or 0, not an error code, even though it shares the return
        // type.
        case kComponentCanDoSelect: return CanDo(static_cast<SInt16>(componentArgument(call, 0))) ? 1 : 0;
        default: return ComponentBase::ComponentEntryDispatch(params, This);
    }
}
