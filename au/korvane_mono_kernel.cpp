/*
 * Runs one channel's processing: Reset replaces the kept state with a fresh one, and Process
 * collects the sample rate and control values and passes them with that state to processMonoBlock.
 */
#include "controls.h"
#include "korvane_mono.h"
#include "mono_processor.h"

KorvaneMono::KorvaneMonoKernel::KorvaneMonoKernel(AUEffectBase& inAudioUnit)
    : AUKernelBase(asKernelUnit(inAudioUnit)) {}

KorvaneMono::KorvaneMonoKernel::~KorvaneMonoKernel() = default;

void KorvaneMono::KorvaneMonoKernel::Reset() { state = korvane::freshMonoState(); }

void KorvaneMono::KorvaneMonoKernel::Process(KORVANE_AU_PROCESS_PARAMETERS) {
    const double sampleRate = GetSampleRate();
    korvane::ControlSet controls{};
    // Each table row is read by its own index, so one block works from one set of values.
    for (const korvane::ControlInfo& control : korvane::kControls)
        korvane::setControlValue(controls, control.index,
                                 GetParameter(static_cast<AudioUnitParameterID>(control.index)));
    korvane::processMonoBlock(state, sampleRate, controls, inSourceP, inDestP, inFramesToProcess,
                              KORVANE_AU_PROCESS_STRIDE);
}
