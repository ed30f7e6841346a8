// What a host meets before processing: clap_entry (init and deinit more
// than once), the factory and its two descriptors, creation by exact ID
// only, the extensions each instance answers, its ports, latency and tail,
// and activation at the rates the processors run at.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "clap_test_host.h"

namespace {

using claphost::Instance;
using claphost::Module;

// Copies the descriptor's null-terminated feature array into a vector, keeping its order, so a
// caller's == compares order and count as well as the strings. A null array gives an empty vector
// instead of being read.
std::vector<std::string> featuresOf(const clap_plugin_descriptor_t& d) {
    std::vector<std::string> features;
    for (const char* const* f = d.features; f && *f; ++f) features.emplace_back(*f);
    return features;
}

TEST(ClapModule, EntryInitAndDeinitMayComeMoreThanOnce) {
    const clap_plugin_entry_t* entry = Module::instance().entry();
    EXPECT_TRUE(clap_version_is_compatible(entry->clap_version));
    // The module is initialised once already; more pairs, and an extra
    // deinit, leave the factory working.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(entry->init(Module::instance().path().c_str()));
    // With the init() that Module made, four inits stand against two deinits after this loop, so
    // two are still outstanding and the entry has not been taken back to its uninitialised state.
    // The init() that follows makes it three.
    for (int i = 0; i < 2; ++i) entry->deinit();
    EXPECT_TRUE(entry->init(Module::instance().path().c_str()));
    // Compared as a pointer: Module keeps the factory it got at load and the other tests go on
    // calling through it, so the same address must still be answered.
    EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), Module::instance().factory());
    // Near misses of the real ID, one longer and one a letter short, so a comparison by prefix in
    // either direction would show up here.
    for (const char* other : {"", "clap.plugin-factory.x", "clap.plugin-factor", "clap.preset-discovery-factory/2"})
        EXPECT_EQ(entry->get_factory(other), nullptr) << other;
    EXPECT_EQ(entry->get_factory(nullptr), nullptr);
    EXPECT_TRUE(Instance::create(claphost::kStereoId));
}

TEST(ClapModule, FactoryDescribesBothPlugins) {
    const clap_plugin_factory_t* factory = Module::instance().factory();
    ASSERT_EQ(factory->get_plugin_count(factory), 2u);
    struct Want {
        const char* id;
        const char* name;
        const char* layout;
    };
    // In the factory's index order: the loop matches descriptor i with wants[i], so swapping the
    // two plug-ins in the factory fails the test.
    const Want wants[] = {{claphost::kStereoId, "Korvane", "stereo"}, {claphost::kMonoId, "Korvane Mono", "mono"}};
    for (uint32_t i = 0; i < 2; ++i) {
        const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, i);
        ASSERT_TRUE(d);
        EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
        EXPECT_STREQ(d->id, wants[i].id);
        EXPECT_STREQ(d->name, wants[i].name);
        EXPECT_STREQ(d->vendor, "mossgate");
        EXPECT_STREQ(d->version, "1.0.0");
        const std::vector<std::string> features = featuresOf(*d);
        EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "compressor", "distortion", wants[i].layout}));
        // The instance's own descriptor is the factory's.
        auto instance = Instance::create(d->id);
        ASSERT_TRUE(instance);
        // Same address, not just equal contents.
        EXPECT_EQ(instance->plugin()->desc, d);
    }
    // 2 is the first index past the end. 0xFFFFFFFF would be -1 in a signed comparison and so pass
    // a check such as index < 2.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 2), nullptr);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 0xFFFFFFFFu), nullptr);
}

TEST(ClapModule, OnlyExactIdsAndCompatibleHostsCreateInstances) {
    const clap_plugin_factory_t* factory = Module::instance().factory();
    claphost::Host host;
    // The last one begins with the whole stereo ID and is itself the start of the mono ID, so it
    // catches a prefix match against either. The others vary case, length and trailing whitespace.
    for (const char* id : {"", "com.mossgate.korvane ", "com.mossgate.korvane-mono2", "com.mossgate.korvan",
                           "COM.MOSSGATE.KORVANE", "com.mossgate.korvane\n", "com.mossgate.korvane-"}) {
        EXPECT_EQ(factory->create_plugin(factory, host.host(), id), nullptr) << '"' << id << '"';
    }
    EXPECT_EQ(factory->create_plugin(factory, host.host(), nullptr), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, nullptr, claphost::kStereoId), nullptr);
    // A copy of a host that is otherwise complete, so the version is the one thing left to refuse.
    // CLAP counts any 0.x version as incompatible.
    clap_host_t old = *host.host();
    old.clap_version = {0, 9, 0};
    EXPECT_EQ(factory->create_plugin(factory, &old, claphost::kStereoId), nullptr);
}

