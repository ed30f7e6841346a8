// One stereo plug-in instance as a stereo shell holds it: the controls
// shared with host threads, the host's sample rate kept as a 32-bit float,
// the stereo processor's state and the state it was created with. The
// operations below are all a shell needs of it; the shell keeps only what
// its host's interface asks for besides (buffers, queues, streams).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "atomic_controls.h"
#include "control_state.h"
#include "controls.h"
#include "stereo_processor.h"

namespace korvane {

static_assert(std::atomic<float>::is_always_lock_free, "the sample rate must be lock-free on the audio thread");

// Creating one draws the generators' seeds from rand() (freshStereoState);
// nothing reseeds it unless the shell calls resetStereoInstance.
struct StereoInstance {
    // The ControlSet A, B, C, D, indexed by the control table; any host
    // thread may load and store them (stored as given: 0..1 is the host's
    // convention, not enforced).
    AtomicControls controls;
    // The host's rate as the float nearest to what it set; 44.1 kHz until
    // then. Held as a float because the oldest format hands it over so, and
    // every stereo format then gives the same bits at the same rate.
    std::atomic<float> sampleRate{44100.0f};
    // GainState, noiseL, noiseR: carried from one processing call to the next.
    StereoState state = freshStereoState();
    // The state at creation, which resetStereoInstance returns to.
    StereoState created = state;
};

// Host's setup thread: the rate a later processing call runs at.
void setStereoSampleRate(StereoInstance& instance, double sampleRate);

// What a processing call reads once, at its start: the controls and the rate.
// A shell that applies the host's parameter changes within a call changes
// `controls` between the pieces of the block.
struct StereoCall {
    ControlSet controls;
    double sampleRate;
};

// Audio thread.
StereoCall beginStereoCall(const StereoInstance& instance);

// Audio thread: frames first .. first + count - 1 of the channels (left,
// right) through the stereo processor with the call's controls and rate.
// outputs may be the inputs. count <= 0 does nothing and reads no pointer.
// A block processed in pieces gives the same samples and state as one call
// with the same controls.
void processStereoFrames(StereoInstance& instance, const StereoCall& call, const float* const* inputs,
                         float* const* outputs, int32_t first, int32_t count);
void processStereoFrames(StereoInstance& instance, const StereoCall& call, const double* const* inputs,
                         double* const* outputs, int32_t first, int32_t count);

// Host's main thread, never during processing: the gain computer cleared and
// the generators back at the seeds drawn at creation, for a format whose
// reset or activation must leave nothing of the history.
void resetStereoInstance(StereoInstance& instance);

// Any thread: the controls as the saved state's bytes.
ControlStateBytes saveStereoInstance(const StereoInstance& instance);

// Any thread: the controls from the first kControlStateBytes of data, each
// through restoreClamp. False, with nothing changed, when data is null or
// shorter: a cut state is ignored whole.
bool restoreStereoInstance(StereoInstance& instance, const void* data, std::size_t size);

}  // namespace korvane
