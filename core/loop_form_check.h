// What a loop form (the Form a frame loop .inc is compiled over) must
// provide, checked by the compiler: each frame loop starts with
// static_assert(checkStereoForm<Form>()) or checkMonoForm<Form>(), and a
// step that is missing or takes or returns other types fails one assertion
// that names the step and the signature the loop calls it with. The checks
// only look at declarations: they add no code.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "block_coefficients.h"
#include "double_pair.h"
#include "gain_computer.h"
#include "noise_source.h"

// A form's steps may take and return vector types (__m256d), whose
// attributes gcc drops, with a warning, where they are template arguments;
// here they are only compared.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace korvane {
namespace loop_form_check {

// What a step that cannot be called is, below.
struct NoStep {};

template <class Void, template <class...> class Step, class... Args>
struct Detect {
    using type = NoStep;
};
template <template <class...> class Step, class... Args>
struct Detect<std::void_t<Step<Args...>>, Step, Args...> {
    using type = Step<Args...>;
};

// The type Step<Args...> names, or NoStep where it is ill-formed.
template <template <class...> class Step, class... Args>
using Result = typename Detect<void, Step, Args...>::type;

template <template <class...> class Step, class... Args>
inline constexpr bool kHas = !std::is_same_v<Result<Step, Args...>, NoStep>;

template <class R, template <class...> class Step, class... Args>
inline constexpr bool kReturns = std::is_same_v<Result<Step, Args...>, R>;

// The min/max helpers (MinMax), as SseMinMax has them.
template <class M>
using FminNotNaN = decltype(M::fminNotNaN(0.0, 0.0));
template <class M>
using FmaxNotNaN = decltype(M::fmaxNotNaN(0.0, 0.0));
template <class M>
using FminNotNaNPair = decltype(M::fminNotNaN(std::declval<DoublePair>(), 0.0));
template <class M>
using FminC = decltype(M::fminC(0.0, 0.0));
template <class M>
using FmaxC = decltype(M::fmaxC(0.0, 0.0));

// The steps both loops call alike.
template <class F>
using MinMaxOf = typename F::MinMax;
template <class F>
using StepFramesOf = decltype(F::kStepFrames);
template <class F>
using GainsAhead = decltype(F::gainsAhead(std::declval<const GainState&>(), std::declval<WindowRun>(),
                                          std::declval<const double*>(), std::declval<const BlockCoefficients&>(),
                                          std::declval<double*>(), std::declval<double*>(), std::declval<double*>()));
template <class F, class Wet, class CeilingIsANumber>
using LimitStep = decltype(F::template limitStep<Wet::value, CeilingIsANumber::value>(
    std::declval<const double*>(), std::declval<const double*>(), std::declval<const double*>(),
    std::declval<const BlockCoefficients&>(), std::declval<double*>()));
template <class F, class Limited, class Index>
using PeakAt = decltype(F::peakAt(std::declval<Limited>(), std::declval<Index>()));

// The stereo loop's own steps.
template <class F>
using AheadFramesOf = decltype(F::kAheadFrames);
template <class F>
using NoiseLanesOf = typename F::NoiseLanes;
template <class F>
using NoiseLanesStep = decltype(F::noiseLanes(std::declval<NoiseState>(), std::declval<NoiseState>()));
template <class F, class Lanes>
using AdvanceNoise = decltype(F::advanceNoise(std::declval<NoiseState&>(), std::declval<NoiseState&>(),
                                              std::declval<bool>(), std::declval<Lanes&>(), std::declval<double*>()));
template <class F, class Sample, class States>
using StereoGuardStep = decltype(F::guardStep(std::declval<const Sample*>(), std::declval<const Sample*>(),
                                              std::declval<bool>(), std::declval<States>(), std::declval<double*>()));
template <class F>
using ShapeStep = decltype(F::shapeStep(std::declval<double*>(), std::declval<const double*>(),
                                        std::declval<const double*>(), std::declval<const BlockCoefficients&>()));
template <class F, class Sample>
using StoreStep = decltype(F::storeStep(std::declval<const double*>(), std::declval<const double*>(),
                                        std::declval<Sample*>(), std::declval<Sample*>(), std::declval<bool>()));
template <class F>
using StereoStoreNearestFloats = decltype(F::storeNearestFloats(std::declval<const double*>(), std::declval<int32_t>(),
                                                                std::declval<float*>(), std::declval<float*>()));

// The mono loop's own steps.
template <class F>
using MonoGuardStep =
    decltype(F::guardStep(std::declval<const float*>(), std::declval<uint32_t>(), std::declval<uint32_t>(),
                          std::declval<NoiseState&>(), std::declval<NoiseState*>(), std::declval<double*>()));
template <class F>
using ShapeFrames = decltype(F::shapeFrames(std::declval<double*>(), std::declval<const double*>(),
                                            std::declval<const double*>(), std::declval<const BlockCoefficients&>()));
template <class F>
using MonoStoreNearestFloats = decltype(F::storeNearestFloats(std::declval<const double*>(), std::declval<uint32_t>(),
                                                              std::declval<float*>(), std::declval<uint32_t>()));

template <class M>
constexpr bool checkMinMax() {
    static_assert(kReturns<double, FminNotNaN, M>, "Form::MinMax needs static double fminNotNaN(double, double)");
    static_assert(kReturns<double, FmaxNotNaN, M>, "Form::MinMax needs static double fmaxNotNaN(double, double)");
    static_assert(kReturns<DoublePair, FminNotNaNPair, M>,
                  "Form::MinMax needs static DoublePair fminNotNaN(DoublePair, double)");
    static_assert(kReturns<double, FminC, M>, "Form::MinMax needs static double fminC(double, double)");
    static_assert(kReturns<double, FmaxC, M>, "Form::MinMax needs static double fmaxC(double, double)");
    return true;
}

// limitStep in the four modes of a loop that is not bypassed, each
// returning the same type, which peakAt(limited, Index) reads.
template <class F, class Index>
constexpr bool checkLimitStep() {
    using T = std::true_type;
    using N = std::false_type;
    using Limited = Result<LimitStep, F, T, T>;
    static_assert(!std::is_same_v<Limited, NoStep> && std::is_same_v<Result<LimitStep, F, T, N>, Limited> &&
                      std::is_same_v<Result<LimitStep, F, N, T>, Limited> &&
                      std::is_same_v<Result<LimitStep, F, N, N>, Limited>,
                  "Form needs template <bool kWetMode, bool kCeilingIsANumber> static Limited limitStep(const double* "
                  "dry, const double* quotients, const double* ceilings, const BlockCoefficients& k, double* "
                  "scaled), one Limited type for all four modes");
    if constexpr (!std::is_same_v<Limited, NoStep>) {
        static_assert(kReturns<double, PeakAt, F, Limited, Index>,
                      "Form needs static double peakAt(Limited limited, Index i), Limited what limitStep returns, "
                      "Index int32_t (stereo) or uint32_t (mono)");
    }
    return true;
}

// The steps both loops share: MinMax, kStepFrames of type Count and the
// run-ahead.
template <class F, class Count>
constexpr bool checkSharedSteps() {
    static_assert(kHas<MinMaxOf, F>, "Form needs a type MinMax, the set of min/max helpers (see SseMinMax)");
    if constexpr (kHas<MinMaxOf, F>) checkMinMax<MinMaxOf<F>>();
    static_assert(kReturns<const Count, StepFramesOf, F>,
                  "Form needs static constexpr kStepFrames, int32_t (stereo) or uint32_t (mono)");
    static_assert(kReturns<void, GainsAhead, F>,
                  "Form needs static void gainsAhead(const GainState& g, WindowRun run, const double* t, const "
                  "BlockCoefficients& k, double* gains, double* ceilings, double* quotients)");
    checkLimitStep<F, Count>();
    return true;
}

}  // namespace loop_form_check

