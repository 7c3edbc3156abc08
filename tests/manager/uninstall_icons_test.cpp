// Which file gives a program its icon: the display icon, the installer's cached product icon,
// the folder search (".ico", then ".exe" without "unins" holding an icon, then ".dll", then one
// level down), and last the uninstaller itself.

#include "manager/UninstallIcons.h"
#include "manager/UninstallTestMachine.h"

#include <gtest/gtest.h>
#include <set>

namespace lx::manager {
namespace {

using test::UninstallTestMachine;

// Files holding an icon are those the test names.
HoldsIconFn Holding(std::set<std::string> withIcons) {
    return [withIcons](const std::string& path) {
        const auto cut = path.find_last_of('\\');
        return withIcons.count(path.substr(cut + 1)) > 0;
    };
}

struct SearchCase {
    const char* what;
    std::vector<std::string> files; // below C:\App
    std::set<std::string> withIcons;
    std::string found; // below C:\App; "" for none
};

TEST(UninstallIconSearch, OrderOfTheSearch) {
    const std::vector<SearchCase> cases = {
        {"an icon file before any program", {"app.exe", "app.ico"}, {"app.exe"}, "app.ico"},
        {"a program without \"unins\"",
         {"unins000.exe", "app.exe"},
         {"unins000.exe", "app.exe"},
         "app.exe"},
        {"\"unins\" in any case", {"MyUnInstaller.exe"}, {"MyUnInstaller.exe"}, ""},
        {"a program without icons is passed over", {"a.exe", "b.exe"}, {"b.exe"}, "b.exe"},
        {"programs before libraries", {"a.dll", "b.exe"}, {"a.dll", "b.exe"}, "b.exe"},
        {"a library when no program has an icon", {"a.dll", "b.exe"}, {"a.dll"}, "a.dll"},
        {"one level down", {"readme.txt", "bin\\app.ico"}, {}, "bin\\app.ico"},
        {"the folder itself before its sub-folders",
         {"bin\\x.ico", "app.exe"},
         {"app.exe"},
         "app.exe"},
        {"never two levels down", {"bin\\deep\\app.ico"}, {}, ""},
        {"other files are no icons", {"app.png", "app.txt"}, {}, ""},
    };
    for (const SearchCase& c : cases) {
        UninstallTestMachine m(false);
        for (const std::string& f : c.files)
            m.writeFile("C:\\App\\" + f, "x");
        const std::string found = IconFileSearch("C:\\App", 0, 1, Holding(c.withIcons));
        EXPECT_EQ(found, c.found.empty() ? "" : "C:\\App\\" + c.found) << c.what;
    }
}

TEST(UninstallIconFile, DisplayIconInstallerCacheFolderAndUninstaller) {
    UninstallTestMachine m(false);
    m.writeFile("C:\\App\\app.exe", "MZ");
    m.writeFile("C:\\App\\un.exe", "MZ");
    m.writeFile("C:\\App\\folder.ico", "ico");
    m.writeFile("C:\\windows\\Installer\\{P1}\\ARPPRODUCTICON.exe", "MZ");
    m.writeFile("C:\\windows\\Installer\\{P2}\\cached.ico", "ico");
    const HoldsIconFn all = [](const std::string&) { return true; };
    const std::string windows = "C:\\windows\\";

    TUninstallEntry e;
    e.DisplayIcon = "C:\\App\\app.exe,3";
    TIconChoice c = FindIconFile(e, "C:\\App\\", windows, all);
    EXPECT_EQ(c.File, "C:\\App\\app.exe");
    EXPECT_EQ(c.Index, 3);

    e.DisplayIcon = "\"C:\\App\\app.exe\",-101";
    c = FindIconFile(e, "", windows, all);
    EXPECT_EQ(c.File, "C:\\App\\app.exe");
    EXPECT_EQ(c.Index, -101);

    e.DisplayIcon = "C:\\App\\app.exe,notanumber";
    EXPECT_EQ(FindIconFile(e, "", windows, all).Index, 0);

    // A display icon that is not there: the program folder's search.
    e.DisplayIcon = "C:\\App\\gone.ico";
    EXPECT_EQ(FindIconFile(e, "C:\\App\\", windows, all).File, "C:\\App\\folder.ico");

    TUninstallEntry msi;
    msi.KeyName = "{P1}";
    msi.UninstallCommand = "MsiExec.exe /X{P1}";
    EXPECT_EQ(FindIconFile(msi, "C:\\App\\", windows, all).File,
              "C:\\windows\\Installer\\{P1}\\ARPPRODUCTICON.exe");
    msi.KeyName = "{P2}";
    EXPECT_EQ(FindIconFile(msi, "C:\\App\\", windows, all).File,
              "C:\\windows\\Installer\\{P2}\\cached.ico");
    msi.KeyName = "{P3}"; // nothing cached: the program folder
    EXPECT_EQ(FindIconFile(msi, "C:\\App\\", windows, all).File, "C:\\App\\folder.ico");

    // Nothing anywhere: the uninstaller when it is a file.
    TUninstallEntry plain;
    plain.UninstallCommand = "C:\\App\\un.exe";
    EXPECT_EQ(FindIconFile(plain, "C:\\Empty\\", windows, all).File, "C:\\App\\un.exe");
    plain.UninstallCommand = "C:\\App\\un.exe /S";
    EXPECT_EQ(FindIconFile(plain, "C:\\Empty\\", windows, all).File, "");
}

} // namespace
} // namespace lx::manager
