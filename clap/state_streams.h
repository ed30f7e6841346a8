// The saved state over CLAP's streams: exactly the 16 bytes of the other
// formats' saved state (control_state.h).
#pragma once

#include <clap/stream.h>

#include "controls.h"

namespace korvane::clapshell {

// Main thread. Reads the saved state's bytes however the stream hands them
// out (a host may give one byte per call) and decodes them with the restore
// clamp. Takes no byte beyond them. False, with controls untouched, when
// the stream ends early, fails, or claims more bytes than were asked for.
bool readControlState(const clap_istream_t* stream, ControlSet& controls);

// Main thread. Writes the saved state's bytes, however many the stream
// takes per call; false when it fails or takes none.
bool writeControlState(const clap_ostream_t* stream, const ControlSet& controls);

}  // namespace korvane::clapshell
