#pragma once
// Facts about the Windows installation a machine stands for that no hive holds, read from the
// text file "<machine>/.lumivex/facts": one "key=value" per line, '#' or ';' starts a comment,
// keys compare ignoring case, blanks around keys and values are dropped. A missing file or key
// gives the default.
//
//   administrator=1    the user is in the Administrators group (0: a standard user)
//   systemRestore=1    System Restore is on for the machine (0: off, restore calls fail)
//   computerName=NAME  COMPUTERNAME (default: the registry's ComputerName, else the host name)
//   userName=NAME      USERNAME (default: the host user's login name)
//   ansiCodePage=N     the ANSI code page: 65001 (UTF-8, default) or 1252 (Windows-1252)
//
// Other keys are kept and readable with value().

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lx::platform {

class MachineFacts {
public:
    MachineFacts() = default;
    static MachineFacts load(const std::filesystem::path& machineDir);
    static MachineFacts parse(std::string_view text);

    std::optional<std::string> value(std::string_view key) const;
    bool flag(std::string_view key, bool fallback) const;

    bool administrator() const { return flag("administrator", true); }
    bool systemRestore() const { return flag("systemRestore", true); }
    std::optional<std::string> computerName() const { return value("computerName"); }
    std::optional<std::string> userName() const { return value("userName"); }
    unsigned ansiCodePage() const;

private:
    std::map<std::string, std::string> values_; // keys lower-cased
};

} // namespace lx::platform
