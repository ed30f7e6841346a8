// Writing a file so that its target changes only once the whole content is
// on disk: a temporary file in the target's folder, flushed, then renamed
// over the target. On failure, or if never committed, the temporary file is
// removed and the target is left as it was.
//
// The temporary file is named ".TARGET.korvane-XXXXXX" (TARGET shortened
// when the name would be too long) and locked while its run lives. A run
// that was killed outright leaves it behind; the next run for the same
// target removes it, as the lock shows nobody holds it any more.
#pragma once

#include <string>
#include <vector>

namespace korvane {

class AtomicOutput {
public:
    AtomicOutput() = default;
    ~AtomicOutput();  // removes the temporary file unless committed
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    // Creates the temporary file beside target (beside the file it names,
    // for a link). False and a one-line reason naming the target when the
    // folder is not writable, or the target is a folder, not a regular file,
    // or a file the user may not write.
    bool begin(const std::string& target, std::string& error);

    // The open descriptor of the temporary file; stays owned by this object.
    int fd() const { return fd_; }
    const std::string& temporaryPath() const { return tempPath_; }
    const std::string& name() const { return name_; }  // the target as given

    // Gives the content the target's owner, group and permissions (where
    // the system permits; the usual ones for a new file) and flushes it.
    bool finish(std::string& error);
    // False and a reason when the target has become something a rename
    // would destroy (a folder, a device) since begin().
    bool stillReplaceable(std::string& error) const;
    // Renames the content over the target (finishing it first if needed).
    bool commit(std::string& error);

    // Removes the temporary file now.
    void abandon();

private:
    std::string name_;
    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    int slot_ = -1;
    bool finished_ = false;
};

// Several targets as one: every one finished and flushed, and checked, before
// the first is renamed; then renamed in the order given, so the last (the
// main one) changes only once the others are in place. A rename that fails
// after others succeeded says which targets were replaced.
bool commitInOrder(const std::vector<AtomicOutput*>& outputs, std::string& error);

}  // namespace korvane
