#pragma once
// A stream over a file of the machine, addressed by its Windows path (Win32 file calls).

#include "backup/Stream.h"
#include "platform/win32/FileApi.h"

#include <string>

namespace lx::backup {

class WinFileStream final : public Stream {
public:
    enum class Mode {
        Create,    // a new, empty file (an existing one is replaced); read and write
        Read,      // an existing file, read only; other readers and writers allowed
        ReadWrite, // an existing file, read and write
    };

    WinFileStream(const std::string& windowsPath, Mode mode);
    ~WinFileStream() override;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // The Win32 error of the failed open (0 when open).
    DWORD OpenError() const { return openError_; }
    HANDLE Handle() const { return handle_; }
    const std::string& Path() const { return path_; }
    void Close();

    std::int64_t Size() const override;
    std::int64_t Position() const override { return position_; }
    bool Seek(std::int64_t position) override;
    bool SetSize(std::int64_t size) override;
    std::size_t Read(void* buffer, std::size_t count) override;
    bool Write(const void* buffer, std::size_t count) override;
    using Stream::Write;

private:
    std::string path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD openError_ = 0;
    std::int64_t position_ = 0;
};

} // namespace lx::backup
