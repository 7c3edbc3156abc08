#pragma once
// A small machine built in a temporary folder: drive_c, dosdevices links and helpers to put
// files in it.

#include "platform/files/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::platform::test {

class TestMachine {
public:
    explicit TestMachine(MachineArch arch = MachineArch::Win32) {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("lx-files-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "drive_c");
        std::filesystem::create_directories(root_ / "dosdevices");
        link("c:", "../drive_c");
        fs_ = std::make_shared<FileSystem>(root_, arch);
    }
    ~TestMachine() {
        std::error_code ec;
        // Read-only files do not stop removal, but read-only folders would.
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink(ec))
                chmod(it->path().c_str(), 0755);
        std::filesystem::remove_all(root_, ec);
    }
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path driveC() const { return root_ / "drive_c"; }
    FileSystem& fs() { return *fs_; }
    std::shared_ptr<FileSystem> shared() { return fs_; }

    // dosdevices/<name> -> target
    void link(const std::string& name, const std::string& target) {
        std::filesystem::create_symlink(target, root_ / "dosdevices" / name);
    }
    // A file below drive_c ("a/b/c.txt", '/' separated), with its folders.
    std::filesystem::path file(const std::string& rel, const std::string& content = "x") {
        const auto p = driveC() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::filesystem::path dir(const std::string& rel) {
        const auto p = driveC() / rel;
        std::filesystem::create_directories(p);
        return p;
    }
    // The host path the machine gives for drive_c/rel.
    std::string hostC(const std::string& rel) const {
        return (root_ / "dosdevices" / "c:").string() + (rel.empty() ? "" : "/" + rel);
    }

private:
    std::filesystem::path root_;
    std::shared_ptr<FileSystem> fs_;
};

} // namespace lx::platform::test