TEST(ClapModule, ExtensionsPortsLatencyAndTail) {
    struct Want {
        const char* id;
        uint32_t channels;
        const char* portType;
        uint32_t flags;
    };
    const Want wants[] = {
        {claphost::kStereoId, 2, CLAP_PORT_STEREO,
         CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE},
        {claphost::kMonoId, 1, CLAP_PORT_MONO, CLAP_AUDIO_PORT_IS_MAIN}};
    for (const Want& want : wants) {
        SCOPED_TRACE(want.id);
        auto instance = Instance::create(want.id);
        ASSERT_TRUE(instance);
        const clap_plugin_t* p = instance->plugin();
        for (const char* id : {CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL})
            EXPECT_TRUE(p->get_extension(p, id)) << id;
        for (const char* id : {"", "clap.params.x", "clap.gui", "clap.note-ports", "clap.state-context/2"})
            EXPECT_EQ(p->get_extension(p, id), nullptr) << id;
        EXPECT_EQ(p->get_extension(p, nullptr), nullptr);

        const clap_plugin_audio_ports_t* ports = instance->ports();
        std::set<std::string> names;
        for (bool input : {true, false}) {
            ASSERT_EQ(ports->count(p, input), 1u);
            clap_audio_port_info_t info;
            // Filled with a non-zero pattern so that a field get() leaves unwritten is noticed:
            // info.id would read 0x55555555 instead of 0.
            std::memset(&info, 0x55, sizeof info);
            ASSERT_TRUE(ports->get(p, 0, input, &info));
            EXPECT_EQ(info.id, 0u);
            EXPECT_EQ(info.channel_count, want.channels);
            EXPECT_STREQ(info.port_type, want.portType);
            EXPECT_EQ(info.flags, want.flags);
            EXPECT_EQ(info.in_place_pair, 0u);  // the other direction's port 0
            // strnlen answers the full array size when it finds no terminator, so strictly less
            // means the name ends inside its buffer.
            EXPECT_LT(strnlen(info.name, sizeof info.name), sizeof info.name);
            names.insert(info.name);
            EXPECT_FALSE(ports->get(p, 1, input, &info));
        }
        // The set merges equal names, so 2 means the input and output ports are named differently.
        EXPECT_EQ(names.size(), 2u);

        const auto* latency = static_cast<const clap_plugin_latency_t*>(p->get_extension(p, CLAP_EXT_LATENCY));
        const auto* tail = static_cast<const clap_plugin_tail_t*>(p->get_extension(p, CLAP_EXT_TAIL));
        EXPECT_EQ(latency->get(p), 0u);
        EXPECT_EQ(tail->get(p), 0u);
        // Latency and tail are asked on both sides of activation, through the same extension
        // pointers, and must be 0 each time.
        ASSERT_TRUE(instance->activate(48000.0));
        EXPECT_EQ(latency->get(p), 0u);
        EXPECT_EQ(tail->get(p), 0u);
        EXPECT_EQ(instance->host().wrongThreadCalls, 0);
    }
}

TEST(ClapModule, ActivatesFromOneHertzTo768Kilohertz) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rate;
        bool accepted;
    };
    // Both limits are inclusive: 1.0 and 768000.0 are accepted, 0.5 and 768000.5 refused. NaN
    // needs its own case because every ordered comparison with it is false, so a test like rate <
    // 1 || rate > 768000 would let it through.
    const Case cases[] = {{1.0, true},       {8000.0, true}, {44100.0, true}, {96000.0, true},
                          {768000.0, true},  {0.0, false},   {0.5, false},    {-48000.0, false},
                          {768000.5, false}, {nan, false},   {inf, false},    {-inf, false}};
    for (const char* id : {claphost::kStereoId, claphost::kMonoId}) {
        auto instance = Instance::create(id);
        ASSERT_TRUE(instance);
        // One instance takes the whole table in order, so the refused rates arrive after accepted
        // ones and must be refused all the same.
        for (const Case& c : cases) EXPECT_EQ(instance->activate(c.rate), c.accepted) << id << " " << c.rate;
    }
}

}  // namespace
