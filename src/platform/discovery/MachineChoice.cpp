#include "platform/discovery/MachineChoice.h"

#include "platform/files/SmallFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace lx::platform {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kKey = "machine=";
}

fs::path machineChoiceFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME");
        xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "lumivex" / "machine";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".config" / "lumivex" / "machine";
}

std::optional<fs::path> readMachineChoice() {
    const auto text = readSmallFile(machineChoiceFile(), 64 * 1024);
    if (!text || !text->starts_with(kKey))
        return std::nullopt;
    std::string value = text->substr(kKey.size());
    if (const auto eol = value.find('\n'); eol != std::string::npos)
        value.resize(eol);
    if (value.empty() || !fs::path(value).is_absolute())
        return std::nullopt;
    return fs::path(value);
}

bool writeMachineChoice(const fs::path& dir, std::string& error) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(dir, ec);
    const std::string value = ec ? std::string() : absolute.string();
    if (value.empty() || value.find('\n') != std::string::npos) {
        error = "cannot remember the folder " + dir.string();
        return false;
    }
    const fs::path file = machineChoiceFile();
    fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".new-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << kKey << value << '\n';
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace lx::platform
