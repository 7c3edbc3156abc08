#include "Common/ProtectedKeys.h"

#include "platform/text/Encoding.h"

#include <array>
#include <string>
#include <string_view>

namespace lx::common {

namespace {

struct Rule {
    const char* first;
    const char* second; // must occur at or after where `first` was found; null when none
};

// Upper-cased once; rules compare upper-cased paths.
const std::array<Rule, 11> kRules{{
    {"HKEY_CURRENT_USER\\SOFTWARE\\MICROSOFT\\PROTECTED STORAGE SYSTEM PROVIDER\\S-", nullptr},
    {"HKEY_LOCAL_MACHINE\\SAM\\SAM", nullptr},
    {"HKEY_LOCAL_MACHINE\\SECURITY", nullptr},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\REMOTE DESKTOP\\PENDING HELP SESSION", nullptr},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\WINLOGON\\CREDENTIALS",
     nullptr},
    {"HKEY_LOCAL_MACHINE\\SYSTEM\\CURRENTCONTROLSET\\CONTROL\\CLASS\\{", "}\\PROPERTIES"},
    {"HKEY_LOCAL_MACHINE\\SYSTEM\\CONTROLSET", "}\\PROPERTIES"},
    {"HKEY_LOCAL_MACHINE\\SYSTEM\\CURRENTCONTROLSET\\SERVICES\\MRXDAV\\ENCRYPTEDDIRECTORIES",
     nullptr},
    {"HKEY_LOCAL_MACHINE\\SYSTEM\\CONTROLSET", "\\SERVICES\\MRXDAV\\ENCRYPTEDDIRECTORIES"},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\TRACING", nullptr},
    {"HKEY_USERS\\S-", nullptr},
}};

bool slowCheck(const std::string& path) {
    for (const Rule& r : kRules) {
        const auto at = path.find(r.first);
        if (at == std::string::npos)
            continue;
        if (!r.second || path.find(r.second, at) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

bool IsProtectedRegistryKey(std::string_view fullKeyPath) {
    const std::string path = text::asciiUpper(fullKeyPath);
    // Every rule starts with "HKEY_", so a rule's first occurrence starts at one of these
    // (usually just the root name): one search instead of one per rule on every walked key.
    constexpr std::string_view kStart = "HKEY_";
    std::array<size_t, 8> starts{};
    size_t count = 0;
    for (size_t at = path.find(kStart); at != std::string::npos; at = path.find(kStart, at + 1)) {
        if (count == starts.size())
            return slowCheck(path);
        starts[count++] = at;
    }
    for (const Rule& r : kRules) {
        const std::string_view first = r.first;
        for (size_t i = 0; i < count; ++i) {
            if (std::string_view(path).substr(starts[i], first.size()) != first)
                continue;
            if (!r.second || path.find(r.second, starts[i]) != std::string::npos)
                return true;
            break; // only the first occurrence counts
        }
    }
    return false;
}

} // namespace lx::common
