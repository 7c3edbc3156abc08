#include "cli/RegValueText.h"

#include "Common/RegTypeNames.h"
#include "platform/text/Encoding.h"

#include <charconv>
#include <cstdio>

namespace lx::cli {

namespace {

std::string hexBytes(const std::string& data) {
    std::string out;
    out.reserve(data.size() * 2);
    char buf[3];
    for (unsigned char c : data) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

std::uint64_t littleEndian(const std::string& data, size_t width) {
    std::uint64_t v = 0;
    for (size_t i = 0; i < width && i < data.size(); ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    return v;
}

std::string untilNul(const std::string& data) {
    return data.substr(0, data.find('\0'));
}

bool parseNumber(std::string_view text, std::uint64_t max, std::uint64_t& out) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc{} && end == text.data() + text.size() && out <= max;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = text::asciiLower(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

} // namespace

std::string regTypeName(DWORD type) {
    if (const std::string_view name = common::RegTypeName(type); !name.empty())
        return std::string(name);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", type);
    return buf;
}

std::optional<DWORD> regTypeFromName(std::string_view name) {
    return common::RegTypeFromName(name);
}

bool regAddAccepts(DWORD type) {
    switch (type) {
    case REG_NONE:
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_BINARY:
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
    case REG_MULTI_SZ:
    case REG_QWORD:
        return true;
    default:
        return false;
    }
}

std::string regDataText(DWORD type, const std::string& data) {
    char buf[24];
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return text::ansiToUtf8(untilNul(data));
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(littleEndian(data, 4)));
        return buf;
    case REG_QWORD:
        std::snprintf(buf, sizeof buf, "0x%llx",
                      static_cast<unsigned long long>(littleEndian(data, 8)));
        return buf;
    case REG_MULTI_SZ: {
        std::string items = data;
        while (!items.empty() && items.back() == '\0')
            items.pop_back();
        std::string out;
        for (char c : items) {
            if (c == '\0')
                out += "\\0";
            else
                out += c;
        }
        return text::ansiToUtf8(out);
    }
    default:
        return hexBytes(data);
    }
}

bool regDataFromText(DWORD type, std::string_view textIn, char separator, bool sepIsBackslash0,
                     std::string& out) {
    out.clear();
    std::string ansiText = text::utf8ToAnsi(textIn);
    switch (type) {
    case REG_NONE:
    case REG_SZ:
    case REG_EXPAND_SZ:
        out = ansiText;
        out.push_back('\0');
        return true;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
    case REG_QWORD: {
        std::uint64_t v = 0;
        bool qword = type == REG_QWORD;
        if (!parseNumber(textIn, qword ? UINT64_MAX : 0xFFFFFFFFull, v))
            return false;
        if (type == REG_DWORD_BIG_ENDIAN)
            v = ((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | ((v >> 24) & 0xFF);
        for (int i = 0; i < (qword ? 8 : 4); ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return true;
    }
    case REG_BINARY: {
        // An odd count of digits takes the first one alone.
        size_t i = 0;
        if (textIn.size() % 2) {
            int d = hexDigit(textIn[0]);
            if (d < 0)
                return false;
            out.push_back(static_cast<char>(d));
            i = 1;
        }
        for (; i < textIn.size(); i += 2) {
            int hi = hexDigit(textIn[i]), lo = hexDigit(textIn[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
        }
        return true;
    }
    case REG_MULTI_SZ: {
        std::string item;
        for (size_t i = 0; i < ansiText.size(); ++i) {
            bool split = sepIsBackslash0 ? (ansiText[i] == '\\' && i + 1 < ansiText.size() &&
                                            ansiText[i + 1] == '0')
                                         : ansiText[i] == separator;
            if (!split) {
                item += ansiText[i];
                continue;
            }
            if (item.empty())
                return false; // empty items would end the list early
            out += item;
            out.push_back('\0');
            item.clear();
            if (sepIsBackslash0)
                ++i;
        }
        if (!item.empty()) {
            out += item;
            out.push_back('\0');
        }
        out.push_back('\0');
        return true;
    }
    default:
        return false;
    }
}

} // namespace lx::cli
