#include "platform/hive/HiveReader.h"

#include "platform/hive/HiveEscape.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lx::platform::hive {

namespace {

constexpr std::string_view kSignature = "WINE REGISTRY Version 2";
constexpr std::string_view kRelativeTo = ";; All keys relative to ";
// Drop parsed pages of a mapped file in steps of this size: small, so that the text adds little
// to the memory a load needs, even for a small file.
constexpr std::ptrdiff_t kReleaseStep = 256 << 10;
// Up to this many values per key, duplicates are found by a linear search.
constexpr std::size_t kLinearValues = 64;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

const char* skipSpace(const char* p, const char* end) {
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

bool startsWith(const char* p, const char* end, std::string_view s) {
    return static_cast<std::size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// 1 to `maxDigits` hex digits; false when there are none or too many.
bool parseHexNumber(const char*& p, const char* end, int maxDigits, std::uint64_t& value) {
    value = 0;
    int n = 0;
    unsigned digit;
    while (p < end && (digit = kHexValue[static_cast<unsigned char>(*p)]) < 16) {
        if (++n > maxDigits)
            return false;
        value = value * 16 + digit;
        ++p;
    }
    return n > 0;
}

std::string unitsToUtf8(std::u16string_view units) {
    bool ascii = true;
    for (char16_t u : units)
        ascii = ascii && u < 0x80;
    if (!ascii)
        return text::utf16ToUtf8(units);
    return std::string(units.begin(), units.end());
}

// UTF-16LE bytes of the units and a terminating NUL.
void assignTerminatedLe(std::string& data, std::u16string_view units) {
    data.assign(units.size() * 2 + 2, '\0');
    char* d = data.data();
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(d, units.data(), units.size() * 2);
    } else {
        for (char16_t u : units) {
            *d++ = static_cast<char>(u & 0xff);
            *d++ = static_cast<char>(u >> 8);
        }
    }
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x != y && upper(x) != upper(y))
            return false;
    }
    return true;
}

// A key name against a path part still in UTF-16.
bool sameName(std::string_view name, std::u16string_view part) {
    for (char16_t u : part)
        if (u >= 0x80)
            return text::equalsNoCase(name, text::utf16ToUtf8(part));
    if (name.size() != part.size())
        return false;
    for (std::size_t i = 0; i < part.size(); ++i)
        if (upper(name[i]) != upper(static_cast<char>(part[i])))
            return false;
    return true;
}

// A cheap case-blind fingerprint of a name: its length and its first and last eight bytes
// with the case bit set. Equal names (ignoring case) always get equal fingerprints.
std::uint32_t quickHash(std::string_view name) {
    constexpr std::uint64_t kCaseBits = 0x2020202020202020ULL;
    std::uint64_t head = 0, tail = 0;
    std::size_t n = name.size();
    std::memcpy(&head, name.data(), n < 8 ? n : 8);
    if (n > 8)
        std::memcpy(&tail, name.data() + n - 8, 8);
    std::uint64_t h = ((head | kCaseBits) * 0x9e3779b97f4a7c15ULL) ^ (tail | kCaseBits) ^ n;
    h *= 0xff51afd7ed558ccdULL;
    return static_cast<std::uint32_t>(h >> 32);
}

} // namespace

HiveReader::HiveReader(std::string_view text, std::string fileName,
                       std::function<void(const char*)> release)
    : text_(text), fileName_(std::move(fileName)), release_(std::move(release)), pos_(text.data()),
      lastRelease_(text.data()) {}

bool HiveReader::nextLine() {
    const char* end = text_.data() + text_.size();
    if (pos_ >= end)
        return false;
    if (release_ && pos_ - lastRelease_ >= kReleaseStep) {
        release_(pos_);
        lastRelease_ = pos_;
    }
    lineBegin_ = pos_;
    const void* nl = std::memchr(pos_, '\n', static_cast<std::size_t>(end - pos_));
    if (nl) {
        lineEnd_ = static_cast<const char*>(nl);
        pos_ = lineEnd_ + 1;
        lineHadNewline_ = true;
    } else {
        lineEnd_ = end;
        pos_ = end;
        lineHadNewline_ = false;
    }
    if (lineEnd_ > lineBegin_ && lineEnd_[-1] == '\r')
        --lineEnd_;
    ++lineNo_;
    return true;
}

void HiveReader::fail(const char* what) {
    throw Failure{what};
}

std::u16string_view HiveReader::decode(const char*& p, char endChar, const char* what) {
    auto room = static_cast<std::size_t>(lineEnd_ - p);
    if (units_.size() < room)
        units_.resize(std::max(room, units_.size() * 2));
    char16_t* out = units_.data();
    Decode d = decodeEscaped(p, lineEnd_, endChar, out);
    if (d == Decode::BadUtf8)
        fail("Invalid UTF-8");
    if (d != Decode::Ok)
        failUnterminated(what);
    return {units_.data(), static_cast<std::size_t>(out - units_.data())};
}

