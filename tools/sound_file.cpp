#include "sound_file.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace korvane {

SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(file_);
}

bool SoundReader::open(const std::string& path, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + ": is a folder";
        return false;
    }
    SF_INFO info{};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (file_ == nullptr) {
        // libsndfile's message for unreadable files names the system error.
        const int code = sf_error(nullptr);
        error = path +
                (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE
                     ? ": not an audio file libsndfile can read: "
                     : ": cannot read: ") +
                sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        error = path + ": not an audio file libsndfile can read: no channels or no sample rate";
        return false;
    }
    format_ = {info.frames, info.samplerate, info.channels, info.format};
    return true;
}

int64_t SoundReader::read(float* interleaved, int64_t frames) { return sf_readf_float(file_, interleaved, frames); }

int64_t SoundReader::read(double* interleaved, int64_t frames) { return sf_readf_double(file_, interleaved, frames); }

std::string SoundReader::error() const {
    return sf_error(file_) == SF_ERR_NO_ERROR ? std::string() : std::string(sf_strerror(file_));
}

bool isIntegerFormat(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS: return false;
        default: return true;
    }
}

bool outputFormat(const SoundFormat& input, SampleFormat wanted, SoundFormat& output, std::string& error) {
    output = input;
    int subtype = 0;
    switch (wanted) {
        case SampleFormat::Keep: return true;
        case SampleFormat::Pcm16: subtype = SF_FORMAT_PCM_16; break;
        case SampleFormat::Pcm24: subtype = SF_FORMAT_PCM_24; break;
        case SampleFormat::Pcm32: subtype = SF_FORMAT_PCM_32; break;
        case SampleFormat::Float32: subtype = SF_FORMAT_FLOAT; break;
        case SampleFormat::Float64: subtype = SF_FORMAT_DOUBLE; break;
    }
    output.format = (input.format & SF_FORMAT_TYPEMASK) | subtype;
    SF_INFO check{};
    check.samplerate = output.sampleRate;
    check.channels = output.channels;
    check.format = output.format;
    if (!sf_format_check(&check)) {
        SF_FORMAT_INFO major{};
        major.format = input.format & SF_FORMAT_TYPEMASK;
        sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major);
        error = std::string("--format ") + sampleFormatName(wanted) + ": not possible in " +
                (major.name != nullptr ? major.name : "this kind of") + " files";
        return false;
    }
    return true;
}

SoundWriter::~SoundWriter() {
    if (file_ != nullptr) sf_close(file_);
}

bool SoundWriter::open(int fd, const std::string& name, const SoundFormat& format, std::string& error) {
    name_ = name;
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = format.format;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        error = name + ": cannot write: " + sf_strerror(nullptr);
        return false;
    }
    // The PEAK chunk of float files carries the time of writing; without it
    // the same render gives the same bytes.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Integer files clip samples beyond full scale instead of wrapping them.
    if (isIntegerFormat(format.format)) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool SoundWriter::write(const float* interleaved, int64_t frames, std::string& error) {
    if (sf_writef_float(file_, interleaved, frames) != frames) {
        error = name_ + ": cannot write: " + sf_strerror(file_);
        return false;
    }
    return true;
}

bool SoundWriter::write(const double* interleaved, int64_t frames, std::string& error) {
    if (sf_writef_double(file_, interleaved, frames) != frames) {
        error = name_ + ": cannot write: " + sf_strerror(file_);
        return false;
    }
    return true;
}

bool SoundWriter::close(std::string& error) {
    if (file_ == nullptr) return true;
    sf_write_sync(file_);
    const int code = sf_error(file_);
    std::string why = code != SF_ERR_NO_ERROR ? sf_strerror(file_) : "";
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (code != SF_ERR_NO_ERROR || closed != 0) {
        error = name_ + ": cannot write: " + (why.empty() ? sf_error_number(closed) : why);
        return false;
    }
    return true;
}

}  // namespace korvane
