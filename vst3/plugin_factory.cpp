#include "plugin_factory.h"

#include <atomic>

#include "korvane_vst3.h"
#include "product_identity.h"

namespace korvane::vst3shell {
namespace {

using namespace vst3;

// The interface generation the module is written against.
constexpr char kInterfaceVersion[] = "VST 3.7";

// The fields PClassInfo and PClassInfo2 share, in the same places.
template <class Info>
void describeClass(Info& info) {
    info.cid = kKorvaneClassId;
    info.cardinality = PClassInfo::kManyInstances;
    copyToString8(info.category, kAudioEffectClass, sizeof info.category);
    copyToString8(info.name, product::kName, sizeof info.name);
}

// A static object: counted for the host's sake, never deleted.
class PluginFactory final : public IPluginFactory2 {
public:
    // Any host thread, for every function below.
    VST3_HOST_ENTRY tresult VST3_CALL queryInterface(const TUID& iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        // One pointer serves all three IDs, because each interface in this single inheritance
        // chain begins with its base's function table.
        if (sameTUID(iid.bytes, kFUnknownIID) || sameTUID(iid.bytes, kIPluginFactoryIID) ||
            sameTUID(iid.bytes, kIPluginFactory2IID)) {
            addRef();
            *obj = static_cast<IPluginFactory2*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    VST3_HOST_ENTRY uint32_t VST3_CALL addRef() override { return ++references; }
    VST3_HOST_ENTRY uint32_t VST3_CALL release() override { return --references; }

    VST3_HOST_ENTRY tresult VST3_CALL getFactoryInfo(PFactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        copyToString8(info->vendor, product::kVendor, sizeof info->vendor);
        copyToString8(info->url, "", sizeof info->url);
        copyToString8(info->email, "", sizeof info->email);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    VST3_HOST_ENTRY int32_t VST3_CALL countClasses() override { return 1; }

    VST3_HOST_ENTRY tresult VST3_CALL getClassInfo(int32_t index, PClassInfo* info) override {
        if (index != 0 || !info) return kInvalidArgument;
        describeClass(*info);
        return kResultOk;
    }

    VST3_HOST_ENTRY tresult VST3_CALL getClassInfo2(int32_t index, PClassInfo2* info) override {
        if (index != 0 || !info) return kInvalidArgument;
        describeClass(*info);
        info->classFlags = 0;
        copyToString8(info->subCategories, product::kVst3SubCategories, sizeof info->subCategories);
        copyToString8(info->vendor, product::kVendor, sizeof info->vendor);
        copyToString8(info->version, product::kVersionText, sizeof info->version);
        copyToString8(info->sdkVersion, kInterfaceVersion, sizeof info->sdkVersion);
        return kResultOk;
    }

    // Host's main thread. A new instance, answered as interface `iid`; null
    // and kNoInterface for another class or an interface it lacks.
    VST3_HOST_ENTRY tresult VST3_CALL createInstance(const TUID& cid, const TUID& iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        *obj = nullptr;
        if (!sameTUID(cid.bytes, kKorvaneClassId)) return kNoInterface;
        KorvaneVst3* instance = KorvaneVst3::create();
        if (!instance) return kOutOfMemory;
        const tresult result = instance->queryInterface(iid, obj);
        // create() leaves one reference held here. A successful query makes it 2 and this release
        // leaves the host's 1; after a refused query the count drops from 1 to 0 and the instance
        // is deleted.
        instance->release();  // the host's reference, if any, remains
        return result;
    }

private:
    // Starts at zero since the static object holds no reference to itself: GetPluginFactory raises
    // it to 1, and the matching release returns 0 and frees nothing.
    std::atomic<uint32_t> references{0};
};

}  // namespace

IPluginFactory2* pluginFactory() {
    // Initialised once, even if several threads make the first call together.
    static PluginFactory factory;
    return &factory;
}

}  // namespace korvane::vst3shell
