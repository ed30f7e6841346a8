/*
 * Carries the fixed-size control state over streams that may move fewer bytes than asked, looping
 * until the whole block has passed.
 */
#include "state_streams.h"

#include <cstdint>

#include "control_state.h"

namespace korvane::clapshell {

bool readControlState(const clap_istream_t* stream, ControlSet& controls) {
    if (!stream || !stream->read) return false;
    ControlStateBytes bytes{};
    uint64_t have = 0;
    while (have < bytes.size()) {
        const uint64_t wanted = bytes.size() - have;
        const int64_t got = stream->read(stream, bytes.data() + have, wanted);
        // Zero means the stream has ended; without this return, have would stop growing and the
        // loop never finish.
        if (got <= 0 || static_cast<uint64_t>(got) > wanted) return false;
        have += static_cast<uint64_t>(got);
    }
    // Decoding waits for the full block, so a short stream never reaches controls.
    return decodeControlState(bytes.data(), bytes.size(), controls);
}

bool writeControlState(const clap_ostream_t* stream, const ControlSet& controls) {
    if (!stream || !stream->write) return false;
    const ControlStateBytes bytes = encodeControlState(controls);
    uint64_t done = 0;
    while (done < bytes.size()) {
        // If the stream takes 10 of 16 bytes, the next call offers the remaining 6.
        const uint64_t left = bytes.size() - done;
        const int64_t wrote = stream->write(stream, bytes.data() + done, left);
        if (wrote <= 0 || static_cast<uint64_t>(wrote) > left) return false;
        done += static_cast<uint64_t>(wrote);
    }
    return true;
}

}  // namespace korvane::clapshell
