// Compiled, not run, by the LoopFormCheck tests (tests/core/CMakeLists.txt):
// as it is it must compile, since its two forms have every step; with
// -DDEFECT=n one step is missing or of another type, and the compiler must
// stop with the message that names that step. The steps are declared only:
// the checks look at nothing else.
#include "loop_form_check.h"

#ifndef DEFECT
#define DEFECT 0
#endif

namespace korvane {
namespace {

// A min/max set without fmaxC.
struct PartialMinMax {
    static double fminNotNaN(double, double);
    static double fmaxNotNaN(double, double);
    static DoublePair fminNotNaN(DoublePair, double);
    static double fminC(double, double);
};

struct StereoForm {
#if DEFECT == 1
    using MinMax = PartialMinMax;
#else
    using MinMax = SseMinMax;
#endif
    static constexpr int32_t kStepFrames = 1;
    static constexpr int32_t kAheadFrames = 2;
    static void gainsAhead(const GainState&, WindowRun, const double*, const BlockCoefficients&, double*, double*,
                           double*);
    using NoiseLanes = DoublePair;
    static NoiseLanes noiseLanes(NoiseState, NoiseState);
    static DoublePair advanceNoise(NoiseState&, NoiseState&, bool, NoiseLanes&, double*);
    template <class Sample>
    static void guardStep(const Sample*, const Sample*, bool, DoublePair, double*);
#if DEFECT == 2  // another type in one mode
    template <bool kWetMode, bool kCeilingIsANumber>
    static std::conditional_t<kWetMode, double, float> limitStep(const double*, const double*, const double*,
                                                                 const BlockCoefficients&, double*);
#else
    template <bool kWetMode, bool kCeilingIsANumber>
    static double limitStep(const double*, const double*, const double*, const BlockCoefficients&, double*);
#endif
    static double peakAt(double, int);
#if DEFECT == 3  // writes where the loop keeps its input
    static void shapeStep(double*, double*, const double*, const BlockCoefficients&);
#else
    static void shapeStep(double*, const double*, const double*, const BlockCoefficients&);
#endif
    static void storeStep(const double*, const double*, float*, float*, bool);
#if DEFECT != 4  // the 64-bit path missing
    static void storeStep(const double*, const double*, double*, double*, bool);
#endif
    static bool storeNearestFloats(const double*, int32_t, float*, float*);
};
static_assert(checkStereoForm<StereoForm>());

struct MonoForm {
    using MinMax = SseMinMax;
#if DEFECT == 5
    static constexpr uint32_t kStepFrames = 3;
#else
    static constexpr uint32_t kStepFrames = 2;
#endif
    static void gainsAhead(const GainState&, WindowRun, const double*, const BlockCoefficients&, double*, double*,
                           double*);
    static void guardStep(const float*, uint32_t, uint32_t, NoiseState&, NoiseState*, double*);
    template <bool kWetMode, bool kCeilingIsANumber>
    static DoublePair limitStep(const double*, const double*, const double*, const BlockCoefficients&, double*);
    static double peakAt(DoublePair, uint32_t);
    static void shapeFrames(double*, const double*, const double*, const BlockCoefficients&);
#if DEFECT == 6  // no answer whether the dither kept every float
    static void storeNearestFloats(const double*, uint32_t, float*, uint32_t);
#else
    static bool storeNearestFloats(const double*, uint32_t, float*, uint32_t);
#endif
};
static_assert(checkMonoForm<MonoForm>());

}  // namespace
}  // namespace korvane
