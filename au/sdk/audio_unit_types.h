// The audio-unit vocabulary a host and a component share: scopes, property
// and selector numbers, parameter descriptions, stream formats, buffer
// lists, time stamps, render callbacks and scheduled parameter events.
#pragma once

#include "cf_string.h"
#include "mac_types.h"

typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitParameterUnit;
typedef UInt32 AudioUnitParameterOptions;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

enum : AudioUnitScope {
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
};

enum : AudioUnitPropertyID {
    kAudioUnitProperty_ClassInfo = 0,
    kAudioUnitProperty_ParameterList = 3,
    kAudioUnitProperty_ParameterInfo = 4,
    kAudioUnitProperty_StreamFormat = 8,
    kAudioUnitProperty_Latency = 12,
    kAudioUnitProperty_MaximumFramesPerSlice = 14,
    kAudioUnitProperty_ParameterValueStrings = 16,
    kAudioUnitProperty_TailTime = 20,
    kAudioUnitProperty_BypassEffect = 21,
    kAudioUnitProperty_SetRenderCallback = 23,
    kAudioUnitProperty_InPlaceProcessing = 29,
};

enum : AudioUnitParameterUnit { kAudioUnitParameterUnit_Generic = 0 };

// The values are single bits to be combined with or. Bit 31 needs the unsigned 1u, since a signed
// 32-bit 1 shifted that far leaves the positive range.
enum : AudioUnitParameterOptions {
    kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
    kAudioUnitParameterFlag_IsReadable = 1u << 30,
    kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

struct AudioUnitParameterInfo {
    // Room for 51 bytes of text and the terminating zero; a longer name has to travel in
    // cfNameString.
    char name[52];
    CFStringRef unitName;
    UInt32 clumpID;
    // Counts only when flags has kAudioUnitParameterFlag_HasCFNameString set.
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};

// The first letter lands in the top byte, so this is 0x6C70636D.
enum : AudioFormatID { kAudioFormatLinearPCM = fourCharCode("lpcm") };

enum : AudioFormatFlags {
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagIsNonInterleaved = 1u << 5,
};

// With kAudioFormatFlagIsNonInterleaved set, the byte counts describe one channel's buffer, not
// all channels together. Packed stereo Float32 thus has mBytesPerFrame 4 when non-interleaved and
// 8 when interleaved, with mChannelsPerFrame 2 in both. Linear PCM has one frame per packet, so
// mBytesPerPacket equals mBytesPerFrame.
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

struct AudioBuffer {
    UInt32 mNumberChannels;  // channels interleaved in this buffer
    // Bytes, not frames: 512 frames of one Float32 channel take 2048.
    UInt32 mDataByteSize;
    void* mData;
};

// Variable length: a host allocates room for mNumberBuffers entries.
struct AudioBufferList {
    UInt32 mNumberBuffers;
    // Only the first entry is part of the declared type, and the others follow it in memory.
    // sizeof(AudioBufferList) therefore covers one buffer, and copying the struct by value drops
    // the rest.
    AudioBuffer mBuffers[1];
};

struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    // Tells which of the fields above hold valid values; a field whose bit is clear must not be
    // read.
    UInt32 mFlags;
    UInt32 mReserved;
};

enum : AudioUnitRenderActionFlags { kAudioUnitRenderAction_OutputIsSilence = 1u << 4 };

// The host's input supplier: fills ioData (or points its buffers elsewhere).
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                     AudioBufferList* ioData);

struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    // Handed back unchanged as inRefCon on each call of inputProc.
    void* inputProcRefCon;
};

typedef UInt32 AUParameterEventType;
enum : AUParameterEventType { kParameterEvent_Immediate = 1, kParameterEvent_Ramped = 2 };

struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    // eventType decides which member is valid: ramp for kParameterEvent_Ramped, immediate for
    // kParameterEvent_Immediate. The two overlap in memory, so reading the wrong one yields
    // another field's bits.
    union {
        struct {
            // Signed because a ramp can have begun in an earlier slice. One that starts at frame
            // 300 of a 512-frame slice has offset -212 in the next slice, with 212 frames of
            // durationInFrames already gone.
            SInt32 startBufferOffset;
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            UInt32 bufferOffset;
            AudioUnitParameterValue value;
        } immediate;
    } eventValues;
};

struct AudioComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

// Component call selectors of an audio unit.
enum : SInt16 {
    kAudioUnitInitializeSelect = 0x0001,
    kAudioUnitUninitializeSelect = 0x0002,
    kAudioUnitGetPropertyInfoSelect = 0x0003,
    kAudioUnitGetPropertySelect = 0x0004,
    kAudioUnitSetPropertySelect = 0x0005,
    kAudioUnitGetParameterSelect = 0x0006,
    kAudioUnitSetParameterSelect = 0x0007,
    kAudioUnitResetSelect = 0x0009,
    kAudioUnitRenderSelect = 0x000E,
    kAudioUnitScheduleParametersSelect = 0x0011,
};
