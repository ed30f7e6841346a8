// What an LV2 host reads from the installed bundle's description, listed by
// lv2info (lilv), against the shared control table and the plug-in layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls.h"
#include "plugin_description.h"
#include "product_identity.h"
#include "tool_runner.h"

namespace {

using namespace korvane;

struct Listing {
    std::map<std::string, std::string> header;              // "Name", "Class", ...
    std::vector<std::map<std::string, std::string>> ports;  // per port: "Symbol", "Name", "Type", ...
};

// lv2info prints "Key: value" lines, the plug-in's first, then one block per
// port after a "Port N:" line; repeated keys (Type) are joined with spaces.
Listing parse(const std::string& text) {
    Listing l;
    std::istringstream in(text);
    std::string line, lastKey;
    std::map<std::string, std::string>* current = &l.header;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line = line.substr(start);
        if (line.rfind("Port ", 0) == 0 && line.back() == ':') {
            l.ports.emplace_back();
            current = &l.ports.back();
            continue;
        }
        const size_t colon = line.find(':');
        const bool continuation = colon == std::string::npos || line.compare(0, 4, "http") == 0;
        std::string key = continuation ? lastKey : line.substr(0, colon);
        std::string value = continuation ? line : line.substr(colon + 1);
        value = value.substr(std::min(value.find_first_not_of(" \t"), value.size()));
        std::string& slot = (*current)[key];
        slot = slot.empty() ? value : slot + " " + value;
        lastKey = key;
    }
    return l;
}

// A port's types as a set: lilv lists them in whatever order its store holds
// them, which differs between machines.
std::set<std::string> typesOf(const std::map<std::string, std::string>& port) {
    std::istringstream in(port.at("Type"));
    std::set<std::string> types;
    for (std::string t; in >> t;) types.insert(t);
    return types;
}

std::string printed(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

const std::string kCore = "http://lv2plug.in/ns/lv2core#";

TEST(Lv2Description, Lv2lsFindsExactlyTheTwoPlugins) {
    const auto result = korvane::testing::runTool(LV2LS_EXE, {}, {"LV2_PATH=" KORVANE_LV2_INSTALLED_PATH});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(lv2::kStereoPlugin.uri) + "\n" + lv2::kMonoPlugin.uri + "\n");
}

TEST(Lv2Description, Lv2infoListsBothPluginsWithTheTablesPorts) {
    const std::vector<std::string> env = {"LV2_PATH=" KORVANE_LV2_INSTALLED_PATH ":/usr/lib/lv2"};
    for (const lv2::PluginInfo* p : lv2::kPlugins) {
        SCOPED_TRACE(p->uri);
        const auto result = korvane::testing::runTool(LV2INFO_EXE, {p->uri}, env);
        ASSERT_EQ(result.status, 0) << result.err;
        const Listing l = parse(result.out);
        EXPECT_EQ(l.header.at("Name"), p->name);
        EXPECT_EQ(l.header.at("Class"), "Dynamics Plugin");
        EXPECT_EQ(l.header.at("Has latency"), "no");
        EXPECT_EQ(l.header.count("Required Features"), 0u);
        EXPECT_NE(l.header.at("Optional Features").find(kCore + "hardRTCapable"), std::string::npos);
        EXPECT_NE(l.header.at("Bundle").find(KORVANE_LV2_INSTALLED_PATH "/korvane.lv2/"), std::string::npos);

        ASSERT_EQ(l.ports.size(), kNumControls + p->numAudioPorts + 1);
        for (const ControlInfo& c : kControls) {
            SCOPED_TRACE(c.name);
            const auto& port = l.ports.at(c.index);
            EXPECT_EQ(typesOf(port), (std::set<std::string>{kCore + "ControlPort", kCore + "InputPort"}));
            EXPECT_EQ(port.at("Symbol"), c.symbol);
            EXPECT_EQ(port.at("Name"), c.name);
            EXPECT_EQ(port.at("Default"), printed(c.defaultValue));
            EXPECT_EQ(port.at("Minimum"), printed(c.minValue));
            EXPECT_EQ(port.at("Maximum"), printed(c.maxValue));
        }
        for (uint32_t i = 0; i < p->numAudioPorts; ++i) {
            const lv2::AudioPortInfo& a = p->audio[i];
            SCOPED_TRACE(a.symbol);
            const auto& port = l.ports.at(lv2::kFirstAudioPort + i);
            EXPECT_EQ(typesOf(port),
                      (std::set<std::string>{kCore + "AudioPort", kCore + (a.isInput ? "InputPort" : "OutputPort")}));
            EXPECT_EQ(port.at("Symbol"), a.symbol);
            EXPECT_EQ(port.at("Name"), a.name);
            EXPECT_EQ(port.at("Designation"), std::string("http://lv2plug.in/ns/ext/port-groups#") + a.designation);
        }
        // The gain-change output last, after every older port.
        const auto& meter = l.ports.at(lv2::gainChangePort(*p));
        EXPECT_EQ(typesOf(meter), (std::set<std::string>{kCore + "ControlPort", kCore + "OutputPort"}));
        EXPECT_EQ(meter.at("Symbol"), lv2::kGainChangeOutput.symbol);
        EXPECT_EQ(meter.at("Name"), lv2::kGainChangeOutput.name);
        EXPECT_EQ(meter.at("Minimum"), printed(kGainChangeMinDb));
        EXPECT_EQ(meter.at("Maximum"), printed(kGainChangeMaxDb));
    }
}

