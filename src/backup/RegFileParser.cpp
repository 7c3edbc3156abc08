#include "backup/RegFileParser.h"

#include "Common/RootKeys.h"
#include "platform/text/Encoding.h"

#include <cstring>

namespace lx::backup {

namespace {

constexpr std::string_view kRegedit4 = "REGEDIT4";
constexpr std::string_view kRegedit5 = "Windows Registry Editor Version 5.00";

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits, the whole text.
std::optional<DWORD> parseHex32(std::string_view digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    DWORD v = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v << 4 | DWORD(d);
    }
    return v;
}

std::string utf16Bytes(std::u16string_view units) {
    return text::utf16ToBytes(units);
}

// Backup text: code units below 0x100 are the ANSI bytes the writer widened; a run of them is
// one ANSI text (a character may take several bytes of the code page).
std::u16string fromWidenedAnsi(std::u16string_view units) {
    std::u16string out;
    out.reserve(units.size());
    std::string run;
    for (char16_t u : units) {
        if (u < 0x100) {
            run.push_back(static_cast<char>(u));
            continue;
        }
        out += text::ansiToUtf16(run);
        run.clear();
        out.push_back(u);
    }
    out += text::ansiToUtf16(run);
    return out;
}

std::string stringData(DWORD type, std::string bytes, RegFileDialect dialect) {
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
        return bytes;
    if (dialect == RegFileDialect::Regedit5)
        return bytes;
    if (dialect == RegFileDialect::Regedit4 || type == REG_SZ)
        return utf16Bytes(text::ansiToUtf16(bytes));
    std::u16string units = fromWidenedAnsi(text::bytesToUtf16(bytes));
    if (type == REG_EXPAND_SZ) {
        // Up to the first zero character, stored with its terminating zero.
        units.resize(std::min(units.size(), units.find(u'\0')));
        units.push_back(u'\0');
    }
    return utf16Bytes(units);
}

class Parser {
public:
    Parser(std::string_view text, RegFileDialect dialect, RegFileSink& sink)
        : t_(text), dialect_(dialect), sink_(sink) {}

