#include "korvane_vst3.h"

#include <cstring>
#include <new>

#include "control_state.h"
#include "display_text.h"
#include "gain_change.h"
#include "plugin_factory.h"

namespace korvane::vst3shell {

using namespace vst3;

namespace {

bool isMainAudioBus(int32_t type, int32_t dir, int32_t index) {
    return type == kAudio && (dir == kInput || dir == kOutput) && index == 0;
}

// The one stereo bus of a direction in a call's buffers, or null when the
// host handed fewer buses or channels than that.
template <class Sample>
Sample* const* stereoChannels(const AudioBusBuffers* buses, int32_t count);
template <>
float* const* stereoChannels<float>(const AudioBusBuffers* buses, int32_t count) {
    if (count < 1 || !buses || buses[0].numChannels < 2 || !buses[0].channelBuffers32) return nullptr;
    float* const* channels = buses[0].channelBuffers32;
    return channels[0] && channels[1] ? channels : nullptr;
}
template <>
double* const* stereoChannels<double>(const AudioBusBuffers* buses, int32_t count) {
    if (count < 1 || !buses || buses[0].numChannels < 2 || !buses[0].channelBuffers64) return nullptr;
    double* const* channels = buses[0].channelBuffers64;
    return channels[0] && channels[1] ? channels : nullptr;
}

// The meter's normalised value: its dB range onto 0..1.
double gainChangeNormalized(double db) {
    return (db - double{kGainChangeMinDb}) / (double{kGainChangeMaxDb} - double{kGainChangeMinDb});
}
double gainChangePlain(double normalized) {
    return double{kGainChangeMinDb} + normalized * (double{kGainChangeMaxDb} - double{kGainChangeMinDb});
}

// One parameter's queue in a call, read point by point as the block is cut.
struct QueueCursor {
    IParamValueQueue* queue = nullptr;
    int32_t count = 0;
    int32_t next = 0;
};

}  // namespace

KorvaneVst3* KorvaneVst3::create() { return new (std::nothrow) KorvaneVst3(); }

KorvaneVst3::KorvaneVst3() : controller(*this), instance() {}

tresult VST3_CALL KorvaneVst3::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    const unsigned char* id = iid.bytes;
    if (sameTUID(id, kFUnknownIID) || sameTUID(id, kIPluginBaseIID) || sameTUID(id, kIComponentIID))
        *obj = static_cast<IComponent*>(this);
    else if (sameTUID(id, kIAudioProcessorIID))
        *obj = static_cast<IAudioProcessor*>(this);
    else if (sameTUID(id, kIEditControllerIID))
        *obj = static_cast<IEditController*>(&controller);
    else {
        *obj = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32_t VST3_CALL KorvaneVst3::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t VST3_CALL KorvaneVst3::release() {
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// The object needs nothing from the host, and keeps its state from
// creation on: initialise and terminate change nothing.
tresult VST3_CALL KorvaneVst3::initialize(FUnknown* /*context*/) { return kResultOk; }
tresult VST3_CALL KorvaneVst3::terminate() { return kResultOk; }

// No separate controller class: the host asks this object for it.
tresult VST3_CALL KorvaneVst3::getControllerClassId(TUID* /*classId*/) { return kNotImplemented; }

tresult VST3_CALL KorvaneVst3::setIoMode(int32_t /*mode*/) { return kNotImplemented; }

int32_t VST3_CALL KorvaneVst3::getBusCount(int32_t type, int32_t dir) {
    return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

tresult VST3_CALL KorvaneVst3::getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo* bus) {
    if (!bus || !isMainAudioBus(type, dir, index)) return kInvalidArgument;
    bus->mediaType = kAudio;
    bus->direction = dir;
    bus->channelCount = 2;
    copyToString16(bus->name, dir == kInput ? "Stereo In" : "Stereo Out", 128);
    bus->busType = kMain;
    bus->flags = BusInfo::kDefaultActive;
    return kResultOk;
}

tresult VST3_CALL KorvaneVst3::getRoutingInfo(RoutingInfo* /*inInfo*/, RoutingInfo* /*outInfo*/) {
    return kNotImplemented;
}

tresult VST3_CALL KorvaneVst3::activateBus(int32_t type, int32_t dir, int32_t index, TBool /*state*/) {
    return isMainAudioBus(type, dir, index) ? kResultOk : kInvalidArgument;
}

// Nothing is reset: the instance's state runs on from its creation.
tresult VST3_CALL KorvaneVst3::setActive(TBool /*state*/) { return kResultOk; }

tresult VST3_CALL KorvaneVst3::setState(IBStream* stream) { return restoreState(stream); }

tresult VST3_CALL KorvaneVst3::getState(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    ControlStateBytes bytes = saveStereoInstance(instance);
    const auto size = static_cast<int32_t>(bytes.size());
    int32_t written = 0;
    if (stream->write(bytes.data(), size, &written) != kResultOk || written != size) return kResultFalse;
    return kResultOk;
}

// Reads the saved state's bytes, however the stream hands them out, and
// restores them (restoreStereoInstance, with its clamp). Takes no byte beyond
// them; a stream that ends early or fails is ignored whole.
tresult KorvaneVst3::restoreState(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    ControlStateBytes bytes{};
    const auto size = static_cast<int32_t>(bytes.size());
    int32_t have = 0;
    while (have < size) {
        int32_t got = 0;
        if (stream->read(bytes.data() + have, size - have, &got) != kResultOk) return kResultFalse;
        if (got <= 0 || got > size - have) return kResultFalse;
        have += got;
    }
    return restoreStereoInstance(instance, bytes.data(), bytes.size()) ? kResultOk : kResultFalse;
}

tresult VST3_CALL KorvaneVst3::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                  SpeakerArrangement* outputs, int32_t numOuts) {
    // Stereo in and out only; the host then keeps the arrangement it reads
    // from getBusArrangement.
    const bool stereo =
        numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == kArrStereo && outputs[0] == kArrStereo;
    return stereo ? kResultTrue : kResultFalse;
}

tresult VST3_CALL KorvaneVst3::getBusArrangement(int32_t dir, int32_t index, SpeakerArrangement& arr) {
    if (!isMainAudioBus(kAudio, dir, index)) return kInvalidArgument;
    arr = kArrStereo;
    return kResultOk;
}

tresult VST3_CALL KorvaneVst3::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32_t VST3_CALL KorvaneVst3::getLatencySamples() { return 0; }
uint32_t VST3_CALL KorvaneVst3::getTailSamples() { return 0; }

tresult VST3_CALL KorvaneVst3::setupProcessing(ProcessSetup& setup) {
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kInvalidArgument;
    setStereoSampleRate(instance, setup.sampleRate);
    return kResultOk;
}

tresult VST3_CALL KorvaneVst3::setProcessing(TBool /*state*/) { return kResultOk; }

tresult VST3_CALL KorvaneVst3::process(ProcessData& data) {
    if (data.symbolicSampleSize == kSample32)
        return processStereo(data, stereoChannels<float>(data.inputs, data.numInputs),
                             stereoChannels<float>(data.outputs, data.numOutputs));
    if (data.symbolicSampleSize == kSample64)
        return processStereo(data, stereoChannels<double>(data.inputs, data.numInputs),
                             stereoChannels<double>(data.outputs, data.numOutputs));
    return kInvalidArgument;
}

// The block is cut at the sample offsets of the parameter changes that come
// with it, and every run between two cuts is one processStereoFrames call
// with the values in force at its start: the same bits as calls of those
// lengths with the values set between them. The values a queue ends with
// stay stored.
// Without buffers for both channels of both buses only the changes apply,
// and a call that has samples is answered kInvalidArgument.
//
// A queue's points lie at offsets 0 to numSamples - 1, one point an offset;
// one more may lie past the block. A queue that claims more is a host fault:
// only the first points of it that the block can use are read, so a call
// takes no longer than its block however many points a host claims.
template <class Sample>
tresult KorvaneVst3::processStereo(ProcessData& data, Sample* const* inputs, Sample* const* outputs) {
    const int64_t usablePoints = data.numSamples > 0 ? int64_t{data.numSamples} + 1 : 1;
    QueueCursor cursors[kNumControls];
    bool queued[kNumControls] = {};
    if (IParameterChanges* changes = data.inputParameterChanges) {
        const int32_t queues = changes->getParameterCount();
        for (int32_t q = 0; q < queues; ++q) {
            IParamValueQueue* queue = changes->getParameterData(q);
            if (!queue) continue;
            const ParamID id = queue->getParameterId();
            // One queue per parameter; another for the same one is ignored.
            if (!isControlIndex(id) || queued[id]) continue;
            queued[id] = true;
            const int32_t points = queue->getPointCount();
            cursors[id] = {queue, static_cast<int32_t>(points < usablePoints ? points : usablePoints), 0};
        }
    }

    StereoCall call = beginStereoCall(instance);
    const int32_t frames = inputs && outputs && data.numSamples > 0 ? data.numSamples : 0;

    for (int32_t start = 0;;) {
        // Take every point at or before `start` (at the end: every point
        // left); the next point after it ends the run.
        int32_t end = frames;
        for (int i = 0; i < kNumControls; ++i) {
            QueueCursor& c = cursors[i];
            for (; c.next < c.count; ++c.next) {
                int32_t offset = 0;
                ParamValue value = 0.0;
                if (c.queue->getPoint(c.next, offset, value) != kResultOk) {
                    c.next = c.count;
                    break;
                }
                if (start < frames && offset > start) {
                    if (offset < end) end = offset;
                    break;
                }
                setControlValue(call.controls, i, static_cast<float>(value));
            }
        }
        if (start >= frames) break;
        processStereoFrames(instance, call, inputs, outputs, start, end - start);
        start = end;
    }

    for (int i = 0; i < kNumControls; ++i)
        if (queued[i]) instance.controls.store(i, controlValue(call.controls, i));
    if (frames > 0) {
        data.outputs[0].silenceFlags = 0;
        publishGainChange(data);
    }
    return frames > 0 || data.numSamples <= 0 ? kResultOk : kInvalidArgument;
}

// The block's gain change to the controller and, as one point at offset 0,
// to the host's output changes (the host's queue holds it; nothing here
// allocates).
void KorvaneVst3::publishGainChange(ProcessData& data) {
    const float db = gainChangeDb(instance.state.gainChange);
    meterDb.store(db, std::memory_order_relaxed);
    IParameterChanges* changes = data.outputParameterChanges;
    if (!changes) return;
    int32_t index = 0;
    if (IParamValueQueue* queue = changes->addParameterData(kGainChangeId, index))
        queue->addPoint(0, gainChangeNormalized(db), index);
}

// The controller face: FUnknown and the plug-in base are the object's.

tresult VST3_CALL KorvaneVst3::Controller::queryInterface(const TUID& iid, void** obj) {
    return owner.queryInterface(iid, obj);
}
uint32_t VST3_CALL KorvaneVst3::Controller::addRef() { return owner.addRef(); }
uint32_t VST3_CALL KorvaneVst3::Controller::release() { return owner.release(); }
tresult VST3_CALL KorvaneVst3::Controller::initialize(FUnknown* context) { return owner.initialize(context); }
tresult VST3_CALL KorvaneVst3::Controller::terminate() { return owner.terminate(); }

// The component's state is the controls themselves, which this object holds.
tresult VST3_CALL KorvaneVst3::Controller::setComponentState(IBStream* stream) { return owner.restoreState(stream); }

// Nothing of the controller's own to save: all state is the component's.
tresult VST3_CALL KorvaneVst3::Controller::setState(IBStream* /*state*/) { return kResultOk; }
tresult VST3_CALL KorvaneVst3::Controller::getState(IBStream* /*state*/) { return kResultOk; }

int32_t VST3_CALL KorvaneVst3::Controller::getParameterCount() { return kNumControls + 1; }

// The four controls, then the meter: read-only, so hosts neither automate
// nor save it.
tresult VST3_CALL KorvaneVst3::Controller::getParameterInfo(int32_t paramIndex, ParameterInfo& info) {
    if (paramIndex == static_cast<int32_t>(kGainChangeId)) {
        info.id = kGainChangeId;
        copyToString16(info.title, kGainChangeName, 128);
        copyToString16(info.shortTitle, "Gain", 128);
        copyToString16(info.units, "dB", 128);
        info.stepCount = 0;
        info.defaultNormalizedValue = gainChangeNormalized(0.0);
        info.unitId = 0;
        info.flags = ParameterInfo::kIsReadOnly;
        return kResultOk;
    }
    if (!isControlIndex(paramIndex)) return kInvalidArgument;
    const ControlInfo& control = kControls[paramIndex];
    info.id = static_cast<ParamID>(paramIndex);
    copyToString16(info.title, control.name, 128);
    copyToString16(info.shortTitle, control.name, 128);
    copyToString16(info.units, "", 128);
    info.stepCount = 0;
    info.defaultNormalizedValue = static_cast<double>(control.defaultValue);
    info.unitId = 0;
    info.flags = ParameterInfo::kCanAutomate;
    return kResultOk;
}

tresult VST3_CALL KorvaneVst3::Controller::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                                 String128 string) {
    if (id == kGainChangeId && string) {
        char text[kGainChangeTextSize];
        formatGainChangeText(static_cast<float>(gainChangePlain(valueNormalized)), text, sizeof text);
        copyToString16(string, text, 128);
        return kResultOk;
    }
    if (!isControlIndex(id) || !string) return kInvalidArgument;
    char text[kDisplayLength + 1];
    formatDisplayText(static_cast<float>(valueNormalized), text, kDisplayLength);
    copyToString16(string, text, 128);
    return kResultOk;
}

tresult VST3_CALL KorvaneVst3::Controller::getParamValueByString(ParamID id, char16* string,
                                                                 ParamValue& valueNormalized) {
    if (id == kGainChangeId) return kResultFalse;  // read-only: nothing to type
    if (!isControlIndex(id) || !string) return kInvalidArgument;
    char text[128];
    int i = 0;
    for (; i < 127 && string[i] != 0; ++i) text[i] = string[i] < 128 ? static_cast<char>(string[i]) : '?';
    text[i] = 0;
    // A normalised value lies in 0..1; text that gives none is refused.
    double value = 0.0;
    if (!parseNormalizedText(text, value)) return kResultFalse;
    valueNormalized = value;
    return kResultOk;
}

// The table's range is 0..1, so plain and normalised values are the same.
ParamValue VST3_CALL KorvaneVst3::Controller::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    if (id == kGainChangeId) return gainChangePlain(valueNormalized);
    if (!isControlIndex(id)) return valueNormalized;
    const ControlInfo& c = kControls[id];
    return static_cast<double>(c.minValue) + valueNormalized * static_cast<double>(c.maxValue - c.minValue);
}

