#include "backup/StoredForm.h"

#include "backup/WinFileStream.h"
#include "backup/WinPathText.h"
#include "platform/win32/KernelApi.h"

namespace lx::backup {

namespace {

std::string shifted(std::string_view in, unsigned char by) {
    std::string out(in.size(), '\0');
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(in[i]) + by);
    return out;
}

// The new bytes go to a file beside the old one that then replaces it, so a failure leaves the
// old file as it was.
long rewriteShifted(const std::string& windowsPath, unsigned char by) {
    std::string bytes;
    {
        WinFileStream file(windowsPath, WinFileStream::Mode::Read);
        if (!file.IsOpen())
            return static_cast<long>(file.OpenError());
        bytes.resize(static_cast<std::size_t>(file.Size()));
        if (!file.ReadExact(bytes.data(), bytes.size()))
            return ERROR_READ_FAULT;
    }
    std::string folder = ExtractFilePath(windowsPath);
    char temp[MAX_PATH + 16] = {};
    if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "LXS", 0, temp) == 0)
        return static_cast<long>(GetLastError() ? GetLastError() : ERROR_CANTWRITE);
    bool written = false;
    {
        WinFileStream out(temp, WinFileStream::Mode::Create);
        written = out.IsOpen() && out.Write(shifted(bytes, by));
    }
    if (!written || !MoveFileExA(temp, windowsPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        DeleteFileA(temp);
        return static_cast<long>(written && error ? error : ERROR_WRITE_FAULT);
    }
    return ERROR_SUCCESS;
}

} // namespace

std::string ToStoredForm(std::string_view text) {
    return shifted(text, kStoredFormShift);
}

std::string FromStoredForm(std::string_view stored) {
    return shifted(stored, static_cast<unsigned char>(256 - kStoredFormShift));
}

long StoreBackupFile(const std::string& windowsPath) {
    return rewriteShifted(windowsPath, kStoredFormShift);
}

long UnstoreBackupFile(const std::string& windowsPath) {
    return rewriteShifted(windowsPath, static_cast<unsigned char>(256 - kStoredFormShift));
}

} // namespace lx::backup
