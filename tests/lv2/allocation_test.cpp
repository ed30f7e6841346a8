// run() and connect_port() allocate nothing. This executable replaces malloc
// (glibc) and operator new and counts every allocation, the plug-in
// library's included: its calls bind to these definitions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "controls.h"
#include "plugin_description.h"
#include "plugin_library.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void __libc_free(void* p);

namespace {
std::atomic<long> allocations{0};
}  // namespace

extern "C" void* malloc(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
extern "C" void free(void* p) { __libc_free(p); }

void* operator new(size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace {

using namespace korvane;

TEST(Lv2Allocation, RunAndConnectPortAllocateNothing) {
    const float settings[][kNumControls] = {
        {1.0f, 0.382f, 0.618f, 1.0f}, {0.3f, 0.0f, 0.9f, 1.0f}, {0.5f, 1.0f, 0.0f, 0.2f}, {-1.0f, 2.0f, 0.5f, 0.7f}};
    for (const lv2::PluginInfo* info : lv2::kPlugins) {
        SCOPED_TRACE(info->name);
        // The counter sees the plug-in's own allocations.
        const long beforeInstance = allocations.load();
        korvane::testing::PluginInstance plugin(korvane::testing::findDescriptor(info->uri), 48000.0);
        ASSERT_TRUE(plugin);
        ASSERT_GT(allocations.load(), beforeInstance);
        plugin.activate();

        std::vector<float> buffers(4 * 4096, 0.25f);
        float controls[kNumControls] = {};
        const long before = allocations.load();
        for (const auto& s : settings) {
            for (int i = 0; i < kNumControls; ++i) {
                controls[i] = s[i];
                plugin.connect(static_cast<uint32_t>(i), &controls[i]);
            }
            for (uint32_t p = 0; p < info->numAudioPorts; ++p)
                plugin.connect(lv2::kFirstAudioPort + p, buffers.data() + 4096 * p);
            for (uint32_t frames : {1u, 64u, 4096u, 0u}) plugin.run(frames);
        }
        EXPECT_EQ(allocations.load() - before, 0);
    }
}

}  // namespace
