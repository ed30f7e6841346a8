#include "chunk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvane {

bool readChunkFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& error) {
    // Non-blocking, so that opening a pipe nobody writes does not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (!ok) {
        error = path + ": cannot read: " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error =
            path + (S_ISDIR(st.st_mode) ? ": is a folder" : ": is not a regular file") + "; a saved state is a file";
        ok = false;
    }
    // One byte more than allowed tells a file that is too long (or grows).
    data.clear();
    if (ok && static_cast<uint64_t>(st.st_size) <= maxBytes) {
        data.resize(maxBytes + 1);
        size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = path + ": cannot read: " + std::strerror(errno);
                ok = false;
            }
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        data.resize(got);
    }
    // The size it states, or (a file whose stated size is not its length, as
    // in /proc, or one that grew) only that it holds more than was read.
    if (ok && static_cast<uint64_t>(st.st_size) > maxBytes) {
        error = path + ": a saved state has at most " + std::to_string(maxBytes) + " bytes, this file has " +
                std::to_string(st.st_size);
        ok = false;
    } else if (ok && data.size() > maxBytes) {
        error = path + ": a saved state has at most " + std::to_string(maxBytes) + " bytes, this file is longer";
        ok = false;
    }
    ::close(fd);
    return ok;
}

}  // namespace korvane
