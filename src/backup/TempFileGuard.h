#pragma once
// Deletes a file of the machine when the scope ends, unless released.

#include "platform/win32/FileApi.h"

#include <string>
#include <utility>

namespace lx::backup {

class TempFileGuard {
public:
    TempFileGuard() = default;
    explicit TempFileGuard(std::string windowsPath) : path_(std::move(windowsPath)) {}
    ~TempFileGuard() {
        if (!path_.empty())
            DeleteFileA(path_.c_str());
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    void reset(std::string windowsPath) { path_ = std::move(windowsPath); }
    void release() { path_.clear(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace lx::backup
