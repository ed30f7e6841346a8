// Writing a file so that its target changes only once the whole content is
// on disk: a temporary file in the target's folder, flushed, then renamed
// over the target. On failure, or if never committed, the temporary file is
// removed and the target is left as it was.
#pragma once

#include <string>

namespace korvane {

class AtomicOutput {
public:
    AtomicOutput() = default;
    ~AtomicOutput();  // removes the temporary file unless committed
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    // Creates the temporary file beside target. False and a one-line reason
    // naming the target when the folder is not writable, or target is a folder.
    bool begin(const std::string& target, std::string& error);

    // The open descriptor of the temporary file; stays owned by this object.
    int fd() const { return fd_; }
    const std::string& temporaryPath() const { return tempPath_; }

    // Flushes the content to disk, gives the file the target's permissions
    // (or the usual ones for a new file), and renames it over the target.
    bool commit(std::string& error);

    // Removes the temporary file now.
    void abandon();

private:
    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
};

// True when both paths exist and name the same file (device and inode).
bool isSameFile(const std::string& a, const std::string& b);

}  // namespace korvane
