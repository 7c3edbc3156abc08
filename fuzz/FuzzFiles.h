#pragma once
// Helpers of the fuzz targets: the input as text, a scratch file for readers that take a path,
// and a small machine (an in-memory registry and drive C: in a temporary folder).

#include "platform/files/FileSystem.h"
#include "platform/registry/Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace lx::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own, removed at exit.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("lumivex-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return d;
    }();
    return dir;
}

// Writes the input to a file of that name in the scratch folder and returns its path.
inline std::filesystem::path scratchFile(const std::string& name, std::string_view bytes) {
    const auto path = scratchFolder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    return path;
}

// A fresh registry and the scratch machine's files, installed as the current ones.
inline void freshMachine() {
    static const std::shared_ptr<platform::FileSystem> files = [] {
        const auto root = scratchFolder() / "machine";
        std::filesystem::create_directories(root / "drive_c" / "windows" / "temp");
        std::filesystem::create_directories(root / "dosdevices");
        std::error_code ec;
        std::filesystem::create_symlink("../drive_c", root / "dosdevices" / "c:", ec);
        return std::make_shared<platform::FileSystem>(root, platform::MachineArch::Win32);
    }();
    platform::FileSystem::setCurrent(files);
    platform::Registry::setCurrent(
        std::make_shared<platform::Registry>(platform::RegistryOptions{}));
}

} // namespace lx::fuzz
