#include "controls.h"
#include "korvane_mono.h"
#include "mono_processor.h"

KorvaneMono::KorvaneMonoKernel::KorvaneMonoKernel(AUEffectBase* inAudioUnit) : AUKernelBase(inAudioUnit) {}

KorvaneMono::KorvaneMonoKernel::~KorvaneMonoKernel() = default;

void KorvaneMono::KorvaneMonoKernel::Reset() {
    gainState = korvane::GainState{};
    korvane::seedNoise(noise);
}

void KorvaneMono::KorvaneMonoKernel::Process(const Float32* inSourceP, Float32* inDestP, UInt32 inFramesToProcess,
                                             UInt32 inNumChannels, bool& /*ioSilence*/) {
    const double sampleRate = GetSampleRate();
    korvane::ControlSet controls{};
    for (const korvane::ControlInfo& control : korvane::kControls)
        korvane::setControlValue(controls, control.index,
                                 GetParameter(static_cast<AudioUnitParameterID>(control.index)));
    korvane::processMonoBlock(gainState, noise, sampleRate, controls.A, controls.B, controls.C, controls.D, inSourceP,
                              inDestP, inFramesToProcess, inNumChannels);
}
