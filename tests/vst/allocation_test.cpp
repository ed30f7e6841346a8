// Processing allocates nothing. This executable replaces operator new and
// malloc (glibc) and counts every allocation, the plug-in library's included:
// its calls bind to these definitions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "test_host.h"
#include "test_signal.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void __libc_free(void* p);

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> failAllocations{false};
}  // namespace

extern "C" void* malloc(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return failAllocations.load(std::memory_order_relaxed) ? nullptr : __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return failAllocations.load(std::memory_order_relaxed) ? nullptr : __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return failAllocations.load(std::memory_order_relaxed) ? nullptr : __libc_realloc(p, size);
}
extern "C" void free(void* p) {
    __libc_free(p);
}

void* operator new(size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}

namespace {

using vsthost::Plugin;

TEST(Allocation, ProcessingAllocatesNothing) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin->dispatch(effMainsChanged, 0, 1);
    const int frames = 512;
    vsthost::StereoBuffers b(frames, 1, 0.7f);
    const float settings[][4] = {
        {1.0f, 0.382f, 0.618f, 1.0f}, {0.3f, 0.1f, 0.9f, 1.0f}, {0.5f, 1.0f, 0.0f, 0.2f}};

    // The counter sees the plug-in's own allocations.
    const long before = allocations.load();
    ASSERT_EQ(plugin->getChunk().size(), 16u);
    ASSERT_GT(allocations.load(), before);

    for (const auto& s : settings) {
        for (int i = 0; i < 4; ++i) plugin->setParameter(i, s[i]);
        const long start = allocations.load();
        for (int block = 0; block < 20; ++block) {
            plugin->process(b.in, b.out, frames);
            plugin->process(b.din, b.dout, frames);
        }
        EXPECT_EQ(allocations.load() - start, 0) << "A=" << s[0];
    }
}

// Answers the version without allocating (the shared test callback logs).
VstIntPtr VSTCALLBACK quietCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// When memory runs out the entry answers null and getChunk answers 0.
TEST(Allocation, OutOfMemoryGivesNoInstanceAndNoChunk) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    VstPluginMainProc entry = vsthost::PluginLibrary::instance().entry("VSTPluginMain");
    ASSERT_TRUE(entry);
    void* data = &plugin;
    failAllocations = true;
    AEffect* none = entry(quietCallback);
    const VstIntPtr size = plugin->dispatch(effGetChunk, 0, 0, &data);
    failAllocations = false;
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(plugin->getChunk().size(), 16u);
}

}  // namespace
