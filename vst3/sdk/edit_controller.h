// The controller side (IEditController): parameter descriptions, values as
// the host shows them, and the host's handler for edits the plug-in makes.
#pragma once

#include <cstddef>

#include "bstream.h"
#include "funknown.h"

namespace vst3 {

#include "record_packing_begin.h"

// Filled in by the plug-in and read by the host as raw memory, so field order, widths and packing
// are part of the binary interface.
struct ParameterInfo {
    enum : int32_t { kCanAutomate = 1 << 0, kIsReadOnly = 1 << 1, kIsBypass = 1 << 16 };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;  // 0: continuous
    ParamValue defaultNormalizedValue;
    int32_t unitId;  // 0: the root unit
    int32_t flags;
};

#include "record_packing_end.h"

#if defined(_WIN32) || defined(__x86_64__) || defined(__aarch64__)
// Four bytes of id, three 256-byte strings and the 4-byte stepCount put the double at 4 + 768 + 4
// = 776; its 8 bytes and two int32 fields end at 792.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, defaultNormalizedValue) == 776,
              "ParameterInfo layout");
#endif

class IComponentHandler : public FUnknown {
public:
    virtual tresult VST3_CALL beginEdit(ParamID id) = 0;
    // Belongs between beginEdit and endEdit for the same id, so the host can record one gesture as
    // one edit.
    virtual tresult VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult VST3_CALL endEdit(ParamID id) = 0;
    virtual tresult VST3_CALL restartComponent(int32_t flags) = 0;

protected:
    // Protected and non-virtual: delete through an interface pointer does not compile, so holders
    // must use release().
    ~IComponentHandler() = default;
};
inline constexpr TUID kIComponentHandlerIID = makeTUID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

class IPlugView;

class IEditController : public IPluginBase {
public:
    // Sixth table entry, after three from FUnknown and two from IPluginBase; reordering these
    // declarations would make hosts call the wrong function.
    virtual tresult VST3_CALL setComponentState(IBStream* state) = 0;
    virtual tresult VST3_CALL setState(IBStream* state) = 0;
    virtual tresult VST3_CALL getState(IBStream* state) = 0;
    virtual int32_t VST3_CALL getParameterCount() = 0;
    // Takes a position from 0 to getParameterCount() - 1, whereas the calls below take the ParamID
    // reported in info.id.
    virtual tresult VST3_CALL getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    // As a parameter, String128 is just a pointer: sizeof gives no length, and writers must stay
    // within 128 units including the terminating zero.
    virtual tresult VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult VST3_CALL getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue VST3_CALL getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
    // Null: no editor.
    virtual IPlugView* VST3_CALL createView(const char* name) = 0;

protected:
    ~IEditController() = default;
};
inline constexpr TUID kIEditControllerIID = makeTUID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

// Asked for by hosts that connect a separate controller; a single-component
// plug-in need not answer it.
inline constexpr TUID kIConnectionPointIID = makeTUID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

}  // namespace vst3
