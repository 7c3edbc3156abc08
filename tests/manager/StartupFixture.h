#pragma once
// A small machine for the startup manager: drive C: in a temporary folder, a registry made in
// the test (win32 or win64), a scripted prompt service, all current for the test's life.

#include "Common/PromptService.h"
#include "Common/ScanState.h"
#include "Common/ScriptedPromptService.h"
#include "Common/SharedBackupFolder.h"
#include "platform/files/FileSystem.h"
#include "platform/files/ShellLinkBytes.h"
#include "platform/registry/Registry.h"
#include "platform/system/SystemServices.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace lx::manager::test {

class StartupMachine {
public:
    // prompts_ is declared before scoped_, so it is built first and scoped_ is handed a service
    // that already exists; swapping the two fields would give scoped_ an empty pointer.
    explicit StartupMachine(bool win64)
        : prompts_(std::make_shared<common::ScriptedPromptService>()), scoped_(prompts_) {
        std::random_device rd;
        // The process id and a random number keep parallel test processes, and machines made one
        // after another, from sharing or wiping each other's folder.
        root_ = std::filesystem::temp_directory_path() /
                ("lx-startup-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "drive_c" / "windows" / "system32");
        std::filesystem::create_directories(root_ / "dosdevices");
        // The link is relative, so c: resolves to the drive_c beside it wherever root_ lives.
        std::filesystem::create_symlink("../drive_c", root_ / "dosdevices" / "c:");
        platform::RegistryOptions options;
        options.win64 = win64;
        registry_ = std::make_shared<platform::Registry>(options);
        files_ = std::make_shared<platform::FileSystem>(
            root_, win64 ? platform::MachineArch::Win64 : platform::MachineArch::Win32);
        // Both services become current before the Startup folders are made below, so every later
        // Win32 call in the test sees this registry and file table.
        platform::Registry::setCurrent(registry_);
        platform::FileSystem::setCurrent(files_);
        platform::SystemServices::setCurrent(nullptr);
        // Problems recorded by an earlier test are dropped, so checks made in this test see only
        // its own.
        common::ScanProblems().Clear();
        // The Startup folders, where Windows makes them, so that the shell's lookup finds them.
        for (const char* folder :
             {"%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
              "%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"}) {
            char path[512];
            ExpandEnvironmentStringsA(folder, path, sizeof path);
            std::filesystem::create_directories(host(path));
        }
        // The application folder, which holds the backup folder.
        std::filesystem::create_directories(host(common::BackupFolderFor("")));
    }
    ~StartupMachine() {
        // The services are cleared in the reverse order they were set, and this happens before the
        // folder is removed, so no current object points at deleted files.
        platform::SystemServices::setCurrent(nullptr);
        platform::FileSystem::setCurrent(nullptr);
        platform::Registry::setCurrent(nullptr);
        // Removal errors go into ec and are ignored, so the destructor never throws during test
        // teardown.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    StartupMachine(const StartupMachine&) = delete;
    StartupMachine& operator=(const StartupMachine&) = delete;

    common::ScriptedPromptService& prompts() { return *prompts_; }

    void setString(HKEY root, const std::string& key, const std::string& name,
                   const std::string& text, bool view64 = false) {
        HKEY h = nullptr;
        // ASSERT_EQ inside a void helper only returns from setString, so a failed create records a
        // fatal failure and skips the write, but the test body goes on.
        ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | (view64 ? KEY_WOW64_64KEY : 0), nullptr, &h,
                                  nullptr),
                  ERROR_SUCCESS);
        // The size counts the terminating NUL, as REG_SZ data carries it.
        ASSERT_EQ(RegSetValueExA(h, name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
    // The value's text, or "<none>".
    std::string getString(HKEY root, const std::string& key, const std::string& name,
                          bool view64 = false) {
        char buffer[1024];
        DWORD size = sizeof buffer;
        HKEY h = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | (view64 ? KEY_WOW64_64KEY : 0), &h) !=
            ERROR_SUCCESS)
            return "<none>";
        const LONG rc = RegQueryValueExA(h, name.c_str(), nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(h);
        // Building the string from buffer stops at the first NUL, which drops the terminator
        // stored with the value.
        return rc == ERROR_SUCCESS ? std::string(buffer) : "<none>";
    }

    // A shortcut file at a Windows path naming `target`.
    void shortcut(const std::string& winPath, const std::string& target) {
        platform::ShellLinkData link;
        link.TargetPath = target;
        write(winPath, platform::ShellLinkFileBytes(link));
    }
    void write(const std::string& winPath, const std::string& bytes) {
        const auto p = host(winPath);
        std::filesystem::create_directories(p.parent_path());
        // trunc means writing the same path twice keeps only the newer bytes.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    bool exists(const std::string& winPath) const {
        // This check goes through the Win32 call with the Windows path, not through host(), so it
        // sees the machine the way the code under test does.
        return GetFileAttributesA(winPath.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::filesystem::path host(const std::string& winPath) const {
        // The first three characters are dropped without looking at them, so every path is assumed
        // to start "X:\" and lands on C. For example, "C:\Apps\agent.exe" gives "Apps/agent.exe",
        // which becomes root_/drive_c/Apps/agent.exe.
        std::string rel = winPath.substr(3);
        for (char& c : rel)
            if (c == '\\')
                c = '/';
        return root_ / "drive_c" / rel;
    }

private:
    std::shared_ptr<common::ScriptedPromptService> prompts_;
    common::ScopedPrompts scoped_;
    std::filesystem::path root_;
    std::shared_ptr<platform::Registry> registry_;
    std::shared_ptr<platform::FileSystem> files_;
};

} // namespace lx::manager::test
