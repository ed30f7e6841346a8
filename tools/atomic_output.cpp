#include "atomic_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "signal_cleanup.h"

namespace korvane {
namespace {

constexpr char kTag[] = ".korvane-";
constexpr size_t kRandomLength = 6;  // mkstemp's XXXXXX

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

// ".NAME.korvane-", with NAME cut (at a character boundary) so that the
// whole temporary name fits the folder's limit on file names.
std::string temporaryPrefix(const std::string& folder, const std::string& base) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const size_t nameMax = limit > 0 ? static_cast<size_t>(limit) : 255;
    const size_t overhead = 1 + (sizeof kTag - 1) + kRandomLength;
    std::string kept = base;
    if (kept.size() + overhead > nameMax) {
        size_t n = nameMax > overhead ? nameMax - overhead : 0;
        while (n > 0 && (static_cast<unsigned char>(kept[n]) & 0xC0) == 0x80) --n;  // not inside a UTF-8 character
        kept.resize(n);
    }
    return "." + kept + kTag;
}

bool isTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Temporary files of earlier runs for this target whose run is gone: ours,
// regular, and not locked by anyone.
void removeStaleTemporaries(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name, prefix)) continue;
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 && sameInode(held, named))
            unlink(path.c_str());
        ::close(fd);
    }
    closedir(dir);
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const std::string& path) {
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    ::close(dir);
}

}  // namespace

AtomicOutput::~AtomicOutput() { abandon(); }

bool AtomicOutput::begin(const std::string& target, std::string& error) {
    name_ = target;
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
        // As cp without -f: a file the user could not write in place stays.
        if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
            error = target + ": cannot replace: " + std::strerror(errno) + " (the file is not writable)";
            return false;
        }
    }
    const std::string folder = folderOf(target_);
    const std::string prefix = temporaryPrefix(folder, baseOf(target_));
    removeStaleTemporaries(folder, prefix);

    // Created, locked and registered with the signals held back, so that a
    // signal never finds it unregistered, nor a sweep unlocked.
    for (int attempt = 0; attempt < 8; ++attempt) {
        SignalBlock block;
        std::string pattern = folder + "/" + prefix + std::string(kRandomLength, 'X');
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            error = target + ": cannot write in " + folder + ": " + std::strerror(errno);
            return false;
        }
        struct stat held, named;
        const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool stillNamed = fstat(fd, &held) == 0 && lstat(pattern.c_str(), &named) == 0 && sameInode(held, named);
        if (locked && stillNamed) {
            slot_ = registerTemporaryFile(pattern);
            if (slot_ < 0) {
                unlink(pattern.c_str());
                ::close(fd);
                error = target + ": path too long";
                return false;
            }
            fd_ = fd;
            tempPath_ = pattern;
            return true;
        }
        // Another run's sweep took it between creation and lock: a new name.
        if (stillNamed) unlink(pattern.c_str());
        ::close(fd);
    }
    error = target + ": cannot make a temporary file in " + folder;
    return false;
}

bool AtomicOutput::finish(std::string& error) {
    if (fd_ < 0) {
        error = name_ + ": nothing to commit";
        return false;
    }
    // A new file gets 0666 less the umask, as any program's output would;
    // a replaced one keeps its owner, group and permissions where the
    // system allows, and loses set-id bits where it does not.
    mode_t mode = newFileMode();
    struct stat st, own;
    if (stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && fstat(fd_, &own) == 0) {
        bool sameOwner = true;
        if (own.st_uid != st.st_uid || own.st_gid != st.st_gid) {
            if (fchown(fd_, st.st_uid, st.st_gid) != 0) {
                sameOwner = false;
                // At least the group, where the user belongs to it.
                [[maybe_unused]] const int groupKept = fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
            }
        }
        mode = st.st_mode & (sameOwner ? 07777 : 0777);
    }
    if (fchmod(fd_, mode) != 0 || fsync(fd_) != 0) {
        error = name_ + ": cannot write: " + std::strerror(errno);
        abandon();
        return false;
    }
    finished_ = true;
    return true;
}

bool AtomicOutput::stillReplaceable(std::string& error) const {
    struct stat st;
    if (stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = name_ + (S_ISDIR(st.st_mode) ? ": became a folder" : ": became something other than a file") +
                " during the render; nothing was replaced";
        return false;
    }
    return true;
}

bool AtomicOutput::commit(std::string& error) {
    if (!finished_ && !finish(error)) return false;
    if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        error = name_ + ": cannot replace: " + std::strerror(errno);
        abandon();
        return false;
    }
    forgetTemporaryFile(slot_);
    slot_ = -1;
    tempPath_.clear();
    // Make the rename itself durable; the lock goes with the descriptor.
    syncFolder(target_);
    ::close(fd_);
    fd_ = -1;
    return true;
}

void AtomicOutput::abandon() {
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    forgetTemporaryFile(slot_);
    slot_ = -1;
    tempPath_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    finished_ = false;
}

bool commitInOrder(const std::vector<AtomicOutput*>& outputs, std::string& error) {
    for (AtomicOutput* o : outputs)
        if (!o->finish(error)) return false;
    for (const AtomicOutput* o : outputs)
        if (!o->stillReplaceable(error)) return false;
    std::string replaced;
    for (AtomicOutput* o : outputs) {
        if (!o->commit(error)) {
            if (!replaced.empty()) error += " (already replaced: " + replaced + ")";
            return false;
        }
        replaced += (replaced.empty() ? "" : ", ") + o->name();
    }
    return true;
}

}  // namespace korvane
