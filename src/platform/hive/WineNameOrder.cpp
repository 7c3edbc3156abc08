#include "platform/hive/WineNameOrder.h"

#include "platform/text/Encoding.h"

#include <string>

namespace lx::platform::hive {

namespace {

// c lies in a run of alternating upper/lower-case letters.
bool inPairs(char16_t c, char16_t first, char16_t last) {
    return c >= first && c <= last;
}

} // namespace

char16_t wineLower(char16_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
    // Latin-1, Greek, Cyrillic, Armenian: fixed offsets.
    if ((c >= 0xc0 && c <= 0xde && c != 0xd7) || (c >= 0x391 && c <= 0x3ab && c != 0x3a2) ||
        (c >= 0x410 && c <= 0x42f) || (c >= 0xff21 && c <= 0xff3a))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40f)
        return static_cast<char16_t>(c + 0x50);
    if (c >= 0x531 && c <= 0x556)
        return static_cast<char16_t>(c + 0x30);
    if (c == 0x130)
        return u'i';
    if (c == 0x178)
        return 0xff;
    if (c == 0x386)
        return 0x3ac;
    if (c >= 0x388 && c <= 0x38a)
        return static_cast<char16_t>(c + 0x25);
    if (c == 0x38c)
        return 0x3cc;
    if (c == 0x38e || c == 0x38f)
        return static_cast<char16_t>(c + 0x3f);
    // Case pairs where the upper-case letter has the even code.
    if (inPairs(c, 0x100, 0x12f) || inPairs(c, 0x132, 0x137) || inPairs(c, 0x14a, 0x177) ||
        inPairs(c, 0x460, 0x481) || inPairs(c, 0x48a, 0x4bf) || inPairs(c, 0x4d0, 0x52f) ||
        inPairs(c, 0x1e00, 0x1e95) || inPairs(c, 0x1ea0, 0x1eff))
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    // Pairs where it has the odd code.
    if (inPairs(c, 0x139, 0x148) || inPairs(c, 0x179, 0x17e) || inPairs(c, 0x4c1, 0x4ce))
        return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    return c;
}

int compareWineNames(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca >= 0x80 || cb >= 0x80) {
            // Non-ASCII: compare the UTF-16 units, as Wine does.
            std::u16string ua = text::utf8ToUtf16(a.substr(i));
            std::u16string ub = text::utf8ToUtf16(b.substr(i));
            size_t m = ua.size() < ub.size() ? ua.size() : ub.size();
            for (size_t j = 0; j < m; ++j) {
                int d = static_cast<int>(wineLower(ua[j])) - static_cast<int>(wineLower(ub[j]));
                if (d)
                    return d;
            }
            return static_cast<int>(ua.size()) - static_cast<int>(ub.size());
        }
        int d = static_cast<int>(wineLower(ca)) - static_cast<int>(wineLower(cb));
        if (d)
            return d;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace lx::platform::hive
