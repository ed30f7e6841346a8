#include "input_extent.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output_container.h"

namespace korvane {
namespace {

uint32_t littleEndian(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint32_t bigEndian(const unsigned char* p) {
    return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[0]) << 24;
}

bool readAt(int fd, int64_t offset, unsigned char* bytes, size_t count) {
    return offset >= 0 && pread(fd, bytes, count, offset) == static_cast<ssize_t>(count);
}

// The data size an RF64 file states in its ds64 chunk, which comes first
// after "RF64", its size and "WAVE": the 64-bit RIFF size, then the data
// size. False when the file is no RF64 or the chunk is not there.
bool rf64DataSize(int fd, uint64_t& size) {
    unsigned char header[36];
    if (!readAt(fd, 0, header, sizeof header) || std::string(header, header + 4) != "RF64" ||
        std::string(header + 8, header + 16) != "WAVEds64" || littleEndian(header + 16) < 16)
        return false;
    size = littleEndian(header + 28) | static_cast<uint64_t>(littleEndian(header + 32)) << 32;
    return true;
}

// A chunk begins with four printable characters and a size that fits.
bool looksLikeChunk(const unsigned char* header, uint64_t remaining, bool bigEndianSizes) {
    for (int i = 0; i < 4; ++i)
        if (header[i] < 0x20 || header[i] > 0x7E) return false;
    const uint32_t size = bigEndianSizes ? bigEndian(header + 4) : littleEndian(header + 4);
    return size <= remaining - 8;
}

}  // namespace

std::string inputExtentWarning(int fd, const SoundFormat& format, int64_t dataOffset, const std::string& name) {
    const int major = format.format & SF_FORMAT_TYPEMASK;
    const bool riff = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    const bool aiff = major == SF_FORMAT_AIFF;
    const int sampleBytes = bytesPerSample(format.format);
    struct stat st;
    if ((!riff && !aiff) || sampleBytes == 0 || dataOffset < 16 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const uint64_t fileBytes = static_cast<uint64_t>(st.st_size);
    const uint64_t frameBytes = static_cast<uint64_t>(format.channels) * static_cast<uint64_t>(sampleBytes);
    const uint64_t start = static_cast<uint64_t>(dataOffset);
    const uint64_t dataBytes = static_cast<uint64_t>(format.frames) * frameBytes;
    if (start > fileBytes || dataBytes > fileBytes - start) return {};

    // The size the header states, from the chunk right before the samples
    // ("data", or "SSND" with its offset and block size); nothing is said
    // when that chunk is not where it should be.
    unsigned char header[16];
    uint64_t stated = 0;
    bool statedKnown = false;
    if (riff && readAt(fd, dataOffset - 8, header, 8) && std::string(header, header + 4) == "data") {
        const uint32_t size = littleEndian(header + 4);
        // 0 stands for "not known" (streams); 0xFFFFFFFF for a size kept in
        // RF64's ds64 chunk, where 0 means not known again.
        stated = size;
        statedKnown = size != 0 && size != 0xFFFFFFFFu;
        if (size == 0xFFFFFFFFu && rf64DataSize(fd, stated)) statedKnown = stated != 0;
    } else if (aiff && readAt(fd, dataOffset - 16, header, 16) && std::string(header, header + 4) == "SSND" &&
               bigEndian(header + 8) == 0) {
        const uint32_t size = bigEndian(header + 4);
        statedKnown = size >= 8;
        stated = size - 8u;
    } else {
        return {};
    }

    if (statedKnown && stated > fileBytes - start)
        return name + ": the file ends before the audio its header states (" + std::to_string(format.frames) + " of " +
               std::to_string(stated / frameBytes) + " frames); the render is that much shorter";

    // Past the stated samples (and the pad byte of an odd-sized chunk) a file
    // ends or goes on with another chunk; anything else is audio the header
    // does not count.
    const uint64_t end = start + dataBytes + (dataBytes & 1);
    const uint64_t rest = end < fileBytes ? fileBytes - end : 0;
    unsigned char next[8];
    if (rest >= kClassicFileLimit ||
        (rest >= 8 && readAt(fd, static_cast<int64_t>(end), next, 8) && !looksLikeChunk(next, rest, aiff)))
        return name + ": the file holds " + byteCountText(rest) +
               " more than its header states (a size that wrapped past 4 GiB?); only the stated " +
               std::to_string(format.frames) + " frames are rendered";
    return {};
}

}  // namespace korvane
