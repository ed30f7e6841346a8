/*
 * Derives the buffer layout a stream format needs, checks buffer lists against it, and manages a
 * list that points either at its own samples or at another list's. Allocate fixes the shape;
 * PrepareBuffer and SetBufferList then only repoint the buffers without allocating, so both need
 * an earlier Allocate.
 */
#include "AUBuffer.h"

#include <limits>
#include <new>

namespace {

bool isNonInterleaved(const AudioStreamBasicDescription& format) {
    return (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0;
}

// Throws instead of wrapping, so an oversized request cannot end as a small allocation; the
// division tests for overflow without causing it.
std::size_t checkedProduct(std::size_t a, std::size_t b) {
    if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b) throw std::bad_alloc();
    return a * b;
}

}  // namespace

UInt32 bufferCountOf(const AudioStreamBasicDescription& format) {
    if (isNonInterleaved(format)) return format.mChannelsPerFrame;
    return format.mChannelsPerFrame == 0 ? 0 : 1;
}

UInt32 channelsPerBufferOf(const AudioStreamBasicDescription& format) {
    return isNonInterleaved(format) ? 1 : format.mChannelsPerFrame;
}

bool bufferListFits(const AudioBufferList& list, const AudioStreamBasicDescription& format, UInt32 frames) {
    if (list.mNumberBuffers != bufferCountOf(format)) return false;
    // mBytesPerFrame covers one buffer's share of a frame: 512 frames of stereo Float32 need 4096
    // bytes interleaved, or 2048 in each separate buffer.
    const std::size_t bytes = static_cast<std::size_t>(frames) * format.mBytesPerFrame;
    for (UInt32 i = 0; i < list.mNumberBuffers; ++i) {
        const AudioBuffer& buffer = list.mBuffers[i];
        if (buffer.mData == nullptr || buffer.mNumberChannels != channelsPerBufferOf(format) ||
            buffer.mDataByteSize < bytes)
            return false;
    }
    return true;
}

void AUBufferList::Allocate(const AudioStreamBasicDescription& format, UInt32 frames) {
    Deallocate();
    const UInt32 count = bufferCountOf(format);
    const std::size_t listBytes =
        offsetof(AudioBufferList, mBuffers) + checkedProduct(count == 0 ? 1 : count, sizeof(AudioBuffer));
    // Rounds up to whole aligned units: with 16-byte units, an 8-byte header and two 16-byte
    // buffers make 40 bytes, so 3 units.
    const std::size_t listUnits = (listBytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    const std::size_t floatsPerBuffer = checkedProduct(frames, channelsPerBufferOf(format));
    mListStorage.reset(new std::max_align_t[listUnits]());
    mSamples.reset(new Float32[checkedProduct(floatsPerBuffer, count)]());
    // Set only after both allocations succeed, so a throw leaves IsAllocated false.
    mList = reinterpret_cast<AudioBufferList*>(mListStorage.get());
    mList->mNumberBuffers = count;
    mBufferCount = count;
    mFloatsPerBuffer = floatsPerBuffer;
    mBytesPerFrame = format.mBytesPerFrame;
    for (UInt32 i = 0; i < count; ++i) mList->mBuffers[i].mNumberChannels = channelsPerBufferOf(format);
    PrepareBuffer(0);
}

void AUBufferList::Deallocate() {
    mList = nullptr;
    mListStorage.reset();
    mSamples.reset();
    mBufferCount = 0;
    mFloatsPerBuffer = 0;
}

AudioBufferList& AUBufferList::PrepareBuffer(UInt32 frames) {
    for (UInt32 i = 0; i < mBufferCount; ++i) {
        mList->mBuffers[i].mData = mSamples.get() + i * mFloatsPerBuffer;
        mList->mBuffers[i].mDataByteSize = frames * mBytesPerFrame;
    }
    return *mList;
}

// Borrows pointers and sizes without copying samples; other needs at least mBufferCount buffers,
// and its samples must outlive their use here.
AudioBufferList& AUBufferList::SetBufferList(const AudioBufferList& other) {
    for (UInt32 i = 0; i < mBufferCount; ++i) {
        mList->mBuffers[i].mData = other.mBuffers[i].mData;
        mList->mBuffers[i].mDataByteSize = other.mBuffers[i].mDataByteSize;
    }
    return *mList;
}
