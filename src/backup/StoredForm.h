#pragma once
// The stored form of a registry backup file (".bck"): every byte of the finished text raised by
// one fixed shift, modulo 256, and lowered again before the text is read.

#include <string>
#include <string_view>

namespace lx::backup {

// The one shift used for writing and reading.
inline constexpr unsigned char kStoredFormShift = 0x4B;

std::string ToStoredForm(std::string_view text);
std::string FromStoredForm(std::string_view stored);

// Turns the machine's file (a Windows path) into its stored form, or back, in place: the file is
// rewritten whole only after it was read whole. Result: 0 or the Win32 error code.
long StoreBackupFile(const std::string& windowsPath);
long UnstoreBackupFile(const std::string& windowsPath);

} // namespace lx::backup
