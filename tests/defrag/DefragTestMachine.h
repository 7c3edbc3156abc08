#pragma once
// A machine made for a defrag test: drive C:, and drive Z: on the host's root as Wine prefixes
// have it, so that the hive list's device paths lead back to the hive files. Prompts are
// scripted; restart requests are cleared around each test.

#include "Common/PromptService.h"
#include "Common/ScriptedPromptService.h"
#include "SystemRestore/SrClientApi.h"
#include "platform/machine/Machine.h"
#include "platform/system/ShutdownState.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace lx::defrag::test {

namespace fs = std::filesystem;

class DefragTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a '/': one folder, not two, so that all of it goes.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() /
               ("lumivex-defrag-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        platform::ShutdownState::clear();
    }
    void TearDown() override {
        machine_.reset();
        platform::ShutdownState::clear();
        fs::remove_all(dir_);
    }

    // Makes the machine with some content in the user's hive and opens it.
    void Make(platform::MachineArch arch = platform::MachineArch::Win64,
              const std::string& facts = {}) {
        std::string error;
        ASSERT_TRUE(platform::Machine::create(dir_, arch, error)) << error;
        fs::create_directory_symlink("/", dir_ / "dosdevices" / "z:");
        if (!facts.empty())
            std::ofstream(dir_ / ".lumivex" / "facts") << facts;
        Open();
        SetString(HKEY_CURRENT_USER, "Software\\Vendor\\App", "Path", "C:\\App\\app.exe");
        SetString(HKEY_CURRENT_USER, "Software\\Vendor\\App\\Recent", "1", "Документ 文件 🎉");
        SetString(HKEY_USERS, ".DEFAULT\\Control Panel\\Desktop", "Wallpaper", "");
        ASSERT_TRUE(machine_->flush());
    }

    void Open() {
        machine_.reset();
        std::string error;
        platform::MachineOptions options;
        options.flushDelay = std::chrono::hours(1);
        machine_ = platform::Machine::open(dir_, options, error);
        ASSERT_TRUE(machine_) << error;
    }

    // Closes the machine (its hives are written) and opens it again, as after a restart.
    void Restart() {
        machine_.reset();
        platform::ShutdownState::clear();
        Open();
    }

    void SetString(HKEY root, const std::string& path, const std::string& name,
                   const std::string& data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::string GetString(HKEY root, const std::string& path, const std::string& name) {
        char buf[512] = {};
        DWORD size = sizeof buf;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
    }

    // The host folder of the program's "temp" folder (win64: Program Files (x86)).
    fs::path TempFolder() const {
        const bool win64 = machine_ && machine_->isWin64();
        return dir_ / "drive_c" / (win64 ? "Program Files (x86)" : "Program Files") / "Nordavin" /
               "Lumivex" / "temp";
    }
    std::vector<fs::path> TempFiles() const {
        std::vector<fs::path> out;
        std::error_code ec;
        if (fs::is_directory(TempFolder(), ec))
            for (const auto& e : fs::directory_iterator(TempFolder()))
                out.push_back(e.path());
        return out;
    }

    std::vector<SystemRestoreInstance> RestorePoints() {
        std::vector<SystemRestoreInstance> points;
        QuerySystemRestoreInstances(points);
        return points;
    }

    // Replaces the machine's hive list.
    void SetHiveList(const std::vector<std::pair<std::string, std::string>>& entries) {
        machine_->registry().setHiveList(entries);
    }

    std::shared_ptr<common::ScriptedPromptService> prompts_ =
        std::make_shared<common::ScriptedPromptService>();
    common::ScopedPrompts scope_{prompts_};
    fs::path dir_;
    std::unique_ptr<platform::Machine> machine_;
};

} // namespace lx::defrag::test
