#pragma once
// What the demo content writers share: the hive trees, the disk plan, the planted-problem list,
// and the rules by which 64-bit and 32-bit program content lands in the registry views.

#include "platform/demo/DemoContent.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform::demo {

// Whose content: a 64-bit program's (native registry view) or a 32-bit program's (the
// redirected view under Wow6432Node). On a win32 machine both land in the one view.
enum class Bits { Native, Wow };

// In which view a planted problem is reported: both (a key both views show), only the native
// one (64) or only the redirected one (32). On a win32 machine every view is 32.
enum class Views { Both, Native, Wow };

class DemoBuilder {
public:
    explicit DemoBuilder(const DemoOptions& options);

    const DemoOptions& options() const { return options_; }
    bool win64() const { return win64_; }

    // Keys, created as needed; paths are below the hive's root, separated by backslashes.
    RegKey& hklm(std::string_view path);
    // HKLM\Software\<path> as a program of that bitness sees it (Wow6432Node unless shared).
    RegKey& software(Bits bits, std::string_view path);
    // HKLM\Software\Classes\<path>, with CLSID, Interface and the like redirected for Wow.
    RegKey& classes(Bits bits, std::string_view path);
    RegKey& hkcu(std::string_view path);
    RegKey& hkuDefault(std::string_view path);
    static RegKey& sub(RegKey& key, std::string_view path);

    // Values: strings as UTF-16LE with their terminating zero, numbers little-endian.
    static void sz(RegKey& key, std::string_view name, std::string_view text);
    static void expandSz(RegKey& key, std::string_view name, std::string_view text);
    static void multiSz(RegKey& key, std::string_view name, const std::vector<std::string>& texts);
    static void dword(RegKey& key, std::string_view name, std::uint32_t value);
    static void qword(RegKey& key, std::string_view name, std::uint64_t value);
    static void binary(RegKey& key, std::string_view name, std::string_view bytes);

    // Drive C: content. Parent folders are added too.
    void dir(std::string_view winPath);
    void file(std::string_view winPath, std::string content = {});
    // A program file: on win64 a file under the system folder also lands in SysWOW64, so that
    // the 32-bit scanner finds it with and without file-system redirection.
    void program(std::string_view winPath);

    // A valid entry names this path (written in full, variables expanded, long names).
    void ref(std::string_view winPath);
    // A planted fault names this path: it must never exist.
    void gone(std::string_view winPath);
    void expect(int section, std::string keyPath, std::string valueName, Views views);
    // A value a correct scan must not report (listed as a trap, meant for `section`).
    void trap(int section, std::string keyPath, std::string valueName, Views views);
    // A font file that only the Wine installation holds.
    void wineFont(std::string name);

    // Folders as the scanning (32-bit) process sees them.
    std::string programFiles(Bits bits) const; // "C:\Program Files" or "C:\Program Files (x86)"
    std::string programFilesX86() const;       // what %ProgramFiles% expands to for the scanner
    std::string profile() const;               // "C:\users\demo"

    DemoContent finish();

private:
    void installOnlyWhatIsNamed();

    DemoOptions options_;
    bool win64_;
    DemoContent content_;
    std::set<std::string> referenced_;
    std::set<std::string> missing_;
    std::set<PlantedProblem> planted_;
    std::set<PlantedProblem> traps_;
};

// Content writers, one per area; each takes what it needs from the builder.
void writeSystemHive(DemoBuilder& b);
void writeSoftware(DemoBuilder& b);
void writeClasses(DemoBuilder& b);
void writeBrowserHelpers(DemoBuilder& b);
void writeUserHive(DemoBuilder& b);
void writeDefaultUserHive(DemoBuilder& b);
void writeDisk(DemoBuilder& b);
void writeConfigFiles(DemoBuilder& b);
void writeMachineFaults(DemoBuilder& b);
void writeUserFaults(DemoBuilder& b);
void writeBulk(DemoBuilder& b);
void writeScripts(DemoBuilder& b);
void writeTraps(DemoBuilder& b);
void writeUninstallPrograms(DemoBuilder& b);
void writeStartup(DemoBuilder& b);

} // namespace lx::platform::demo
