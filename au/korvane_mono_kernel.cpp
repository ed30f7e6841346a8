#include "controls.h"
#include "korvane_mono.h"
#include "mono_processor.h"

KorvaneMono::KorvaneMonoKernel::KorvaneMonoKernel(AUEffectBase* inAudioUnit) : AUKernelBase(inAudioUnit) {}

KorvaneMono::KorvaneMonoKernel::~KorvaneMonoKernel() = default;

void KorvaneMono::KorvaneMonoKernel::Reset() { state = korvane::freshMonoState(); }

void KorvaneMono::KorvaneMonoKernel::Process(const Float32* inSourceP, Float32* inDestP, UInt32 inFramesToProcess,
                                             UInt32 inNumChannels, bool& /*ioSilence*/) {
    const double sampleRate = GetSampleRate();
    korvane::ControlSet controls{};
    for (const korvane::ControlInfo& control : korvane::kControls)
        korvane::setControlValue(controls, control.index,
                                 GetParameter(static_cast<AudioUnitParameterID>(control.index)));
    korvane::processMonoBlock(state, sampleRate, controls, inSourceP, inDestP, inFramesToProcess, inNumChannels);
}
