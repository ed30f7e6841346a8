/*
 * Drives one audio unit through a UnitCalls object and moves samples between test vectors and the
 * unit's buffers. Host::setFormats installs supplyInput as the render callback, so it has to
 * succeed before a render can pull the test's input. Host::render then publishes its arguments
 * through the pending pointers, makes the render call, and copies the output back out; supplyInput
 * reads those pointers when the unit pulls. Pulls that arrive outside render() take the feed
 * instead, or silence if there is none.
 */
#include "au_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "factory_function.h"

namespace au_test {

std::vector<WayIn> waysIn() {
    if (kComponentManagerEra) return {WayIn::kFactory, WayIn::kComponentEntry};
    return {WayIn::kFactory};
}

std::string nameOf(WayIn way) { return way == WayIn::kFactory ? "Factory" : "ComponentEntry"; }

std::unique_ptr<UnitCalls> callsFor(WayIn way, const AudioComponentDescription& description) {
#if !defined(KORVANE_AU_AUSDK)
    if (way == WayIn::kComponentEntry)
        return std::make_unique<ComponentCalls>(korvaneMonoEntry(), KorvaneMonoFactory, description);
#endif
    // The expectation records a failure without leaving the function, so the factory's calls are
    // still returned.
    EXPECT_EQ(way, WayIn::kFactory) << "this build has no component entry";
    return korvaneMonoFactoryCalls(description);
}

// The division rounds down and the final + 1 makes up for it. With 16-byte AudioBuffers at offset
// 8 and a 32-byte max_align_t, two buffers give (8 + 48) / 32 + 1 = 2 elements, 64 bytes where the
// list needs 40. The vector zeroes its elements, so every mData starts out null.
BufferListStorage::BufferListStorage(UInt32 buffers)
    : mStorage((offsetof(AudioBufferList, mBuffers) + (buffers + 1) * sizeof(AudioBuffer)) / sizeof(std::max_align_t) +
               1) {
    mList = reinterpret_cast<AudioBufferList*>(mStorage.data());
    mList->mNumberBuffers = buffers;
}

Host::Host(std::unique_ptr<UnitCalls> calls) : mCalls(std::move(calls)) {}

Host::~Host() {
    if (mCalls->isOpen()) close();
}

OSStatus Host::getParameter(AudioUnitParameterID id, float& value, AudioUnitScope scope, AudioUnitElement element) {
    return mCalls->getParameter(id, scope, element, &value);
}

float Host::parameter(AudioUnitParameterID id) {
    // A failed call that writes nothing leaves this value as the result, because the expectation
    // below does not stop the test.
    float value = -12345.0f;
    EXPECT_EQ(getParameter(id, value), noErr) << "parameter " << id;
    return value;
}

OSStatus Host::setParameter(AudioUnitParameterID id, float value, AudioUnitScope scope, AudioUnitElement element) {
    return mCalls->setParameter(id, scope, element, value, 0);
}

OSStatus Host::setFormats(UInt32 inputChannels, UInt32 outputChannels, bool interleaved, double sampleRate) {
    // Input is set before output, and the first refusal ends the call with that status, before the
    // render callback is installed.
    for (const auto& [scope, channels] : {std::pair<AudioUnitScope, UInt32>{kAudioUnitScope_Input, inputChannels},
                                          std::pair<AudioUnitScope, UInt32>{kAudioUnitScope_Output, outputChannels}}) {
        AudioStreamBasicDescription format{};
        format.mSampleRate = sampleRate;
        format.mFormatID = kAudioFormatLinearPCM;
        format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked |
                              (interleaved ? 0u : static_cast<UInt32>(kAudioFormatFlagIsNonInterleaved));
        format.mBytesPerFrame = sizeof(float) * (interleaved ? channels : 1);
        format.mBytesPerPacket = format.mBytesPerFrame;
        format.mFramesPerPacket = 1;
        format.mChannelsPerFrame = channels;
        format.mBitsPerChannel = 32;
        const OSStatus result = setProperty(kAudioUnitProperty_StreamFormat, scope, 0, format);
        if (result != noErr) return result;
    }
    // The callback carries a bare pointer to this Host, which therefore must stay alive for as
    // long as the unit can pull input.
    const AURenderCallbackStruct callback{&Host::supplyInput, this};
    return setProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
}

OSStatus Host::supplyInput(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                           UInt32 frames, AudioBufferList* data) {
    Host& host = *static_cast<Host*>(refCon);
    Channels fed;
    const RenderOptions plain;
    // Input given to render() takes precedence over the feed, and pulls made during render() do
    // not advance mFed.
    if (host.mPendingInput == nullptr && !host.mFeed.empty()) {
        for (const std::vector<float>& channel : host.mFeed) {
            // Clamping the start keeps the iterator within the channel once the feed has run out.
            // A feed of 5 frames pulled 4 at a time gives frames 0 to 3, then frame 4 and three
            // zeros, then zeros only.
            const auto from = channel.begin() + static_cast<std::ptrdiff_t>(std::min(host.mFed, channel.size()));
            fed.emplace_back(from,
                             from + static_cast<std::ptrdiff_t>(std::min<std::size_t>(frames, channel.end() - from)));
            fed.back().resize(frames, 0.0f);
        }
        host.mFed += frames;
    } else if (host.mPendingInput == nullptr) {  // a bare render call: silence
        for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
            if (data->mBuffers[b].mData != nullptr)
                std::memset(data->mBuffers[b].mData, 0, data->mBuffers[b].mDataByteSize);
        // Returning here leaves mSeenInput with the pointers of the last pull that supplied
        // samples.
        return noErr;
    }
    const Channels& input = host.mPendingInput ? *host.mPendingInput : fed;
    const RenderOptions& options = host.mPendingOptions ? *host.mPendingOptions : plain;
    const std::size_t channels = input.size();
    if (options.inputFromHostMemory) {
        // The extra element keeps the vector from being empty when there are no channels or no
        // frames.
        host.mHostInputMemory.assign(channels * frames + 1, 0.0f);
        for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
            data->mBuffers[b].mData = host.mHostInputMemory.data() + (options.interleaved ? 0 : b * frames);
    }
    // Recorded after any switch to host memory, so these are the addresses the unit finds in the
    // list when the callback returns.
    host.mSeenInput.clear();
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b) host.mSeenInput.push_back(data->mBuffers[b].mData);
    for (std::size_t c = 0; c < channels; ++c)
        for (UInt32 f = 0; f < frames; ++f) {
            float* buffer = static_cast<float*>(data->mBuffers[options.interleaved ? 0 : c].mData);
            // Interleaved stereo puts channel 1 of frame 3 at index 3 * 2 + 1 = 7.
            buffer[options.interleaved ? f * channels + c : f] = input[c][f];
        }
    // The samples have been written regardless, so a test can mark input silent that is not zero.
    if (options.inputSilent) *flags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

RenderResult Host::render(const Channels& input, const RenderOptions& options) {
    RenderResult result;
    const std::size_t channels = input.size();
    // The first channel sets the frame count; the others must be at least as long, since
    // supplyInput reads that many frames from each.
    const UInt32 frames = channels == 0 ? 0 : static_cast<UInt32>(input[0].size());
    const UInt32 buffers = options.interleaved ? 1 : static_cast<UInt32>(channels);
    const UInt32 perBuffer = options.interleaved ? static_cast<UInt32>(channels) : 1;
    BufferListStorage outList(buffers);
    // The fill value makes frames the unit never wrote distinguishable from silence.
    std::vector<float> hostOutput(channels * frames + 1, -777.0f);
    for (UInt32 b = 0; b < buffers; ++b) {
        AudioBuffer& buffer = outList.list()->mBuffers[b];
        buffer.mNumberChannels = perBuffer;
        buffer.mDataByteSize = static_cast<UInt32>(perBuffer * frames * sizeof(float));
        buffer.mData = options.hostOutputBuffers ? hostOutput.data() + b * frames : nullptr;
    }
    // These point at the caller's arguments and are valid only during the call; clearing them
    // afterwards sends later pulls to the feed or to silence.
    mPendingInput = &input;
    mPendingOptions = &options;
    result.status = callRender(frames, outList.list(), options.actionFlags ? &result.flags : nullptr);
    mPendingInput = nullptr;
    mPendingOptions = nullptr;
    result.inputPointers = mSeenInput;
    // After an error the output and outputPointers stay empty, while the status, flags and input
    // pointers are filled in.
    if (result.status != noErr) return result;
    result.output.assign(channels, std::vector<float>(frames));
    // The pointers are read back from the list, since the unit may have put in buffers of its own,
    // as it must when given null ones.
    for (UInt32 b = 0; b < buffers; ++b) result.outputPointers.push_back(outList.list()->mBuffers[b].mData);
    for (std::size_t c = 0; c < channels; ++c)
        for (UInt32 f = 0; f < frames; ++f) {
            const float* buffer =
                static_cast<const float*>(outList.list()->mBuffers[options.interleaved ? 0 : c].mData);
            result.output[c][f] = buffer[options.interleaved ? f * channels + c : f];
        }
    return result;
}

OSStatus Host::renderCall(UInt32 frames, AudioBufferList* list, AudioUnitRenderActionFlags* flags) {
    AudioUnitRenderActionFlags ownFlags = 0;
    return callRender(frames, list, flags ? flags : &ownFlags);
}

OSStatus Host::callRender(UInt32 frames, AudioBufferList* list, AudioUnitRenderActionFlags* flags) {
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = mSampleTime;
    const OSStatus status = mCalls->render(flags, &timeStamp, 0, frames, list);
    // Time advances even when the render fails: successive 512-frame calls start at 0, 512 and
    // 1024.
    mSampleTime += frames;
    return status;
}

AudioUnitParameterEvent immediateEvent(AudioUnitParameterID id, UInt32 offset, float value) {
    AudioUnitParameterEvent event{};
    event.scope = kAudioUnitScope_Global;
    event.element = 0;
    event.parameter = id;
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.bufferOffset = offset;
    event.eventValues.immediate.value = value;
    return event;
}

}  // namespace au_test
