#include "platform/system/ProcessToken.h"

#include "platform/system/SystemServices.h"
#include "platform/text/Encoding.h"

#include <array>
#include <utility>

namespace lx::platform {

namespace {

struct KnownPrivilege {
    const char* name;
    std::uint32_t luid;
};

// The LUIDs Windows gives its privileges.
constexpr std::array<KnownPrivilege, 35> kKnown = {{
    {"SeCreateTokenPrivilege", 2},
    {"SeAssignPrimaryTokenPrivilege", 3},
    {"SeLockMemoryPrivilege", 4},
    {"SeIncreaseQuotaPrivilege", 5},
    {"SeMachineAccountPrivilege", 6},
    {"SeTcbPrivilege", 7},
    {"SeSecurityPrivilege", 8},
    {"SeTakeOwnershipPrivilege", 9},
    {"SeLoadDriverPrivilege", 10},
    {"SeSystemProfilePrivilege", 11},
    {"SeSystemtimePrivilege", 12},
    {"SeProfileSingleProcessPrivilege", 13},
    {"SeIncreaseBasePriorityPrivilege", 14},
    {"SeCreatePagefilePrivilege", 15},
    {"SeCreatePermanentPrivilege", 16},
    {"SeBackupPrivilege", 17},
    {"SeRestorePrivilege", 18},
    {"SeShutdownPrivilege", 19},
    {"SeDebugPrivilege", 20},
    {"SeAuditPrivilege", 21},
    {"SeSystemEnvironmentPrivilege", 22},
    {"SeChangeNotifyPrivilege", 23},
    {"SeRemoteShutdownPrivilege", 24},
    {"SeUndockPrivilege", 25},
    {"SeSyncAgentPrivilege", 26},
    {"SeEnableDelegationPrivilege", 27},
    {"SeManageVolumePrivilege", 28},
    {"SeImpersonatePrivilege", 29},
    {"SeCreateGlobalPrivilege", 30},
    {"SeTrustedCredManAccessPrivilege", 31},
    {"SeRelabelPrivilege", 32},
    {"SeIncreaseWorkingSetPrivilege", 33},
    {"SeTimeZonePrivilege", 34},
    {"SeCreateSymbolicLinkPrivilege", 35},
    {"SeDelegateSessionUserImpersonatePrivilege", 36},
}};

// What an elevated administrator's token holds on Windows 10, and a standard user's.
constexpr const char* kAdministrator[] = {
    "SeIncreaseQuotaPrivilege",
    "SeSecurityPrivilege",
    "SeTakeOwnershipPrivilege",
    "SeLoadDriverPrivilege",
    "SeSystemProfilePrivilege",
    "SeSystemtimePrivilege",
    "SeProfileSingleProcessPrivilege",
    "SeIncreaseBasePriorityPrivilege",
    "SeCreatePagefilePrivilege",
    "SeBackupPrivilege",
    "SeRestorePrivilege",
    "SeShutdownPrivilege",
    "SeDebugPrivilege",
    "SeSystemEnvironmentPrivilege",
    "SeChangeNotifyPrivilege",
    "SeRemoteShutdownPrivilege",
    "SeUndockPrivilege",
    "SeManageVolumePrivilege",
    "SeImpersonatePrivilege",
    "SeCreateGlobalPrivilege",
    "SeIncreaseWorkingSetPrivilege",
    "SeTimeZonePrivilege",
    "SeCreateSymbolicLinkPrivilege",
};
constexpr const char* kStandardUser[] = {"SeShutdownPrivilege", "SeChangeNotifyPrivilege",
                                         "SeUndockPrivilege", "SeIncreaseWorkingSetPrivilege",
                                         "SeTimeZonePrivilege"};
// Enabled from the start, as Windows does.
constexpr const char* kEnabledByDefault[] = {"SeChangeNotifyPrivilege", "SeImpersonatePrivilege",
                                             "SeCreateGlobalPrivilege"};

std::vector<std::string> heldNames(const MachineFacts& facts) {
    std::vector<std::string> names;
    if (auto list = facts.value("privileges")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            std::string_view item = rest.substr(0, comma);
            while (!item.empty() && item.front() == ' ')
                item.remove_prefix(1);
            while (!item.empty() && item.back() == ' ')
                item.remove_suffix(1);
            if (!item.empty())
                names.emplace_back(item);
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        return names;
    }
    if (facts.administrator())
        return {std::begin(kAdministrator), std::end(kAdministrator)};
    return {std::begin(kStandardUser), std::end(kStandardUser)};
}

std::mutex currentMutex;
std::weak_ptr<SystemServices> currentOwner;
std::shared_ptr<ProcessToken> currentToken;

} // namespace

std::optional<std::uint32_t> privilegeLuid(std::string_view name) {
    for (const KnownPrivilege& p : kKnown)
        if (text::equalsNoCase(name, p.name))
            return p.luid;
    return std::nullopt;
}

std::optional<std::string> privilegeNameOf(std::uint32_t luid) {
    for (const KnownPrivilege& p : kKnown)
        if (p.luid == luid)
            return std::string(p.name);
    return std::nullopt;
}

ProcessToken::ProcessToken(std::string sid, std::string user, std::string domain,
                           const MachineFacts& facts)
    : sid_(std::move(sid)), user_(std::move(user)), domain_(std::move(domain)) {
    for (const std::string& name : heldNames(facts)) {
        auto luid = privilegeLuid(name);
        if (!luid)
            continue;
        TokenPrivilege p{*privilegeNameOf(*luid), *luid, false, false};
        for (const char* byDefault : kEnabledByDefault)
            if (p.name == byDefault)
                p.enabled = p.enabledByDefault = true;
        privileges_.push_back(std::move(p));
    }
}

std::shared_ptr<ProcessToken> ProcessToken::current() {
    auto services = SystemServices::current();
    if (!services)
        return nullptr;
    std::lock_guard g(currentMutex);
    if (!currentToken || currentOwner.lock() != services) {
        currentToken = std::make_shared<ProcessToken>(services->registry().options().userSid,
                                                      services->userName(),
                                                      services->computerName(), services->facts());
        currentOwner = services;
    }
    return currentToken;
}

std::vector<TokenPrivilege> ProcessToken::privileges() const {
    std::lock_guard g(mutex_);
    return privileges_;
}

bool ProcessToken::setEnabled(std::uint32_t luid, bool enabled) {
    std::lock_guard g(mutex_);
    for (TokenPrivilege& p : privileges_) {
        if (p.luid == luid) {
            p.enabled = enabled;
            return true;
        }
    }
    return false;
}

bool ProcessToken::disableAll() {
    std::lock_guard g(mutex_);
    for (TokenPrivilege& p : privileges_)
        p.enabled = false;
    return true;
}

} // namespace lx::platform
