// The built library as a host loads it: found by its exported names, and
// giving the same audio through each as the code linked into the tests;
// and the bundle's registration naming the factory and the unit's version.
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
#include "product_identity.h"
#include "reference_channel.h"
#if !defined(KORVANE_AU_AUSDK)
#include "component_calls.h"
#endif

namespace au_test {
namespace {

// Holds one handle for its lifetime and unloads in the destructor. Pointers got from function()
// die with it, so the tests declare it before anything that calls into the library.
class Library {
public:
    explicit Library(const char* path) {
#if defined(_WIN32)
        std::string windowsPath = path;
        if (!windowsPath.empty() && windowsPath[0] == '/') windowsPath = "Z:" + windowsPath;  // Wine's root drive
        // "/build/a.dll" has become "Z:/build/a.dll" by now and ends as "Z:\build\a.dll"; a
        // relative path only has its slashes turned.
        for (char& ch : windowsPath)
            if (ch == '/') ch = '\\';
        mHandle = LoadLibraryA(windowsPath.c_str());
#else
        // RTLD_NOW resolves every function reference here, so an unresolved one fails the load and
        // not a later render. RTLD_LOCAL keeps the exports from serving libraries loaded
        // afterwards.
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
    // Gives null for a name the library does not export. Check loaded() first: where RTLD_DEFAULT
    // is null, dlsym on a null handle searches the running program and could find the linked
    // function instead. The cast is unchecked, so Function must match the export's real signature.
    template <class Function>
    Function function(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(mHandle), name)));
#else
        return reinterpret_cast<Function>(dlsym(mHandle, name));
#endif
    }

private:
    void* mHandle = nullptr;
};

// Both sides of a comparison go through this one sequence, so only the way in differs between
// them.
RenderResult renderThrough(std::unique_ptr<UnitCalls> calls) {
    Host host(std::move(calls));
    EXPECT_EQ(host.open(), noErr);
    for (AudioUnitParameterID id = 0; id < 4; ++id)
        EXPECT_EQ(host.setParameter(id, korvane::controlValue(kActiveControls, static_cast<int>(id))), noErr);
    EXPECT_EQ(host.setFormats(2, 2, kInterleavedKernels), noErr);
    // Reseeded for each render, so whatever is drawn from this program's std::rand starts from the
    // same point both times.
    std::srand(151);
    EXPECT_EQ(host.initialize(), noErr);
    RenderOptions options;
    // Must be the flag given to setFormats, or the buffers would not have the layout agreed on.
    options.interleaved = kInterleavedKernels;
    return host.render(channelSines(2, 700), options);
}

// The statuses are asserted first, so outputs are indexed only after both renders succeeded.
void expectSameOutput(const RenderResult& fromLibrary, const RenderResult& linked) {
    ASSERT_EQ(fromLibrary.status, noErr);
    ASSERT_EQ(linked.status, noErr);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(bitsOf(fromLibrary.output[c]), bitsOf(linked.output[c]));
}

TEST(SharedLibraryTest, LoadedFactoryRendersLikeTheLinkedOne) {
    Library library(KORVANE_AU_LIBRARY);
    ASSERT_TRUE(library.loaded()) << KORVANE_AU_LIBRARY;
    const auto factory = library.function<AudioComponentFactoryFunction>("KorvaneMonoFactory");
    ASSERT_NE(factory, nullptr);
    expectSameOutput(renderThrough(std::make_unique<PlugInCalls>(factory, kKorvaneDescription)),
                     renderThrough(callsFor(WayIn::kFactory)));
}

#if defined(KORVANE_AU_AUSDK)
// The load is asserted first, so the null can only mean that the name is not exported.
TEST(SharedLibraryTest, CurrentLibraryBuildHasNoComponentEntry) {
    Library library(KORVANE_AU_LIBRARY);
    ASSERT_TRUE(library.loaded()) << KORVANE_AU_LIBRARY;
    EXPECT_EQ(library.function<void (*)()>("KorvaneMonoEntry"), nullptr);
}
#else
TEST(SharedLibraryTest, LoadedEntryRendersLikeTheLinkedOne) {
    using EntryFunction = ComponentResult (*)(ComponentParameters*, KorvaneMono*);
    Library library(KORVANE_AU_LIBRARY);
    ASSERT_TRUE(library.loaded()) << KORVANE_AU_LIBRARY;
    const auto loaded = library.function<EntryFunction>("KorvaneMonoEntry");
    ASSERT_NE(loaded, nullptr);
    const auto factory = library.function<AudioComponentFactoryFunction>("KorvaneMonoFactory");
    // Adapts the exported signature, which takes a typed object pointer, to the untyped one of
    // Entry. It captures a pointer into the library, so it is usable only while library lives.
    const Entry entry = [loaded](ComponentParameters* p, void* o) { return loaded(p, static_cast<KorvaneMono*>(o)); };
    expectSameOutput(renderThrough(std::make_unique<ComponentCalls>(entry, factory, kKorvaneDescription)),
                     renderThrough(callsFor(WayIn::kComponentEntry)));
}
#endif

// The text of <type>...</type> right after <key>key</key>, blanks between.
std::string plistValue(const std::string& plist, const std::string& key, const std::string& type) {
    // The tags are part of the search, so looking for "type" does not stop at "subtype".
    const std::string keyTag = "<key>" + key + "</key>";
    std::size_t at = plist.find(keyTag);
    if (at == std::string::npos) return "(missing)";
    at = plist.find_first_not_of(" \t\r\n", at + keyTag.size());
    const std::string open = "<" + type + ">";
    // Only the element directly after the key counts: a value of another type gives "(missing)"
    // and not a later match. An empty element gives an empty string.
    if (at == std::string::npos || plist.compare(at, open.size(), open) != 0) return "(missing)";
    at += open.size();
    const std::size_t end = plist.find("</" + type + ">", at);
    return end == std::string::npos ? "(missing)" : plist.substr(at, end - at);
}

TEST(BundleRegistrationTest, NamesTheFactoryAndTheUnitsVersion) {
    std::ifstream file(KORVANE_AU_INFO_PLIST);
    ASSERT_TRUE(file.good()) << KORVANE_AU_INFO_PLIST;
    std::stringstream text;
    text << file.rdbuf();
    const std::string plist = text.str();
    // Every current macOS opens a unit only through its factory function.
    EXPECT_EQ(plistValue(plist, "factoryFunction", "string"), "KorvaneMonoFactory");
    EXPECT_EQ(plistValue(plist, "type", "string"), "aufx");
    EXPECT_EQ(plistValue(plist, "version", "integer"), std::to_string(kKorvaneMonoVersion));
    EXPECT_EQ(plistValue(plist, "CFBundleShortVersionString", "string"), korvane::product::kVersionText);
    const std::string subtype = plistValue(plist, "subtype", "string");
    const std::string manufacturer = plistValue(plist, "manufacturer", "string");
    EXPECT_EQ(subtype.size(), 4u);
    // "(missing)" has nine characters, so an absent code fails the length checks too.
    ASSERT_EQ(manufacturer.size(), 4u);
    // Codes made only of lower-case letters are the platform maker's.
    EXPECT_NE(manufacturer.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << manufacturer;
    // Ties the linked description to the same literal the next line expects in the plist, so the
    // two cannot drift apart unnoticed.
    EXPECT_EQ(fourCC("Krvm"), kKorvaneDescription.componentSubType);
    EXPECT_EQ(subtype, "Krvm");
    EXPECT_EQ(manufacturer, "Msgt");
}

}  // namespace
}  // namespace au_test
