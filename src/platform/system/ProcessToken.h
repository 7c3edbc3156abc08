#pragma once
// The access token of our process on the machine: its user and the privileges it holds, with
// their enabled state, which AdjustTokenPrivileges changes for the whole process.
//
// Privileges come from the machine's facts: the "privileges" key (a comma-separated list of
// names) when present, else those of an elevated administrator ("administrator=1", which
// includes SeBackupPrivilege, SeRestorePrivilege and SeShutdownPrivilege), else those of a
// standard user. Thread safe.

#include "platform/system/MachineFacts.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

class SystemServices;

struct TokenPrivilege {
    std::string name;
    std::uint32_t luid = 0; // the low part; every Windows privilege LUID has a zero high part
    bool enabled = false;
    bool enabledByDefault = false;
};

class ProcessToken {
public:
    ProcessToken(std::string sid, std::string user, std::string domain, const MachineFacts& facts);

    // The token of the installed machine, made on first use and kept while that machine stays
    // installed; null without a machine.
    static std::shared_ptr<ProcessToken> current();

    const std::string& sid() const { return sid_; }
    const std::string& user() const { return user_; }
    const std::string& domain() const { return domain_; }

    std::vector<TokenPrivilege> privileges() const;
    // False when the token does not hold the privilege.
    bool setEnabled(std::uint32_t luid, bool enabled);
    bool disableAll();

private:
    std::string sid_;
    std::string user_;
    std::string domain_;
    mutable std::mutex mutex_;
    std::vector<TokenPrivilege> privileges_;
};

// Windows' privilege names ("SeBackupPrivilege") and their LUIDs, ignoring case.
std::optional<std::uint32_t> privilegeLuid(std::string_view name);
std::optional<std::string> privilegeNameOf(std::uint32_t luid);

} // namespace lx::platform
