#include "Common/SharedAppFolder.h"

#include "Common/StatFileName.h"
#include "platform/files/FileSystem.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

#include <vector>

namespace lx::common {

std::string ModuleFileName() {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size() - 1)
            return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2); // truncated: ask again with room to spare
    }
}

std::string ApplicationFolder() {
    const std::string module = ModuleFileName();
    const auto slash = module.find_last_of('\\');
    return slash == std::string::npos ? std::string() : module.substr(0, slash);
}

std::string ApplicationFile(std::string_view name) {
    std::string path = ApplicationFolder();
    path += '\\';
    path += name;
    return path;
}

bool EnsureApplicationFolder() {
    const std::string folder = ApplicationFolder();
    if (folder.empty())
        return false;
    // "C:\a\b\c": make "C:\a", "C:\a\b", "C:\a\b\c" where missing.
    for (auto pos = folder.find('\\', 3);; pos = folder.find('\\', pos + 1)) {
        const std::string level = folder.substr(0, pos);
        CreateDirectoryA(level.c_str(), nullptr);
        if (pos == std::string::npos)
            break;
    }
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The program runs on the host; this file stands in for it on the machine.
    const std::string module = ModuleFileName();
    if (!PathFileExistsA(module.c_str())) {
        HANDLE file = CreateFileA(module.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            static constexpr std::string_view kStandIn =
                "Nordavin Lumivex: the program runs on the host; this file marks its place.\r\n";
            DWORD written = 0;
            WriteFile(file, kStandIn.data(), static_cast<DWORD>(kStandIn.size()), &written,
                      nullptr);
            CloseHandle(file);
        }
    }
    return true;
}

std::optional<std::filesystem::path> MachineHostPath(std::string_view windowsPath) {
    const auto fs = platform::FileSystem::current();
    if (!fs)
        return std::nullopt;
    const auto parsed = fs->parse(text::ansiToUtf8(windowsPath));
    if (!parsed)
        return std::nullopt;
    const auto& parts = parsed->components;
    for (std::size_t known = parts.size() + 1; known-- > 0;) {
        platform::WinPath prefix = *parsed;
        prefix.components.assign(parts.begin(), parts.begin() + std::ptrdiff_t(known));
        prefix.trailingSeparator = false;
        DWORD error = 0;
        const auto resolved = fs->resolve(prefix, error);
        if (!resolved)
            continue;
        std::filesystem::path host = resolved->hostPath;
        for (std::size_t i = known; i < parts.size(); ++i)
            host /= parts[i];
        return host;
    }
    return std::nullopt;
}

std::string StatFileWindowsPath() {
    const std::string module = ModuleFileName();
    return module.empty() ? std::string() : StatFileNameFromModulePath(module);
}

StatFile MachineStatFile(const LocalClock& clock) {
    const std::string windowsPath = StatFileWindowsPath();
    std::optional<std::filesystem::path> host;
    if (!windowsPath.empty())
        host = MachineHostPath(windowsPath);
    return StatFile(host.value_or(std::filesystem::path()), clock);
}

} // namespace lx::common
