// The processing side of a plug-in as the host sees it first: its buses,
// activation and saved state (IComponent).
#pragma once

#include "bstream.h"
#include "funknown.h"

namespace vst3 {

enum MediaTypes : int32_t { kAudio = 0, kEvent = 1 };
enum BusDirections : int32_t { kInput = 0, kOutput = 1 };
enum BusTypes : int32_t { kMain = 0, kAux = 1 };
enum IoModes : int32_t { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

#include "record_packing_begin.h"

struct BusInfo {
    enum : uint32_t { kDefaultActive = 1 << 0 };
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};

struct RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

#include "record_packing_end.h"

// Three 4-byte integers, 256 bytes of name (128 units of 2 bytes) and two more 4-byte fields give
// 12 + 256 + 8 = 276. No member needs more than 4-byte alignment, so there is no padding and the
// check needs no platform guard.
static_assert(sizeof(BusInfo) == 276, "BusInfo layout");

// Declaration order is the binary contract: FUnknown's three functions and IPluginBase's two come
// first, so getControllerClassId is the sixth entry. Moving or inserting a function would make a
// host call the wrong one.
class IComponent : public IPluginBase {
public:
    virtual tresult VST3_CALL getControllerClassId(TUID* classId) = 0;
    virtual tresult VST3_CALL setIoMode(int32_t mode) = 0;
    virtual int32_t VST3_CALL getBusCount(int32_t type, int32_t dir) = 0;
    virtual tresult VST3_CALL getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo* bus) = 0;
    virtual tresult VST3_CALL getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) = 0;
    virtual tresult VST3_CALL activateBus(int32_t type, int32_t dir, int32_t index, TBool state) = 0;
    virtual tresult VST3_CALL setActive(TBool state) = 0;
    virtual tresult VST3_CALL setState(IBStream* state) = 0;
    virtual tresult VST3_CALL getState(IBStream* state) = 0;

protected:
    // Protected, so deleting through an interface pointer does not compile; holders call release
    // instead.
    ~IComponent() = default;
};
inline constexpr TUID kIComponentIID = makeTUID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

}  // namespace vst3