    LONG run() {
        while (!atEnd() && t_[p_] != '[')
            nextLine();
        if (atEnd())
            return ERROR_BAD_FORMAT;
        while (!atEnd()) {
            LONG rc = ERROR_SUCCESS;
            switch (t_[p_]) {
            case '[':
                rc = keyLine();
                break;
            case '"':
                rc = valueLine(true);
                break;
            case '@':
                rc = valueLine(false);
                break;
            default:
                nextLine();
                break;
            }
            if (rc != ERROR_SUCCESS)
                return rc;
        }
        return ERROR_SUCCESS;
    }

private:
    bool atEnd() const { return p_ >= t_.size(); }
    std::size_t lineEnd() const {
        const auto lf = t_.find('\n', p_);
        return lf == std::string_view::npos ? t_.size() : lf;
    }
    void nextLine() { p_ = std::min(t_.size(), lineEnd() + 1); }
    void skipSpaces() {
        while (!atEnd() && (t_[p_] == ' ' || t_[p_] == '\t'))
            ++p_;
    }
    // Only blanks up to the line's end; moves to the next line.
    bool endOfLine() {
        while (!atEnd() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\r'))
            ++p_;
        if (!atEnd() && t_[p_] != '\n')
            return false;
        nextLine();
        return true;
    }

    LONG keyLine() {
        const std::size_t end = lineEnd();
        std::string_view line = t_.substr(p_, end - p_);
        nextLine();
        std::size_t at = 1;
        const bool remove = at < line.size() && line[at] == '-';
        if (remove)
            ++at;
        const bool view64 = line.substr(at).starts_with("\\64bit");
        if (view64)
            at += 6;
        // The last "]": key names may hold "]" themselves.
        const auto close = line.rfind(']');
        if (close == std::string_view::npos || close < at)
            return ERROR_BAD_FORMAT;
        const std::string_view body = line.substr(at, close - at);
        const auto cut = body.find('\\');
        const HKEY root = common::RootKeyFromName(body.substr(0, cut), common::RootMatch::AnyCase,
                                                  common::RootSet::WithExportOnly);
        if (!root)
            return ERROR_BAD_FORMAT;
        const std::string_view subKey =
            cut == std::string_view::npos ? std::string_view() : body.substr(cut + 1);
        haveKey_ = false;
        if (remove)
            return sink_.DeleteKey(root, subKey, view64);
        const LONG rc = sink_.OpenKey(root, subKey, view64);
        haveKey_ = rc == ERROR_SUCCESS;
        return rc;
    }

    // From after the opening quote to the closing one; a backslash takes the next character as
    // it stands. May run over line ends (strings holding line breaks).
    bool quoted(std::string& out) {
        for (;;) {
            const auto stop = t_.find_first_of("\"\\", p_);
            if (stop == std::string_view::npos)
                return false;
            out.append(t_, p_, stop - p_);
            p_ = stop + 1;
            if (t_[stop] == '"')
                return true;
            if (atEnd())
                return false;
            out += t_[p_++];
        }
    }

    LONG valueLine(bool named) {
        std::string name;
        ++p_;
        if (named && !quoted(name))
            return ERROR_BAD_FORMAT;
        const std::size_t end = lineEnd();
        const auto eq = t_.find('=', p_);
        if (eq == std::string_view::npos || eq > end)
            return ERROR_BAD_FORMAT;
        p_ = eq + 1;
        skipSpaces();
        if (atEnd())
            return ERROR_BAD_FORMAT;

        if (t_[p_] == '"') {
            ++p_;
            std::string s;
            if (!quoted(s) || !endOfLine())
                return ERROR_BAD_FORMAT;
            std::string data = utf16Bytes(text::utf8ToUtf16(s));
            data.append(2, '\0');
            return set(name, REG_SZ, std::move(data));
        }
        if (t_[p_] == '-') {
            ++p_;
            if (!endOfLine())
                return ERROR_BAD_FORMAT;
            return haveKey_ ? sink_.DeleteValue(name) : ERROR_SUCCESS;
        }

        const auto colon = t_.find(':', p_);
        if (colon == std::string_view::npos || colon > lineEnd())
            return ERROR_BAD_FORMAT;
        const std::string word = text::asciiLower(t_.substr(p_, colon - p_));
        p_ = colon + 1;
        if (word == "dword") {
            const std::size_t start = p_;
            while (!atEnd() && hexDigit(t_[p_]) >= 0)
                ++p_;
            const auto v = parseHex32(t_.substr(start, p_ - start));
            if (!v || !endOfLine())
                return ERROR_BAD_FORMAT;
            std::string data(4, '\0');
            std::memcpy(data.data(), &*v, 4);
            return set(name, REG_DWORD, std::move(data));
        }
        DWORD type = REG_BINARY;
        if (word != "hex") {
            if (!word.starts_with("hex(") || !word.ends_with(")"))
                return ERROR_BAD_FORMAT;
            const auto code = parseHex32(std::string_view(word).substr(4, word.size() - 5));
            if (!code)
                return ERROR_BAD_FORMAT;
            type = *code;
        }
        std::string bytes;
        if (!hexList(bytes))
            return ERROR_BAD_FORMAT;
        return set(name, type, stringData(type, std::move(bytes), dialect_));
    }

    // Pairs of hex digits separated by commas; "\" after a comma goes on with the next line.
    // Anything else, or a continuation that finds the text's end, is garbled or cut short.
    bool hexList(std::string& out) {
        if (endOfLine())
            return true;
        for (;;) {
            if (p_ + 1 >= t_.size())
                return false;
            const int hi = hexDigit(t_[p_]), lo = hexDigit(t_[p_ + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi << 4 | lo);
            p_ += 2;
            skipSpaces();
            if (atEnd() || t_[p_] != ',')
                return endOfLine();
            ++p_;
            skipSpaces();
            if (!atEnd() && t_[p_] == '\\') {
                ++p_;
                if (!endOfLine() || atEnd())
                    return false;
                skipSpaces();
            }
        }
    }

    LONG set(const std::string& name, DWORD type, std::string data) {
        return haveKey_ ? sink_.SetValue(name, type, std::move(data)) : ERROR_SUCCESS;
    }

    std::string_view t_;
    std::size_t p_ = 0;
    RegFileDialect dialect_;
    RegFileSink& sink_;
    bool haveKey_ = false;
};

RegFileDialect dialectOf(std::string_view utf8) {
    auto line = utf8.substr(0, utf8.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line == kRegedit4)
        return RegFileDialect::Regedit4;
    if (line == kRegedit5)
        return RegFileDialect::Regedit5;
    return RegFileDialect::Backup;
}

} // namespace

std::optional<RegFileText> DecodeRegFile(std::string_view bytes) {
    RegFileText out;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        out.utf8 = text::utf16ToUtf8(text::bytesToUtf16(bytes));
    } else {
        out.utf8 = text::isAscii(bytes) ? std::string(bytes) : text::ansiToUtf8(bytes);
    }
    out.dialect = dialectOf(out.utf8);
    return out;
}

LONG ParseRegText(std::string_view utf8, RegFileDialect dialect, RegFileSink& sink) {
    return Parser(utf8, dialect, sink).run();
}

} // namespace lx::backup