void HiveReader::failUnterminated(const char* what) {
    // A text cut off in the file's last line means the file itself was cut short.
    fail(lineHadNewline_ ? what : "Unexpected end of file");
}

HiveLoadResult HiveReader::parse(RegKey& root, RootSection& rootSection) {
    root_ = &root;
    rootSection_ = &rootSection;
    now_ = fileTimeNow();
    HiveLoadResult result;
    try {
        if (!nextLine() || std::string_view(lineBegin_, static_cast<std::size_t>(
                                                            lineEnd_ - lineBegin_)) != kSignature) {
            lineNo_ = 1;
            fail("Not a registry file");
        }
        while (nextLine()) {
            const char* p = skipSpace(lineBegin_, lineEnd_);
            if (p == lineEnd_)
                continue;
            switch (*p) {
            case '[':
                finishSection();
                startSection();
                break;
            case '@':
            case '"':
                if (!key_)
                    fail("Value without key");
                parseValue();
                break;
            case '#':
                if (key_)
                    parseKeyOption();
                else
                    parseGlobalOption();
                break;
            case ';':
                if (!key_)
                    parseHeaderComment();
                break;
            default:
                fail("Unrecognized input");
            }
        }
        finishSection();
        for (RegKey* k : stack_)
            k->shrinkSubKeys();
    } catch (const Failure& f) {
        result.line = lineNo_;
        result.error = fileName_ + ":" + std::to_string(lineNo_) + ": " + f.what;
        return result;
    }
    result.ok = true;
    result.header = std::move(header_);
    return result;
}

void HiveReader::parseHeaderComment() {
    const char* p = skipSpace(lineBegin_, lineEnd_);
    if (!header_.relativeTo.empty() || !startsWith(p, lineEnd_, kRelativeTo))
        return;
    p += kRelativeTo.size();
    header_.relativeTo = unitsToUtf8(decode(p, 0, "Invalid UTF-8"));
}

void HiveReader::parseGlobalOption() {
    const char* p = skipSpace(lineBegin_, lineEnd_);
    if (!startsWith(p, lineEnd_, "#arch="))
        return; // unknown global options are ignored, as Wine does
    std::string_view arch(p + 6, static_cast<std::size_t>(lineEnd_ - p - 6));
    if (arch != "win32" && arch != "win64")
        fail("Unknown architecture");
    if (!header_.arch.empty() && header_.arch != arch)
        fail("Mismatched architecture");
    header_.arch = std::string(arch);
}

void HiveReader::startSection() {
    const char* p = skipSpace(lineBegin_, lineEnd_) + 1;
    std::u16string_view path = decode(p, ']', "Malformed key");

    // " <unix seconds>" is optional.
    p = skipSpace(p, lineEnd_);
    std::uint64_t seconds = 0;
    bool hasSeconds = false;
    while (p < lineEnd_ && *p >= '0' && *p <= '9') {
        seconds = seconds * 10 + static_cast<unsigned>(*p++ - '0');
        if (seconds > 0xffffffffu)
            fail("Malformed key");
        hasSeconds = true;
    }
    expectLineEnd(p, "Malformed key");
    lineTime_ = hasSeconds ? fileTimeFromUnix(static_cast<std::int64_t>(seconds)) : now_;
    hasTime_ = false;

    // Split on the separators; an empty path is the mount itself.
    parts_.clear();
    if (!path.empty()) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= path.size(); ++i) {
            if (i < path.size() && path[i] != u'\\')
                continue;
            if (i == start)
                fail("Malformed key");
            parts_.push_back(path.substr(start, i - start));
            start = i + 1;
        }
        if (parts_.size() > kMaxKeyDepth)
            fail("Key nested deeper than 512 levels");
    }

    if (stack_.empty())
        stack_.push_back(root_);
    std::size_t depth = 0;
    while (depth < parts_.size() && depth + 1 < stack_.size() &&
           sameName(stack_[depth + 1]->name(), parts_[depth]))
        ++depth;
    // Files list keys depth first: the keys left behind are most likely complete.
    for (std::size_t i = depth + 1; i < stack_.size(); ++i)
        stack_[i]->shrinkSubKeys();
    stack_.resize(depth + 1);
    for (std::size_t i = depth; i < parts_.size(); ++i)
        stack_.push_back(&stack_.back()->addSubKey(unitsToUtf8(parts_[i])));
    key_ = stack_.back();
    if (key_ == root_)
        rootSection_->present = true;
}

