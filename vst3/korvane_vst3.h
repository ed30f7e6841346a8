// The VST3 plug-in class: one object that is the component, the audio
// processor and the edit controller at once, over a core StereoInstance, so
// the same host calls give the same bits as every stereo format. Stereo in,
// stereo out, the four controls as parameters 0 to 3, the gain-change meter
// as read-only parameter 4, and the 16-byte saved state of the core
// (control_state.h) as its state.
#pragma once

#include <atomic>
#include <cstdint>

#include "sdk/audio_processor.h"
#include "sdk/component.h"
#include "sdk/edit_controller.h"
#include "stereo_instance.h"

namespace korvane::vst3shell {

class KorvaneVst3 final : public vst3::IComponent, public vst3::IAudioProcessor {
public:
    // Host's main thread (the factory's createInstance). Creating the
    // StereoInstance seeds its generators; nothing reseeds or clears the
    // processor afterwards. Null when memory runs out. The caller holds the
    // one reference.
    static KorvaneVst3* create();

    // Any host thread, for the three below. Every interface of the object
    // shares one reference count; the last release deletes it.
    VST3_HOST_ENTRY vst3::tresult VST3_CALL queryInterface(const vst3::TUID& iid, void** obj) override;
    VST3_HOST_ENTRY uint32_t VST3_CALL addRef() override;
    VST3_HOST_ENTRY uint32_t VST3_CALL release() override;

    // Host's main thread, for every component and setup call below.
    VST3_HOST_ENTRY vst3::tresult VST3_CALL initialize(vst3::FUnknown* context) override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL terminate() override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL getControllerClassId(vst3::TUID* classId) override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL setIoMode(int32_t mode) override;
    VST3_HOST_ENTRY int32_t VST3_CALL getBusCount(int32_t type, int32_t dir) override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL getBusInfo(int32_t type, int32_t dir, int32_t index,
                                                       vst3::BusInfo* bus) override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL getRoutingInfo(vst3::RoutingInfo* inInfo,
                                                           vst3::RoutingInfo* outInfo) override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL activateBus(int32_t type, int32_t dir, int32_t index,
                                                        vst3::TBool state) override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL setActive(vst3::TBool state) override;
    // May run while audio runs: the controls are atomics.
    VST3_HOST_ENTRY vst3::tresult VST3_CALL setState(vst3::IBStream* state) override;
    // May run while audio runs.
    VST3_HOST_ENTRY vst3::tresult VST3_CALL getState(vst3::IBStream* state) override;

    VST3_HOST_ENTRY vst3::tresult VST3_CALL setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                                               vst3::SpeakerArrangement* outputs,
                                                               int32_t numOuts) override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL getBusArrangement(int32_t dir, int32_t index,
                                                              vst3::SpeakerArrangement& arr) override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) override;
    VST3_HOST_ENTRY uint32_t VST3_CALL getLatencySamples() override;
    VST3_HOST_ENTRY vst3::tresult VST3_CALL setupProcessing(vst3::ProcessSetup& setup) override;
    VST3_HOST_ENTRY uint32_t VST3_CALL getTailSamples() override;
    // Host's main or audio thread (hosts differ); touches no state.
    VST3_HOST_ENTRY vst3::tresult VST3_CALL setProcessing(vst3::TBool state) override;
    // Audio thread. Allocates nothing, locks nothing, never throws.
    VST3_HOST_ENTRY vst3::tresult VST3_CALL process(vst3::ProcessData& data) override;

private:
    // The controller face of the same object: its FUnknown calls are the
    // object's own, so one count covers all three interfaces.
    class Controller final : public vst3::IEditController {
    public:
        explicit Controller(KorvaneVst3& object) : owner(object) {}
        // Any host thread, for the three below.
        VST3_HOST_ENTRY vst3::tresult VST3_CALL queryInterface(const vst3::TUID& iid, void** obj) override;
        VST3_HOST_ENTRY uint32_t VST3_CALL addRef() override;
        VST3_HOST_ENTRY uint32_t VST3_CALL release() override;
        // Host's main thread, for every call below.
        VST3_HOST_ENTRY vst3::tresult VST3_CALL initialize(vst3::FUnknown* context) override;
        VST3_HOST_ENTRY vst3::tresult VST3_CALL terminate() override;
        VST3_HOST_ENTRY vst3::tresult VST3_CALL setComponentState(vst3::IBStream* state) override;
        VST3_HOST_ENTRY vst3::tresult VST3_CALL setState(vst3::IBStream* state) override;
        VST3_HOST_ENTRY vst3::tresult VST3_CALL getState(vst3::IBStream* state) override;
        VST3_HOST_ENTRY int32_t VST3_CALL getParameterCount() override;
        VST3_HOST_ENTRY vst3::tresult VST3_CALL getParameterInfo(int32_t paramIndex,
                                                                 vst3::ParameterInfo& info) override;
        VST3_HOST_ENTRY vst3::tresult VST3_CALL getParamStringByValue(vst3::ParamID id,
                                                                      vst3::ParamValue valueNormalized,
                                                                      vst3::String128 string) override;
        VST3_HOST_ENTRY vst3::tresult VST3_CALL getParamValueByString(vst3::ParamID id, vst3::char16* string,
                                                                      vst3::ParamValue& valueNormalized) override;
        VST3_HOST_ENTRY vst3::ParamValue VST3_CALL normalizedParamToPlain(vst3::ParamID id,
                                                                          vst3::ParamValue valueNormalized) override;
        VST3_HOST_ENTRY vst3::ParamValue VST3_CALL plainParamToNormalized(vst3::ParamID id,
                                                                          vst3::ParamValue plainValue) override;
        // Any host thread; may run while audio runs.
        VST3_HOST_ENTRY vst3::ParamValue VST3_CALL getParamNormalized(vst3::ParamID id) override;
        // Any host thread; may run while audio runs.
        VST3_HOST_ENTRY vst3::tresult VST3_CALL setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
        VST3_HOST_ENTRY vst3::tresult VST3_CALL setComponentHandler(vst3::IComponentHandler* handler) override;
        VST3_HOST_ENTRY vst3::IPlugView* VST3_CALL createView(const char* name) override;

    private:
        KorvaneVst3& owner;
    };

    KorvaneVst3();
    ~KorvaneVst3() = default;

    vst3::tresult restoreState(vst3::IBStream* stream);
    template <class Sample>
    vst3::tresult processStereo(vst3::ProcessData& data, Sample* const* inputs, Sample* const* outputs);
    // Audio thread.
    void publishGainChange(vst3::ProcessData& data);

    std::atomic<uint32_t> references{1};
    Controller controller;
    // The controls, the rate and the processor's state.
    StereoInstance instance;
    // The gain change of the last processed block in dB (gain_change.h), for the
    // controller's threads; written by process().
    std::atomic<float> meterDb{0.0f};
};

// The read-only meter's parameter ID, after the four controls'.
inline constexpr vst3::ParamID kGainChangeId = kNumControls;

}  // namespace korvane::vst3shell
