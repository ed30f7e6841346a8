// Reading and writing audio files through libsndfile, as interleaved frames
// of 32-bit or 64-bit samples.
#pragma once

#include <cstdint>
#include <string>

#include "render_options.h"

typedef struct sf_private_tag SNDFILE;

namespace korvane {

struct SoundFormat {
    int64_t frames = 0;
    int sampleRate = 0;
    int channels = 0;
    int format = 0;  // libsndfile's major type | subtype
};

class SoundReader {
public:
    SoundReader() = default;
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    // False and a one-line reason naming the path if the file is missing,
    // unreadable or not audio libsndfile knows.
    bool open(const std::string& path, std::string& error);
    const SoundFormat& format() const { return format_; }

    // Reads up to frames frames; returns the number read (0 at the end).
    int64_t read(float* interleaved, int64_t frames);
    int64_t read(double* interleaved, int64_t frames);
    // The last read error, empty if none.
    std::string error() const;

private:
    SNDFILE* file_ = nullptr;
    SoundFormat format_;
};

class SoundWriter {
public:
    SoundWriter() = default;
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Writes into the open descriptor fd (which stays the caller's). name is
    // used in messages only.
    bool open(int fd, const std::string& name, const SoundFormat& format, std::string& error);
    bool write(const float* interleaved, int64_t frames, std::string& error);
    bool write(const double* interleaved, int64_t frames, std::string& error);
    // Finishes the header; the file is complete after this.
    bool close(std::string& error);

private:
    SNDFILE* file_ = nullptr;
    std::string name_;
};

// The output format: input's format with the sample encoding that --format
// asks for. False and a reason when the container cannot hold it.
bool outputFormat(const SoundFormat& input, SampleFormat wanted, SoundFormat& output, std::string& error);

// True for integer sample encodings, where out-of-range samples are clipped.
bool isIntegerFormat(int format);

}  // namespace korvane
