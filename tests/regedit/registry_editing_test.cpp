/*
 * Checks RegistryEditing's changes to keys and values on the machine the fixture sets up. It reads
 * the results back through RegistryBrowser, through the fixture's direct helpers and, in one test,
 * through the user hive file. Each editor and browser is built for one RegistryView, so the tests
 * pin down which of the 64-bit and 32-bit views a change lands in, and which keys both views
 * share. Every editing call returns a Win32 status code. The tests compare those codes for
 * duplicate, badly named, missing, root and read-only cases, then check that a refused call left
 * the registry as it was.
 */
#include "regedit/RegistryBrowser.h"
#include "regedit/RegistryEditing.h"
#include "regedit/ValueText.h"
#include "regedit_fixture.h"

#include <fstream>
#include <sstream>

namespace lx::regedit {
namespace {

using RegistryEditingTest = test::MachineTest;
using Win32RegistryEditingTest = test::Win32MachineTest;

// Shared parent for most created keys. Under HKEY_LOCAL_MACHINE the 32-bit view redirects it into
// Wow6432Node, which the view tests rely on.
const RegKeyPath kSoftware{HKEY_LOCAL_MACHINE, "Software"};

TEST_F(RegistryEditingTest, NewKeysLandInTheChosenViewAndSharedKeysInBoth) {
    // Classes must exist before a subkey can be made under it, since createKey reports
    // ERROR_FILE_NOT_FOUND for a missing parent rather than creating it.
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\Classes"), ERROR_SUCCESS);
    RegistryEditing in64(RegistryView::Bits64);
    RegistryEditing in32(RegistryView::Bits32);
    ASSERT_EQ(in64.createKey(kSoftware, "Native"), ERROR_SUCCESS);
    ASSERT_EQ(in32.createKey(kSoftware, "Legacy"), ERROR_SUCCESS);
    // Software\\Classes is shared between the views, so this key should be visible from both
    // browsers and also through HKEY_CLASSES_ROOT.
    ASSERT_EQ(in64.createKey({HKEY_LOCAL_MACHINE, "Software\\Classes"}, ".lvx"), ERROR_SUCCESS);
    ASSERT_EQ(in64.createKey({HKEY_CURRENT_USER, "Software"}, "UserKey"), ERROR_SUCCESS);

    RegistryBrowser view64(RegistryView::Bits64);
    RegistryBrowser view32(RegistryView::Bits32);
    // Each case names a full path and whether the 64-bit and the 32-bit browser should each find
    // it.
    struct Case {
        RegKeyPath path;
        bool in64;
        bool in32;
    } cases[] = {
        {{HKEY_LOCAL_MACHINE, "Software\\Native"}, true, false},
        {{HKEY_LOCAL_MACHINE, "Software\\Legacy"}, false, true},
        // The 32-bit key is where Windows keeps it; a path naming that place is not redirected
        // again.
        {{HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Legacy"}, true, true},
        {{HKEY_LOCAL_MACHINE, "Software\\Classes\\.lvx"}, true, true},
        {{HKEY_CLASSES_ROOT, ".lvx"}, true, true},
        {{HKEY_CURRENT_USER, "Software\\UserKey"}, true, true},
    };
    for (const Case& c : cases) {
        // One loop checks every case, so the trace tags a failing expectation with the path it was
        // about.
        SCOPED_TRACE(c.path.fullPath());
        EXPECT_EQ(view64.exists(c.path), c.in64);
        EXPECT_EQ(view32.exists(c.path), c.in32);
    }
    // Listing the 64-bit Software key shows Native but not Legacy, so the 32-bit key is kept apart
    // in enumeration as well as in lookups.
    std::vector<std::string> names;
    ASSERT_EQ(view64.subKeys(kSoftware, names), ERROR_SUCCESS);
    EXPECT_NE(std::find(names.begin(), names.end(), "Native"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Legacy"), names.end());
}

// On the Win32 fixture the 32-bit flag causes no redirection: the key made with Bits32 is found by
// a Bits64 browser at the plain path, and no Wow6432Node copy appears.
TEST_F(Win32RegistryEditingTest, AWin32MachineHasOneViewWhateverTheFlag) {
    ASSERT_EQ(RegistryEditing(RegistryView::Bits32).createKey(kSoftware, "One"), ERROR_SUCCESS);
    EXPECT_TRUE(
        RegistryBrowser(RegistryView::Bits64).exists({HKEY_LOCAL_MACHINE, "Software\\One"}));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\One"));
}

TEST_F(RegistryEditingTest, RefusesKeysThatExistOrCannotBeNamed) {
    RegistryEditing edit(RegistryView::Bits64);
    ASSERT_EQ(edit.createKey(kSoftware, "Twice"), ERROR_SUCCESS);
    // Key names compare without regard to case, so TWICE collides with the existing Twice.
    EXPECT_EQ(edit.createKey(kSoftware, "TWICE"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(edit.createKey(kSoftware, ""), ERROR_INVALID_NAME);
    // A backslash would make a nested path. It is refused outright, and no partial key a is left
    // behind.
    EXPECT_EQ(edit.createKey(kSoftware, "a\\b"), ERROR_INVALID_NAME);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\a"));
    // An empty RegKeyPath is the node above the roots, which takes no new children.
    EXPECT_EQ(edit.createKey(RegKeyPath{}, "HKEY_NEW"), ERROR_ACCESS_DENIED);
    // Parents are not created along the way: a missing parent makes the call fail, and it stays
    // missing.
    EXPECT_EQ(edit.createKey({HKEY_LOCAL_MACHINE, "Software\\Missing"}, "x"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Missing"));
}

TEST_F(RegistryEditingTest, DeletesAKeyWithItsWholeSubTreeAndNothingBeside) {
    // The subtree has values at several depths, including a default value on the top key.
    // DoomedNot starts with the same letters as Doomed and must survive the delete.
    for (const char* k : {"Software\\Doomed\\A\\A1\\A11", "Software\\Doomed\\A\\A2",
                          "Software\\Doomed\\B", "Software\\DoomedNot\\Kept"})
        ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, k), ERROR_SUCCESS);
    SetString(HKEY_LOCAL_MACHINE, "Software\\Doomed\\A\\A1", "v", "x");
    SetString(HKEY_LOCAL_MACHINE, "Software\\Doomed", "", "top");
    RegistryEditing edit(RegistryView::Bits64);
    ASSERT_EQ(edit.deleteKey({HKEY_LOCAL_MACHINE, "Software\\Doomed"}), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Doomed"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\DoomedNot\\Kept"));
    // A second delete reports the key as gone rather than succeeding quietly.
    EXPECT_EQ(edit.deleteKey({HKEY_LOCAL_MACHINE, "Software\\Doomed"}), ERROR_FILE_NOT_FOUND);
    // The roots and the Computer node stay.
    EXPECT_EQ(edit.deleteKey({HKEY_LOCAL_MACHINE, ""}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(edit.deleteKey(RegKeyPath{}), ERROR_ACCESS_DENIED);
    // After the refused root deletes, the sibling tree is still intact.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\DoomedNot"));
}

TEST_F(RegistryEditingTest, DeletingInOneViewLeavesTheOtherViewsKey) {
    // The same tree is made in each view through the raw WOW64 flags, so deleting through Bits32
    // can be seen to remove only the Wow6432Node copy.
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\Twin\\Sub", KEY_WOW64_64KEY), ERROR_SUCCESS);
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\Twin\\Sub", KEY_WOW64_32KEY), ERROR_SUCCESS);
    ASSERT_EQ(
        RegistryEditing(RegistryView::Bits32).deleteKey({HKEY_LOCAL_MACHINE, "Software\\Twin"}),
        ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Twin"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Twin\\Sub", KEY_WOW64_64KEY));
}

TEST_F(RegistryEditingTest, DeletingALinkNeverDeletesTheKeysItLeadsTo) {
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\Target\\Inner"), ERROR_SUCCESS);
    SetString(HKEY_LOCAL_MACHINE, "Software\\Target\\Inner", "v", "kept");
    // A link as CurrentControlSet is one: its value names the key it leads to. (The link is
    // opened as itself while it has no target yet.)
    HKEY link = nullptr;
    // REG_OPTION_OPEN_LINK makes the handle refer to the link key itself, so its SymbolicLinkValue
    // can be written. REG_OPTION_VOLATILE keeps the link out of the saved hive.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shortcut", 0, nullptr,
                              REG_OPTION_CREATE_LINK | REG_OPTION_OPEN_LINK | REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &link, nullptr),
              ERROR_SUCCESS);
    // REG_LINK data is a native registry path in UTF-16, hence the conversion to raw UTF-16 bytes.
    const std::string target = text::utf16ToBytes(u"\\Registry\\Machine\\Software\\Target");
    ASSERT_EQ(RegSetValueExA(link, "SymbolicLinkValue", 0, REG_LINK,
                             reinterpret_cast<const BYTE*>(target.data()),
                             static_cast<DWORD>(target.size())),
              ERROR_SUCCESS);
    RegCloseKey(link);
    // Reading through the link reaches Target's child, which shows the link works before the
    // delete is tried.
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Shortcut\\Inner"));

    RegistryEditing edit(RegistryView::Bits64);
    EXPECT_EQ(edit.deleteKey({HKEY_LOCAL_MACHINE, "Software\\Shortcut"}), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Shortcut"));
    // Target's value is untouched, so deleting the link removed only the link and did not follow
    // it into Target.
    EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, "Software\\Target\\Inner", "v"), "kept");
}

TEST_F(RegistryEditingTest, WritesValuesOfEveryEditableTypeInTheChosenView) {
    using namespace std::string_literals;
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\App", KEY_WOW64_64KEY), ERROR_SUCCESS);
    ASSERT_EQ(MakeKey(HKEY_LOCAL_MACHINE, "Software\\App", KEY_WOW64_32KEY), ERROR_SUCCESS);
    const RegKeyPath app{HKEY_LOCAL_MACHINE, "Software\\App"};
    // The key exists in both views but the editor works in the 32-bit one, so every write must
    // land only in the Wow6432Node copy.
    RegistryEditing edit(RegistryView::Bits32);
    ASSERT_EQ(edit.setString(app, "", REG_SZ, "C:\\Program Files\\App\\app.exe"), ERROR_SUCCESS);
    ASSERT_EQ(edit.setString(app, "Home", REG_EXPAND_SZ, "%ProgramFiles%\\App"), ERROR_SUCCESS);
    ASSERT_EQ(edit.setNumber(app, "Count", REG_DWORD, 42), ERROR_SUCCESS);
    // 0x100000000 needs 33 bits, so it fits only REG_QWORD. The same number given as a REG_DWORD
    // is refused below.
    ASSERT_EQ(edit.setNumber(app, "Big", REG_QWORD, 0x100000000ull), ERROR_SUCCESS);
    ASSERT_EQ(edit.setMultiString(app, "List", {"a", "b c"}), ERROR_SUCCESS);
    EXPECT_EQ(edit.setNumber(app, "Wide", REG_DWORD, 0x100000000ull), ERROR_INVALID_PARAMETER);
    // setString takes only string types; a DWORD passed through it is refused.
    EXPECT_EQ(edit.setString(app, "Num", REG_DWORD, "1"), ERROR_INVALID_PARAMETER);

    std::vector<ValueEntry> values;
    ASSERT_EQ(RegistryBrowser(RegistryView::Bits32).values(app, values), ERROR_SUCCESS);
    std::vector<std::string> shown;
    // The expected list is in name order with the default first (Default, Big, Count, Home, List),
    // not in the order the values were written. Numbers show in hex with the decimal after, e.g.
    // 42 as 0x0000002a (42).
    for (const ValueEntry& v : values)
        shown.push_back(valueNameText(v) + "|" + valueTypeText(v.type) + "|" + valueDataText(v));
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "(Default)|REG_SZ|C:\\Program Files\\App\\app.exe",
                         "Big|REG_QWORD|0x0000000100000000 (4294967296)",
                         "Count|REG_DWORD|0x0000002a (42)",
                         "Home|REG_EXPAND_SZ|%ProgramFiles%\\App",
                         "List|REG_MULTI_SZ|a b c",
                     }));
    // The 64-bit key was not touched.
    ASSERT_EQ(RegistryBrowser(RegistryView::Bits64).values(app, values), ERROR_SUCCESS);
    // A key without a default value still lists one entry for it. That entry is marked not present
    // and shows as (value not set).
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FALSE(values.front().present);
    EXPECT_EQ(valueDataText(values.front()), "(value not set)");
}

TEST_F(RegistryEditingTest, NewValuesStartEmptyAndNeverReplaceOne) {
    using namespace std::string_literals;
    const RegKeyPath key{HKEY_CURRENT_USER, "Software\\Fresh"};
    ASSERT_EQ(MakeKey(key.root, key.subKey), ERROR_SUCCESS);
    RegistryEditing edit(RegistryView::Bits64);
    // Expected empty data per type: one NUL byte for each string type, and zero bytes of the
    // number's width for DWORD (4) and QWORD (8).
    struct Case {
        const char* name;
        DWORD type;
        std::string data;
    } cases[] = {
        {"s", REG_SZ, "\0"s},
        {"e", REG_EXPAND_SZ, "\0"s},
        {"m", REG_MULTI_SZ, "\0"s},
        {"d", REG_DWORD, "\0\0\0\0"s},
        {"q", REG_QWORD, std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(edit.createValue(key, c.name, c.type), ERROR_SUCCESS);
        // Value gives back both the type and the raw bytes, so the comparison checks both at once.
        EXPECT_EQ(Value(key.root, key.subKey, c.name), std::make_pair(c.type, c.data));
    }
    ASSERT_EQ(edit.setString(key, "s", REG_SZ, "kept"), ERROR_SUCCESS);
    // Value names also compare without case. The existing s blocks S, and its data stays as set.
    EXPECT_EQ(edit.createValue(key, "S", REG_DWORD), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(StringValue(key.root, key.subKey, "s"), "kept");
    // The default value's empty name cannot be created through createValue.
    EXPECT_EQ(edit.createValue(key, "", REG_SZ), ERROR_INVALID_NAME);
    // freeValueName counts from 1 and skips a name already used in any case: once new value #1
    // exists, the next free one is New Value #2.
    EXPECT_EQ(edit.freeValueName(key), "New Value #1");
    ASSERT_EQ(edit.createValue(key, "new value #1", REG_SZ), ERROR_SUCCESS);
    EXPECT_EQ(edit.freeValueName(key), "New Value #2");
    // Key names are counted apart from value names, so New Key starts again at #1.
    EXPECT_EQ(edit.freeKeyName(key), "New Key #1");
    ASSERT_EQ(edit.createKey(key, "New Key #1"), ERROR_SUCCESS);
    EXPECT_EQ(edit.freeKeyName(key), "New Key #2");
}

TEST_F(RegistryEditingTest, RenamesAValueKeepingTypeAndData) {
    using namespace std::string_literals;
    const RegKeyPath key{HKEY_CURRENT_USER, "Software\\Ren"};
    // Binary data with an embedded NUL and a 0xff byte checks that the raw bytes survive the
    // rename unchanged.
    SetValue(key.root, key.subKey, "bin", REG_BINARY, "\x01\x00\xff"s);
    SetString(key.root, key.subKey, "other", "o");
    SetString(key.root, key.subKey, "", "default");
    RegistryEditing edit(RegistryView::Bits64);

    ASSERT_EQ(edit.renameValue(key, "bin", "blob"), ERROR_SUCCESS);
    EXPECT_FALSE(Value(key.root, key.subKey, "bin"));
    EXPECT_EQ(Value(key.root, key.subKey, "blob"), std::make_pair(REG_BINARY, "\x01\x00\xff"s));
    // Only the spelling changes.
    ASSERT_EQ(edit.renameValue(key, "blob", "BLOB"), ERROR_SUCCESS);
    std::vector<ValueEntry> values;
    RegistryBrowser(RegistryView::Bits64).values(key, values);
    // Three entries in name order: the default, then BLOB at index 1, then other.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].name, "BLOB");
    EXPECT_EQ(values[1].data, "\x01\x00\xff"s);

    // Other collides with other regardless of case, and neither value is changed.
    EXPECT_EQ(edit.renameValue(key, "BLOB", "Other"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(StringValue(key.root, key.subKey, "other"), "o");
    EXPECT_TRUE(Value(key.root, key.subKey, "BLOB"));
    EXPECT_EQ(edit.renameValue(key, "missing", "x"), ERROR_FILE_NOT_FOUND);
    // The default value cannot be renamed, nor can another value be renamed to the default. Both
    // calls are refused, and the default keeps its data.
    EXPECT_EQ(edit.renameValue(key, "", "x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(edit.renameValue(key, "other", ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(StringValue(key.root, key.subKey, ""), "default");
}

TEST_F(RegistryEditingTest, DeletesValuesAndReportsWhatIsNotThere) {
    const RegKeyPath key{HKEY_CURRENT_USER, "Software\\Del"};
    SetString(key.root, key.subKey, "a", "1");
    SetString(key.root, key.subKey, "", "d");
    RegistryEditing edit(RegistryView::Bits64);
    EXPECT_EQ(edit.deleteValue(key, "a"), ERROR_SUCCESS);
    // The default value is deleted by its empty name, after which it reads as absent.
    EXPECT_EQ(edit.deleteValue(key, ""), ERROR_SUCCESS);
    EXPECT_EQ(edit.deleteValue(key, "a"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(Value(key.root, key.subKey, "a"));
    EXPECT_FALSE(Value(key.root, key.subKey, ""));
}

// The user hive file in the fixture's directory is read straight after the edit, with no flush or
// close in between. Each change must therefore be written out before the editing call returns.
TEST_F(RegistryEditingTest, AChangeIsInTheHiveFileAtOnce) {
    RegistryEditing edit(RegistryView::Bits64);
    ASSERT_EQ(edit.createKey({HKEY_CURRENT_USER, "Software"}, "OnDisk"), ERROR_SUCCESS);
    ASSERT_EQ(
        edit.setString({HKEY_CURRENT_USER, "Software\\OnDisk"}, "Marker", REG_SZ, "written-now"),
        ERROR_SUCCESS);
    std::ifstream in(dir_ / "user.reg");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"Marker\"=\"written-now\""), std::string::npos);
}

TEST_F(RegistryEditingTest, AReadOnlyMachineRefusesEveryChange) {
    const RegKeyPath key{HKEY_CURRENT_USER, "Software\\Locked"};
    SetString(key.root, key.subKey, "v", "1");
    // Open(true) reopens the machine read-only after the value has been written. From then on,
    // every editing call must fail with ERROR_ACCESS_DENIED.
    Open(true);
    RegistryEditing edit(RegistryView::Bits64);
    EXPECT_EQ(edit.createKey(key, "k"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(edit.setString(key, "v", REG_SZ, "2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(edit.createValue(key, "w", REG_DWORD), ERROR_ACCESS_DENIED);
    EXPECT_EQ(edit.renameValue(key, "v", "w"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(edit.deleteValue(key, "v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(edit.deleteKey(key), ERROR_ACCESS_DENIED);
    // The refused calls left the value and the key as they were.
    EXPECT_EQ(StringValue(key.root, key.subKey, "v"), "1");
    EXPECT_TRUE(KeyExists(key.root, key.subKey));
}

} // namespace
} // namespace lx::regedit
