/*
 * Implements parameter storage, the default stream format, the input pull and the checked element
 * lookup. Bad parameter IDs and element numbers are thrown as OSStatus values, which
 * catchingStatus turns into the call's result, while PullInput returns its errors.
 */
#include "AUScopeElement.h"

// Must not run while another thread uses the parameters: the values are atomic, but the array
// pointer and count are not. A negative number counts as 0; with 3, IDs 0 to 2 are valid and 3
// throws.
void AUElement::UseIndexedParameters(int numberOfParameters) {
    const UInt32 count = numberOfParameters > 0 ? static_cast<UInt32>(numberOfParameters) : 0;
    std::unique_ptr<std::atomic<AudioUnitParameterValue>[]> values(new std::atomic<AudioUnitParameterValue>[count]);
    for (UInt32 i = 0; i < count; ++i) values[i].store(0.0f, std::memory_order_relaxed);
    // The old list is replaced only after the new one is allocated and zeroed, so a failed
    // allocation leaves it intact.
    mParameters = std::move(values);
    mParameterCount = count;
}

AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID id) const {
    if (!HasParameterID(id)) throw static_cast<OSStatus>(kAudioUnitErr_InvalidParameter);
    return mParameters[id].load(std::memory_order_relaxed);
}

void AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
    if (!HasParameterID(id)) throw static_cast<OSStatus>(kAudioUnitErr_InvalidParameter);
    mParameters[id].store(value, std::memory_order_relaxed);
}

AUIOElement::AUIOElement(AUBase* audioUnit) : AUElement(audioUnit) {
    // Canonical default: 44100 Hz, stereo, one 32-bit float buffer per channel.
    mStreamFormat.mSampleRate = 44100.0;
    mStreamFormat.mFormatID = kAudioFormatLinearPCM;
    mStreamFormat.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    mStreamFormat.mBytesPerPacket = sizeof(Float32);
    mStreamFormat.mFramesPerPacket = 1;
    // Non-interleaved sizes describe one channel's buffer, so a stereo frame still counts 4 bytes
    // here, not 8.
    mStreamFormat.mBytesPerFrame = sizeof(Float32);
    mStreamFormat.mChannelsPerFrame = 2;
    mStreamFormat.mBitsPerChannel = 32;
    mStreamFormat.mReserved = 0;
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                                   AudioUnitElement inElement, UInt32 frames) {
    if (!HasInput()) return kAudioUnitErr_NoConnection;
    AudioBufferList& list = PrepareBuffer(frames);
    const OSStatus result =
        mCallback.inputProc(mCallback.inputProcRefCon, &ioActionFlags, &inTimeStamp, inElement, frames, &list);
    if (result != noErr) return result;
    // Checked after the callback, because the host may have changed the list's pointers or sizes.
    return bufferListFits(list, GetStreamFormat(), frames) ? noErr : paramErr;
}

AUElement* AUScope::GetElement(AudioUnitElement element) const {
    AUElement* found = SafeGetElement(element);
    if (found == nullptr) throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
    return found;
}
