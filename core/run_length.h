// How many frames the frame loops plan at a time (a run; see
// stereo_frame_loop.inc). The loops overlap the output steps of one run with
// the serial steps of the next, so a call of only one or two full runs would
// leave most of its steps without a partner: such a call is cut into about
// four shorter runs instead. Only the order of the work changes, not any
// result.
#pragma once

#include <cstdint>

namespace korvane {

// The run length for a call of `frames` frames, from `shortest` to
// `longest`: a quarter of the call rounded up to a multiple of four. Each
// run costs its planning, so the shortest run a loop takes is where that
// cost outweighs the overlap (measured: 8 frames for the stereo loop, 32 for
// the mono one, whose steps overlap less).
constexpr int32_t runLengthFor(int32_t frames, int32_t shortest, int32_t longest) {
    if (frames >= 4 * longest) return longest;
    const int32_t quarter = (frames / 4 + 3) / 4 * 4;
    return quarter < shortest ? shortest : quarter > longest ? longest : quarter;
}

}  // namespace korvane
