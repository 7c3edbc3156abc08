// The program folder of an entry (install location, Program Files names, uninstall command,
// old uninstallers' logs, short names, readme), folder sizes and size texts.

#include "manager/UninstallFolder.h"
#include "manager/UninstallInfoThread.h"
#include "manager/UninstallTestMachine.h"

#include <gtest/gtest.h>

namespace lx::manager {
namespace {

using test::UninstallTestMachine;

// Up to 1024 bytes the text is "n B" without separator; above that the value is divided by 1024
// and rounded, so 1536 KB gives "2 MB", while 1024 * 1024 bytes divides once to exactly 1024 and
// stays "1,024 KB", since only values above 1024 move up a unit; negatives stay in bytes.
TEST(UninstallSizeText, BytesUpTo1024ThenUnitsRounded) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0 B"},
        {1000, "1000 B"}, // the byte form has no thousands separator
        {1024, "1024 B"},
        {1025, "1 KB"},
        {500 * 1024, "500 KB"},
        {2048 * 1024, "2 MB"},
        {1536 * 1024, "2 MB"}, // 1.5 rounds up
        {1024 * 1024, "1,024 KB"},
        {std::int64_t(3) << 40, "3 TB"},
        {std::int64_t(2) << 50, "2 "}, // five divisions: no unit
        {-5, "-5 B"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SizeText(bytes), text) << bytes;
}

// One case: a label printed on failure, the entry, and the folder FindProgramFolder must return,
// empty when none is found.
struct FolderCase {
    const char* what;
    TUninstallEntry entry;
    std::string folder;
};

TEST(UninstallFolder, TheStepsInTheirOrder) {
    UninstallTestMachine m(false);
    m.writeFile("C:\\Program Files\\Alpha\\alpha.exe", "MZ");
    m.writeFile("C:\\Program Files\\Old App\\INSTALL.LOG", "log");
    m.writeFile("C:\\Program Files\\Docs\\readme.txt", "read me");
    m.writeFile("C:\\windows\\system32\\x.dll", "MZ");
    TSystemFolders folders;
    folders.WindowsFolder = "C:\\windows\\";
    folders.ProgramFilesFolder = "C:\\Program Files";
    // Folder names under Program Files are read from the folders this test has just written.
    folders.ProgramFolderNames = ProgramFolderNames("C:\\Program Files");

    // Starts from a default entry and lets one lambda set only the fields a case needs.
    auto e = [](std::function<void(TUninstallEntry&)> fill) {
        TUninstallEntry entry;
        fill(entry);
        return entry;
    };
    // Expected folders show the order: install location first unless it lies in the Windows
    // folder, then a Program Files folder named exactly like the display or key name ("alpha" does
    // not match "Alpha"), then the uninstall command, and the readme's folder last; MsiExec
    // commands give no folder.
    const std::vector<FolderCase> cases = {
        {"install location", e([](auto& x) { x.InstallLocation = "D:\\Games\\Beta"; }),
         "D:\\Games\\Beta\\"},
        {"install location in the Windows folder is ignored", e([](auto& x) {
             x.InstallLocation = "C:\\WINDOWS\\system32";
             x.UninstallCommand = "\"C:\\Apps\\Gamma\\un.exe\" /S";
         }),
         "C:\\Apps\\Gamma\\"},
        {"Program Files name equal to the display name", e([](auto& x) {
             x.DisplayName = "Alpha";
             x.UninstallCommand = "C:\\elsewhere\\un.exe";
         }),
         "C:\\Program Files\\Alpha\\"},
        {"Program Files name equal to the key name", e([](auto& x) {
             x.KeyName = "Docs";
             x.DisplayName = "Documents";
         }),
         "C:\\Program Files\\Docs\\"},
        {"names compare exactly", e([](auto& x) { x.DisplayName = "alpha"; }), ""},
        {"uninstall command folder, quote and space cut", e([](auto& x) {
             x.UninstallCommand = "\"C:\\Apps\\Delta\\unins000.exe\" /LOG=\"C:\\t\\x.log\"";
         }),
         "C:\\Apps\\Delta\\unins000.exe"},
        {"installer package of the package form", e([](auto& x) {
             x.UninstallCommand = "C:\\Windows\\System32\\MsiExec.exe /package {X} /uninstall";
         }),
         ""},
        {"a command without a folder", e([](auto& x) { x.UninstallCommand = "MsiExec.exe /X{X}"; }),
         ""},
        {"unwise with its log and short names", e([](auto& x) {
             // The short names are matched to existing long folders, so C:\PROGRA~1\OLDAPP~1 is
             // expected to become C:\Program Files\Old App, which holds INSTALL.LOG.
             x.UninstallCommand =
                 "C:\\PROGRA~1\\OLDAPP~1\\UNWISE.EXE C:\\PROGRA~1\\OLDAPP~1\\INSTALL.LOG";
         }),
         "C:\\Program Files\\Old App\\"},
        {"a short name that does not exist",
         e([](auto& x) { x.InstallLocation = "C:\\PROGRA~1\\MISSIN~1"; }), ""},
        {"readme when nothing else gives a folder", e([](auto& x) {
             x.UninstallCommand = "MsiExec.exe /X{X}";
             x.Readme = "C:\\Program Files\\Docs\\readme.txt";
         }),
         "C:\\Program Files\\Docs\\"},
        {"a missing readme gives nothing",
         e([](auto& x) { x.Readme = "C:\\Program Files\\Docs\\gone.txt"; }), ""},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(FindProgramFolder(c.entry, folders), c.folder) << c.what;
}

// FolderSize counts only files directly in the folder: 1000 + 24 = 1024, leaving out the 5000
// bytes in sub, and a missing folder counts 0.
TEST(UninstallFolder, SizeCountsTheFilesDirectlyInTheFolder) {
    UninstallTestMachine m(false);
    m.writeFile("C:\\Apps\\Eta\\a.bin", std::string(1000, 'a'));
    m.writeFile("C:\\Apps\\Eta\\b.bin", std::string(24, 'b'));
    m.writeFile("C:\\Apps\\Eta\\sub\\c.bin", std::string(5000, 'c'));
    EXPECT_EQ(FolderSize("C:\\Apps\\Eta\\"), 1024);
    EXPECT_EQ(FolderSize("C:\\Apps\\Nothing\\"), 0);

    TSystemFolders folders;
    folders.WindowsFolder = "C:\\windows\\";
    TUninstallEntry entry;
    entry.InstallLocation = "C:\\Apps\\Eta";
    // With no size of its own the entry takes the measured 1024; a positive registry figure
    // replaces it.
    EXPECT_EQ(ComputeRowInfo(entry, folders, {}).EstimatedSize, 1024);
    entry.EstimatedSize = 7 * 1024; // the registry's figure wins
    EXPECT_EQ(ComputeRowInfo(entry, folders, {}).EstimatedSize, 7 * 1024);
    entry.EstimatedSize = -1024;
    // A negative figure neither wins nor falls back to measuring: the result is 0, not 1024.
    EXPECT_EQ(ComputeRowInfo(entry, folders, {}).EstimatedSize, 0);
}

} // namespace
} // namespace lx::manager
