#pragma once
// A machine's C: drive in a temporary folder (drive_c, dosdevices/c: -> ../drive_c), installed
// as the drives the Win32 file calls answer from for the test's life.

#include "platform/files/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace lx::common::test {

class TestDrives {
public:
    explicit TestDrives(platform::MachineArch arch = platform::MachineArch::Win32) {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("lx-engine-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "drive_c");
        std::filesystem::create_directories(root_ / "dosdevices");
        std::filesystem::create_symlink("../drive_c", root_ / "dosdevices" / "c:");
        previous_ = platform::FileSystem::current();
        platform::FileSystem::setCurrent(std::make_shared<platform::FileSystem>(root_, arch));
    }
    ~TestDrives() {
        platform::FileSystem::setCurrent(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TestDrives(const TestDrives&) = delete;
    TestDrives& operator=(const TestDrives&) = delete;

    // A file below C: ("a/b/c.txt"), with its folders.
    void file(const std::string& rel) {
        const auto p = root_ / "drive_c" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    void dir(const std::string& rel) {
        std::filesystem::create_directories(root_ / "drive_c" / rel);
    }

private:
    std::filesystem::path root_;
    std::shared_ptr<platform::FileSystem> previous_;
};

} // namespace lx::common::test
