// Which uninstall keys the list shows, under which name, with which column texts, from which
// registry views.

#include "manager/UninstallList.h"
#include "manager/UninstallTestMachine.h"

#include <gtest/gtest.h>

namespace lx::manager {
namespace {

using test::UninstallTestMachine;

// Shown names in list order, for checking the sort.
std::vector<std::string> Names(const std::vector<TUninstallRow>& rows) {
    std::vector<std::string> names;
    for (const TUninstallRow& r : rows)
        names.push_back(r.Name);
    return names;
}

// One table row: write sets up key P on a fresh machine, and the two names are what the list shows
// without and with updates.
struct KeyCase {
    const char* what;
    std::function<void(UninstallTestMachine&)> write; // writes the key "P"
    const char* nameHidden;  // the row's name without updates; "" = not listed
    const char* nameUpdates; // with "Show updates" ticked
};

TEST(UninstallList, EachRuleOfTheProgramKey) {
    const HKEY lm = HKEY_LOCAL_MACHINE;
    const std::vector<KeyCase> cases = {
        {"display name", [&](auto& m) { m.program(lm, "P", "Alpha"); }, "Alpha", "Alpha"},
        {"publisher, uninstaller missing",
         [&](auto& m) {
             m.text(lm, "P", "Publisher", "Acme");
             // Without a display name the publisher names the row only when the uninstall string
             // is an existing file; here it is missing.
             m.text(lm, "P", "UninstallString", "C:\\Acme\\gone.exe");
         },
         "", ""},
        {"publisher, uninstaller there",
         [&](auto& m) {
             m.text(lm, "P", "Publisher", "Acme");
             m.text(lm, "P", "UninstallString", "C:\\Acme\\un.exe");
             // The uninstaller now exists, so the row appears under the publisher.
             m.writeFile("C:\\Acme\\un.exe", "MZ");
         },
         "Acme", "Acme"},
        {"publisher, uninstaller with arguments is no file",
         [&](auto& m) {
             m.text(lm, "P", "Publisher", "Acme");
             // The whole string, arguments and all, is taken as the path; that names no file, so
             // the key stays hidden although un.exe exists.
             m.text(lm, "P", "UninstallString", "C:\\Acme\\un.exe /S");
             m.writeFile("C:\\Acme\\un.exe", "MZ");
         },
         "", ""},
        {"empty display name, no publisher", [&](auto& m) { m.program(lm, "P", ""); }, "", ""},
        {"system component",
         [&](auto& m) {
             m.program(lm, "P", "Beta");
             // SystemComponent 1 hides the key; the next case shows 0 does not.
             m.number(lm, "P", "SystemComponent", 1);
         },
         "", ""},
        {"system component 0",
         [&](auto& m) {
             m.program(lm, "P", "Beta");
             m.number(lm, "P", "SystemComponent", 0);
         },
         "Beta", "Beta"},
        {"update",
         [&](auto& m) {
             m.program(lm, "P", "Update for Beta");
             // TSAware 1 makes the row an update, listed only when updates are ticked.
             m.number(lm, "P", "TSAware", 1);
         },
         "", "Update for Beta"},
        {"empty package marker",
         [&](auto& m) {
             m.program(lm, "P", "Gamma");
             // An empty PackageMarker hides the key even with a display name; the next case shows
             // marker text does not.
             m.text(lm, "P", "PackageMarker", "");
         },
         "", ""},
        {"package marker with text",
         [&](auto& m) {
             m.program(lm, "P", "Gamma");
             m.text(lm, "P", "PackageMarker", "Gamma_1");
         },
         "Gamma", "Gamma"},
        {"display name of the wrong type",
         [&](auto& m) {
             // A DisplayName stored as a number counts as none, and with no publisher the key
             // stays hidden.
             m.number(lm, "P", "DisplayName", 5);
             m.text(lm, "P", "UninstallString", "C:\\x.exe");
         },
         "", ""},
        {"system component of the wrong type is no flag",
         [&](auto& m) {
             m.program(lm, "P", "Delta");
             // SystemComponent stored as text "1" is not read as the flag.
             m.text(lm, "P", "SystemComponent", "1");
         },
         "Delta", "Delta"},
    };
    // A fresh machine per case, so no key leaks from one case into the next.
    for (const KeyCase& c : cases) {
        UninstallTestMachine m(false);
        c.write(m);
        for (const bool updates : {false, true}) {
            // Every case is checked twice: updates hidden, then shown.
            const auto rows = BuildUninstallList(updates);
            const std::string expected = updates ? c.nameUpdates : c.nameHidden;
            if (expected.empty()) {
                EXPECT_TRUE(rows.empty()) << c.what << (updates ? " (updates)" : "");
            } else {
                ASSERT_EQ(rows.size(), 1u) << c.what;
                EXPECT_EQ(rows[0].Name, expected) << c.what;
                // RegistryKey is the hive label followed by the key name.
                EXPECT_EQ(rows[0].RegistryKey, std::string(kHklmLabel) + "P") << c.what;
            }
        }
    }
}

TEST(UninstallList, ColumnTexts) {
    UninstallTestMachine m(false);
    const HKEY lm = HKEY_LOCAL_MACHINE;
    // Finds a row by key name; a missing key records a failure and returns an empty row so later
    // checks still run.
    const auto row = [&](const std::string& key) {
        for (const TUninstallRow& r : BuildUninstallList(false))
            if (r.Entry.KeyName == key)
                return r;
        ADD_FAILURE() << key << " not listed";
        return TUninstallRow{};
    };
    m.program(lm, "Sizes", "Sizes");
    m.number(lm, "Sizes", "EstimatedSize", 2048);
    m.program(lm, "Small", "Small");
    m.number(lm, "Small", "EstimatedSize", 500);
    m.program(lm, "Dated", "Dated");
    m.text(lm, "Dated", "InstallDate", "20240115");
    m.program(lm, "Seven", "Seven");
    m.text(lm, "Seven", "InstallDate", "2024011");
    m.program(lm, "Nine", "Nine");
    m.text(lm, "Nine", "InstallDate", "202401150");
    m.program(lm, "NoDay", "NoDay");
    m.text(lm, "NoDay", "InstallDate", "20240230");
    m.program(lm, "Web", "Web");
    m.text(lm, "Web", "URLInfoAbout", "");
    m.text(lm, "Web", "URLUpdateInfo", "https://update.example.com");
    m.number(lm, "Web", "DisplayVersion", 3);   // wrong type: no version
    m.text(lm, "Web", "EstimatedSize", "4096"); // wrong type: no size

    // Column 1 reads EstimatedSize as KB: 2048 becomes "2 MB", while 500 stays "500 KB".
    EXPECT_EQ(row("Sizes").ColumnText(1), "2 MB");
    EXPECT_EQ(row("Small").ColumnText(1), "500 KB");
    // Column 3 turns an eight-digit yyyymmdd into month/day/year without leading zeros; seven or
    // nine digits and 30 February give nothing.
    EXPECT_EQ(row("Dated").ColumnText(3), "1/15/2024");
    EXPECT_EQ(row("Seven").ColumnText(3), "");
    EXPECT_EQ(row("Nine").ColumnText(3), "");
    EXPECT_EQ(row("NoDay").ColumnText(3), "");
    const TUninstallRow web = row("Web");
    // With URLInfoAbout empty, column 5 shows URLUpdateInfo.
    EXPECT_EQ(web.ColumnText(5), "https://update.example.com");
    EXPECT_EQ(web.ColumnText(2), "");
    // EstimatedSize stored as text is ignored, and no size shows as "0 B".
    EXPECT_EQ(web.ColumnText(1), "0 B");
    // program() was called without an uninstaller, so column 6 shows the uninstall string the test
    // machine writes by default.
    EXPECT_EQ(web.ColumnText(6), "C:\\x\\uninstall.exe");
    EXPECT_EQ(web.ColumnText(7), std::string(kHklmLabel) + "Web");
}

TEST(UninstallList, TextsAreCutAt255BytesNeverInsideACharacter) {
    UninstallTestMachine m(false);
    // 254 ASCII bytes and then a two-byte character: cutting at 255 would split it.
    const std::string name = std::string(254, 'n') + "Ж" + "tail";
    m.program(HKEY_LOCAL_MACHINE, "Long", name);
    // The publisher is all ASCII, so it is cut at exactly 255 bytes.
    m.text(HKEY_LOCAL_MACHINE, "Long", "Publisher", std::string(400, 'p'));
    const auto rows = BuildUninstallList(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Name, std::string(254, 'n'));
    EXPECT_EQ(rows[0].Entry.Publisher.size(), 255u);
}

TEST(UninstallList, BothViewsOfA64BitMachineAndTheUsersKeyOnce) {
    UninstallTestMachine m(true);
    m.program(HKEY_LOCAL_MACHINE, "App", "App (32-bit)", "C:\\x.exe", false);
    // The same key name in both views of HKLM gives two rows, told apart by View64.
    m.program(HKEY_LOCAL_MACHINE, "App", "App (64-bit)", "C:\\x.exe", true);
    // HKCU has one view, so Mine is listed once even on a 64-bit machine.
    m.program(HKEY_CURRENT_USER, "Mine", "mine");
    const auto rows = BuildUninstallList(false);
    // Sorted by name ignoring case; the user's program is listed once.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"App (32-bit)", "App (64-bit)", "mine"}));
    EXPECT_FALSE(rows[0].View64);
    EXPECT_TRUE(rows[1].View64);
    EXPECT_EQ(rows[2].RegistryKey, std::string(kHkcuLabel) + "Mine");
    EXPECT_EQ(rows[2].FullKeyPath(),
              "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mine");

    // A bare key name matches ignoring case and gives the row's index.
    EXPECT_EQ(FindUninstallRow(rows, "MINE"), 2);
    // -2 means more than one row matches; -1 below means none.
    EXPECT_EQ(FindUninstallRow(rows, "App"), -2); // two programs have that key name
    EXPECT_EQ(FindUninstallRow(rows, std::string(kHklmLabel) + "App"), -2); // one per view
    // A label followed by a display name matches that name ignoring case, which tells the two App
    // rows apart.
    EXPECT_EQ(FindUninstallRow(rows, std::string(kHklmLabel) + "app (64-bit)"), 1);
    EXPECT_EQ(FindUninstallRow(rows, std::string(kHkcuLabel) + "Mine"), 2);
    EXPECT_EQ(FindUninstallRow(rows, "nothing"), -1);
}

TEST(UninstallList, A32BitMachineHasOneView) {
    UninstallTestMachine m(false);
    m.program(HKEY_LOCAL_MACHINE, "App", "App");
    m.program(HKEY_CURRENT_USER, "Mine", "Mine");
    // A 32-bit machine reads one HKLM view plus HKCU, two rows in all.
    EXPECT_EQ(Names(BuildUninstallList(false)), (std::vector<std::string>{"App", "Mine"}));
}

} // namespace
} // namespace lx::manager
