/*
 * Decides whether an output's container can hold the render. planContainer starts from the plan
 * that keep makes, estimates the file's size from the frame count and bytesPerSample, and either
 * keeps the format, switches a WAV to RF64 or refuses with a reason in which byteCountText prints
 * the sizes. When the size cannot be worked out ahead and RF64 is no way out, byteLimit stays set
 * for the writer.
 */
#include "output_container.h"

#include <sndfile.h>

#include <cstdio>

namespace korvane {
namespace {

// Room for the header and the chunks around the samples.
constexpr uint64_t kHeaderAllowance = 4096;

// Containers whose sizes are 64-bit, or that keep no size at all.
bool holdsMoreThanClassic(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_RAW:
        case SF_FORMAT_W64:
        case SF_FORMAT_RF64:
        case SF_FORMAT_CAF:
        case SF_FORMAT_FLAC:
        case SF_FORMAT_OGG:
        case SF_FORMAT_MPEG: return true;
        default: return false;
    }
}

}  // namespace

std::string byteCountText(uint64_t bytes) {
    char text[48];
    // 4800004096 prints as 4.47 GiB, while 1073741823, one below the threshold, stays in exact
    // bytes.
    if (bytes >= (uint64_t{1} << 30))
        std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / static_cast<double>(1u << 30));
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

int bytesPerSample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: return 1;
        case SF_FORMAT_PCM_16: return 2;
        case SF_FORMAT_PCM_24: return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: return 4;
        case SF_FORMAT_DOUBLE: return 8;
        default: return 0;
    }
}

ContainerPlan ContainerPlan::keep(const SoundFormat& format) {
    ContainerPlan plan;
    plan.format = format;
    plan.byteLimit = holdsMoreThanClassic(format.format) ? 0 : kClassicFileLimit;
    return plan;
}

bool planContainer(const SoundFormat& format, int64_t frames, const std::string& output, ContainerPlan& plan,
                   std::string& error, uint64_t limit) {
    plan = ContainerPlan::keep(format);
    if (plan.byteLimit == 0) return true;
    // The caller's limit replaces the one keep set, after the containers without a limit have
    // left.
    plan.byteLimit = limit;
    const uint64_t sampleBytes = static_cast<uint64_t>(bytesPerSample(format.format));
    // A compressed encoding has no fixed sample size, so its frame count alone does not make the
    // size known.
    const bool known = frames >= 0 && sampleBytes > 0;
    // Every frame takes at least a byte, so a count above the limit never fits.
    const uint64_t n = known ? static_cast<uint64_t>(frames) : 0;
    // Testing n first keeps the product far from 64-bit overflow. 800000000 stereo 24-bit frames
    // need 800000000 * 2 * 3 + 4096 = 4800004096 bytes, over the default limit.
    const uint64_t needed = n > limit ? 0 : n * static_cast<uint64_t>(format.channels) * sampleBytes + kHeaderAllowance;
    if (known && n <= limit && needed <= limit) return true;
    const int major = format.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) {
        SF_INFO rf64{};
        rf64.samplerate = format.sampleRate;
        rf64.channels = format.channels;
        rf64.format = SF_FORMAT_RF64 | (format.format & SF_FORMAT_SUBMASK);
        // libsndfile is asked whether RF64 takes this encoding; if not, the WAV goes on like any
        // other container.
        if (sf_format_check(&rf64)) {
            plan.format.format = rf64.format;
            plan.rf64AutoDowngrade = true;
            plan.byteLimit = 0;
            return true;
        }
    }
    if (known) {
        error = output + ": the render needs " +
                (n > limit ? "more than " + byteCountText(limit) : byteCountText(needed)) + ", more than " +
                containerName(format.format) + " files can hold; a smaller --format may fit";
        return false;
    }
    return true;  // not known ahead: the writer stops at the limit
}

}  // namespace korvane
