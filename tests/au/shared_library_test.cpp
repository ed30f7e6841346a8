// The built library as a host loads it: found by its one exported name,
// and giving the same audio as the entry linked into the tests; and the
// bundle's registration naming that entry and the unit's version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "au_host.h"
#include "korvane_mono.h"
#include "reference_channel.h"

namespace au_test {
namespace {

using EntryFunction = ComponentResult (*)(ComponentParameters*, KorvaneMono*);

class Library {
public:
    explicit Library(const char* path) {
#if defined(_WIN32)
        std::string windowsPath = path;
        if (!windowsPath.empty() && windowsPath[0] == '/') windowsPath = "Z:" + windowsPath;  // Wine's root drive
        for (char& ch : windowsPath)
            if (ch == '/') ch = '\\';
        mHandle = LoadLibraryA(windowsPath.c_str());
#else
        mHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~Library() {
#if defined(_WIN32)
        if (mHandle) FreeLibrary(static_cast<HMODULE>(mHandle));
#else
        if (mHandle) dlclose(mHandle);
#endif
    }
    bool loaded() const { return mHandle != nullptr; }
    EntryFunction entry(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<EntryFunction>(
            reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(mHandle), name)));
#else
        return reinterpret_cast<EntryFunction>(dlsym(mHandle, name));
#endif
    }

private:
    void* mHandle = nullptr;
};

RenderResult renderThrough(Entry entry) {
    Host host(std::move(entry));
    EXPECT_EQ(host.open(), noErr);
    for (AudioUnitParameterID id = 0; id < 4; ++id)
        EXPECT_EQ(host.setParameter(id, korvane::controlValue(kActiveControls, static_cast<int>(id))), noErr);
    EXPECT_EQ(host.setFormats(2, 2, true), noErr);
    std::srand(151);
    EXPECT_EQ(host.initialize(), noErr);
    RenderOptions options;
    options.interleaved = true;
    return host.render(channelSines(2, 700), options);
}

TEST(SharedLibraryTest, LoadedEntryRendersLikeTheLinkedOne) {
    Library library(KORVANE_AU_LIBRARY);
    ASSERT_TRUE(library.loaded()) << KORVANE_AU_LIBRARY;
    const EntryFunction loaded = library.entry("KorvaneMonoEntry");
    ASSERT_NE(loaded, nullptr);
    const RenderResult fromLibrary =
        renderThrough([loaded](ComponentParameters* p, void* o) { return loaded(p, static_cast<KorvaneMono*>(o)); });
    const RenderResult linked = renderThrough(korvaneMonoEntry());
    ASSERT_EQ(fromLibrary.status, noErr);
    ASSERT_EQ(linked.status, noErr);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(bitsOf(fromLibrary.output[c]), bitsOf(linked.output[c]));
}

// The text of <type>...</type> right after <key>key</key>, blanks between.
std::string plistValue(const std::string& plist, const std::string& key, const std::string& type) {
    const std::string keyTag = "<key>" + key + "</key>";
    std::size_t at = plist.find(keyTag);
    if (at == std::string::npos) return "(missing)";
    at = plist.find_first_not_of(" \t\r\n", at + keyTag.size());
    const std::string open = "<" + type + ">";
    if (at == std::string::npos || plist.compare(at, open.size(), open) != 0) return "(missing)";
    at += open.size();
    const std::size_t end = plist.find("</" + type + ">", at);
    return end == std::string::npos ? "(missing)" : plist.substr(at, end - at);
}

TEST(BundleRegistrationTest, NamesTheEntryAndTheUnitsVersion) {
    std::ifstream file(KORVANE_AU_INFO_PLIST);
    ASSERT_TRUE(file.good()) << KORVANE_AU_INFO_PLIST;
    std::stringstream text;
    text << file.rdbuf();
    const std::string plist = text.str();
    EXPECT_EQ(plistValue(plist, "factoryFunction", "string"), "KorvaneMonoEntry");
    EXPECT_EQ(plistValue(plist, "type", "string"), "aufx");
    EXPECT_EQ(plistValue(plist, "version", "integer"), std::to_string(kKorvaneMonoVersion));
    const std::string subtype = plistValue(plist, "subtype", "string");
    const std::string manufacturer = plistValue(plist, "manufacturer", "string");
    EXPECT_EQ(subtype.size(), 4u);
    ASSERT_EQ(manufacturer.size(), 4u);
    // Codes made only of lower-case letters are the platform maker's.
    EXPECT_NE(manufacturer.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << manufacturer;
    EXPECT_EQ(fourCharCode("Krvm"), kKorvaneDescription.componentSubType);
    EXPECT_EQ(subtype, "Krvm");
    EXPECT_EQ(manufacturer, "Msgt");
}

}  // namespace
}  // namespace au_test
