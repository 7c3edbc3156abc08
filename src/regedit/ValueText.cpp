#include "regedit/ValueText.h"

#include "Common/RegTypeNames.h"
#include "platform/text/Encoding.h"
#include "regedit/RegistryBrowser.h"

#include <cstdio>

namespace lx::regedit {
namespace {

// Past this many bytes the data column shows the start and an ellipsis: a list row is no place
// for a megabyte of hex.
constexpr size_t kShownBytes = 2048;

std::string hexBytes(std::string_view data) {
    static const char digits[] = "0123456789abcdef";
    const size_t shown = std::min(data.size(), kShownBytes);
    std::string out;
    out.reserve(shown * 3 + 4);
    for (size_t i = 0; i < shown; ++i) {
        if (i)
            out += ' ';
        const auto b = static_cast<unsigned char>(data[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    if (shown < data.size())
        out += " ...";
    return out;
}

std::uint64_t littleEndian(std::string_view data) {
    std::uint64_t v = 0;
    for (size_t i = data.size(); i-- > 0;)
        v = v << 8 | static_cast<unsigned char>(data[i]);
    return v;
}

} // namespace

std::string valueNameText(const ValueEntry& value) {
    return value.name.empty() ? kDefaultValueName : value.name;
}

std::string valueTypeText(DWORD type) {
    if (const std::string_view name = common::RegTypeName(type); !name.empty())
        return std::string(name);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(type));
    return buf;
}

std::string stringFromData(std::string_view ansiData) {
    const auto nul = ansiData.find('\0');
    return text::ansiToUtf8(ansiData.substr(0, nul));
}

std::vector<std::string> multiStringFromData(std::string_view ansiData) {
    std::vector<std::string> items;
    while (!ansiData.empty()) {
        const auto nul = ansiData.find('\0');
        const auto item = ansiData.substr(0, nul);
        if (item.empty())
            break; // the empty item ends the list
        items.push_back(text::ansiToUtf8(item));
        if (nul == std::string_view::npos)
            break;
        ansiData.remove_prefix(nul + 1);
    }
    return items;
}

std::string dataFromString(std::string_view utf8) {
    std::string data = text::utf8ToAnsi(utf8);
    data += '\0';
    return data;
}

std::string dataFromMultiString(const std::vector<std::string>& utf8Items) {
    std::string data;
    for (const std::string& item : utf8Items) {
        if (item.empty())
            continue; // an empty item would end the list early
        data += text::utf8ToAnsi(item);
        data += '\0';
    }
    data += '\0';
    return data;
}

std::string valueDataText(const ValueEntry& value) {
    if (!value.present)
        return kValueNotSet;
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return stringFromData(value.data);
    case REG_MULTI_SZ: {
        std::string out;
        for (const std::string& item : multiStringFromData(value.data)) {
            if (!out.empty())
                out += ' ';
            out += item;
        }
        return out;
    }
    case REG_DWORD:
    case REG_QWORD: {
        const auto n = numberFromData(value.type, value.data);
        if (!n)
            return value.type == REG_DWORD ? "(invalid DWORD (32-bit) value)"
                                           : "(invalid QWORD (64-bit) value)";
        char buf[64];
        if (value.type == REG_DWORD)
            std::snprintf(buf, sizeof buf, "0x%08llx (%llu)", static_cast<unsigned long long>(*n),
                          static_cast<unsigned long long>(*n));
        else
            std::snprintf(buf, sizeof buf, "0x%016llx (%llu)", static_cast<unsigned long long>(*n),
                          static_cast<unsigned long long>(*n));
        return buf;
    }
    case REG_BINARY:
        if (value.data.empty())
            return "(zero-length binary value)";
        return hexBytes(value.data);
    default:
        return hexBytes(value.data);
    }
}

std::optional<std::uint64_t> parseNumberInput(std::string_view text, bool hex, int bits) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty())
        return std::nullopt;
    const std::uint64_t max = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    const unsigned base = hex ? 16 : 10;
    std::uint64_t v = 0;
    for (char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (v > (max - d) / base)
            return std::nullopt;
        v = v * base + d;
    }
    return v;
}

std::string numberInputText(std::uint64_t value, bool hex) {
    char buf[32];
    std::snprintf(buf, sizeof buf, hex ? "%llx" : "%llu", static_cast<unsigned long long>(value));
    return buf;
}

std::optional<std::uint64_t> numberFromData(DWORD type, std::string_view data) {
    const size_t width = type == REG_QWORD ? 8 : 4;
    if (data.size() != width)
        return std::nullopt;
    return littleEndian(data);
}

std::string dataFromNumber(DWORD type, std::uint64_t value) {
    const size_t width = type == REG_QWORD ? 8 : 4;
    std::string data(width, '\0');
    for (size_t i = 0; i < width; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return data;
}

} // namespace lx::regedit
