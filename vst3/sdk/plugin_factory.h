// The module's factory: what GetPluginFactory returns. It names the vendor
// and lists the classes the module can create (PClassInfo, and PClassInfo2
// with sub-categories and versions through IPluginFactory2).
#pragma once

#include "funknown.h"

namespace vst3 {

#include "record_packing_begin.h"

struct PFactoryInfo {
    enum : int32_t { kUnicode = 1 << 4 };  // class strings beyond these records are UTF-16
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

struct PClassInfo {
    enum : int32_t { kManyInstances = 0x7FFFFFFF };
    TUID cid;
    int32_t cardinality;
    char category[32];  // "Audio Module Class" for a processor
    char name[64];
};

struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];  // e.g. "Fx|Dynamics"
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

#include "record_packing_end.h"

static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo layout");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo layout");
static_assert(sizeof(PClassInfo2) == 440, "PClassInfo2 layout");

inline constexpr const char kAudioEffectClass[] = "Audio Module Class";

class IPluginFactory : public FUnknown {
public:
    virtual tresult VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t VST3_CALL countClasses() = 0;
    virtual tresult VST3_CALL getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Creates an instance of class `cid` and answers it as interface `iid`.
    virtual tresult VST3_CALL createInstance(const TUID& cid, const TUID& iid, void** obj) = 0;

protected:
    ~IPluginFactory() = default;
};
inline constexpr TUID kIPluginFactoryIID = makeTUID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult VST3_CALL getClassInfo2(int32_t index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};
inline constexpr TUID kIPluginFactory2IID = makeTUID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

// The module's one exported function that hands out the factory (counted).
using GetFactoryProc = IPluginFactory*(VST3_CALL*)();

}  // namespace vst3
