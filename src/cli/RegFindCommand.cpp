#include "cli/RegFindCommand.h"

#include "cli/RegKeyName.h"
#include "cli/RegValueText.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace lx::cli {

namespace {

constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.";

struct FindOptions {
    std::optional<KeyName> key;
    std::string text; // UTF-8, as typed
    bool keys = false, values = false, data = false;
    bool exact = false, caseSensitive = false, recurse = false;
    std::vector<DWORD> types; // empty: every type
    REGSAM view = 0;
};

void usageError(Console& io, const char* what) {
    io.err << "ERROR: " << what << "\nType \"REG QUERY /?\" for usage.\n";
}

bool parse(const std::vector<std::string>& args, FindOptions& o, Console& io) {
    if (args.size() < 2) {
        usageError(io, "Invalid syntax.");
        return false;
    }
    bool haveText = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string sw = text::asciiLower(args[i]);
        bool ok = true;
        auto flag = [&](bool& f) { ok = !f && (f = true); };
        if (sw == "/f") {
            ok = !haveText && i + 1 < args.size();
            if (ok) {
                o.text = args[++i];
                haveText = true;
            }
        } else if (sw == "/k") {
            flag(o.keys);
        } else if (sw == "/v") {
            flag(o.values);
        } else if (sw == "/d") {
            flag(o.data);
        } else if (sw == "/e") {
            flag(o.exact);
        } else if (sw == "/c") {
            flag(o.caseSensitive);
        } else if (sw == "/s") {
            flag(o.recurse);
        } else if (sw == "/t") {
            ok = o.types.empty() && i + 1 < args.size();
            if (ok) {
                std::string_view list = args[++i];
                while (ok && !list.empty()) {
                    const std::size_t cut = list.find(',');
                    const auto type = regTypeFromName(list.substr(0, cut));
                    ok = type.has_value();
                    if (ok)
                        o.types.push_back(*type);
                    list = cut == std::string_view::npos ? "" : list.substr(cut + 1);
                }
                ok = ok && !o.types.empty();
            }
        } else if (sw == "/reg:32") {
            ok = !o.view && (o.view = KEY_WOW64_32KEY);
        } else if (sw == "/reg:64") {
            ok = !o.view && (o.view = KEY_WOW64_64KEY);
        } else {
            ok = false;
        }
        if (!ok) {
            usageError(io, "Invalid syntax.");
            return false;
        }
    }
    if (!haveText) {
        usageError(io, "Invalid syntax.");
        return false;
    }
    if (!o.keys && !o.values && !o.data)
        o.keys = o.values = o.data = true;
    o.key = parseKeyName(args[1]);
    if (!o.key) {
        usageError(io, "Invalid key name.");
        return false;
    }
    return true;
}

// Literal text test: equality with /e, containment otherwise; ASCII case ignored without /c.
class Matcher {
public:
    Matcher(std::string text, bool exact, bool caseSensitive)
        : exact_(exact), caseSensitive_(caseSensitive), all_(text == "*") {
        text_ = caseSensitive ? std::move(text) : text::asciiLower(text);
    }
    bool operator()(std::string_view candidate) const {
        if (all_)
            return true;
        auto eq = [this](char a, char b) {
            if (!caseSensitive_ && a >= 'A' && a <= 'Z')
                a = static_cast<char>(a - 'A' + 'a');
            return a == b;
        };
        if (exact_)
            return candidate.size() == text_.size() &&
                   std::equal(candidate.begin(), candidate.end(), text_.begin(), eq);
        return std::search(candidate.begin(), candidate.end(), text_.begin(), text_.end(), eq) !=
               candidate.end();
    }

private:
    std::string text_;
    bool exact_, caseSensitive_, all_;
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

class Finder {
public:
    Finder(const FindOptions& o, Console& io)
        : o_(o), io_(io), match_(o.text, o.exact, o.caseSensitive), name_(16384), data_(65536) {}

    void walk(HKEY key, const std::string& path) {
        values(key, path);
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD len = sizeof name;
            if (RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            const std::string sub(name, len);
            const std::string subPath = path + "\\" + text::ansiToUtf8(sub);
            if (o_.keys && matchText(sub)) {
                io_.out << subPath << '\n';
                ++matches_;
            }
            if (!o_.recurse)
                continue;
            HKEY child = nullptr;
            if (RegOpenKeyExA(key, sub.c_str(), 0, KEY_READ | o_.view, &child) == ERROR_SUCCESS) {
                walk(child, subPath);
                RegCloseKey(child);
            }
        }
    }

    int matches() const { return matches_; }

private:
    // A stored (ANSI) name or text, tested as the terminal would show it.
    bool matchText(std::string_view stored) const {
        return isAscii(stored) ? match_(stored) : match_(text::ansiToUtf8(std::string(stored)));
    }

    void values(HKEY key, const std::string& path) {
        bool header = false;
        for (DWORD i = 0;; ++i) {
            DWORD nameLen = static_cast<DWORD>(name_.size());
            DWORD type = REG_NONE;
            DWORD size = static_cast<DWORD>(data_.size());
            LONG rc = RegEnumValueA(key, i, name_.data(), &nameLen, nullptr, &type,
                                    reinterpret_cast<BYTE*>(data_.data()), &size);
            if (rc == ERROR_MORE_DATA) {
                data_.resize(size);
                nameLen = static_cast<DWORD>(name_.size());
                rc = RegEnumValueA(key, i, name_.data(), &nameLen, nullptr, &type,
                                   reinterpret_cast<BYTE*>(data_.data()), &size);
            }
            if (rc != ERROR_SUCCESS)
                break;
            if (!o_.types.empty() &&
                std::find(o_.types.begin(), o_.types.end(), type) == o_.types.end())
                continue;
            const std::string_view rawName(name_.data(), nameLen);
            const std::string_view rawData(data_.data(), size);
            bool hit = o_.values && matchText(rawName);
            if (!hit && o_.data) {
                // Most data is ASCII text, which the terminal shows as stored: test it in place.
                if ((type == REG_SZ || type == REG_EXPAND_SZ) && isAscii(rawData))
                    hit = match_(rawData.substr(0, rawData.find('\0')));
                else
                    hit = match_(regDataText(type, std::string(rawData)));
            }
            if (!hit)
                continue;
            if (!header) {
                io_.out << path << '\n';
                header = true;
            }
            const std::string name = text::ansiToUtf8(std::string(rawName));
            io_.out << "    " << (name.empty() ? "(Default)" : name) << "    " << regTypeName(type)
                    << "    " << regDataText(type, std::string(rawData)) << '\n';
            ++matches_;
        }
        if (header)
            io_.out << '\n';
    }

    const FindOptions& o_;
    Console& io_;
    Matcher match_;
    std::vector<char> name_;
    std::vector<char> data_;
    int matches_ = 0;
};

} // namespace

bool isRegFind(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return text::asciiLower(a) == "/f"; });
}

int runRegFind(const std::vector<std::string>& args, Console& io) {
    FindOptions o;
    if (!parse(args, o, io))
        return 1;
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExA(o.key->root, text::utf8ToAnsi(o.key->subKey).c_str(), 0,
                                  KEY_READ | o.view, &key);
    if (rc != ERROR_SUCCESS) {
        io.err << (rc == ERROR_ACCESS_DENIED ? "ERROR: Access is denied." : kNotFound) << '\n';
        return 1;
    }
    io.out << '\n';
    Finder finder(o, io);
    finder.walk(key, o.key->display());
    RegCloseKey(key);
    io.out << "End of search: " << finder.matches() << " match(es) found.\n";
    return 0;
}

} // namespace lx::cli