void HiveReader::setTime(RegKey* key, FileTime t) {
    key->lastWrite = t;
    // Parents that have no section of their own take the time of their first child.
    for (RegKey* k = key->parent(); k && k != root_ && k->lastWrite == 0; k = k->parent())
        k->lastWrite = t;
}

void HiveReader::finishSection() {
    if (!key_)
        return;
    setTime(key_, hasTime_ ? time_ : lineTime_);
    if (key_ == root_)
        rootSection_->lastWrite = key_->lastWrite;
    if (key_->values().empty()) {
        // A copy is exactly sized: a hive holds millions of values.
        key_->assignValues(values_);
    } else {
        for (RegValue v : values_)
            key_->setValue(v.name(), v.type(), v.data());
    }
    values_.truncate();
    valueHashes_.clear();
    valueIndex_.clear();
    key_ = nullptr;
}

void HiveReader::parseKeyOption() {
    const char* p = skipSpace(lineBegin_, lineEnd_);
    if (startsWith(p, lineEnd_, "#time=")) {
        p += 6;
        std::uint64_t t;
        if (!parseHexNumber(p, lineEnd_, 16, t))
            fail("Malformed option");
        expectLineEnd(p, "Malformed option");
        hasTime_ = true;
        time_ = t;
    } else if (startsWith(p, lineEnd_, "#class=\"")) {
        p += 8;
        std::string className = unitsToUtf8(decode(p, '"', "Malformed option"));
        expectLineEnd(p, "Malformed option");
        key_->setClassName(std::move(className));
    } else if (startsWith(p, lineEnd_, "#link") && skipSpace(p + 5, lineEnd_) == lineEnd_) {
        key_->isLink = true;
    } else if (startsWith(p, lineEnd_, "#access=")) {
        p += 8;
        if (startsWith(p, lineEnd_, "0x"))
            p += 2;
        std::uint64_t access;
        if (!parseHexNumber(p, lineEnd_, 8, access))
            fail("Malformed option");
        expectLineEnd(p, "Malformed option");
        key_->grantedAccess = static_cast<REGSAM>(access);
    } else {
        key_->addOtherOption(std::string(p, static_cast<std::size_t>(lineEnd_ - p)));
    }
}

void HiveReader::expectLineEnd(const char* p, const char* what) {
    if (skipSpace(p, lineEnd_) != lineEnd_)
        fail(what);
}

void HiveReader::parseValue() {
    const char* p = skipSpace(lineBegin_, lineEnd_);
    // The name is copied out: hex data may run on over lines whose pages are given back.
    if (*p == '@') {
        ++p;
        name_.clear();
    } else {
        ++p;
        // Plain ASCII names (the usual case) are taken as they stand.
        const char* q = findSpecial(p, lineEnd_, '"', '\\');
        if (q < lineEnd_ && *q == '"') {
            name_.assign(p, q);
            p = q + 1;
        } else {
            name_ = unitsToUtf8(decode(p, '"', "Malformed value name"));
        }
    }
    p = skipSpace(p, lineEnd_);
    if (p == lineEnd_ || *p != '=')
        fail("Malformed value name");
    p = skipSpace(p + 1, lineEnd_);

    DWORD type;
    bool narrow = false;
    if (p < lineEnd_ && *p == '"') {
        type = REG_SZ;
        narrow = parseStringData(++p);
    } else if (startsWith(p, lineEnd_, "str:\"")) {
        type = REG_SZ;
        p += 5;
        narrow = parseStringData(p);
    } else if (startsWith(p, lineEnd_, "str(") || startsWith(p, lineEnd_, "hex(")) {
        bool isString = *p == 's';
        p += 4;
        std::uint64_t number;
        if (!parseHexNumber(p, lineEnd_, 8, number) || !startsWith(p, lineEnd_, "):"))
            fail("Malformed value");
        p += 2;
        type = static_cast<DWORD>(number);
        if (isString) {
            if (p == lineEnd_ || *p != '"')
                fail("Malformed value");
            narrow = parseStringData(++p);
        } else {
            parseHexData(p);
        }
    } else if (startsWith(p, lineEnd_, "hex:")) {
        type = REG_BINARY;
        p += 4;
        parseHexData(p);
    } else if (startsWith(p, lineEnd_, "dword:")) {
        type = REG_DWORD;
        p += 6;
        std::uint64_t dw;
        if (!parseHexNumber(p, lineEnd_, 8, dw))
            fail("Malformed value");
        expectLineEnd(p, "Malformed value");
        data_.resize(4);
        for (int i = 0; i < 4; ++i)
            data_[static_cast<std::size_t>(i)] = static_cast<char>((dw >> (8 * i)) & 0xff);
    } else {
        fail("Malformed value");
    }
    addValue(name_, type, narrow);
}

