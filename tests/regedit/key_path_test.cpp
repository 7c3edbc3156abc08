/*
 * Tests parsing and printing of registry key paths, and the LastKey value the editor keeps under
 * the user's Regedit key. parseKeyPath accepts long and short root names in any case, an optional
 * Computer or My Computer prefix, and stray backslashes. displayPath writes the long
 * Computer\HKEY_ form, and each case parses it back to the same root and subkey. RegKeyPath walks
 * the tree from the Computer node down. The LastKey tests work on a fixture machine and check the
 * stored value with the fixture's ANSI helpers.
 */
#include "regedit/LastKey.h"
#include "regedit/RegKeyPath.h"
#include "regedit_fixture.h"

#include <gtest/gtest.h>

namespace lx::regedit {
namespace {

// A null root with an empty subkey stands for the Computer node. Text without a known root, such
// as Software\Microsoft or HKEY_PERFORMANCE_DATA, does not parse.
TEST(RegKeyPath, ReadsEveryFormTheEditorMeets) {
    struct Case {
        const char* text;
        bool parses;
        HKEY root;
        const char* subKey;
        const char* display;
    } cases[] = {
        {"Computer\\HKEY_LOCAL_MACHINE\\Software\\X", true, HKEY_LOCAL_MACHINE, "Software\\X",
         "Computer\\HKEY_LOCAL_MACHINE\\Software\\X"},
        {"HKEY_LOCAL_MACHINE\\Software\\X", true, HKEY_LOCAL_MACHINE, "Software\\X",
         "Computer\\HKEY_LOCAL_MACHINE\\Software\\X"},
        {"My Computer\\HKEY_USERS\\.DEFAULT", true, HKEY_USERS, ".DEFAULT",
         "Computer\\HKEY_USERS\\.DEFAULT"},
        {"HKLM\\SYSTEM", true, HKEY_LOCAL_MACHINE, "SYSTEM",
         "Computer\\HKEY_LOCAL_MACHINE\\SYSTEM"},
        {"hkcu\\Software", true, HKEY_CURRENT_USER, "Software",
         "Computer\\HKEY_CURRENT_USER\\Software"},
        {"Computer\\HKCR\\.txt", true, HKEY_CLASSES_ROOT, ".txt",
         "Computer\\HKEY_CLASSES_ROOT\\.txt"},
        {"HKU", true, HKEY_USERS, "", "Computer\\HKEY_USERS"},
        {"Computer\\HKCC\\Software", true, HKEY_CURRENT_CONFIG, "Software",
         "Computer\\HKEY_CURRENT_CONFIG\\Software"},
        {"hkey_current_config", true, HKEY_CURRENT_CONFIG, "", "Computer\\HKEY_CURRENT_CONFIG"},
        // Stray, doubled and trailing backslashes.
        {"\\Computer\\\\HKEY_LOCAL_MACHINE\\\\Software\\X\\", true, HKEY_LOCAL_MACHINE,
         "Software\\X", "Computer\\HKEY_LOCAL_MACHINE\\Software\\X"},
        {"Computer", true, nullptr, "", "Computer"},
        {"Computer\\", true, nullptr, "", "Computer"},
        {"", false, nullptr, "", ""},
        {"\\\\", false, nullptr, "", ""},
        {"Computer\\HKEY_NOWHERE\\X", false, nullptr, "", ""},
        {"Software\\Microsoft", false, nullptr, "", ""},
        {"HKEY_PERFORMANCE_DATA\\Counters", false, nullptr, "", ""},
    };
    // For each accepted text the display form is parsed again, so printing and parsing must agree.
    // For example, hkcu\Software prints as Computer\HKEY_CURRENT_USER\Software and reads back as
    // HKEY_CURRENT_USER with subkey Software.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto path = parseKeyPath(c.text);
        ASSERT_EQ(path.has_value(), c.parses);
        if (!path)
            continue;
        EXPECT_EQ(path->root, c.root);
        EXPECT_EQ(path->subKey, c.subKey);
        EXPECT_EQ(path->displayPath(), c.display);
        // What the editor writes reads back as the same key.
        const auto again = parseKeyPath(path->displayPath());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->root, path->root);
        EXPECT_EQ(again->subKey, path->subKey);
    }
}