// What stereo_frame_loop.inc calls: a step is kStepFrames frames (1 or 2) of
// both channels, whose samples sit in a slot of 2 * kStepFrames doubles, the
// left channel's frames first.
//   MinMax, kStepFrames, kAheadFrames  the min/max helpers, frames per step,
//       frames the run-ahead works at a time (2 or 4);
//   gainsAhead  as in gain_computer.h, kAheadFrames at a time;
//   NoiseLanes, noiseLanes(left, right)  what the steps carry of the
//       generators;
//   advanceNoise(left, right, full, lanes, slot)  steps both generators over
//       the step's frames (once when !full), stores in slot the states the
//       dither needs and returns those the guard needs;
//   guardStep(inL, inR, full, states, dry)  loads a step's samples (the first
//       frame again in the spare lanes when !full), guards them and stores
//       them;
//   limitStep<kWetMode, kCeilingIsANumber>(dry, quotients, ceilings, k,
//       scaled)  stores the scaled input of a step and returns its frames'
//       peaks limited by the ceilings (limitPeak), which peakAt(limited, i)
//       reads;
//   shapeStep(slot, dry, gains, k)  shapeSample of a step, in place;
//   storeStep(shaped, noise, outL, outR, full)  the end of a step: for float
//       samples the dither and the rounding, for double ones the store;
//   storeNearestFloats(shaped, frames, outL, outR)  stores the floats of a
//       run's shaped frames and returns whether the dither leaves every one
//       of them as it is.
template <class F>
constexpr bool checkStereoForm() {
    using namespace loop_form_check;
    checkSharedSteps<F, int32_t>();
    if constexpr (kReturns<const int32_t, StepFramesOf, F>) {
        static_assert(F::kStepFrames == 1 || F::kStepFrames == 2, "Form::kStepFrames of a stereo form is 1 or 2");
    }
    static_assert(kReturns<const int32_t, AheadFramesOf, F>, "Form needs static constexpr int32_t kAheadFrames");
    if constexpr (kReturns<const int32_t, AheadFramesOf, F>) {
        static_assert(F::kAheadFrames == 2 || F::kAheadFrames == 4, "Form::kAheadFrames is 2 or 4");
    }
    static_assert(kHas<NoiseLanesOf, F>, "Form needs a type NoiseLanes, what the steps carry of the generators");
    if constexpr (kHas<NoiseLanesOf, F>) {
        using Lanes = NoiseLanesOf<F>;
        static_assert(kReturns<Lanes, NoiseLanesStep, F>,
                      "Form needs static NoiseLanes noiseLanes(NoiseState left, NoiseState right)");
        using States = Result<AdvanceNoise, F, Lanes>;
        static_assert(!std::is_same_v<States, NoStep>,
                      "Form needs static GuardStates advanceNoise(NoiseState& left, NoiseState& right, bool full, "
                      "NoiseLanes& lanes, double* slot)");
        if constexpr (!std::is_same_v<States, NoStep>) {
            static_assert(
                kReturns<void, StereoGuardStep, F, float, States> && kReturns<void, StereoGuardStep, F, double, States>,
                "Form needs static void guardStep(const Sample* inL, const Sample* inR, bool full, "
                "GuardStates states, double* dry) for float and double Sample, GuardStates what "
                "advanceNoise returns");
        }
    }
    static_assert(kReturns<void, ShapeStep, F>,
                  "Form needs static void shapeStep(double* slot, const double* dry, const double* gains, const "
                  "BlockCoefficients& k)");
    static_assert(kReturns<void, StoreStep, F, float> && kReturns<void, StoreStep, F, double>,
                  "Form needs static void storeStep(const double* shaped, const double* noise, Sample* outL, Sample* "
                  "outR, bool full) for float and double Sample");
    static_assert(kReturns<bool, StereoStoreNearestFloats, F>,
                  "Form needs static bool storeNearestFloats(const double* shaped, int32_t frames, float* outL, "
                  "float* outR)");
    return true;
}

