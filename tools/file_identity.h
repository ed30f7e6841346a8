// Which file a path names, whether or not it exists yet, so that two paths
// can be told to mean the same file: through "./", "..", links (symbolic or
// hard) or not.
#pragma once

#include <sys/types.h>

#include <string>

namespace korvane {

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;  // when it exists
    ino_t inode = 0;
    // The real path of its folder and its own name, after following links;
    // the path as given when even the folder cannot be resolved.
    std::string canonical;
};

FileIdentity identifyFile(const std::string& path);

// Existing files are the same when device and inode are; a file that does
// not exist yet is the same as another path that resolves to its name.
bool sameFile(const FileIdentity& a, const FileIdentity& b);
bool sameFile(const std::string& a, const std::string& b);

}  // namespace korvane
