#include "atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvane {
namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AtomicOutput::~AtomicOutput() { abandon(); }

bool AtomicOutput::begin(const std::string& target, std::string& error) {
    target_ = target;
    // A link is followed: the file it names is the one replaced.
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(target.c_str(), nullptr);
        if (real == nullptr) {
            error = target + ": is a link to nothing";
            return false;
        }
        target_ = real;
        std::free(real);
    }
    if (stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = target + ": is a folder";
            return false;
        }
        // Renaming over a device or pipe would remove it, not write to it.
        if (!S_ISREG(st.st_mode)) {
            error = target + ": is not a regular file";
            return false;
        }
    }
    // Hidden, beside the target (same file system, so the rename is atomic).
    const std::string folder = folderOf(target_);
    std::string pattern = folder + "/." + baseOf(target_) + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkstemp(name.data());
    if (fd_ < 0) {
        error = target + ": cannot write in " + folder + ": " + std::strerror(errno);
        return false;
    }
    tempPath_ = name.data();
    return true;
}

bool AtomicOutput::commit(std::string& error) {
    if (fd_ < 0) {
        error = target_ + ": nothing to commit";
        return false;
    }
    // A new file gets 0666 less the umask, as any program's output would;
    // an existing target keeps its permissions.
    mode_t mode;
    struct stat st;
    if (stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd_, mode) != 0 || fsync(fd_) != 0) {
        error = target_ + ": cannot write: " + std::strerror(errno);
        abandon();
        return false;
    }
    if (::close(fd_) != 0) {
        fd_ = -1;
        error = target_ + ": cannot write: " + std::strerror(errno);
        abandon();
        return false;
    }
    fd_ = -1;
    if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        error = target_ + ": cannot replace: " + std::strerror(errno);
        abandon();
        return false;
    }
    tempPath_.clear();
    // Make the rename itself durable.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicOutput::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace korvane