ParamValue VST3_CALL KorvaneVst3::Controller::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    if (id == kGainChangeId) return gainChangeNormalized(plainValue);
    if (!isControlIndex(id)) return plainValue;
    const ControlInfo& c = kControls[id];
    return (plainValue - static_cast<double>(c.minValue)) / static_cast<double>(c.maxValue - c.minValue);
}

ParamValue VST3_CALL KorvaneVst3::Controller::getParamNormalized(ParamID id) {
    if (id == kGainChangeId) return gainChangeNormalized(owner.meterDb.load(std::memory_order_relaxed));
    return isControlIndex(id) ? static_cast<double>(owner.instance.controls.load(static_cast<int>(id))) : 0.0;
}

// Stored as every stereo format stores a control: as a float, unclamped.
// The meter's value is the processor's own: what a host hands back of it
// (its output changes, passed on to the controller) changes nothing.
tresult VST3_CALL KorvaneVst3::Controller::setParamNormalized(ParamID id, ParamValue value) {
    if (id == kGainChangeId) return kResultOk;
    if (!isControlIndex(id)) return kInvalidArgument;
    owner.instance.controls.store(static_cast<int>(id), static_cast<float>(value));
    return kResultOk;
}

// The handler is for edits the plug-in makes itself; it makes none.
tresult VST3_CALL KorvaneVst3::Controller::setComponentHandler(IComponentHandler* /*handler*/) { return kResultOk; }

IPlugView* VST3_CALL KorvaneVst3::Controller::createView(const char* /*name*/) { return nullptr; }

}  // namespace korvane::vst3shell
