#include "au_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "component_entry.h"

namespace au_test {

Entry korvaneMonoEntry() {
    return [](ComponentParameters* p, void* o) { return KorvaneMonoEntry(p, static_cast<KorvaneMono*>(o)); };
}

BufferListStorage::BufferListStorage(UInt32 buffers)
    : mStorage((offsetof(AudioBufferList, mBuffers) + (buffers + 1) * sizeof(AudioBuffer)) / sizeof(std::max_align_t) +
               1) {
    mList = reinterpret_cast<AudioBufferList*>(mStorage.data());
    mList->mNumberBuffers = buffers;
}

Host::Host(Entry entry, AudioComponentDescription description) : mEntry(std::move(entry)) {
    mInstance.description = description;
}

Host::~Host() {
    if (mInstance.storage != nullptr) close();
}

ComponentResult Host::call(SInt16 what, std::initializer_list<intptr_t> args) {
    ComponentParameters block{};
    block.what = what;
    block.paramSize = static_cast<UInt8>(args.size() * sizeof(intptr_t));
    std::size_t i = 0;
    for (intptr_t arg : args) block.params[i++] = arg;
    return mEntry(&block, mInstance.storage);
}

ComponentResult Host::open() { return call(kComponentOpenSelect, {reinterpret_cast<intptr_t>(&mInstance)}); }

ComponentResult Host::close() { return call(kComponentCloseSelect, {}); }

ComponentResult Host::getParameter(AudioUnitParameterID id, float& value, AudioUnitScope scope,
                                   AudioUnitElement element) {
    return call(kAudioUnitGetParameterSelect, {static_cast<intptr_t>(id), static_cast<intptr_t>(scope),
                                               static_cast<intptr_t>(element), reinterpret_cast<intptr_t>(&value)});
}

float Host::parameter(AudioUnitParameterID id) {
    float value = -12345.0f;
    EXPECT_EQ(getParameter(id, value), noErr) << "parameter " << id;
    return value;
}

ComponentResult Host::setParameter(AudioUnitParameterID id, float value, AudioUnitScope scope,
                                   AudioUnitElement element) {
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return call(kAudioUnitSetParameterSelect, {static_cast<intptr_t>(id), static_cast<intptr_t>(scope),
                                               static_cast<intptr_t>(element), static_cast<intptr_t>(bits), 0});
}

ComponentResult Host::getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      UInt32& size, Boolean& writable) {
    return call(kAudioUnitGetPropertyInfoSelect,
                {static_cast<intptr_t>(id), static_cast<intptr_t>(scope), static_cast<intptr_t>(element),
                 reinterpret_cast<intptr_t>(&size), reinterpret_cast<intptr_t>(&writable)});
}

ComponentResult Host::getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                  UInt32& size) {
    return call(kAudioUnitGetPropertySelect,
                {static_cast<intptr_t>(id), static_cast<intptr_t>(scope), static_cast<intptr_t>(element),
                 reinterpret_cast<intptr_t>(data), reinterpret_cast<intptr_t>(&size)});
}

ComponentResult Host::setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  const void* data, UInt32 size) {
    return call(kAudioUnitSetPropertySelect,
                {static_cast<intptr_t>(id), static_cast<intptr_t>(scope), static_cast<intptr_t>(element),
                 reinterpret_cast<intptr_t>(data), static_cast<intptr_t>(size)});
}

ComponentResult Host::setFormats(UInt32 inputChannels, UInt32 outputChannels, bool interleaved, double sampleRate) {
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
        const ComponentResult result = setProperty(kAudioUnitProperty_StreamFormat, scope, 0, format);
        if (result != noErr) return result;
    }
    const AURenderCallbackStruct callback{&Host::supplyInput, this};
    return setProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
}

ComponentResult Host::scheduleParameters(const std::vector<AudioUnitParameterEvent>& events) {
    return call(kAudioUnitScheduleParametersSelect,
                {reinterpret_cast<intptr_t>(events.data()), static_cast<intptr_t>(events.size())});
}

OSStatus Host::supplyInput(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                           UInt32 frames, AudioBufferList* data) {
    Host& host = *static_cast<Host*>(refCon);
    const Channels& input = *host.mPendingInput;
    const RenderOptions& options = *host.mPendingOptions;
    const std::size_t channels = input.size();
    if (options.inputFromHostMemory) {
        host.mHostInputMemory.assign(channels * frames + 1, 0.0f);
        for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
            data->mBuffers[b].mData = host.mHostInputMemory.data() + (options.interleaved ? 0 : b * frames);
    }
    host.mSeenInput.clear();
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b) host.mSeenInput.push_back(data->mBuffers[b].mData);
    for (std::size_t c = 0; c < channels; ++c)
        for (UInt32 f = 0; f < frames; ++f) {
            float* buffer = static_cast<float*>(data->mBuffers[options.interleaved ? 0 : c].mData);
            buffer[options.interleaved ? f * channels + c : f] = input[c][f];
        }
    if (options.inputSilent) *flags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

RenderResult Host::render(const Channels& input, const RenderOptions& options) {
    RenderResult result;
    const std::size_t channels = input.size();
    const UInt32 frames = channels == 0 ? 0 : static_cast<UInt32>(input[0].size());
    const UInt32 buffers = options.interleaved ? 1 : static_cast<UInt32>(channels);
    const UInt32 perBuffer = options.interleaved ? static_cast<UInt32>(channels) : 1;
    BufferListStorage outList(buffers);
    std::vector<float> hostOutput(channels * frames + 1, -777.0f);
    for (UInt32 b = 0; b < buffers; ++b) {
        AudioBuffer& buffer = outList.list()->mBuffers[b];
        buffer.mNumberChannels = perBuffer;
        buffer.mDataByteSize = static_cast<UInt32>(perBuffer * frames * sizeof(float));
        buffer.mData = options.hostOutputBuffers ? hostOutput.data() + b * frames : nullptr;
    }
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = mSampleTime;
    mPendingInput = &input;
    mPendingOptions = &options;
    result.status =
        call(kAudioUnitRenderSelect, {reinterpret_cast<intptr_t>(&result.flags), reinterpret_cast<intptr_t>(&timeStamp),
                                      0, static_cast<intptr_t>(frames), reinterpret_cast<intptr_t>(outList.list())});
    mSampleTime += frames;
    result.inputPointers = mSeenInput;
    if (result.status != noErr) return result;
    result.output.assign(channels, std::vector<float>(frames));
    for (UInt32 b = 0; b < buffers; ++b) result.outputPointers.push_back(outList.list()->mBuffers[b].mData);
    for (std::size_t c = 0; c < channels; ++c)
        for (UInt32 f = 0; f < frames; ++f) {
            const float* buffer =
                static_cast<const float*>(outList.list()->mBuffers[options.interleaved ? 0 : c].mData);
            result.output[c][f] = buffer[options.interleaved ? f * channels + c : f];
        }
    return result;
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
