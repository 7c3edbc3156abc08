#pragma once
// A small machine for the repair tests: an empty machine made in a temporary folder and opened
// as the current one, a scripted prompt service, and an empty problem list.

#include "Common/PromptService.h"
#include "Common/ScanState.h"
#include "Common/ScriptedPromptService.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "platform/machine/Machine.h"
#include "platform/system/ShutdownState.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace lx::scan::test {

class RepairTestMachine {
public:
    explicit RepairTestMachine(bool win64 = true, const std::string& facts = {})
        : prompts_(std::make_shared<common::ScriptedPromptService>()), scoped_(prompts_) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("lx-repair-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::string error;
        const auto arch = win64 ? platform::MachineArch::Win64 : platform::MachineArch::Win32;
        EXPECT_TRUE(platform::Machine::create(dir_, arch, error)) << error;
        if (!facts.empty())
            std::ofstream(dir_ / ".lumivex" / "facts", std::ios::trunc) << facts;
        machine_ = platform::Machine::open(
            dir_, platform::MachineOptions{false, true, std::chrono::hours(1)}, error);
        EXPECT_TRUE(machine_) << error;
        common::EnsureApplicationFolder();
        common::ScanProblems().Clear();
        platform::ShutdownState::clear();
    }
    ~RepairTestMachine() {
        common::ScanProblems().Clear();
        machine_.reset();
        platform::ShutdownState::clear();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    RepairTestMachine(const RepairTestMachine&) = delete;
    RepairTestMachine& operator=(const RepairTestMachine&) = delete;

    common::ScriptedPromptService& prompts() { return *prompts_; }
    const std::filesystem::path& dir() const { return dir_; }

    static REGSAM view(bool view64) { return view64 ? KEY_WOW64_64KEY : 0; }

    void setString(HKEY root, const std::string& path, const std::string& name,
                   const std::string& data, bool view64 = false) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view(view64),
                                  nullptr, &h, nullptr),
                  ERROR_SUCCESS)
            << path;
        ASSERT_EQ(RegSetValueExA(h, name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
    bool keyExists(HKEY root, const std::string& path, bool view64 = false) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view(view64), &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
    bool valueExists(HKEY root, const std::string& path, const std::string& name,
                     bool view64 = false) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view(view64), &h) != ERROR_SUCCESS)
            return false;
        const LONG rc = RegQueryValueExA(h, name.c_str(), nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(h);
        return rc == ERROR_SUCCESS;
    }
    // Writes a file of the machine (a "C:\..." path).
    void writeFile(const std::string& windowsPath, const std::string& bytes) {
        const auto host = common::MachineHostPath(windowsPath);
        ASSERT_TRUE(host);
        std::filesystem::create_directories(host->parent_path());
        std::ofstream(*host, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string readFile(const std::string& windowsPath) {
        const auto host = common::MachineHostPath(windowsPath);
        std::ifstream in(*host, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool fileExists(const std::string& windowsPath) {
        const auto host = common::MachineHostPath(windowsPath);
        return host && std::filesystem::exists(*host);
    }
    // File names in the backup folder, sorted.
    std::vector<std::string> backupFiles() {
        std::vector<std::string> out;
        const auto host = common::MachineHostPath(common::GetBackupFolder());
        for (const auto& e : std::filesystem::directory_iterator(*host))
            if (e.is_regular_file())
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Appends a registry problem (kind 0) to the scan's problem list.
    static void addValue(int section, const std::string& key, const std::string& value,
                         bool view64 = false, bool skip = false, const std::string& related = {}) {
        common::ScanProblems().Add(common::TNVLXRegProblem::Create(
            key, value, "C:\\missing.exe", related, "", common::kProblemRegistryValue, skip,
            static_cast<std::uint8_t>(section), view64));
    }
    // Appends a configuration-file problem (kind 2).
    static void addConfigLine(const std::string& file, const std::string& entry) {
        common::ScanProblems().Add(common::TNVLXRegProblem::Create(
            entry, "0", "C:\\missing.dll", "", file, common::kProblemConfigLine, false, 12, false));
    }

private:
    std::filesystem::path dir_;
    std::shared_ptr<common::ScriptedPromptService> prompts_;
    common::ScopedPrompts scoped_;
    std::unique_ptr<platform::Machine> machine_;
};

} // namespace lx::scan::test
