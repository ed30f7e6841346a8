// The gain computer: a peak envelope with instant rise (up to a ceiling tied
// to the previous gain) and linear fall, averaged over fixed windows; a curve
// through the last three window sums gives the gain of each frame.
#pragma once

#include <cmath>
#include <cstdint>

#include "block_coefficients.h"
#include "double_pair.h"
#include "exact_math.h"

namespace korvane {

// Persistent state, all zero at construction (gain included: the first frame
// sees a previous gain of 0 and always yields a new gain of exactly 1).
// Invariants with peak >= 0: envelope, windowSum and the three points stay
// >= 0; windowPos stays in [0, windowLimit]; after the first frame gain lies
// in [1 - 0.9999, 1]; all seven stay finite for any input sample.
struct GainState {
    double pointNew;   // sum of the most recently completed window
    double pointMid;   // sum of the window before that
    double pointOld;   // sum of the window before pointMid
    double windowSum;  // running sum of envelope * windowStep
    double windowPos;  // running sum of windowStep since the last close
    double envelope;   // peak follower
    double gain;       // gain of the last processed frame
};

// The detector ceiling is the previous gain times the threshold root times
// this share.
inline constexpr double kCeilingShare = 0.6180339887498949;
// The most the curve may reduce: the gain is 1 - min(curve, kCurveLimit).
inline constexpr double kCurveLimit = 0.9999;

// True when no ceiling in a call with these coefficients can be NaN: the
// threshold root is finite and the state meets the invariants above (which
// every frame then keeps). A NaN ceiling needs a NaN control A or a state no
// processor leaves.
inline bool ceilingStaysANumber(const GainState& g, const BlockCoefficients& k) {
    const auto finiteAtLeastZero = [](double v) { return v >= 0.0 && v <= 1.7976931348623157e308; };
    return std::isfinite(k.thresholdRoot) && finiteAtLeastZero(g.pointNew) && finiteAtLeastZero(g.pointMid) &&
           finiteAtLeastZero(g.pointOld) && finiteAtLeastZero(g.windowSum) && finiteAtLeastZero(g.envelope) &&
           finiteAtLeastZero(g.gain) && g.windowPos >= 0.0 && g.windowPos <= 1.0;
}

// The detector ceiling of a frame, from the previous frame's gain.
// Gain is double, or DoublePair for two frames.
template <class Gain>
inline Gain ceilingFor(Gain previousGain, const BlockCoefficients& k) {
    return (k.thresholdRoot * previousGain) * kCeilingShare;
}

// The gain at window position t, from the curve through the three points.
// Position is double, or DoublePair for two frames of one window. MinMax is
// the set of min/max helpers (SseMinMax, double_pair.h), here and below.
template <class Position, class MinMax = SseMinMax>
inline Position gainAt(Position t, const GainState& g) {
    const Position u = 1.0 - t;
    // pointMid enters twice (on its own and in the middle term); the terms
    // are added left to right.
    const Position curve =
        (u * g.pointOld) * u + g.pointMid + ((g.pointMid + g.pointMid) * u) * t + (t * g.pointNew) * t;
    return 1.0 - MinMax::fminNotNaN(curve, kCurveLimit);
}

// The envelope and the window sum of one frame. fminC/fmaxC, like fmin/fmax,
// return the other operand for a NaN, which keeps NaN peaks out of the
// state. kCeilingIsANumber (see ceilingStaysANumber) lets the envelope use
// the one-instruction forms, exact when the second operand cannot be NaN.
// The peak limited by the ceiling does not depend on the envelope, so the
// frame loops form it ahead (limitPeak, or the same lane-wise) and leave
// only followLimitedPeak to the frame-by-frame part.
template <bool kCeilingIsANumber = false, class MinMax = SseMinMax>
KORVANE_ALWAYS_INLINE double limitPeak(double peak, double ceiling) {
    if constexpr (kCeilingIsANumber) {
        return MinMax::fminNotNaN(peak, ceiling);
    } else {
        return MinMax::fminC(peak, ceiling);
    }
}
template <bool kCeilingIsANumber = false, class MinMax = SseMinMax>
KORVANE_ALWAYS_INLINE void followLimitedPeak(GainState& g, double limited, const BlockCoefficients& k) {
    if constexpr (kCeilingIsANumber) {
        g.envelope = MinMax::fmaxNotNaN(g.envelope - k.releaseSpeed, limited);
    } else {
        g.envelope = MinMax::fmaxC(g.envelope - k.releaseSpeed, limited);
    }
    g.windowSum = g.envelope * k.windowStep + g.windowSum;
}
template <bool kCeilingIsANumber = false, class MinMax = SseMinMax>
KORVANE_ALWAYS_INLINE void followPeak(GainState& g, double peak, double ceiling, const BlockCoefficients& k) {
    followLimitedPeak<kCeilingIsANumber, MinMax>(g, limitPeak<kCeilingIsANumber, MinMax>(peak, ceiling), k);
}

// The window closes: the points move on and a new window starts at 0.
inline void closeWindow(GainState& g) {
    g.pointOld = g.pointMid;
    g.pointMid = g.pointNew;
    g.pointNew = g.windowSum;
    g.windowPos = 0.0;
    g.windowSum = 0.0;
}

// One frame of the gain computer, in this order: the ceiling from the
// previous gain (ceilingFor), the envelope and the window sum (followPeak),
// the window position, the close when the position passes windowLimit
// (closeWindow), and the new gain from the curve at the new position
// (gainAt). Within a window the gains do not depend on the signal: a frame's
// gain comes from its position and the three points, which change only on
// the frame that closes the window. So the frame loops work out the gains of
// a run of frames ahead, up to the next close (advanceWindowPos, gainsAhead),
// and leave only the envelope and the window sum to the frame-by-frame part
// (followLimitedPeak, after limitPeak); endWindowRun closes the run.
//
// The frames of such a run: up to maxFrames, ending early with the frame
// that closes the window. windowPos advances by the running sum, as the
// frame above does; each frame's position goes to t, four at a time in
// pairs, so t also holds the positions after the run up to the next multiple
// of four (room for three more frames than the run).
struct WindowRun {
    int32_t frames;
    bool closes;  // the last frame closes the window
};
inline WindowRun advanceWindowPos(GainState& g, const BlockCoefficients& k, double* t, int32_t maxFrames) {
    // In locals, which the stores to t cannot alias.
    const double step = k.windowStep, limit = k.windowLimit;
    double pos = g.windowPos;
    for (int32_t j = 0;; j += 4) {
        const double p0 = step + pos, p1 = step + p0, p2 = step + p1, p3 = step + p2;
        // The pairs are what gainsAhead loads: a load that straddles two
        // stores would have to wait for them to reach the cache.
        DoublePair::of(p0, p1).store(t + j);
        DoublePair::of(p2, p3).store(t + j + 2);
        // The step is positive, so the positions never fall (each sum rounds
        // to at least its larger operand), and the last of four is beyond
        // the limit whenever one of them is (for NaN none is).
        const int32_t left = maxFrames - j;
        if (p3 > limit || left <= 4) {
            const double p[4] = {p0, p1, p2, p3};
            const int32_t frames = left < 4 ? left : 4;
            for (int32_t i = 0; i < frames; ++i) {
                if (p[i] > limit) {
                    g.windowPos = p[i];
                    return {j + i + 1, true};
                }
            }
            g.windowPos = p[frames - 1];
            return {maxFrames, false};
        }
        pos = p3;
    }
}

// gains[0] is the gain before the run; gains[j + 1] becomes the new gain of
// frame j for every frame that does not close the window (a closing frame's
// gain needs the window sum: see endWindowRun), two frames at a time. From
// the previous gains, gains[j], follow each frame's detector ceiling and, in
// wet mode, its input scale: the previous gain over the threshold. The
// scaled input of a frame is then dry * quotient in wet mode and
// dry / threshold otherwise (the quotient is formed first, and is the same
// for both channels of a stereo frame). Ceilings and quotients are formed
// from the registers, not reloaded from gains, so that no load waits for a
// store. The arrays have room for one more frame than the run, whose lane
// holds the next position's values.
template <class MinMax = SseMinMax>
inline void gainsAhead(const GainState& g, WindowRun run, const double* t, const BlockCoefficients& k, double* gains,
                       double* ceilings, double* quotients) {
    gains[0] = g.gain;
    DoublePair last = DoublePair::both(g.gain);  // the high lane is the gain before the next pair
    for (int32_t j = 0; j < run.frames; j += 2) {
        const DoublePair next = gainAt<DoublePair, MinMax>(DoublePair::load(t + j), g);
        next.store(gains + j + 1);
        const DoublePair previous = highThenLow(last, next);
        ceilingFor(previous, k).store(ceilings + j);
        if (k.wetMode) (previous / k.threshold).store(quotients + j);
        last = next;
    }
    if (run.closes) gains[run.frames] = gains[run.frames - 1];  // placeholder until endWindowRun
}

// After the run's envelope steps: the close, if any, and the gain of the
// last frame is stored as the state's gain (and in the spare slot).
template <class MinMax = SseMinMax>
inline void endWindowRun(GainState& g, WindowRun run, double* gains) {
    if (run.closes) {
        closeWindow(g);
        gains[run.frames] = gainAt<double, MinMax>(g.windowPos, g);
    }
    g.gain = gains[run.frames];
    gains[run.frames + 1] = g.gain;
}

}  // namespace korvane
