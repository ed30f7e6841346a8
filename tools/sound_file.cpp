/*
 * Moves interleaved frames between descriptors and libsndfile, with failures returned as false and
 * a one-line message. The reader owns its descriptor, while the writer borrows one and leaves it
 * open. Opening a writer fixes the encoding and size limit that later calls rely on; blocks then
 * go through writeFrames(), and close() finishes the header and reports late errors. The size is
 * checked again after closing, since that step can add bytes.
 */
#include "sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "atomic_output.h"
#include "output_container.h"

namespace korvane {

// The library handle goes first, since it still uses the descriptor; it was opened with SF_FALSE,
// so sf_close leaves the descriptor to be closed here. Both tests also cover an open() that failed
// halfway.
SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(file_);
    if (fd_ >= 0) ::close(fd_);
}

bool SoundReader::open(const std::string& path, std::string& error) {
    // Opened here, not by libsndfile, so that every name is a file's name:
    // libsndfile would take "-" for standard input.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    // A folder opens read-only without an error, so it has to be caught here.
    if (S_ISDIR(st.st_mode)) {
        error = path + ": is a folder";
        return false;
    }
    regular_ = S_ISREG(st.st_mode);
    SF_INFO info{};
    file_ = sf_open_fd(fd_, SFM_READ, &info, SF_FALSE);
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
    // libsndfile leaves a file it has parsed at the start of the samples.
    if (regular_) dataOffset_ = lseek(fd_, 0, SEEK_CUR);
    return true;
}

// Counts are in frames, so the buffer needs frames times channels samples: 512 stereo frames fill
// 1024. A short count can mean the end or a failure, and error() tells them apart.
int64_t SoundReader::read(float* interleaved, int64_t frames) { return sf_readf_float(file_, interleaved, frames); }

int64_t SoundReader::read(double* interleaved, int64_t frames) { return sf_readf_double(file_, interleaved, frames); }

std::string SoundReader::error() const {
    return sf_error(file_) == SF_ERR_NO_ERROR ? std::string() : std::string(sf_strerror(file_));
}

// Masks off the container bits, so a WAV with float samples is judged by the float part alone.
// Encodings not listed count as integer, which makes SoundWriter clip and replace non-finite
// samples.
bool isIntegerFormat(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS: return false;
        default: return true;
    }
}

// Keep returns the input's format unchecked. On failure output has already been changed, so it is
// usable only after true.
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
    // The container bits are kept and the sample encoding is replaced. Byte-order bits fall
    // outside both, so the container's default order applies.
    output.format = (input.format & SF_FORMAT_TYPEMASK) | subtype;
    SF_INFO check{};
    check.samplerate = output.sampleRate;
    check.channels = output.channels;
    check.format = output.format;
    if (!sf_format_check(&check)) {
        error = std::string("--format ") + sampleFormatName(wanted) + ": not possible in " +
                containerName(input.format) + " files";
        return false;
    }
    return true;
}

std::string containerName(int format) {
    SF_FORMAT_INFO major{};
    major.format = format & SF_FORMAT_TYPEMASK;
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major);
    return major.name != nullptr ? major.name : "this kind of";
}

SoundWriter::~SoundWriter() {
    if (file_ != nullptr) sf_close(file_);
}

bool SoundWriter::open(int fd, const std::string& name, const SoundFormat& format, std::string& error) {
    return open(fd, name, ContainerPlan::keep(format), error);
}

bool SoundWriter::open(int fd, const std::string& name, const ContainerPlan& plan, std::string& error) {
    name_ = name;
    fd_ = fd;
    channels_ = plan.format.channels;
    integer_ = isIntegerFormat(plan.format.format);
    byteLimit_ = plan.byteLimit;
    containerName_ = containerName(plan.format.format);
    SF_INFO info{};
    info.samplerate = plan.format.sampleRate;
    info.channels = plan.format.channels;
    info.format = plan.format.format;
    // SF_FALSE keeps the descriptor the caller's: it stays open after sf_close, which lets
    // withinLimit() still use it then.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        error = name + ": cannot write: " + sf_strerror(nullptr);
        return false;
    }
    // Before any sample: an RF64 file that ends small is written as WAV.
    if (plan.rf64AutoDowngrade) sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    // The PEAK chunk of float files carries the time of writing; without it
    // the same render gives the same bytes.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Integer files clip samples beyond full scale instead of wrapping them.
    if (integer_) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

namespace {

sf_count_t writeInterleaved(SNDFILE* file, const float* data, sf_count_t frames) {
    return sf_writef_float(file, data, frames);
}
sf_count_t writeInterleaved(SNDFILE* file, const double* data, sf_count_t frames) {
    return sf_writef_double(file, data, frames);
}

}  // namespace

// Float encodings go straight from the caller's buffer. For integer ones, a block such as 0.5,
// NaN, infinity is copied and written as 0.5, 0, 0; a block of finite samples is written without a
// copy.
template <class Sample>
bool SoundWriter::writeFrames(const Sample* interleaved, int64_t frames, std::string& error) {
    const Sample* data = interleaved;
    if (integer_) {
        // A NaN has no value to clip to; 0 is written instead.
        const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
        size_t first = 0;
        while (first < count && std::isfinite(interleaved[first])) ++first;
        if (first < count) {
            // The scratch buffer matching Sample is a member, so its storage is reused from block
            // to block. The choice must be if constexpr, as the other branch would return the
            // wrong vector type.
            std::vector<Sample>& finite = [this]() -> std::vector<Sample>& {
                if constexpr (std::is_same_v<Sample, float>)
                    return finiteF_;
                else
                    return finiteD_;
            }();
            finite.assign(interleaved, interleaved + count);
            for (size_t i = first; i < count; ++i)
                if (!std::isfinite(finite[i])) finite[i] = Sample(0);
            data = finite.data();
        }
    }
    if (writeInterleaved(file_, data, frames) != frames) {
        error = name_ + ": cannot write: " + sf_strerror(file_);
        return false;
    }
    return withinLimit(error);
}

bool SoundWriter::write(const float* interleaved, int64_t frames, std::string& error) {
    return writeFrames(interleaved, frames, error);
}

bool SoundWriter::write(const double* interleaved, int64_t frames, std::string& error) {
    return writeFrames(interleaved, frames, error);
}

// Measures the real file through the descriptor, header included. A limit of 0 turns the check
// off, a failing fstat counts as within the limit, and a file of exactly byteLimit_ bytes passes.
bool SoundWriter::withinLimit(std::string& error) {
    struct stat st;
    if (byteLimit_ == 0 || fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) <= byteLimit_) return true;
    error = name_ + ": the output passed " + byteCountText(byteLimit_) + ", more than " + containerName_ +
            " files can hold; nothing was written";
    return false;
}

// The error code and text are fetched before sf_close, which frees the handle they come from.
// Clearing file_ keeps the destructor from closing twice and makes a second call succeed at once.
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
    return withinLimit(error);
}

// channels must not be 0, and samples left over after the last whole frame are not written. The &&
// chain stops at the first failure, so commit is reached only after close has completed the file.
bool writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
                   std::string& error) {
    SoundFormat format;
    format.sampleRate = sampleRate;
    format.channels = channels;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    AtomicOutput out;
    SoundWriter writer;
    return out.begin(path, error) && writer.open(out.fd(), path, format, error) &&
           writer.write(interleaved.data(), static_cast<int64_t>(interleaved.size()) / channels, error) &&
           writer.close(error) && out.commit(error);
}

}  // namespace korvane
