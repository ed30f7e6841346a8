// Outputs past the 4 GiB that 32-bit container sizes can describe, tested
// with a small limit standing in for it: the container each output gets,
// the writer that stops at the limit, and RF64 that stays plain WAV while
// small. (A real 8.9 GB render is too large for a test run.)
#include "output_container.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <vector>

#include "sound_files.h"
#include "tool_runner.h"

namespace korvane {
namespace {

using testing::TempFolder;

constexpr uint64_t kLimit = 100000;  // stands for 4 GiB

SoundFormat formatOf(int format, int channels = 2) { return SoundFormat{0, 48000, channels, format}; }

struct PlanCase {
    const char* name;
    int format;
    int64_t frames;  // negative: not known before reading
    bool accepted;
    int openedAs;  // the format the file is opened with
    bool autoDowngrade;
    uint64_t byteLimit;
};

TEST(OutputContainer, EachOutputGetsAContainerThatHoldsIt) {
    // 2 channels of 16 bits: 4 bytes a frame; the header allowance is 4096.
    const PlanCase cases[] = {
        {"SmallWavAsItIs", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 20000, true, SF_FORMAT_WAV | SF_FORMAT_PCM_16, false,
         kLimit},
        {"LargeWavAsRf64", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 30000, true, SF_FORMAT_RF64 | SF_FORMAT_PCM_16, true, 0},
        {"StreamedWavAsRf64", SF_FORMAT_WAV | SF_FORMAT_FLOAT, -1, true, SF_FORMAT_RF64 | SF_FORMAT_FLOAT, true, 0},
        {"LargeWavexAsRf64", SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE, 30000, true, SF_FORMAT_RF64 | SF_FORMAT_DOUBLE, true,
         0},
        {"AdpcmWavGuarded", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1000000, true, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM,
         false, kLimit},
        {"LargeAiffRefused", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 30000, false, 0, false, 0},
        {"HugeFrameCountRefused", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, int64_t{1} << 62, false, 0, false, 0},
        {"StreamedAiffGuarded", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, -1, true, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false,
         kLimit},
        {"SmallAiffGuarded", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1000, true, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false,
         kLimit},
        {"W64NoLimit", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 30000, true, SF_FORMAT_W64 | SF_FORMAT_PCM_16, false, 0},
        {"FlacNoLimit", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 30000, true, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false, 0},
        {"CafNoLimit", SF_FORMAT_CAF | SF_FORMAT_FLOAT, -1, true, SF_FORMAT_CAF | SF_FORMAT_FLOAT, false, 0},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerPlan plan;
        std::string error;
        const bool accepted = planContainer(formatOf(c.format), c.frames, "out", plan, error, kLimit);
        ASSERT_EQ(accepted, c.accepted) << error;
        if (!accepted) {
            EXPECT_NE(error.find("out: the render needs "), std::string::npos) << error;
            EXPECT_NE(error.find("more than AIFF"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(plan.format.format, c.openedAs);
        EXPECT_EQ(plan.rf64AutoDowngrade, c.autoDowngrade);
        EXPECT_EQ(plan.byteLimit, c.byteLimit);
    }
}

int openTemporary(const TempFolder& dir, const std::string& name) {
    return ::open((dir / name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// A container whose size was not known ahead stops at the limit with a
// clear reason, before its header could wrap.
TEST(OutputContainer, WriterStopsAtTheLimit) {
    TempFolder dir;
    const int fd = openTemporary(dir, "out.aiff");
    ASSERT_GE(fd, 0);
    ContainerPlan plan = ContainerPlan::keep(formatOf(SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    plan.byteLimit = kLimit;
    SoundWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(fd, "out.aiff", plan, error)) << error;
    const std::vector<float> block(2 * 4096, 0.25f);
    int64_t written = 0;
    bool ok = true;
    while (ok && written < 100000) {
        ok = writer.write(block.data(), 4096, error);
        written += 4096;
    }
    EXPECT_FALSE(ok);
    EXPECT_LE(written * 4, int64_t{2} * static_cast<int64_t>(kLimit));  // stopped at the first block past it
    EXPECT_NE(error.find("out.aiff: the output passed 100000 bytes, more than AIFF"), std::string::npos) << error;
    ::close(fd);
}

// RF64 with the fall-back: a small file ends as plain WAV with the samples
// written, readable by any WAV reader.
TEST(OutputContainer, SmallRf64FileEndsAsPlainWav) {
    TempFolder dir;
    const int fd = openTemporary(dir, "out.wav");
    ASSERT_GE(fd, 0);
    ContainerPlan plan;
    std::string error;
    ASSERT_TRUE(planContainer(formatOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT), -1, "out.wav", plan, error));
    ASSERT_TRUE(plan.rf64AutoDowngrade);
    std::vector<float> samples(2 * 1000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 200) / 200.0f - 0.5f;
    SoundWriter writer;
    ASSERT_TRUE(writer.open(fd, "out.wav", plan, error)) << error;
    ASSERT_TRUE(writer.write(samples.data(), 1000, error)) << error;
    ASSERT_TRUE(writer.close(error)) << error;
    ::close(fd);
    EXPECT_EQ(testing::readBytes(dir / "out.wav").substr(0, 4), "RIFF");
    const testing::Sound back = testing::readSound(dir / "out.wav");
    EXPECT_EQ(back.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAVEX);
    ASSERT_EQ(back.samples.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(back.samples[i], samples[i]) << i;
}

}  // namespace
}  // namespace korvane