// The gain change is declared in dB, in LV2's units, for hosts to label.
TEST(Lv2Description, GainChangePortIsInDecibels) {
    const std::string ttl = korvane::testing::readBytes(KORVANE_LV2_INSTALLED_PATH "/korvane.lv2/korvane.ttl");
    EXPECT_NE(ttl.find("@prefix units: <http://lv2plug.in/ns/extensions/units#> ."), std::string::npos);
    uint32_t found = 0;
    for (size_t at = ttl.find("lv2:symbol \"gain_change\""); at != std::string::npos;
         at = ttl.find("lv2:symbol \"gain_change\"", at + 1)) {
        const size_t end = ttl.find("]", at);
        EXPECT_NE(ttl.substr(at, end - at).find("units:unit units:db ;"), std::string::npos);
        ++found;
    }
    EXPECT_EQ(found, lv2::kNumPlugins);
}

// The default of every control as the exact float of the table, not only
// to lv2info's six printed decimals: the generated file is read back.
TEST(Lv2Description, DefaultsReadBackAsTheTablesFloats) {
    const std::string ttl = korvane::testing::readBytes(KORVANE_LV2_INSTALLED_PATH "/korvane.lv2/korvane.ttl");
    for (const ControlInfo& c : kControls) {
        const size_t symbol = ttl.find("lv2:symbol \"" + std::string(c.symbol) + "\"");
        ASSERT_NE(symbol, std::string::npos) << c.symbol;
        const size_t at = ttl.find("lv2:default ", symbol);
        ASSERT_NE(at, std::string::npos) << c.symbol;
        EXPECT_EQ(std::strtof(ttl.c_str() + at + 12, nullptr), c.defaultValue) << c.symbol;
    }
}

// Both plug-ins carry the product's version in LV2's packing (minor 4,
// micro 0 for 1.0.0 with the gain-change port), and its vendor as maintainer.
TEST(Lv2Description, BothPluginsCarryTheProductsVersion) {
    const std::string ttl = korvane::testing::readBytes(KORVANE_LV2_INSTALLED_PATH "/korvane.lv2/korvane.ttl");
    const std::string lines[] = {
        "lv2:minorVersion " + std::to_string(product::lv2MinorVersion(product::kVersion, product::kLv2PortRevision)) +
            " ;",
        "lv2:microVersion " + std::to_string(product::lv2MicroVersion(product::kVersion)) + " ;",
        "doap:maintainer [ foaf:name \"" + std::string(product::kVendor) + "\" ] ;",
    };
    for (const std::string& line : lines) {
        uint32_t found = 0;
        for (size_t at = ttl.find(line); at != std::string::npos; at = ttl.find(line, at + 1)) ++found;
        EXPECT_EQ(found, lv2::kNumPlugins) << line;
    }
}

}  // namespace