TEST(RegKeyPath, WalksUpAndDownTheTree) {
    // A default RegKeyPath is the Computer node. child() of it names a root, and child() of a root
    // or key appends one subkey component.
    const RegKeyPath computer;
    const RegKeyPath hklm = computer.child("HKEY_LOCAL_MACHINE");
    EXPECT_TRUE(hklm.isRoot());
    EXPECT_EQ(hklm.fullPath(), "HKEY_LOCAL_MACHINE");
    const RegKeyPath x = hklm.child("Software").child("X y");
    EXPECT_EQ(x.fullPath(), "HKEY_LOCAL_MACHINE\\Software\\X y");
    EXPECT_EQ(x.leafName(), "X y");
    EXPECT_EQ(x.components(), (std::vector<std::string>{"Software", "X y"}));
    EXPECT_EQ(x.parent().fullPath(), "HKEY_LOCAL_MACHINE\\Software");
    // The parent of a first-level subkey is its root, the parent of a root is Computer, and
    // Computer is its own parent.
    EXPECT_TRUE(x.parent().parent().isRoot());
    EXPECT_TRUE(x.parent().parent().parent().isComputer());
    EXPECT_TRUE(computer.parent().isComputer());
    EXPECT_EQ(hklm.leafName(), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(computer.leafName(), "Computer");
    // Names compare as the registry compares them.
    EXPECT_EQ(x, (RegKeyPath{HKEY_LOCAL_MACHINE, "SOFTWARE\\x Y"}));
    EXPECT_FALSE(x == (RegKeyPath{HKEY_CURRENT_USER, "Software\\X y"}));
}

using LastKeyStore = test::MachineTest;

TEST_F(LastKeyStore, ReadsWhatOpenKeyInTheEditorWroteAndWritesTheComputerForm) {
    // Absent key, then absent value: the editor starts at the Computer node.
    EXPECT_FALSE(readLastKey());
    ASSERT_EQ(MakeKey(HKEY_CURRENT_USER, kRegeditKey), ERROR_SUCCESS);
    EXPECT_FALSE(readLastKey());
    // A value that is no string is no key path.
    SetValue(HKEY_CURRENT_USER, kRegeditKey, "LastKey", REG_DWORD, std::string(4, '\0'));
    EXPECT_FALSE(readLastKeyText());

    SetLastKey("HKEY_LOCAL_MACHINE\\Software\\Nordavin");
    auto path = readLastKey();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(path->subKey, "Software\\Nordavin");

    // The Ü goes out through writeLastKey and comes back through the fixture's ANSI reader, which
    // converts it to UTF-8 again.
    ASSERT_EQ(writeLastKey(RegKeyPath{HKEY_CURRENT_USER, "Software\\Über"}), ERROR_SUCCESS);
    EXPECT_EQ(LastKey(), "Computer\\HKEY_CURRENT_USER\\Software\\Über");
    path = readLastKey();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->subKey, "Software\\Über");
    // The Computer node is stored as the bare word Computer, with no root after it.
    ASSERT_EQ(writeLastKey(RegKeyPath{}), ERROR_SUCCESS);
    EXPECT_EQ(LastKey(), "Computer");
}

// The fixture makes only Software\Wow6432Node and Software, so the Regedit key exists only once
// writeLastKey has created it. After Open(true) reopens the folder read-only, the write returns
// ERROR_ACCESS_DENIED and the stored value stays as it was.
TEST_F(LastKeyStore, WritingMakesTheEditorKeyAndFailsOnAReadOnlyMachine) {
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kRegeditKey));
    ASSERT_EQ(writeLastKey(RegKeyPath{HKEY_USERS, ".Default"}), ERROR_SUCCESS);
    EXPECT_EQ(LastKey(), "Computer\\HKEY_USERS\\.Default");
    Open(true);
    EXPECT_EQ(writeLastKey(RegKeyPath{HKEY_LOCAL_MACHINE, "System"}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(LastKey(), "Computer\\HKEY_USERS\\.Default");
}

} // namespace
} // namespace lx::regedit
