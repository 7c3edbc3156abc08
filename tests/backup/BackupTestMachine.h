#pragma once
// A small machine for the backup tests: a temporary folder with drive C: (dosdevices/c: ->
// ../drive_c), a registry made in the test, and a scripted prompt service, all installed as the
// current ones for the test's life.

#include "Common/PromptService.h"
#include "Common/ScriptedPromptService.h"
#include "platform/files/FileSystem.h"
#include "platform/registry/Registry.h"
#include "platform/system/SystemServices.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace lx::backup::test {

class BackupTestMachine {
public:
    explicit BackupTestMachine(bool win64 = false)
        : prompts_(std::make_shared<common::ScriptedPromptService>()), scoped_(prompts_) {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("lx-backup-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "drive_c" / "windows" / "temp");
        std::filesystem::create_directories(root_ / "dosdevices");
        std::filesystem::create_symlink("../drive_c", root_ / "dosdevices" / "c:");
        platform::RegistryOptions options;
        options.win64 = win64;
        registry_ = std::make_shared<platform::Registry>(options);
        files_ = std::make_shared<platform::FileSystem>(
            root_, win64 ? platform::MachineArch::Win64 : platform::MachineArch::Win32);
        platform::Registry::setCurrent(registry_);
        platform::FileSystem::setCurrent(files_);
        platform::SystemServices::setCurrent(nullptr);
    }
    ~BackupTestMachine() {
        platform::SystemServices::setCurrent(nullptr);
        platform::FileSystem::setCurrent(nullptr);
        platform::Registry::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    BackupTestMachine(const BackupTestMachine&) = delete;
    BackupTestMachine& operator=(const BackupTestMachine&) = delete;

    platform::Registry& registry() { return *registry_; }
    common::ScriptedPromptService& prompts() { return *prompts_; }

    // The host path of "C:\..." (backslashes).
    std::filesystem::path host(const std::string& windowsPath) const {
        std::string rel = windowsPath.substr(3);
        for (char& c : rel)
            if (c == '\\')
                c = '/';
        return root_ / "drive_c" / rel;
    }
    void write(const std::string& windowsPath, const std::string& bytes) {
        const auto p = host(windowsPath);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& windowsPath) const {
        std::ifstream in(host(windowsPath), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& windowsPath) const {
        return std::filesystem::exists(host(windowsPath));
    }
    // Files directly in the folder (host names).
    std::vector<std::string> list(const std::string& windowsFolder) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(host(windowsFolder)))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // ---- registry through the machine's own calls (UTF-8 names, stored data) ----
    HKEY create(HKEY root, const std::string& path, bool view64 = false) {
        HKEY h = nullptr;
        EXPECT_EQ(registry_->createKey(root, path, "", 0,
                                       KEY_ALL_ACCESS | (view64 ? KEY_WOW64_64KEY : 0), &h,
                                       nullptr),
                  ERROR_SUCCESS)
            << path;
        return h;
    }
    void set(HKEY root, const std::string& path, const std::string& name, DWORD type,
             const std::string& data, bool view64 = false) {
        HKEY h = create(root, path, view64);
        EXPECT_EQ(registry_->setValue(h, name, type, data), ERROR_SUCCESS);
        registry_->closeKey(h);
    }
    // UTF-16LE with its terminating zero, as string values are stored.
    static std::string wide(const std::string& utf8) {
        return text::utf16ToBytes(text::utf8ToUtf16(utf8)) + std::string(2, '\0');
    }
    void setString(HKEY root, const std::string& path, const std::string& name,
                   const std::string& utf8, bool view64 = false) {
        set(root, path, name, REG_SZ, wide(utf8), view64);
    }

    struct Value {
        DWORD type = 0;
        std::string data;
        bool operator==(const Value&) const = default;
    };
    // Every value of the key ("<missing>" type 0xFFFFFFFF when the key cannot be opened).
    std::vector<std::pair<std::string, Value>> values(HKEY root, const std::string& path,
                                                      bool view64 = false) {
        std::vector<std::pair<std::string, Value>> out;
        HKEY h = nullptr;
        if (registry_->openKey(root, path, 0, KEY_READ | (view64 ? KEY_WOW64_64KEY : 0), &h) !=
            ERROR_SUCCESS)
            return {{"<missing>", {0xFFFFFFFFu, {}}}};
        for (DWORD i = 0;; ++i)
            if (registry_->enumValue(h, i, [&](const platform::RegValue& v) {
                    out.push_back({std::string(v.name()), {v.type(), v.data()}});
                    return ERROR_SUCCESS;
                }) != ERROR_SUCCESS)
                break;
        registry_->closeKey(h);
        return out;
    }
    bool keyExists(HKEY root, const std::string& path, bool view64 = false) {
        HKEY h = nullptr;
        if (registry_->openKey(root, path, 0, KEY_READ | (view64 ? KEY_WOW64_64KEY : 0), &h) !=
            ERROR_SUCCESS)
            return false;
        registry_->closeKey(h);
        return true;
    }
    void deleteTree(HKEY root, const std::string& path, bool view64 = false) {
        ASSERT_EQ(registry_->deleteTree(root, path, view64 ? KEY_WOW64_64KEY : 0), ERROR_SUCCESS);
    }
    // The key object in the tree, for options the calls cannot set (granted access).
    platform::RegKey* treeKey(platform::RegKey& from, const std::string& path) {
        auto lock = registry_->lockForWriting();
        platform::RegKey* k = &from;
        std::size_t start = 0;
        while (k && start <= path.size()) {
            const auto cut = path.find('\\', start);
            k = k->findSubKey(path.substr(start, cut - start));
            if (cut == std::string::npos)
                break;
            start = cut + 1;
        }
        return k;
    }

private:
    std::filesystem::path root_;
    std::shared_ptr<common::ScriptedPromptService> prompts_;
    common::ScopedPrompts scoped_;
    std::shared_ptr<platform::Registry> registry_;
    std::shared_ptr<platform::FileSystem> files_;
};

} // namespace lx::backup::test
