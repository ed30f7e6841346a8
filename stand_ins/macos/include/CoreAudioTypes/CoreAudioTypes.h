// The platform's audio data types: stream formats, buffer lists, time
// stamps, packet descriptions, channel layouts, and the audio status codes.
#pragma once

#include <MacTypes.h>

enum : OSStatus {
    // The parameter and memory codes have the same values as paramErr and memFullErr in
    // MacTypes.h, so a status compares equal under either name.
    kAudio_UnimplementedError = -4,
    kAudio_ParamError = -50,
    kAudio_MemFullError = -108,
};

typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

enum : AudioFormatID { kAudioFormatLinearPCM = 0x6C70636Du /* 'lpcm' */ };

enum : AudioFormatFlags {
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsBigEndian = 1u << 1,
    kAudioFormatFlagIsSignedInteger = 1u << 2,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagIsAlignedHigh = 1u << 4,
    // With this flag each channel has an AudioBuffer of its own, and the per-frame and per-packet
    // byte counts of the stream description cover one channel instead of all.
    kAudioFormatFlagIsNonInterleaved = 1u << 5,
    kAudioFormatFlagIsNonMixable = 1u << 6,
    kLinearPCMFormatFlagIsFloat = kAudioFormatFlagIsFloat,
    kLinearPCMFormatFlagIsNonInterleaved = kAudioFormatFlagIsNonInterleaved,
#if defined(__BIG_ENDIAN__) || (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
    kAudioFormatFlagsNativeEndian = kAudioFormatFlagIsBigEndian,
#else
    kAudioFormatFlagsNativeEndian = 0,
#endif
    // On a little-endian processor this is 1 | 0 | 8 = 9; on a big-endian one it is 1 | 2 | 8 =
    // 11.
    kAudioFormatFlagsNativeFloatPacked =
        kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked,
};

// For packed linear PCM the sizes must agree with each other: stereo 32-bit float has 8 bytes per
// frame interleaved but 4 non-interleaved, while mChannelsPerFrame is 2 in both.
struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

struct AudioStreamPacketDescription {
    SInt64 mStartOffset;
    UInt32 mVariableFramesInPacket;
    UInt32 mDataByteSize;
};

struct AudioBuffer {
    UInt32 mNumberChannels;  // channels interleaved in this buffer
    UInt32 mDataByteSize;
    void* mData;
};

// Variable length: room for mNumberBuffers entries follows.
struct AudioBufferList {
    UInt32 mNumberBuffers;
    // Only one entry is part of the type, so sizeof and plain assignment cover a single buffer. A
    // longer list needs offsetof(AudioBufferList, mBuffers) plus mNumberBuffers *
    // sizeof(AudioBuffer) bytes.
    AudioBuffer mBuffers[1];
};

struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};

struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};

typedef UInt32 AudioChannelLabel;
typedef UInt32 AudioChannelLayoutTag;
typedef UInt32 AudioChannelBitmap;
typedef UInt32 AudioChannelFlags;

enum : AudioChannelLabel { kAudioChannelLabel_UseCoordinates = 100 };

// Both tags have zero in their low 16 bits, so AudioChannelLayoutTag_GetNumberOfChannels returns 0
// for them; the channels then follow from the descriptions or the bitmap.
enum : AudioChannelLayoutTag {
    kAudioChannelLayoutTag_UseChannelDescriptions = 0u << 16,
    kAudioChannelLayoutTag_UseChannelBitmap = 1u << 16,
};

struct AudioChannelDescription {
    AudioChannelLabel mChannelLabel;
    AudioChannelFlags mChannelFlags;
    Float32 mCoordinates[3];
};

// Variable length: room for mNumberChannelDescriptions entries follows.
struct AudioChannelLayout {
    AudioChannelLayoutTag mChannelLayoutTag;
    AudioChannelBitmap mChannelBitmap;
    UInt32 mNumberChannelDescriptions;
    AudioChannelDescription mChannelDescriptions[1];
};

// The low 16 bits of a layout tag count its channels.
inline UInt32 AudioChannelLayoutTag_GetNumberOfChannels(AudioChannelLayoutTag tag) { return tag & 0x0000FFFFu; }
