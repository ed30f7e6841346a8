// Build-time generator of the bundle's description files, manifest.ttl and
// korvane.ttl, from the plug-in description and the shared control table.
// Usage: korvane-lv2-descriptions BUNDLE_DIR BINARY_FILE_NAME
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "controls.h"
#include "plugin_description.h"

namespace {

using namespace korvane;
using namespace korvane::lv2;

// A Turtle string literal.
std::string quoted(const std::string& text) {
    // Only the quote and the backslash get an escape, so the text must hold no line breaks: a
    // literal in single double quotes cannot span lines.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The shortest decimal that reads back as exactly this float, always with
// a decimal point or an exponent so Turtle reads it as a number with a
// fraction.
std::string decimal(float value) {
    char text[64];
    // Nine significant digits are enough to tell any two floats apart, so the loop ends with an
    // exact text for every finite value. 0.1f already passes with one digit, giving 0.1.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    // Whole numbers that came out with an exponent (6e+01) in plain form.
    if (std::strchr(text, 'e') && value == std::trunc(value) && std::fabs(value) < 1e7f)
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    std::string s = text;
    // A value of 1 prints as "1", which Turtle would read as an integer, so it becomes "1.0". 60
    // prints as "6e+01" and has already been rewritten as "60.0" above.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// The binary name goes in unescaped as a relative reference, so it must be a plain file name that
// is valid inside angle brackets.
std::string manifest(const std::string& binary) {
    std::ostringstream t;
    t << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
         "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    for (const PluginInfo* p : kPlugins) {
        t << "\n<" << p->uri << ">\n"
          << "    a lv2:Plugin ;\n"
          << "    lv2:binary <" << binary << "> ;\n"
          << "    rdfs:seeAlso <korvane.ttl> .\n";
    }
    return t.str();
}

// The symbol doubles as the fragment of the group's URI. writePlugin refers to the same groups as
// #in and #out, so the symbols passed here and those references must change together.
void writeGroup(std::ostringstream& t, const PluginInfo& p, const char* direction, const char* symbol,
                const char* name) {
    t << "\n<" << p.uri << "#" << symbol << ">\n"
      << "    a pg:" << direction << "Group , pg:" << p.groupType << " ;\n"
      << "    lv2:symbol " << quoted(symbol) << " ;\n"
      << "    rdfs:label " << quoted(name) << " .\n";
}

// The groups come first because each is a complete statement with its own full stop. The plug-in's
// statement then stays open from its type to the last port, and only the final " ." closes it.
void writePlugin(std::ostringstream& t, const PluginInfo& p) {
    writeGroup(t, p, "Input", "in", "Input");
    writeGroup(t, p, "Output", "out", "Output");
    t << "\n<" << p.uri << ">\n"
      << "    a lv2:Plugin , lv2:DynamicsPlugin , doap:Project ;\n"
      << "    doap:name " << quoted(p.name) << " ;\n"
      << "    rdfs:comment " << quoted(p.comment) << " ;\n"
      << "    doap:maintainer [ foaf:name " << quoted(kMaintainer) << " ] ;\n"
      << "    lv2:minorVersion " << kMinorVersion << " ;\n"
      << "    lv2:microVersion " << kMicroVersion << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
      << "    pg:mainInput <" << p.uri << "#in> ;\n"
      << "    pg:mainOutput <" << p.uri << "#out> ;\n"
      << "    lv2:port";
    // The first port follows lv2:port directly and later ones need a comma. The audio and gain
    // ports below always write the comma, which relies on the control table not being empty.
    const char* separator = " ";
    // The index comes from the table entry, while ControlPorts goes by position in the table, so
    // the two must agree.
    for (const ControlInfo& c : kControls) {
        t << separator << "[\n"
          << "        a lv2:InputPort , lv2:ControlPort ;\n"
          << "        lv2:index " << c.index << " ;\n"
          << "        lv2:symbol " << quoted(c.symbol) << " ;\n"
          << "        lv2:name " << quoted(c.name) << " ;\n"
          << "        lv2:default " << decimal(c.defaultValue) << " ;\n"
          << "        lv2:minimum " << decimal(c.minValue) << " ;\n"
          << "        lv2:maximum " << decimal(c.maxValue) << " ;\n"
          << "    ]";
        separator = " , ";
    }
    // Indexes continue after the controls: with four controls, the stereo plug-in's audio ports
    // are 4 to 7 and its gain change is 8, while the mono plug-in has 4, 5 and 6.
    for (uint32_t i = 0; i < p.numAudioPorts; ++i) {
        const AudioPortInfo& a = p.audio[i];
        t << " , [\n"
          << "        a lv2:" << (a.isInput ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
          << "        lv2:index " << kFirstAudioPort + i << " ;\n"
          << "        lv2:symbol " << quoted(a.symbol) << " ;\n"
          << "        lv2:name " << quoted(a.name) << " ;\n"
          << "        pg:group <" << p.uri << (a.isInput ? "#in" : "#out") << "> ;\n"
          << "        lv2:designation pg:" << a.designation << " ;\n"
          << "    ]";
    }
    const OutputControlInfo& g = kGainChangeOutput;
    t << " , [\n"
      << "        a lv2:OutputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << gainChangePort(p) << " ;\n"
      << "        lv2:symbol " << quoted(g.symbol) << " ;\n"
      << "        lv2:name " << quoted(g.name) << " ;\n"
      << "        lv2:minimum " << decimal(g.minValue) << " ;\n"
      << "        lv2:maximum " << decimal(g.maxValue) << " ;\n"
      << "        units:unit units:db ;\n"
      << "    ]";
    t << " .\n";
}

// The prefixes must precede their first use, and cover every one that writeGroup and writePlugin
// write.
std::string description() {
    std::ostringstream t;
    t << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
         "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
         "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
         "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
         "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
         "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n";
    for (const PluginInfo* p : kPlugins) writePlugin(t, *p);
    return t.str();
}

// Closing before the test flushes the stream, so a write that fails only at the end, as on a full
// disk, is reported too. The directory must already exist.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    if (!f) {
        std::fprintf(stderr, "korvane-lv2-descriptions: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-lv2-descriptions BUNDLE_DIR BINARY_FILE_NAME\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The && stops at the first failure, so korvane.ttl is not attempted when the manifest cannot
    // be written.
    const bool ok =
        writeFile(dir + "/manifest.ttl", manifest(argv[2])) && writeFile(dir + "/korvane.ttl", description());
    return ok ? 0 : 1;
}
