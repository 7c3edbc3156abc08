// TRegistry over the machine's registry: paths, reads and writes with Delphi's exceptions,
// deletes and moves.

#include "RegistryTestUtil.h"
#include "platform/registry/TRegistry.h"

namespace lx::platform::testing {
namespace {

using TRegistryTest = RegistryTest;

TEST_F(TRegistryTest, PathsAreRelativeToTheOpenKeyUnlessTheyStartWithABackslash) {
    TRegistry r;
    EXPECT_EQ(r.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(r.Access(), KEY_ALL_ACCESS);
    ASSERT_TRUE(r.OpenKey("\\Software\\Nordavin", true));
    EXPECT_EQ(r.CurrentPath(), "Software\\Nordavin");
    ASSERT_TRUE(r.OpenKey("Lumivex\\Options", true));
    EXPECT_EQ(r.CurrentPath(), "Software\\Nordavin\\Lumivex\\Options");
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Nordavin\\Lumivex\\Options"));
    ASSERT_TRUE(r.OpenKey("\\Software", false));
    EXPECT_EQ(r.CurrentPath(), "Software");
    // A failed open keeps the key that was open.
    EXPECT_FALSE(r.OpenKey("Missing", false));
    EXPECT_EQ(r.CurrentPath(), "Software");
    EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{"Nordavin"}));
    r.CloseKey();
    EXPECT_EQ(r.CurrentKey(), nullptr);
    EXPECT_EQ(r.CurrentPath(), "");
    // With no key open a relative path starts at the root.
    ASSERT_TRUE(r.OpenKey("Software\\Nordavin", false));
    EXPECT_EQ(r.CurrentPath(), "Software\\Nordavin");
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(r.CurrentKey(), nullptr);
}

TEST_F(TRegistryTest, ReadsWritesAndDataTypes) {
    text::ScopedAnsiCodePage cp(text::kCodePage1252); // "\xE9" is é in Windows-1252
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Data", true));
    r.WriteString("Text", "caf\xE9");
    r.WriteExpandString("Expand", "%SystemRoot%\\notepad.exe");
    r.WriteInteger("Number", -5);
    r.WriteBool("Flag", true);
    const unsigned char bytes[] = {1, 2, 3};
    r.WriteBinaryData("Bin", bytes, 3);
    HKEY raw = create(HKEY_CURRENT_USER, "Software\\Data");
    ASSERT_EQ(
        RegSetValueExA(raw, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0b\0"), 5),
        ERROR_SUCCESS);

    EXPECT_EQ(r.GetValueNames(),
              (std::vector<std::string>{"Text", "Expand", "Number", "Flag", "Bin", "Multi"}));
    struct Case {
        const char* name;
        TRegDataType type;
    };
    for (auto [name, type] :
         {Case{"Text", rdString}, Case{"Expand", rdExpandString}, Case{"Number", rdInteger},
          Case{"Bin", rdBinary}, Case{"Multi", rdUnknown}, Case{"Missing", rdUnknown}})
        EXPECT_EQ(r.GetDataType(name), type) << name;

    EXPECT_EQ(r.ReadString("Text"), "caf\xE9");
    EXPECT_EQ(r.ReadString("Expand"), "%SystemRoot%\\notepad.exe");
    EXPECT_EQ(r.ReadString("Missing"), "");
    EXPECT_EQ(r.ReadInteger("Number"), -5);
    EXPECT_TRUE(r.ReadBool("Flag"));
    unsigned char back[8] = {};
    EXPECT_EQ(r.ReadBinaryData("Bin", back, sizeof back), 3);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(r.ReadBinaryData("Missing", back, sizeof back), 0);
    EXPECT_TRUE(r.ValueExists("number"));
    EXPECT_FALSE(r.ValueExists("Missing"));
    EXPECT_EQ(r.GetDataSize("Text"), 5);
}

TEST_F(TRegistryTest, ReadErrorsRaiseAsDelphiDoes) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Data", true));
    r.WriteString("Text", "12");
    r.WriteInteger("Number", 7);
    r.WriteBinaryData("Bin4", "\x01\x00\x00\x00", 4);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"ReadInteger missing", [&] { r.ReadInteger("Missing"); },
         "Failed to get data for 'Missing'"},
        {"ReadInteger on a string", [&] { r.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
        {"ReadInteger on 4 binary bytes", [&] { r.ReadInteger("Bin4"); },
         "Invalid data type for 'Bin4'"},
        {"ReadBool missing", [&] { r.ReadBool("Missing"); }, "Failed to get data for 'Missing'"},
        {"ReadString on a number", [&] { r.ReadString("Number"); },
         "Invalid data type for 'Number'"},
        {"ReadBinaryData on a string",
         [&] {
             char b[8];
             r.ReadBinaryData("Text", b, 8);
         },
         "Invalid data type for 'Text'"},
        {"ReadBinaryData too small",
         [&] {
             char b[2];
             r.ReadBinaryData("Bin4", b, 2);
         },
         "Invalid data type for 'Bin4'"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const ERegistryException& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    // Writes through a read-only handle raise too.
    TRegistry ro;
    ASSERT_TRUE(ro.OpenKeyReadOnly("\\Software\\Data"));
    EXPECT_EQ(ro.ReadInteger("Number"), 7);
    EXPECT_EQ(ro.Access(), KEY_ALL_ACCESS);
    EXPECT_THROW(ro.WriteString("x", "y"), ERegistryException);
}

TEST_F(TRegistryTest, AccessDecidesWhatOpensAndWhichView) {
    installWin64();
    create(HKEY_LOCAL_MACHINE, "Software\\Vendor");
    create(HKEY_LOCAL_MACHINE, "Software\\Locked", KEY_ALL_ACCESS | k64);
    {
        RegKey& locked = treeKey("Machine\\Software\\Locked");
        auto lock = reg->lockForWriting();
        locked.grantedAccess = KEY_READ;
    }
    TRegistry native(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    native.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(native.OpenKey("Software\\Vendor", false));
    // Full access is refused by a key granting less; a read-only open and KeyExists still work.
    EXPECT_FALSE(native.OpenKey("Software\\Locked", false));
    EXPECT_TRUE(native.KeyExists("Software\\Locked"));
    EXPECT_TRUE(native.OpenKeyReadOnly("Software\\Locked"));
    TRegistry wow(KEY_ALL_ACCESS);
    wow.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(wow.OpenKey("Software\\Vendor", false));
    EXPECT_FALSE(wow.KeyExists("\\Software\\Locked"));
}

TEST_F(TRegistryTest, DeleteKeyRemovesTheWholeTree) {
    setString(create(HKEY_CURRENT_USER, "Software\\Doomed\\A\\Deep"), "v", "x");
    create(HKEY_CURRENT_USER, "Software\\Doomed\\B");
    create(HKEY_CURRENT_USER, "Software\\Kept");
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software", false));
    EXPECT_TRUE(r.KeyExists("Doomed\\A\\Deep"));
    EXPECT_TRUE(r.DeleteKey("Doomed"));
    EXPECT_FALSE(r.KeyExists("Doomed"));
    EXPECT_EQ(subKeys(HKEY_CURRENT_USER, "Software"), (std::vector<std::string>{"Kept"}));
    EXPECT_EQ(r.CurrentPath(), "Software");
    EXPECT_FALSE(r.DeleteKey("Doomed"));
    EXPECT_TRUE(r.DeleteKey("\\Software\\Kept"));

    // A key that may not be deleted stays, with its parents; its siblings go.
    create(HKEY_CURRENT_USER, "Software\\Part\\Locked\\Inner");
    create(HKEY_CURRENT_USER, "Software\\Part\\Free");
    {
        RegKey& locked = treeKey("User\\S-1-5-21-0-0-0-1000\\Software\\Part\\Locked");
        auto lock = reg->lockForWriting();
        locked.grantedAccess = KEY_READ;
    }
    EXPECT_FALSE(r.DeleteKey("Part"));
    EXPECT_EQ(subKeys(HKEY_CURRENT_USER, "Software\\Part"), (std::vector<std::string>{"Locked"}));
    EXPECT_EQ(subKeys(HKEY_CURRENT_USER, "Software\\Part\\Locked"), std::vector<std::string>{});
}

TEST_F(TRegistryTest, MoveKeyCopiesEverythingAndDeletesTheOldKeyWhenAsked) {
    HKEY run = create(HKEY_CURRENT_USER, "Software\\Run");
    setString(run, "App", "C:\\app.exe");
    setDword(create(HKEY_CURRENT_USER, "Software\\Run\\Sub\\Deeper"), "n", 9);
    {
        // A name and text outside the code page must survive the move.
        RegKey& sub = treeKey("User\\S-1-5-21-0-0-0-1000\\Software\\Run\\Sub");
        auto lock = reg->lockForWriting();
        sub.setValue("\xD0\x96", REG_SZ, text::utf16ToBytes(std::u16string(u"\u0416\0", 2)));
        sub.addSubKey("\xE2\x82\xAC\xD0\x96");
    }
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software", false));
    r.MoveKey("Run", "Run\\Disabled", true); // into itself: refused, nothing lost
    EXPECT_TRUE(r.KeyExists("Run\\Sub\\Deeper"));
    EXPECT_FALSE(r.KeyExists("Run\\Disabled"));

    r.MoveKey("Run", "Disabled", true);
    EXPECT_FALSE(r.KeyExists("Run"));
    EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\Disabled", "App"), "C:\\app.exe");
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Disabled\\Sub\\Deeper"));
    auto lock = reg->lockForReading();
    const RegKey* sub =
        reg->currentUserKey().findSubKey("Software")->findSubKey("Disabled")->findSubKey("Sub");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->findSubKey("\xE2\x82\xAC\xD0\x96"));
    ASSERT_TRUE(sub->findValue("\xD0\x96"));
    EXPECT_EQ(sub->findValue("\xD0\x96")->data(),
              text::utf16ToBytes(std::u16string(u"\u0416\0", 2)));
}

TEST_F(TRegistryTest, MoveKeyDoesNothingWhenTheTargetExists) {
    setString(create(HKEY_CURRENT_USER, "Software\\From"), "v", "from");
    setString(create(HKEY_CURRENT_USER, "Software\\To"), "v", "to");
    TRegistry r;
    r.MoveKey("Software\\From", "Software\\To", true);
    EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\To", "v"), "to");
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\From"));
    r.MoveKey("Software\\From", "Software\\Copy", false);
    EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\Copy", "v"), "from");
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\From"));
}

TEST_F(TRegistryTest, ClosingReleasesTheHandle) {
    const size_t before = reg->openHandleCount();
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\A", true));
        ASSERT_TRUE(r.OpenKey("B", true));
        EXPECT_EQ(reg->openHandleCount(), before + 1);
        EXPECT_TRUE(r.HasSubKeys() == false);
        EXPECT_TRUE(r.DeleteValue("none") == false);
    }
    EXPECT_EQ(reg->openHandleCount(), before);
}

} // namespace
} // namespace lx::platform::testing
