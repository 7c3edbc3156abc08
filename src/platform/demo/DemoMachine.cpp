#include "platform/demo/DemoMachine.h"

#include "platform/demo/DemoContent.h"
#include "platform/hive/HiveText.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace lx::platform::demo {

namespace fs = std::filesystem;

namespace {

// What the generator owns in a machine folder; --force replaces exactly these.
constexpr const char* kMachineParts[] = {"system.reg", "user.reg", "userdef.reg",
                                         "dosdevices", "drive_c",  ".lumivex"};

// "C:\windows\win.ini" -> <folder>/drive_c/windows/win.ini
fs::path hostPath(const fs::path& driveC, const std::string& winPath) {
    fs::path p = driveC;
    std::string rest = winPath.size() > 3 ? winPath.substr(3) : std::string();
    size_t start = 0;
    while (start <= rest.size()) {
        size_t cut = rest.find('\\', start);
        std::string part = rest.substr(start, cut == std::string::npos ? cut : cut - start);
        if (!part.empty())
            p /= part;
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    return p;
}

bool writeFile(const fs::path& file, const std::string& bytes, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool writeDisk(const fs::path& folder, const DemoContent& content, std::string& error) {
    // The fonts Wine serves from its installation, outside the prefix.
    for (const auto& [name, bytes] : content.wineFonts) {
        fs::create_directories(folder / kDemoWineFonts);
        if (!writeFile(folder / kDemoWineFonts / name, bytes, error))
            return false;
    }
    const fs::path driveC = folder / "drive_c";
    fs::create_directories(driveC);
    // The map is ordered by upper-cased path, so a folder comes before what it holds.
    for (const auto& [key, entry] : content.disk) {
        const auto& [winPath, item] = entry;
        fs::path target = hostPath(driveC, winPath);
        if (item.directory) {
            fs::create_directories(target);
        } else {
            fs::create_directories(target.parent_path());
            if (!writeFile(target, item.content, error))
                return false;
        }
    }
    fs::create_directories(folder / "dosdevices");
    // No letter leads out of the machine to the host's root. Y: is the machine's own folder, where
    // its hive files lie, so the hive list maps them to a drive as Windows' config folder would be.
    fs::create_directory_symlink("../drive_c", folder / "dosdevices" / "c:");
    fs::create_directory_symlink("..", folder / "dosdevices" / "y:");
    return true;
}

bool writeHives(const fs::path& folder, const DemoContent& content, const std::string& arch,
                std::string& error) {
    const std::string userRoot = std::string("\\Registry\\User\\") + kUserSid;
    const struct {
        const char* file;
        const RegKey* mount;
        std::string relativeTo;
    } hives[] = {
        {"system.reg", content.machine.get(), "\\Registry\\Machine"},
        {"user.reg", content.user.get(), userRoot},
        {"userdef.reg", content.userDefault.get(), "\\Registry\\User\\.Default"},
    };
    for (const auto& h : hives) {
        std::string why;
        if (!saveHiveFile(folder / h.file, *h.mount, HiveHeader{h.relativeTo, arch}, &why)) {
            error = std::string("cannot write ") + h.file + (why.empty() ? "" : ": " + why);
            return false;
        }
    }
    return true;
}

bool writeState(const fs::path& folder, const DemoContent& content, const DemoOptions& options,
                std::string& error) {
    const fs::path state = folder / ".lumivex";
    fs::create_directories(state);
    const std::string facts =
        std::string("generator=") + kGeneratorVersion + "\n" +
        "seed=" + std::to_string(options.seed) + "\n" + "arch=" + options.arch + "\n" +
        "scale=" + std::to_string(options.scale) + "\n" + "user=" + content.userName + "\n";
    // The machine's facts: who the user is, as the profile folders and ProfileList say.
    const std::string machineFacts = "userName=" + content.userName + "\n" +
                                     "computerName=LUMIVEX-DEMO\n" + "administrator=1\n" +
                                     "wineFonts=" + kDemoWineFonts + "\n";
    return writeFile(state / "demo.ini", facts, error) &&
           writeFile(state / "facts", machineFacts, error) &&
           writeFile(state / "planted.tsv", formatPlanted(content.planted, content.traps), error);
}

DemoResult failure(std::string error) {
    DemoResult r;
    r.error = std::move(error);
    return r;
}

} // namespace

DemoResult createDemoMachine(const fs::path& folder, const DemoOptions& options) {
    if (options.arch != "win32" && options.arch != "win64")
        return failure("unknown architecture \"" + options.arch + "\" (win32 or win64)");
    if (options.scale < 0)
        return failure("the scale must not be negative");
    try {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(folder, ec))) {
            if (!fs::is_directory(folder))
                return failure(folder.string() + " exists and is not a folder");
            if (!fs::is_empty(folder)) {
                if (!options.force)
                    return failure(folder.string() +
                                   " is not empty; use --force to replace the machine in it");
                for (const char* part : kMachineParts)
                    fs::remove_all(folder / part);
            }
        }
        fs::create_directories(folder);

        DemoContent content = buildDemoContent(options);
        DemoResult result;
        if (!writeDisk(folder, content, result.error) ||
            !writeHives(folder, content, options.arch, result.error) ||
            !writeState(folder, content, options, result.error))
            return result;
        result.ok = true;
        result.keys = content.keyCount;
        result.values = content.valueCount;
        result.planted = content.planted.size();
        return result;
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

fs::path defaultDemoFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "lumivex" / "demo";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "lumivex" / "demo";
}

} // namespace lx::platform::demo
