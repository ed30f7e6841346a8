// The module as a host meets it: the factory's answers, creating instances,
// the interfaces one instance answers and their shared reference count, the
// buses and arrangements, and the activation calls in any order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "product_identity.h"
#include "vst3_test_host.h"

namespace {

using namespace vst3;
using vst3host::Instance;
using vst3host::Module;

// The factory is described twice, through the base interface and through IPluginFactory2. The
// class ID kept from the first description is compared with the second, so a host using either one
// creates the same class.
TEST(Vst3Module, FactoryNamesTheVendorAndOneAudioEffectClass) {
    IPluginFactory* factory = Module::instance().factory();
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "mossgate");
    EXPECT_STREQ(info.url, "");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(factory->countClasses(), 1);

    PClassInfo classInfo{};
    ASSERT_EQ(factory->getClassInfo(0, &classInfo), kResultOk);
    EXPECT_STREQ(classInfo.category, "Audio Module Class");
    EXPECT_STREQ(classInfo.name, "Korvane");
    EXPECT_EQ(classInfo.cardinality, PClassInfo::kManyInstances);
    // With one class, index 0 is the whole range, and 1 and -1 lie just outside it on either side.
    // classInfo is reused here, and its cid is compared further down, so a refused call must leave
    // the ID of class 0 in place.
    EXPECT_EQ(factory->getClassInfo(1, &classInfo), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(-1, &classInfo), kInvalidArgument);

    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(kIPluginFactory2IID, &obj), kResultOk);
    auto* factory2 = static_cast<IPluginFactory2*>(obj);
    PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(std::memcmp(info2.cid.bytes, classInfo.cid.bytes, 16), 0);
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.name, "Korvane");
    EXPECT_STREQ(info2.subCategories, "Fx|Dynamics");
    EXPECT_STREQ(info2.vendor, "mossgate");
    EXPECT_STREQ(info2.version, korvane::product::kVersionText);  // the project version, e.g. 1.0.0
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test: "VST 3.x" gives 0, while text with "VST 3" further in gives npos.
    EXPECT_EQ(std::string(info2.sdkVersion).rfind("VST 3", 0), 0u) << info2.sdkVersion;
    // Gives back the reference that queryInterface added. obj still holds the old address after
    // this, so the null check below shows that a refused query clears the pointer.
    factory2->release();
    EXPECT_EQ(factory->queryInterface(kIComponentIID, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

// The IDs go over the wire in the platform's byte order: on Windows the
// first eight bytes of a GUID swapped, on Linux each word big-endian.
TEST(Vst3Module, InterfaceIdsInThePlatformsByteOrder) {
#if defined(_WIN32)
    // The first word, E831FF31, is reversed as a whole to 31 FF 31 E8. The second, F2D54301, is
    // reversed within each 16-bit half to D5 F2 01 43. The last eight bytes are the same on both
    // platforms.
    const unsigned char component[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                         0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#else
    const unsigned char component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                         0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#endif
    EXPECT_EQ(std::memcmp(kIComponentIID.bytes, component, 16), 0);
    // An instance asked for with the other byte order is not given.
    unsigned char swapped[16];
    // Reverses the first four bytes only, so 31 FF 31 E8 becomes E8 31 FF 31 or the other way
    // round. One changed word is enough, because an ID has to match in all 16 bytes.
    std::memcpy(swapped, kIComponentIID.bytes, 16);
    std::swap(swapped[0], swapped[3]);
    std::swap(swapped[1], swapped[2]);
    // Any non-null address will do as a start value: the null check after the call then proves
    // that the factory wrote to obj.
    void* obj = &obj;
    TUID wrongOrder{};
    std::memcpy(wrongOrder.bytes, swapped, 16);
    // The class ID is the right one, so the interface ID alone can cause the refusal.
    EXPECT_EQ(Module::instance().factory()->createInstance(Module::instance().classId(), wrongOrder, &obj),
              kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST(Vst3Module, CreateInstanceRefusesOtherClassesAndUnknownInterfaces) {
    IPluginFactory* factory = Module::instance().factory();
    const TUID other = makeTUID(1, 2, 3, 4);
    void* obj = &obj;
    // Each of the two refusals has a single wrong argument: here an unknown class with a valid
    // interface, below the real class with an interface it does not offer.
    EXPECT_EQ(factory->createInstance(other, kIComponentIID, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // The first refusal left obj null, so it needs a non-null value again for the second check to
    // mean anything.
    obj = &obj;
    EXPECT_EQ(factory->createInstance(Module::instance().classId(), kIBStreamIID, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // Each interface of the object can be asked for directly.
    for (const TUID* iid : {&kIComponentIID, &kIAudioProcessorIID, &kIEditControllerIID, &kFUnknownIID}) {
        obj = nullptr;
        ASSERT_EQ(factory->createInstance(Module::instance().classId(), *iid, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        // A new object comes with exactly one reference, owned by the caller. The release must
        // therefore return 0, and obj is dangling from here on.
        EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 0u);
    }
}

// One object: every interface leads to the same FUnknown and the same count,
// and the last release of any of them ends it (LSan sees a leak otherwise).
TEST(Vst3Module, OneObjectOneCount) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    FUnknown* faces[] = {instance->component, instance->processor, instance->controller};
    void* identity = nullptr;
    // By the COM rule, asking any interface of an object for FUnknown gives the same address, so
    // this one serves as the object's identity. The reference taken here is held until after the
    // loop.
    ASSERT_EQ(instance->component->queryInterface(kFUnknownIID, &identity), kResultOk);
    for (FUnknown* face : faces) {
        void* same = nullptr;
        ASSERT_EQ(face->queryInterface(kFUnknownIID, &same), kResultOk);
        EXPECT_EQ(same, identity);
        // Each successful query in the loop is paired with a release, otherwise the exact counts
        // at the end of the test would be too high.
        static_cast<FUnknown*>(same)->release();
        for (const TUID* iid : {&kIComponentIID, &kIAudioProcessorIID, &kIEditControllerIID, &kIPluginBaseIID}) {
            void* other = nullptr;
            ASSERT_EQ(face->queryInterface(*iid, &other), kResultOk);
            static_cast<FUnknown*>(other)->release();
        }
        void* none = &none;
        EXPECT_EQ(face->queryInterface(kIConnectionPointIID, &none), kNoInterface);
        EXPECT_EQ(none, nullptr);
    }
    static_cast<FUnknown*>(identity)->release();
    // The instance holds three references: one per interface it asked for.
    EXPECT_EQ(instance->controller->addRef(), 4u);
    EXPECT_EQ(instance->processor->release(), 3u);
}

TEST(Vst3Module, StereoBusesNoLatencyNoTail) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    IComponent& c = *instance->component;
    EXPECT_EQ(c.getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(c.getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c.getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(c.getBusCount(kEvent, kOutput), 0);
    for (int32_t dir : {kInput, kOutput}) {
        BusInfo bus{};
        ASSERT_EQ(c.getBusInfo(kAudio, dir, 0, &bus), kResultOk);
        EXPECT_EQ(bus.mediaType, kAudio);
        EXPECT_EQ(bus.direction, dir);
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(bus.busType, kMain);
        EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
        EXPECT_EQ(vst3host::toAscii(bus.name), dir == kInput ? "Stereo In" : "Stereo Out");
        EXPECT_EQ(c.getBusInfo(kAudio, dir, 1, &bus), kInvalidArgument);
        // There are no event buses, so index 0 is already out of range here, whereas for audio the
        // first bad index is 1.
        EXPECT_EQ(c.getBusInfo(kEvent, dir, 0, &bus), kInvalidArgument);
        EXPECT_EQ(c.activateBus(kAudio, dir, 0, true), kResultOk);
        EXPECT_EQ(c.activateBus(kAudio, dir, 1, true), kInvalidArgument);
        EXPECT_EQ(c.activateBus(kEvent, dir, 0, true), kInvalidArgument);
        SpeakerArrangement arr = 0;
        EXPECT_EQ(instance->processor->getBusArrangement(dir, 0, arr), kResultOk);
        EXPECT_EQ(arr, kArrStereo);
        EXPECT_EQ(instance->processor->getBusArrangement(dir, 1, arr), kInvalidArgument);
    }
    EXPECT_EQ(instance->processor->getLatencySamples(), 0u);
    EXPECT_EQ(instance->processor->getTailSamples(), 0u);
    EXPECT_EQ(instance->processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(instance->processor->canProcessSampleSize(kSample64), kResultTrue);
    // The two sample sizes are 0 and 1, which makes 2 the first value that names neither.
    EXPECT_EQ(instance->processor->canProcessSampleSize(2), kResultFalse);
    // A single component: the host asks this object for its controller.
    TUID controllerId{};
    // Any answer but kResultOk passes, so the test does not tie the module to one error code.
    EXPECT_NE(c.getControllerClassId(&controllerId), kResultOk);
}

TEST(Vst3Module, ArrangementsOtherThanStereoAreRefused) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    // Stereo is bits 0 and 1, and bits 2 to 5 add four more speakers, giving 0x3F, a six-channel
    // layout that contains left and right. Refusing it shows that the arrangement must equal
    // stereo, not merely include it.
    const SpeakerArrangement surround = kArrStereo | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5);
    struct Case {
        std::vector<SpeakerArrangement> in, out;
        tresult answer;
    };
    const Case cases[] = {
        {{kArrStereo}, {kArrStereo}, kResultTrue},
        {{kArrMono}, {kArrMono}, kResultFalse},
        {{kArrMono}, {kArrStereo}, kResultFalse},
        {{kArrStereo}, {kArrMono}, kResultFalse},
        {{surround}, {surround}, kResultFalse},
        {{kArrStereo, kArrStereo}, {kArrStereo}, kResultFalse},
        {{}, {kArrStereo}, kResultFalse},
        {{kArrStereo}, {}, kResultFalse},
        {{0}, {0}, kResultFalse},
    };
    for (const Case& c : cases) {
        // The call takes pointers to non-const arrangements, so the const case is copied first.
        std::vector<SpeakerArrangement> in = c.in, out = c.out;
        // An empty list goes in as a null pointer with count 0. All cases share one instance, so a
        // refused arrangement that was stored anyway would show in the read-back below.
        EXPECT_EQ(instance->processor->setBusArrangements(
                      in.empty() ? nullptr : in.data(), static_cast<int32_t>(in.size()),
                      out.empty() ? nullptr : out.data(), static_cast<int32_t>(out.size())),
                  c.answer)
            << in.size() << " in, " << out.size() << " out";
        // Whatever was refused, the host reads back stereo.
        SpeakerArrangement arr = 0;
        instance->processor->getBusArrangement(kOutput, 0, arr);
        EXPECT_EQ(arr, kArrStereo);
    }
    SpeakerArrangement stereo = kArrStereo;
    // Unlike the empty lists above, the count here claims one bus while the pointer is null. The
    // counts alone look right, so the pointer has to be checked before it is read.
    EXPECT_EQ(instance->processor->setBusArrangements(nullptr, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(instance->processor->setBusArrangements(&stereo, 1, nullptr, 1), kResultFalse);
}

}  // namespace
