#pragma once
// The Windows system a machine stands for, as the Win32 calls of SystemApi.h see it: its
// environment, system folders, special folders, the application's own folder, its facts and
// whether the user is an administrator.
//
// current() follows the installed drives and registry (FileSystem::current(),
// Registry::current()): when they change, the services are built anew from them, so a machine
// needs to install nothing more. The environment is taken when the services are built, as a
// Windows process takes its environment block when it starts.

#include "platform/files/FileSystem.h"
#include "platform/registry/Registry.h"
#include "platform/system/Environment.h"
#include "platform/system/MachineFacts.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lx::platform {

class SystemServices {
public:
    SystemServices(std::shared_ptr<FileSystem> files, std::shared_ptr<Registry> registry);

    // Null when no drives are installed.
    static std::shared_ptr<SystemServices> current();
    static void setCurrent(std::shared_ptr<SystemServices> services);

    FileSystem& files() const { return *files_; }
    const std::shared_ptr<FileSystem>& sharedFiles() const { return files_; }
    Registry& registry() const { return *registry_; }
    const std::shared_ptr<Registry>& sharedRegistry() const { return registry_; }
    MachineArch arch() const { return files_->arch(); }
    bool isWin64() const { return arch() == MachineArch::Win64; }
    const MachineFacts& facts() const { return facts_; }

    Environment environment() const;
    std::string expand(std::string_view text) const;
    std::optional<std::string> variable(std::string_view name) const;
    void setVariable(std::string_view name, std::string value);

    // "C:\windows" (SystemRoot), "C:\windows\system32" (as a 32-bit process names it), and
    // on win64 "C:\windows\SysWOW64".
    std::string windowsDirectory() const { return windowsDir_; }
    std::string systemDirectory() const { return windowsDir_ + "\\system32"; }
    std::optional<std::string> systemWow64Directory() const;
    // The Program Files folder of a 32-bit program ("C:\Program Files (x86)" on win64).
    std::string programFiles() const;
    // "<programFiles>\Nordavin\Lumivex\" and "...\Lumivex.exe".
    std::string applicationFolder() const;
    std::string modulePath() const;
    // TMP, else TEMP, else USERPROFILE, else the Windows folder; with a final backslash.
    std::string tempPath() const;
    std::string computerName() const;
    std::string userName() const;

    // A CSIDL folder (CSIDL_FLAG_* bits ignored); nothing for an unknown CSIDL.
    std::optional<std::string> specialFolder(int csidl) const;

    // The facts say so and the machine's hive files can be written.
    bool isAdministrator() const;

private:
    std::shared_ptr<FileSystem> files_;
    std::shared_ptr<Registry> registry_;
    MachineFacts facts_;
    std::string windowsDir_;
    mutable std::mutex envMutex_;
    Environment env_;
};

} // namespace lx::platform
