// The audio-unit effect: the four controls as global parameters, and one
// kernel per channel that runs the mono processor on its own state.
#pragma once

#include "class_library.h"
#include "mono_processor.h"
#include "product_identity.h"

// The product's version, packed as the platform wants it; the bundle's
// registration lists the same number.
inline constexpr UInt32 kKorvaneMonoVersion = korvane::product::audioUnitVersion(korvane::product::kVersion);

class KorvaneMono : public AUEffectBase {
public:
    // Host's main thread, under the process-wide open mutex.
    explicit KorvaneMono(AudioUnit component);
    // Host's main thread (close).
    ~KorvaneMono() override;

    // Host's main thread: the version selector's answer (older library only).
    KORVANE_AU_VERSION_OVERRIDE(kKorvaneMonoVersion)
    // Host's main thread: the base's channel check and kernels, then a reset.
    AUResult Initialize() override;

    // Host's main thread (stream format or sample rate set): the class
    // library's check, and a sample rate the kernels can run at.
    bool ValidFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                     const AudioStreamBasicDescription& inNewFormat) override;
    // Host's main thread (class info set): a state whose parameter data ends
    // inside a block is refused before the class library reads it.
    AUResult RestoreState(CFPropertyListRef inData) override;

    // Host's main thread; may run while audio runs.
    AUResult GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                              AudioUnitParameterInfo& outParameterInfo) override;
    // Host's main thread; no parameter has named values.
    AUResult GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      CFArrayRef* outStrings) override;

    // Host's main thread or render thread.
    Float64 GetLatency() override;
    // Host's main thread or render thread.
    Float64 GetTailTime() override;
    // Host's main thread.
    bool SupportsTail() override { return true; }

    // Host's main thread, during initialisation; the base owns the result.
    AUKernelHandle NewKernel() override;

    // One channel's processing state and its call into the mono processor.
    class KorvaneMonoKernel : public AUKernelBase {
    public:
        explicit KorvaneMonoKernel(AUEffectBase& inAudioUnit);
        ~KorvaneMonoKernel() override;

        // Thread of the unit's initialise, reset or bypass change: clears the
        // gain computer and draws a new seed from rand().
        void Reset() override;
        // Audio thread. Reads the sample rate and the four parameters once,
        // then processes inFramesToProcess frames of its channel, at the
        // stride the class library gives. Leaves ioSilence as the caller
        // preset it.
        void Process(KORVANE_AU_PROCESS_PARAMETERS) override;

        const korvane::GainState& channelGainState() const { return state.gain; }
        korvane::NoiseState channelNoise() const { return state.noise; }

    private:
        // The channel's GainState, then its generator noise.
        korvane::MonoState state{};
    };
};
