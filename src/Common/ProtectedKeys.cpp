#include "Common/ProtectedKeys.h"

#include "Common/NoCaseText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

namespace {

using namespace std::string_view_literals;

// A protected key: its full path contains `root` + `rest` (upper case; only the first
// occurrence counts) and, when `second` is not empty, `second` at or after that place.
struct Rule {
    std::string_view root;
    std::string_view rest;
    std::string_view second;
};

constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER\\";
constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE\\";
constexpr std::string_view kUsers = "HKEY_USERS\\";

constexpr std::array<Rule, 11> kRules{{
    {kCurrentUser, "SOFTWARE\\MICROSOFT\\PROTECTED STORAGE SYSTEM PROVIDER\\S-"sv, {}},
    {kLocalMachine, "SAM\\SAM"sv, {}},
    {kLocalMachine, "SECURITY"sv, {}},
    {kLocalMachine, "SOFTWARE\\MICROSOFT\\REMOTE DESKTOP\\PENDING HELP SESSION"sv, {}},
    {kLocalMachine, "SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\WINLOGON\\CREDENTIALS"sv, {}},
    {kLocalMachine, "SYSTEM\\CURRENTCONTROLSET\\CONTROL\\CLASS\\{"sv, "}\\PROPERTIES"sv},
    {kLocalMachine, "SYSTEM\\CONTROLSET"sv, "}\\PROPERTIES"sv},
    {kLocalMachine, "SYSTEM\\CURRENTCONTROLSET\\SERVICES\\MRXDAV\\ENCRYPTEDDIRECTORIES"sv, {}},
    {kLocalMachine, "SYSTEM\\CONTROLSET"sv, "\\SERVICES\\MRXDAV\\ENCRYPTEDDIRECTORIES"sv},
    {kLocalMachine, "SOFTWARE\\MICROSOFT\\TRACING"sv, {}},
    {kUsers, "S-"sv, {}},
}};

// Every rule starts with "HKEY_", so rules need looking at only where "HKEY_" stands (usually
// just at the start of the path).
constexpr std::string_view kStart = "HKEY_";

// The next "HKEY_" (any case) at or after `from`. Found by its "_", which few key names hold.
std::size_t findStart(std::string_view path, std::size_t from) {
    constexpr std::size_t kUnderscore = 4;
    while (from + kStart.size() <= path.size()) {
        const void* hit =
            std::memchr(path.data() + from + kUnderscore, '_', path.size() - from - kUnderscore);
        if (!hit)
            return std::string_view::npos;
        const auto at =
            static_cast<std::size_t>(static_cast<const char*>(hit) - path.data()) - kUnderscore;
        if (EqualsUpper(path.substr(at, kStart.size()), kStart))
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

inline unsigned char upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

// The rules' full first texts in byte order with the length each shares with the one before:
// matching them in that order at a place in the path compares each character about once.
struct SortedRules {
    struct Entry {
        std::string first;  // root + rest
        std::size_t rule;   // index in kRules
        std::size_t shared; // common prefix with the entry before
    };
    std::vector<Entry> entries;

    SortedRules() {
        for (std::size_t r = 0; r < kRules.size(); ++r)
            entries.push_back({std::string(kRules[r].root) + std::string(kRules[r].rest), r, 0});
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.first < b.first; });
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const std::string& a = entries[i - 1].first;
            const std::string& b = entries[i].first;
            std::size_t n = 0;
            while (n < a.size() && n < b.size() && a[n] == b[n])
                ++n;
            entries[i].shared = n;
        }
    }
};

const SortedRules& sortedRules() {
    static const SortedRules rules;
    return rules;
}

} // namespace

bool IsProtectedRegistryKey(std::string_view path) {
    // Where each rule's first text first occurs, compared in place rather than in an
    // upper-cased copy.
    std::array<std::size_t, kRules.size()> firstAt;
    firstAt.fill(std::string_view::npos);
    const SortedRules& sorted = sortedRules();
    for (std::size_t at = findStart(path, 0); at != std::string_view::npos;
         at = findStart(path, at + 1)) {
        // `matched`: how far the entry tried last agreed with the path here.
        std::size_t matched = kStart.size();
        for (std::size_t i = 0; i < sorted.entries.size(); ++i) {
            const SortedRules::Entry& e = sorted.entries[i];
            if (i > 0) {
                if (e.shared > matched)
                    continue; // differs from the path where the one before did
                if (e.shared < matched) {
                    matched = e.shared; // differs where the one before still agreed
                    continue;
                }
            }
            std::size_t k = matched;
            while (k < e.first.size() && at + k < path.size() &&
                   upper(path[at + k]) == static_cast<unsigned char>(e.first[k]))
                ++k;
            matched = k;
            if (k == e.first.size() && firstAt[e.rule] == std::string_view::npos)
                firstAt[e.rule] = at;
        }
    }
    for (std::size_t r = 0; r < kRules.size(); ++r) {
        if (firstAt[r] == std::string_view::npos)
            continue;
        if (kRules[r].second.empty() ||
            FindNoCase(path, kRules[r].second, firstAt[r]) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace lx::common