// What mono_frame_loop.inc calls: a step is kStepFrames frames (2 or 4) side
// by side.
//   MinMax, kStepFrames  the min/max helpers, frames per step;
//   gainsAhead  as in gain_computer.h, kStepFrames at a time;
//   guardStep(input, stride, frames, noise, states, dry)  steps the generator
//       once per frame of the step, loads the step's frames (the last one
//       again in the spare lanes when frames < kStepFrames), guards each with
//       the state before it, stores those states in states[0..] and the
//       guarded frames;
//   limitStep<kWetMode, kCeilingIsANumber>(dry, quotients, ceilings, k,
//       scaled)  stores the scaled input of a step and returns its peaks
//       limited by the ceilings (limitPeak), which peakAt(limited, i) reads;
//   shapeFrames(scaled, dry, gains, k)  shapeSample of a step, each frame
//       with its own gain, in place;
//   storeNearestFloats(shaped, frames, out, stride)  stores the floats of a
//       run's shaped values and returns whether the dither leaves every one
//       of them as it is.
template <class F>
constexpr bool checkMonoForm() {
    using namespace loop_form_check;
    checkSharedSteps<F, uint32_t>();
    if constexpr (kReturns<const uint32_t, StepFramesOf, F>) {
        static_assert(F::kStepFrames == 2 || F::kStepFrames == 4, "Form::kStepFrames of a mono form is 2 or 4");
    }
    static_assert(kReturns<void, MonoGuardStep, F>,
                  "Form needs static void guardStep(const float* input, uint32_t stride, uint32_t frames, "
                  "NoiseState& noise, NoiseState* states, double* dry)");
    static_assert(kReturns<void, ShapeFrames, F>,
                  "Form needs static void shapeFrames(double* scaled, const double* dry, const double* gains, const "
                  "BlockCoefficients& k)");
    static_assert(kReturns<bool, MonoStoreNearestFloats, F>,
                  "Form needs static bool storeNearestFloats(const double* shaped, uint32_t frames, float* out, "
                  "uint32_t stride)");
    return true;
}

}  // namespace korvane

#pragma GCC diagnostic pop
