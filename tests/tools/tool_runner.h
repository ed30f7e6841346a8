// Runs a built program with arguments and collects its exit status and
// what it printed.
#pragma once

#include <string>
#include <vector>

namespace korvane::testing {

struct ToolResult {
    int status = -1;  // exit status, or -1 if it did not exit normally
    std::string out;
    std::string err;
};

// extraEnvironment: "NAME=VALUE" entries added to (or replacing) the
// test's own environment.
ToolResult runTool(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnvironment = {});

// A fresh folder under the system's temporary folder, removed with all its
// files when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> entries() const;  // names, hidden ones included

private:
    std::string path_;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace korvane::testing
