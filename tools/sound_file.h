// Reading and writing audio files through libsndfile, as interleaved frames
// of 32-bit or 64-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render_options.h"

typedef struct sf_private_tag SNDFILE;

namespace korvane {

struct SoundFormat {
    int64_t frames = 0;
    int sampleRate = 0;
    int channels = 0;
    int format = 0;  // libsndfile's major type | subtype
};

struct ContainerPlan;

class SoundReader {
public:
    SoundReader() = default;
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    // False and a one-line reason naming the path if the file is missing,
    // unreadable or not audio libsndfile knows. The path is always a file's
    // name ("-" too); a pipe is read as it streams.
    bool open(const std::string& path, std::string& error);
    const SoundFormat& format() const { return format_; }
    // A regular file: its frame count is known before reading.
    bool isRegularFile() const { return regular_; }
    // The open descriptor, and where the samples start in it (-1 unknown).
    int fd() const { return fd_; }
    int64_t dataOffset() const { return dataOffset_; }

    // Reads up to frames frames; returns the number read (0 at the end).
    int64_t read(float* interleaved, int64_t frames);
    int64_t read(double* interleaved, int64_t frames);
    // The last read error, empty if none.
    std::string error() const;

private:
    SNDFILE* file_ = nullptr;
    int fd_ = -1;
    bool regular_ = false;
    int64_t dataOffset_ = -1;
    SoundFormat format_;
};

class SoundWriter {
public:
    SoundWriter() = default;
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Writes into the open descriptor fd (which stays the caller's), in the
    // container the plan says (output_container.h); the first form keeps
    // format as it is. name is used in messages only.
    bool open(int fd, const std::string& name, const SoundFormat& format, std::string& error);
    bool open(int fd, const std::string& name, const ContainerPlan& plan, std::string& error);
    // Integer encodings write NaN and infinite samples as 0; float ones
    // keep them. Fails once the file passes its container's size limit.
    bool write(const float* interleaved, int64_t frames, std::string& error);
    bool write(const double* interleaved, int64_t frames, std::string& error);
    // Finishes the header; the file is complete after this.
    bool close(std::string& error);

private:
    template <class Sample>
    bool writeFrames(const Sample* interleaved, int64_t frames, std::string& error);
    bool withinLimit(std::string& error);

    SNDFILE* file_ = nullptr;
    int fd_ = -1;
    std::string name_;
    int channels_ = 0;
    bool integer_ = false;
    uint64_t byteLimit_ = 0;
    std::string containerName_;
    std::vector<float> finiteF_;  // a block with its non-finite samples set to 0
    std::vector<double> finiteD_;
};

// The output format: input's format with the sample encoding that --format
// asks for. False and a reason when the container cannot hold it.
bool outputFormat(const SoundFormat& input, SampleFormat wanted, SoundFormat& output, std::string& error);

// True for integer sample encodings, where out-of-range samples are clipped.
bool isIntegerFormat(int format);

// Writes interleaved 32-bit float frames as a WAV file, whole, through a
// temporary beside it (atomic_output.h): the target is replaced only when
// the file is complete.
bool writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
                   std::string& error);

// The container's name as libsndfile gives it ("WAV (Microsoft)").
std::string containerName(int format);

}  // namespace korvane