bool HiveReader::parseStringData(const char*& p) {
    // Plain ASCII up to the closing quote is taken as it stands, a byte per unit.
    const char* q = findSpecial(p, lineEnd_, '"', '\\');
    bool narrow = true;
    if (q < lineEnd_ && *q == '"') {
        data_.assign(p, q);
        data_.push_back('\0');
        p = q + 1;
    } else {
        // Escapes or UTF-8: decode on from where the plain part ends.
        auto room = static_cast<std::size_t>(lineEnd_ - p);
        if (units_.size() < room)
            units_.resize(std::max(room, units_.size() * 2));
        char16_t* out = units_.data();
        for (const char* c = p; c < q; ++c)
            *out++ = static_cast<unsigned char>(*c);
        p = q;
        Decode d = decodeEscaped(p, lineEnd_, '"', out);
        if (d == Decode::BadUtf8)
            fail("Invalid UTF-8");
        if (d != Decode::Ok)
            failUnterminated("Malformed value");
        std::u16string_view units(units_.data(), static_cast<std::size_t>(out - units_.data()));
        narrow = std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x100; });
        if (narrow) {
            data_.resize(units.size() + 1);
            for (std::size_t i = 0; i < units.size(); ++i)
                data_[i] = static_cast<char>(units[i]);
            data_.back() = '\0';
        } else {
            assignTerminatedLe(data_, units);
        }
    }
    expectLineEnd(p, "Malformed value");
    return narrow;
}

void HiveReader::parseHexData(const char*& p) {
    data_.clear();
    for (;;) {
        // At most one byte per two characters of the line.
        std::size_t at = data_.size();
        data_.resize(at + static_cast<std::size_t>(lineEnd_ - p) / 2 + 1);
        char* out = data_.data() + at;
        for (;;) {
            // The usual "xx," first.
            unsigned hi, lo;
            while (lineEnd_ - p >= 3 && p[2] == ',' &&
                   (hi = kHexValue[static_cast<unsigned char>(p[0])]) < 16 &&
                   (lo = kHexValue[static_cast<unsigned char>(p[1])]) < 16) {
                *out++ = static_cast<char>(hi * 16 + lo);
                p += 3;
            }
            p = skipSpace(p, lineEnd_);
            if (p == lineEnd_ || (hi = kHexValue[static_cast<unsigned char>(*p)]) >= 16)
                break;
            ++p;
            if (p < lineEnd_ && (lo = kHexValue[static_cast<unsigned char>(*p)]) < 16) {
                hi = hi * 16 + lo;
                ++p;
            }
            if (p < lineEnd_ && kHexValue[static_cast<unsigned char>(*p)] < 16)
                fail("Malformed value");
            *out++ = static_cast<char>(hi);
            p = skipSpace(p, lineEnd_);
            if (p < lineEnd_ && *p == ',')
                p = skipSpace(p + 1, lineEnd_);
        }
        data_.resize(static_cast<std::size_t>(out - data_.data()));
        if (p == lineEnd_)
            break;
        if (*p != '\\')
            fail("Malformed value");
        expectLineEnd(p + 1, "Malformed value");
        if (!nextLine())
            fail("Unexpected end of file");
        p = lineBegin_;
    }
}

void HiveReader::addValue(std::string_view name, DWORD type, bool narrow) {
    if (narrow && !isStringType(type)) {
        // "str(4):..." and the like: only string types are held a byte per unit.
        std::string wide(data_.size() * 2, '\0');
        for (std::size_t i = 0; i < data_.size(); ++i)
            wide[2 * i] = data_[i];
        data_ = std::move(wide);
        narrow = false;
    }
    // A name given twice keeps its first place and spelling and its last data, as Wine's reader
    // does.
    const std::size_t last = values_.size();
    const std::uint32_t hash = quickHash(name);
    std::size_t found = RegValueList::npos;
    if (valueIndex_.empty() && last < kLinearValues) {
        for (std::size_t i = 0; i < last; ++i) {
            if (valueHashes_[i] == hash && sameName(values_[i].name(), name)) {
                found = i;
                break;
            }
        }
    } else {
        if (valueIndex_.empty()) {
            for (std::size_t i = 0; i < last; ++i)
                valueIndex_.emplace(text::asciiUpper(values_[i].name()), i);
        }
        auto [at, added] = valueIndex_.emplace(text::asciiUpper(name), last);
        if (!added)
            found = at->second;
    }
    if (found != RegValueList::npos) {
        if (narrow)
            values_.replaceStored(found, type, data_, true);
        else
            values_.replace(found, type, data_);
        return;
    }
    if (narrow)
        values_.appendStored(name, type, data_, true);
    else
        values_.append(name, type, data_);
    valueHashes_.push_back(hash);
}

} // namespace lx::platform::hive
