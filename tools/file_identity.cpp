/*
 * Reduces a path to something comparable: device and inode when stat succeeds, otherwise its
 * resolved folder plus its last name. Each identity is a snapshot, so a file created or replaced
 * afterwards needs a new one.
 */
#include "file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace korvane {
namespace {

std::string realPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string s(real);
    std::free(real);
    return s;
}

// Calls itself once per dangling link; linksLeft ends a loop of links, and at 0 the link's own
// folder and name are used.
FileIdentity identify(const std::string& path, int linksLeft) {
    FileIdentity id;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.canonical = realPath(path);
        return id;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A link to a file not made yet names that file.
    if (linksLeft > 0 && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // readlink cuts a long target silently, so the spare byte matters: a result that fills the
        // buffer may be cut and is not followed.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n > 0 && static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            // A relative target counts from the link's folder: out/a pointing to b.wav gives
            // out/b.wav.
            return identify(target[0] == '/' ? target : folder + "/" + target, linksLeft - 1);
        }
    }
    const std::string realFolder = name.empty() || name == "." || name == ".." ? std::string() : realPath(folder);
    // The root folder becomes empty here, so that "/" and "x" give "/x", not "//x".
    id.canonical = realFolder.empty() ? path : (realFolder == "/" ? "" : realFolder) + "/" + name;
    return id;
}

}  // namespace

FileIdentity identifyFile(const std::string& path) { return identify(path, 40); }

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    // Equal flags here mean both are missing; an existing file never matches a missing one.
    return a.exists == b.exists && !a.canonical.empty() && a.canonical == b.canonical;
}

bool sameFile(const std::string& a, const std::string& b) { return sameFile(identifyFile(a), identifyFile(b)); }

}  // namespace korvane
