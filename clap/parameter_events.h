// The parameter changes in one call's list of input events, read in order
// as the block is cut at their sample times. Only CLAP_EVENT_PARAM_VALUE
// events of the core event space for one of our parameters count; events of
// any other space or type, and ones shorter than their type, are passed
// over. The host keeps the list sorted by time; an event placed before an
// earlier one applies where it is read.
#pragma once

#include <clap/events.h>

#include <cstdint>

#include "controls.h"
#include "parameters.h"

namespace korvane::clapshell {

class ParameterEvents {
public:
    // At most as many events are read as the block can use: two per
    // parameter and frame (a host may place a few other events between
    // them), and for a call of few frames or none (flush) as many as 512
    // frames would take. A list claiming more is a host fault; its surplus
    // is not read, so a call's time stays bounded by its block.
    static constexpr uint32_t kEventsPerFrame = 2 * kNumControls;
    static constexpr uint32_t kFramesAtLeast = 512;

    // Audio thread (main thread for a flush while inactive). list may be null.
    ParameterEvents(const clap_input_events_t* list, uint32_t frames)
        : list_(list && list->size && list->get ? list : nullptr) {
        if (!list_) return;
        const uint64_t bound =
            static_cast<uint64_t>(kEventsPerFrame) * (frames > kFramesAtLeast ? frames : kFramesAtLeast);
        const uint32_t size = list_->size(list_);
        count_ = size < bound ? size : static_cast<uint32_t>(bound);
    }

    // Applies to values every change placed at or before `time` and marks
    // its parameter in changed; returns the time of the next change (end
    // when there is none before end). With time >= end, applies every
    // change left and returns end. Each event is fetched from the list once.
    uint32_t applyUntil(uint32_t time, uint32_t end, ControlSet& values, bool (&changed)[kNumControls]) {
        for (;;) {
            if (!pending_) {
                if (next_ >= count_) return end;
                pending_ = change(list_->get(list_, next_++));
                if (!pending_) continue;
            }
            if (time < end && pending_->header.time > time)
                return pending_->header.time < end ? pending_->header.time : end;
            const int index = static_cast<int>(pending_->param_id);
            setControlValue(values, index, clampedParameterValue(pending_->param_id, pending_->value));
            changed[index] = true;
            pending_ = nullptr;
        }
    }

private:
    // The event as a change of one of our parameters, or null.
    static const clap_event_param_value_t* change(const clap_event_header_t* event) {
        if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE ||
            event->size < sizeof(clap_event_param_value_t))
            return nullptr;
        const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
        return isControlIndex(value->param_id) ? value : nullptr;
    }

    const clap_input_events_t* list_;
    const clap_event_param_value_t* pending_ = nullptr;  // read, not yet applied
    uint32_t count_ = 0;
    uint32_t next_ = 0;
};

}  // namespace korvane::clapshell
