#pragma once
// The Name, Type and Data columns as Windows' registry editor shows them.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::regedit {

struct ValueEntry;

inline constexpr const char* kDefaultValueName = "(Default)";
inline constexpr const char* kValueNotSet = "(value not set)";

std::string valueNameText(const ValueEntry& value);
// "REG_SZ", ...; an unknown type as its number in hex ("0x00000042").
std::string valueTypeText(DWORD type);
// UTF-8. `data` is what the ANSI calls hand out (strings in the ANSI code page).
std::string valueDataText(const ValueEntry& value);

// Strings of string data: text up to the first NUL; the items of a REG_MULTI_SZ (the empty
// item that ends the list and anything after it dropped).
std::string stringFromData(std::string_view ansiData);
std::vector<std::string> multiStringFromData(std::string_view ansiData);
// The bytes RegSetValueExA takes for text (UTF-8 in, the ANSI code page with NULs out).
std::string dataFromString(std::string_view utf8);
std::string dataFromMultiString(const std::vector<std::string>& utf8Items);

// A number typed in the DWORD and QWORD dialogs: hex (an optional "0x") or decimal, up to the
// width's range. Nothing for an empty, malformed or too large text.
std::optional<std::uint64_t> parseNumberInput(std::string_view text, bool hex, int bits);
// The number as those dialogs show it in the chosen base (hex without "0x", lower case).
std::string numberInputText(std::uint64_t value, bool hex);

// The number a DWORD or QWORD value holds; nothing when the data has the wrong size.
std::optional<std::uint64_t> numberFromData(DWORD type, std::string_view data);
std::string dataFromNumber(DWORD type, std::uint64_t value);

} // namespace lx::regedit
