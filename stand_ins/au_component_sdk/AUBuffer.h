// A buffer list an element owns, with room for its own samples, and the
// checks applied to any buffer list a host hands over.
#pragma once

#include <CoreAudioTypes/CoreAudioTypes.h>

#include <cstddef>
#include <memory>

// Buffers a stream format needs: one per channel, or one for interleaved data.
UInt32 bufferCountOf(const AudioStreamBasicDescription& format);
// Channels carried by each of those buffers.
UInt32 channelsPerBufferOf(const AudioStreamBasicDescription& format);

// True when list has exactly the buffers of format, each non-null and
// holding at least frames frames.
bool bufferListFits(const AudioBufferList& list, const AudioStreamBasicDescription& format, UInt32 frames);

class AUBufferList {
public:
    // Makes room for frames frames of format; throws std::bad_alloc when the
    // sizes cannot be represented or allocated.
    void Allocate(const AudioStreamBasicDescription& format, UInt32 frames);
    void Deallocate();
    bool IsAllocated() const { return mList != nullptr; }

    // Points every buffer at the owned samples, sized for frames frames.
    AudioBufferList& PrepareBuffer(UInt32 frames);
    // Uses the buffers of another list of the same shape (not owned).
    AudioBufferList& SetBufferList(const AudioBufferList& other);
    AudioBufferList& GetBufferList() { return *mList; }

private:
    std::unique_ptr<std::max_align_t[]> mListStorage;
    std::unique_ptr<Float32[]> mSamples;
    AudioBufferList* mList = nullptr;
    UInt32 mBufferCount = 0;
    std::size_t mFloatsPerBuffer = 0;
    UInt32 mBytesPerFrame = 0;
};
