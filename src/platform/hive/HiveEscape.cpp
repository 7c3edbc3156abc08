#include "platform/hive/HiveEscape.h"

#include "platform/text/Encoding.h"

namespace lx::platform::hive {

namespace {

unsigned hexValue(unsigned c) {
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// One UTF-8 sequence starting at a byte >= 0x80: the bytes it takes (0 when invalid), its
// units written at `out`. Encoded surrogates are accepted (Wine's reader keeps them), overlong
// forms and values above U+10FFFF are not.
int decodeUtf8(const char* p, const char* end, char16_t* out, int& units) {
    auto b0 = static_cast<unsigned char>(*p);
    int more;
    char32_t c;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        more = 1;
        c = b0 & 0x1f;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        more = 2;
        c = b0 & 0x0f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        more = 3;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    if (end - p <= more)
        return 0;
    for (int i = 1; i <= more; ++i) {
        auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xc0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3f);
    }
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[more] || c > 0x10ffff)
        return 0;
    if (c <= 0xffff) {
        out[0] = static_cast<char16_t>(c);
        units = 1;
    } else {
        c -= 0x10000;
        out[0] = static_cast<char16_t>(0xd800 | (c >> 10));
        out[1] = static_cast<char16_t>(0xdc00 | (c & 0x3ff));
        units = 2;
    }
    return more + 1;
}

} // namespace

namespace {

// By value, so that the loop keeps its pointers in registers; `at`/`written` report back.
Decode decodeLocal(const char* p, const char* end, char endChar, char16_t* out, const char*& at,
                   char16_t*& written) {
    const auto stop = static_cast<unsigned char>(endChar);
    while (p < end) {
        // Plain ASCII runs are the bulk of any text.
        const char* q = findSpecial(p, end, stop, '\\');
        for (; p < q; ++p)
            *out++ = static_cast<unsigned char>(*p);
        if (p == end)
            break;
        auto c = static_cast<unsigned char>(*p);
        if (c == stop && endChar != 0) {
            at = p + 1;
            written = out;
            return Decode::Ok;
        }
        if (c == '\\') {
            if (++p == end)
                break;
            c = static_cast<unsigned char>(*p);
            char16_t unit = 0;
            switch (c) {
            case 'a':
                unit = 7;
                break;
            case 'b':
                unit = 8;
                break;
            case 'e':
                unit = 27;
                break;
            case 'f':
                unit = 12;
                break;
            case 'n':
                unit = 10;
                break;
            case 'r':
                unit = 13;
                break;
            case 't':
                unit = 9;
                break;
            case 'v':
                unit = 11;
                break;
            case 'x': {
                ++p;
                if (p == end || !isHexDigit(static_cast<unsigned char>(*p))) {
                    *out++ = u'x';
                    continue;
                }
                unsigned v = 0;
                for (int i = 0; i < 4 && p < end && isHexDigit(static_cast<unsigned char>(*p)); ++i)
                    v = v * 16 + hexValue(static_cast<unsigned char>(*p++));
                *out++ = static_cast<char16_t>(v);
                continue;
            }
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7': {
                unsigned v = 0;
                for (int i = 0; i < 3 && p < end && *p >= '0' && *p <= '7'; ++i)
                    v = v * 8 + static_cast<unsigned>(*p++ - '0');
                *out++ = static_cast<char16_t>(v);
                continue;
            }
            default:
                // Any other escaped character stands for itself.
                break;
            }
            if (unit) {
                *out++ = unit;
                ++p;
                continue;
            }
        }
        if (c < 0x80) {
            *out++ = c;
            ++p;
        } else {
            int units = 0;
            int taken = decodeUtf8(p, end, out, units);
            if (!taken) {
                at = p;
                written = out;
                return Decode::BadUtf8;
            }
            p += taken;
            out += units;
        }
    }
    at = p;
    written = out;
    return endChar == 0 ? Decode::Ok : Decode::Unterminated;
}

} // namespace

Decode decodeEscaped(const char*& p, const char* end, char endChar, char16_t*& out) {
    return decodeLocal(p, end, endChar, out, p, out);
}

void appendEscapedName(std::string& out, std::string_view utf8, char q1, char q2) {
    bool plain = true;
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c > 127 || c == '\\' || ch == q1 || ch == q2) {
            plain = false;
            break;
        }
    }
    if (plain) {
        out.append(utf8);
        return;
    }
    std::u16string units = text::utf8ToUtf16(utf8);
    size_t at = out.size();
    out.resize(at + units.size() * kMaxEscapedUnit);
    char* d = escapeUnits(
        out.data() + at, 0, units.size(), units.size(),
        [&](size_t i) { return static_cast<unsigned>(units[i]); }, q1, q2);
    out.resize(static_cast<size_t>(d - out.data()));
}

} // namespace lx::platform::hive
