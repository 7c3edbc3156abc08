#include "Common/ProtectedKeys.h"

#include "platform/text/Encoding.h"

#include <array>
#include <string>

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

} // namespace

bool IsProtectedRegistryKey(std::string_view fullKeyPath) {
    const std::string path = text::asciiUpper(fullKeyPath);
    for (const Rule& r : kRules) {
        const auto at = path.find(r.first);
        if (at == std::string::npos)
            continue;
        if (!r.second || path.find(r.second, at) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace lx::common
