#include "platform/system/SystemServices.h"

#include "platform/system/EnvironmentBuilder.h"
#include "platform/system/SpecialFolders.h"
#include "platform/system/WineFonts.h"

#include <shared_mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::platform {

namespace {

std::shared_mutex currentMutex;
std::shared_ptr<SystemServices> currentServices;

// A hive file the user could rewrite: a write bit set and the host lets us write it.
bool writable(const std::filesystem::path& p) {
    struct stat st {};
    if (stat(p.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(p.c_str(), W_OK) == 0;
}

std::string withBackslash(std::string s) {
    if (s.empty() || s.back() != '\\')
        s += '\\';
    return s;
}

} // namespace

SystemServices::SystemServices(std::shared_ptr<FileSystem> files,
                               std::shared_ptr<Registry> registry)
    : files_(std::move(files)), registry_(std::move(registry)),
      facts_(MachineFacts::load(files_->machineDir())) {
    RegistryReader reader(*registry_);
    env_ = buildEnvironment(reader, files_->arch(), facts_);
    windowsDir_ = env_.get("SystemRoot").value_or("C:\\windows");
    files_->setWindowsDirectory(windowsDir_);
    files_->setSharedFontFolders(wineFontFolders(files_->machineDir(), facts_));
}

std::shared_ptr<SystemServices> SystemServices::current() {
    const auto files = FileSystem::current();
    const auto registry = Registry::current();
    {
        std::shared_lock lock(currentMutex);
        if (currentServices && currentServices->files_ == files &&
            currentServices->registry_ == registry)
            return currentServices;
    }
    if (!files)
        return nullptr;
    auto fresh = std::make_shared<SystemServices>(files, registry);
    std::unique_lock lock(currentMutex);
    // Another thread may have built them meanwhile; keep one.
    if (currentServices && currentServices->files_ == files &&
        currentServices->registry_ == registry)
        return currentServices;
    currentServices = fresh;
    return fresh;
}

void SystemServices::setCurrent(std::shared_ptr<SystemServices> services) {
    std::unique_lock lock(currentMutex);
    currentServices = std::move(services);
}

Environment SystemServices::environment() const {
    std::lock_guard lock(envMutex_);
    return env_;
}

std::string SystemServices::expand(std::string_view text) const {
    std::lock_guard lock(envMutex_);
    return env_.expand(text);
}

std::optional<std::string> SystemServices::variable(std::string_view name) const {
    std::lock_guard lock(envMutex_);
    return env_.get(name);
}

void SystemServices::setVariable(std::string_view name, std::string value) {
    std::lock_guard lock(envMutex_);
    env_.set(name, std::move(value));
}

std::optional<std::string> SystemServices::systemWow64Directory() const {
    if (!isWin64())
        return std::nullopt;
    return windowsDir_ + "\\SysWOW64";
}

std::string SystemServices::programFiles() const {
    return variable("ProgramFiles")
        .value_or(isWin64() ? "C:\\Program Files (x86)" : "C:\\Program Files");
}

std::string SystemServices::applicationFolder() const {
    return withBackslash(programFiles()) + "Nordavin\\Lumivex\\";
}

std::string SystemServices::modulePath() const {
    return applicationFolder() + "Lumivex.exe";
}

std::string SystemServices::tempPath() const {
    for (const char* name : {"TMP", "TEMP", "USERPROFILE"})
        if (auto v = variable(name); v && !v->empty())
            return withBackslash(*v);
    return withBackslash(windowsDir_);
}

std::string SystemServices::computerName() const {
    return variable("COMPUTERNAME").value_or("LUMIVEX");
}

std::string SystemServices::userName() const {
    return variable("USERNAME").value_or("user");
}

std::optional<std::string> SystemServices::specialFolder(int csidl) const {
    RegistryReader reader(*registry_);
    const Environment env = environment();
    return specialFolderPath(csidl, env, reader, arch());
}

bool SystemServices::isAdministrator() const {
    if (!facts_.administrator())
        return false;
    const auto& dir = files_->machineDir();
    bool anyHive = false;
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
        std::error_code ec;
        if (!std::filesystem::exists(dir / hive, ec))
            continue;
        anyHive = true;
        if (!writable(dir / hive))
            return false;
    }
    // Hives are replaced by renaming new files into the folder.
    return !anyHive || access(dir.c_str(), W_OK) == 0;
}

} // namespace lx::platform
