#pragma once
// A small machine for the system calls: a temporary folder with drive C:, a registry built in
// the test, both installed as the current ones (and removed again at the end).

#include "platform/files/FileSystem.h"
#include "platform/registry/Registry.h"
#include "platform/system/SystemServices.h"
#include "platform/text/Encoding.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::platform::test {

class TestSystem {
public:
    explicit TestSystem(MachineArch arch = MachineArch::Win32, const std::string& facts = "") {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("lx-system-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "drive_c" / "windows" / "system32");
        std::filesystem::create_directories(root_ / "dosdevices");
        std::filesystem::create_symlink("../drive_c", root_ / "dosdevices" / "c:");
        for (const char* hive : {"system.reg", "user.reg", "userdef.reg"})
            std::ofstream(root_ / hive) << "WINE REGISTRY Version 2\n";
        if (!facts.empty()) {
            std::filesystem::create_directories(root_ / ".lumivex");
            std::ofstream(root_ / ".lumivex" / "facts") << facts;
        }
        RegistryOptions options;
        options.win64 = arch == MachineArch::Win64;
        registry_ = std::make_shared<Registry>(options);
        files_ = std::make_shared<FileSystem>(root_, arch);
        Registry::setCurrent(registry_);
        FileSystem::setCurrent(files_);
        SystemServices::setCurrent(nullptr);
    }
    ~TestSystem() {
        SystemServices::setCurrent(nullptr);
        FileSystem::setCurrent(nullptr);
        Registry::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TestSystem(const TestSystem&) = delete;
    TestSystem& operator=(const TestSystem&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path driveC() const { return root_ / "drive_c"; }
    Registry& registry() { return *registry_; }
    FileSystem& files() { return *files_; }
    // The services as the calls see them (built on first use after the registry is filled).
    SystemServices& services() { return *SystemServices::current(); }

    // A string value; `native` writes the 64-bit view of a win64 machine.
    void setString(HKEY root, const std::string& key, const std::string& name,
                   const std::string& value, DWORD type = REG_SZ, bool native = false) {
        HKEY h = nullptr;
        const REGSAM sam = KEY_ALL_ACCESS | (native ? KEY_WOW64_64KEY : 0);
        ASSERT_EQ(registry_->createKey(root, key, "", 0, sam, &h, nullptr), ERROR_SUCCESS);
        std::u16string data = text::utf8ToUtf16(value);
        data += u'\0';
        ASSERT_EQ(registry_->setValue(h, name, type, text::utf16ToBytes(data)), ERROR_SUCCESS);
        registry_->closeKey(h);
        SystemServices::setCurrent(nullptr); // the environment is taken again
    }

    std::filesystem::path file(const std::string& rel, const std::string& content = "x") {
        const auto p = driveC() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

private:
    std::filesystem::path root_;
    std::shared_ptr<Registry> registry_;
    std::shared_ptr<FileSystem> files_;
};

} // namespace lx::platform::test
