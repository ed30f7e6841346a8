// The plug-in interface a component's factory function hands the system:
// Open with the new instance, Close, and Lookup of the function behind each
// selector, which the system calls with the interface as its first argument.
#pragma once

#include "audio_unit_types.h"
#include "component_manager.h"
#include "mac_types.h"

// A common type for functions with different parameters. It must be cast back to the selector's
// own Proc type before the call, since calling through the wrong function type is undefined.
typedef OSStatus (*AudioComponentMethod)(void* self, ...);

// AUBaseFactory fills these fields by position, so their order matters: Open, Close, Lookup, then
// null for reserved.
struct AudioComponentPlugInInterface {
    OSStatus (*Open)(void* self, AudioComponentInstance mInstance);
    OSStatus (*Close)(void* self);
    // Takes no self, so the answer can depend only on the selector and not on one instance's
    // state.
    AudioComponentMethod (*Lookup)(SInt16 selector);
    void* reserved;
};

// The result stands for one instance that has no unit yet. With AUBaseFactory, null means no
// memory, and the interface is later freed by Close or by a failed Open.
typedef AudioComponentPlugInInterface* (*AudioComponentFactoryFunction)(const AudioComponentDescription* inDesc);

// The function type behind each selector Lookup answers.
typedef OSStatus (*AudioUnitInitializeProc)(void* self);
// The handlers in AUPlugInDispatch.cpp are converted to the types of these names, so parameter
// lists must agree on both sides.
typedef OSStatus (*AudioUnitUninitializeProc)(void* self);
typedef OSStatus (*AudioUnitGetPropertyInfoProc)(void* self, AudioUnitPropertyID prop, AudioUnitScope scope,
                                                 AudioUnitElement elem, UInt32* outDataSize, Boolean* outWritable);
typedef OSStatus (*AudioUnitGetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
typedef OSStatus (*AudioUnitSetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
typedef OSStatus (*AudioUnitGetParameterProc)(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement, AudioUnitParameterValue* outValue);
typedef OSStatus (*AudioUnitSetParameterProc)(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                              UInt32 inBufferOffsetInFrames);
// inParameterEvent points to the first of inNumParamEvents events, not to a single one.
typedef OSStatus (*AudioUnitScheduleParametersProc)(void* self, const AudioUnitParameterEvent* inParameterEvent,
                                                    UInt32 inNumParamEvents);
typedef OSStatus (*AudioUnitRenderProc)(void* self, AudioUnitRenderActionFlags* ioActionFlags,
                                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                        UInt32 inNumberFrames, AudioBufferList* ioData);
typedef OSStatus (*AudioUnitResetProc)(void* self, AudioUnitScope inScope, AudioUnitElement inElement);
