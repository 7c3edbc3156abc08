#include "backup/RegistryImport.h"

#include "backup/RegFileParser.h"
#include "backup/RegistrySink.h"
#include "backup/StoredForm.h"
#include "backup/WinFileStream.h"

namespace lx::backup {

namespace {

// Larger than any text a 32-bit process could hold whole.
constexpr std::int64_t kMaxTextBytes = std::int64_t(1) << 31;

LONG readWhole(const std::string& windowsPath, std::string& bytes) {
    WinFileStream file(windowsPath, WinFileStream::Mode::Read);
    if (!file.IsOpen())
        return static_cast<LONG>(file.OpenError());
    const std::int64_t size = file.Size();
    if (size >= kMaxTextBytes)
        return ERROR_BAD_FORMAT;
    bytes.resize(static_cast<std::size_t>(size));
    if (!file.ReadExact(bytes.data(), bytes.size()))
        return ERROR_READ_FAULT;
    return ERROR_SUCCESS;
}

LONG importText(std::string_view fileBytes, bool textOrder) {
    const auto text = DecodeRegFile(fileBytes);
    if (!text)
        return ERROR_BAD_FORMAT;
    RegistrySink sink(false, textOrder);
    return ParseRegText(text->utf8, text->dialect, sink);
}

} // namespace

LONG ImportRegistryText(std::string_view fileBytes) {
    return importText(fileBytes, false);
}

LONG ImportRegistryFile(const std::string& windowsPath) {
    std::string bytes;
    if (LONG rc = readWhole(windowsPath, bytes); rc != ERROR_SUCCESS)
        return rc;
    return ImportRegistryText(bytes);
}

LONG ImportBackupFile(const std::string& windowsPath) {
    std::string bytes;
    if (LONG rc = readWhole(windowsPath, bytes); rc != ERROR_SUCCESS)
        return rc;
    // A restored key gets its values back in the order the backup saved them.
    return importText(FromStoredForm(bytes), true);
}

} // namespace lx::backup
