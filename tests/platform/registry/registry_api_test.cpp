// Win32 call conventions: access rights, key options, error codes, deleted handles, names and
// order, buffer sizes and the ANSI conversions.

#include "RegistryTestUtil.h"

#include <cstring>
#include <functional>

namespace lx::platform::testing {
namespace {

using Api = RegistryTest;

TEST_F(Api, EachCallChecksTheRightsTheHandleWasOpenedWith) {
    using Op = std::function<LONG(HKEY)>;
    const Op query = [](HKEY h) {
        DWORD size = 0;
        return RegQueryValueExA(h, "v", nullptr, nullptr, nullptr, &size);
    };
    const Op enumValue = [](HKEY h) {
        char name[16];
        DWORD len = sizeof name;
        return RegEnumValueA(h, 0, name, &len, nullptr, nullptr, nullptr, nullptr);
    };
    const Op info = [](HKEY h) {
        DWORD n = 0;
        return RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr);
    };
    const Op enumKey = [](HKEY h) {
        char name[16];
        DWORD len = sizeof name;
        return RegEnumKeyExA(h, 0, name, &len, nullptr, nullptr, nullptr, nullptr);
    };
    const Op set = [](HKEY h) {
        DWORD one = 1;
        return RegSetValueExA(h, "w", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    };
    const Op delValue = [](HKEY h) { return RegDeleteValueA(h, "v"); };
    const Op createSub = [](HKEY h) {
        HKEY sub = nullptr;
        LONG rc = RegCreateKeyExA(h, "new", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr);
        RegCloseKey(sub);
        return rc;
    };
    const Op deleteSelf = [](HKEY h) { return RegDeleteKeyA(h, ""); };
    const Op notify = [](HKEY h) {
        HANDLE e = CreateEventA(nullptr, 1, 0, nullptr);
        LONG rc = RegNotifyChangeKeyValue(h, 0, REG_NOTIFY_CHANGE_LAST_SET, e, 1);
        CloseHandle(e);
        return rc;
    };
    struct Case {
        REGSAM rights;
        const char* op;
        const Op& call;
        LONG expected;
    };
    const Case cases[] = {
        {KEY_QUERY_VALUE, "query", query, ERROR_SUCCESS},
        {KEY_QUERY_VALUE, "enum value", enumValue, ERROR_SUCCESS},
        {KEY_QUERY_VALUE, "info", info, ERROR_SUCCESS},
        {KEY_QUERY_VALUE, "enum key", enumKey, ERROR_ACCESS_DENIED},
        {KEY_QUERY_VALUE, "set", set, ERROR_ACCESS_DENIED},
        {KEY_ENUMERATE_SUB_KEYS, "enum key", enumKey, ERROR_SUCCESS},
        {KEY_ENUMERATE_SUB_KEYS, "query", query, ERROR_ACCESS_DENIED},
        {KEY_ENUMERATE_SUB_KEYS, "info", info, ERROR_ACCESS_DENIED},
        {KEY_SET_VALUE, "set", set, ERROR_SUCCESS},
        {KEY_SET_VALUE, "delete value", delValue, ERROR_SUCCESS},
        {KEY_SET_VALUE, "query", query, ERROR_ACCESS_DENIED},
        {KEY_SET_VALUE, "create", createSub, ERROR_ACCESS_DENIED},
        {KEY_CREATE_SUB_KEY, "create", createSub, ERROR_SUCCESS},
        {KEY_CREATE_SUB_KEY, "set", set, ERROR_ACCESS_DENIED},
        {KEY_READ, "query", query, ERROR_SUCCESS},
        {KEY_READ, "notify", notify, ERROR_SUCCESS},
        {KEY_READ, "delete value", delValue, ERROR_ACCESS_DENIED},
        {KEY_READ, "delete self", deleteSelf, ERROR_ACCESS_DENIED},
        {KEY_QUERY_VALUE, "notify", notify, ERROR_ACCESS_DENIED},
        {KEY_WRITE, "set", set, ERROR_SUCCESS},
        {KEY_WRITE, "create", createSub, ERROR_SUCCESS},
        {KEY_WRITE, "enum key", enumKey, ERROR_ACCESS_DENIED},
        {DELETE, "delete self", deleteSelf, ERROR_SUCCESS},
        {DELETE, "query", query, ERROR_ACCESS_DENIED},
    };
    int i = 0;
    for (const auto& c : cases) {
        const std::string path = "Software\\Rights\\" + std::to_string(i++);
        setString(create(HKEY_CURRENT_USER, path), "v", "x");
        HKEY h = nullptr;
        ASSERT_EQ(open(HKEY_CURRENT_USER, path, c.rights, &h), ERROR_SUCCESS);
        if (std::string(c.op) != "delete self")
            create(HKEY_CURRENT_USER, path + "\\child");
        EXPECT_EQ(c.call(h), c.expected) << "rights " << std::hex << c.rights << " " << c.op;
    }
}

TEST_F(Api, KeyGrantingLessThanFullAccessRefusesMore) {
    setString(create(HKEY_CURRENT_USER, "Software\\Locked\\Inner"), "v", "x");
    {
        RegKey& locked = treeKey("User\\S-1-5-21-0-0-0-1000\\Software\\Locked");
        auto lock = reg->lockForWriting();
        locked.grantedAccess = KEY_READ;
        locked.setValue("v", REG_SZ, text::utf16ToBytes(std::u16string(u"ro\0", 3)));
    }
    struct Case {
        REGSAM sam;
        LONG expected;
    };
    for (auto [sam, expected] :
         {Case{KEY_ALL_ACCESS, ERROR_ACCESS_DENIED}, Case{KEY_READ, ERROR_SUCCESS},
          Case{KEY_QUERY_VALUE, ERROR_SUCCESS}, Case{KEY_SET_VALUE, ERROR_ACCESS_DENIED},
          Case{KEY_READ | k64, ERROR_SUCCESS}, Case{0x80000000 /* GENERIC_READ */, ERROR_SUCCESS},
          Case{0x40000000 /* GENERIC_WRITE */, ERROR_ACCESS_DENIED}}) {
        HKEY h = nullptr;
        EXPECT_EQ(open(HKEY_CURRENT_USER, "Software\\Locked", sam, &h), expected) << sam;
    }
    // MAXIMUM_ALLOWED gets what the key grants, and no more.
    HKEY h = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Locked", MAXIMUM_ALLOWED, &h), ERROR_SUCCESS);
    EXPECT_EQ(readString(h, "", "v"), "ro");
    setDword(create(HKEY_CURRENT_USER, "Software\\Other"), "x", 1);
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(h, "w", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    // The key's own grant also guards making and deleting below it.
    HKEY made = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Locked\\New", 0, nullptr, 0, KEY_READ,
                              nullptr, &made, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Locked\\Inner"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Locked"), ERROR_ACCESS_DENIED);
    // The sub-key grants full access of its own.
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Locked"));
}

TEST_F(Api, OpenResultsForPathsAndArguments) {
    create(HKEY_CURRENT_USER, "Software\\Vendor\\App");
    HKEY vendor = create(HKEY_CURRENT_USER, "Software\\Vendor");
    struct Case {
        HKEY root;
        const char* path;
        REGSAM sam;
        LONG expected;
    };
    const Case cases[] = {
        {HKEY_CURRENT_USER, "Software\\Vendor\\App", KEY_READ, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "SOFTWARE\\vendor\\APP", KEY_READ, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software\\Vendor\\App\\", KEY_READ, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "", KEY_READ, ERROR_SUCCESS},
        {vendor, "", KEY_READ, ERROR_SUCCESS},
        {vendor, "App", KEY_READ, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "\\Software", KEY_READ, ERROR_BAD_PATHNAME},
        {HKEY_CURRENT_USER, "Software\\\\Vendor", KEY_READ, ERROR_BAD_PATHNAME},
        {HKEY_CURRENT_USER, "Software\\Missing", KEY_READ, ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, "Software\\Vendor\\App\\Deeper", KEY_READ, ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, "Software", KEY_READ | KEY_WOW64_32KEY | k64, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        HKEY h = nullptr;
        EXPECT_EQ(open(c.root, c.path, c.sam, &h), c.expected) << c.path;
        if (c.expected != ERROR_SUCCESS) {
            EXPECT_EQ(h, nullptr);
        }
    }
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);
    // RegOpenKeyA with no sub-key hands back the very same handle.
    HKEY same = nullptr;
    EXPECT_EQ(RegOpenKeyA(vendor, "", &same), ERROR_SUCCESS);
    EXPECT_EQ(same, vendor);
    EXPECT_EQ(RegOpenKeyA(reinterpret_cast<HKEY>(std::uintptr_t{0x9990}), nullptr, &same),
              ERROR_INVALID_HANDLE);
}

TEST_F(Api, CreateReportsDispositionAndRefusesBadNames) {
    DWORD disposition = 0;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(h);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\a\\b", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(h);
    EXPECT_EQ(subKeys(HKEY_CURRENT_USER, "Software"), (std::vector<std::string>{"A"}));

    const std::string tooLong(256, 'k');
    for (const std::string& bad :
         {std::string("\\Software\\X"), std::string("Software\\\\X"), "Software\\" + tooLong}) {
        EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, bad.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &h, nullptr),
                  ERROR_SUCCESS)
            << bad;
    }
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ("Software\\" + std::string(255, 'k')).c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    // Hives are mounted below HKEY_USERS, never made there.
    EXPECT_EQ(RegCreateKeyExA(HKEY_USERS, "S-1-5-21-9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_ACCESS_DENIED);
}

TEST_F(Api, VolatileKeysOnlyHaveVolatileChildren) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Volatile Environment", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Volatile Environment\\Child", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Volatile Environment\\Child", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

TEST_F(Api, DeleteKeyRules) {
    create(HKEY_CURRENT_USER, "Software\\Tree\\Leaf");
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tree"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tree\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tree\\Leaf"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
    // Roots and mounted hives stay.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_USERS, ".Default"), ERROR_ACCESS_DENIED);
    HKEY user = nullptr;
    ASSERT_EQ(open(HKEY_USERS, "S-1-5-21-0-0-0-1000", KEY_ALL_ACCESS, &user), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(user, ""), ERROR_ACCESS_DENIED);
}

TEST_F(Api, HandleToADeletedKeyFailsWithKeyDeleted) {
    HKEY doomed = create(HKEY_CURRENT_USER, "Software\\Doomed");
    setString(doomed, "v", "x");
    HKEY via = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &via), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(via, "Doomed"), ERROR_SUCCESS);
    // A new key of the same name does not revive the old handle.
    create(HKEY_CURRENT_USER, "Software\\Doomed");

    char name[64];
    DWORD len = sizeof name, size = sizeof name, n = 0;
    HKEY sub = nullptr;
    EXPECT_EQ(RegQueryValueExA(doomed, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExA(doomed, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueA(doomed, "v"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValueA(doomed, 0, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    len = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(doomed, 0, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKeyA(doomed, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExA(doomed, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExA(doomed, "", 0, KEY_READ, &sub), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(doomed, ""), ERROR_KEY_DELETED);
    EXPECT_EQ(RegFlushKey(doomed), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(doomed), ERROR_INVALID_HANDLE);
}

TEST_F(Api, NamesKeepTheirCaseAndEnumerateInWindowsOrder) {
    for (const char* name : {"beta", "Alpha", "_under", "gamma", "ALPHA2", "Zed", "alpha1"})
        create(HKEY_CURRENT_USER, std::string("Software\\Order\\") + name);
    // Case-insensitive by upper case, as Windows sorts: '_' follows the letters.
    EXPECT_EQ(
        subKeys(HKEY_CURRENT_USER, "Software\\Order"),
        (std::vector<std::string>{"Alpha", "alpha1", "ALPHA2", "beta", "gamma", "Zed", "_under"}));
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Values");
    for (const char* v : {"zulu", "Alpha", "mike", ""})
        setString(k, v, v);
    setString(k, "ALPHA", "again"); // replaces in place, keeps the first spelling
    EXPECT_EQ(valueNames(k), (std::vector<std::string>{"zulu", "Alpha", "mike", ""}));
    EXPECT_EQ(readString(k, "", "alpha"), "again");
    ASSERT_EQ(RegDeleteValueA(k, "zulu"), ERROR_SUCCESS);
    setString(k, "zulu", "back");
    EXPECT_EQ(valueNames(k), (std::vector<std::string>{"Alpha", "mike", "", "zulu"}));
    EXPECT_EQ(RegDeleteValueA(k, "zulu2"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Api, EnumerationBufferSizesAreInCharacters) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Sizes");
    create(HKEY_CURRENT_USER, "Software\\Sizes\\abcde");
    setString(k, "vwxyz", "data");
    char name[16];
    struct Case {
        DWORD buffer;
        LONG expected;
    };
    for (auto [buffer, expected] : {Case{5, ERROR_MORE_DATA}, Case{6, ERROR_SUCCESS}}) {
        DWORD len = buffer;
        EXPECT_EQ(RegEnumKeyExA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr), expected);
        if (expected == ERROR_SUCCESS) {
            EXPECT_EQ(len, 5u);
            EXPECT_STREQ(name, "abcde");
        }
        EXPECT_EQ(RegEnumKeyA(k, 0, name, buffer), expected);
        len = buffer;
        EXPECT_EQ(RegEnumValueA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr), expected);
    }
    DWORD len = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(k, 1, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyA(k, 1, name, sizeof name), ERROR_NO_MORE_ITEMS);
    len = sizeof name;
    EXPECT_EQ(RegEnumValueA(k, 1, name, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST_F(Api, ValueDataComesBackAsTheAnsiCallsGiveIt) {
    text::ScopedAnsiCodePage cp(text::kCodePage1252);
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Data");
    setString(k, "text", "caf\xE9"); // é in Windows-1252
    {
        auto lock = reg->lockForReading();
        const auto v =
            reg->currentUserKey().findSubKey("Software")->findSubKey("Data")->findValue("text");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->data(), text::utf16ToBytes(u"caf\u00E9") + std::string(2, '\0'));
    }
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExA(k, "text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 5u);
    BYTE buf[16] = {};
    size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "text", nullptr, &type, buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    size = 5;
    ASSERT_EQ(RegQueryValueExA(k, "text", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), std::string("caf\xE9\0", 5));
    EXPECT_EQ(RegQueryValueExA(k, "text", nullptr, &type, buf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(k, "missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // Characters the code page lacks come back as '?'; a pair counts once.
    {
        RegKey& data = treeKey("User\\S-1-5-21-0-0-0-1000\\Software\\Data");
        auto lock = reg->lockForWriting();
        data.setValue("wide", REG_EXPAND_SZ,
                      text::utf16ToBytes(u"\u0416%P%\U0001F600") + std::string(2, '\0'));
        data.setValue("multi", REG_MULTI_SZ, text::utf16ToBytes(std::u16string(u"a\0b\0\0", 5)));
        data.setValue("bin", REG_BINARY, std::string("\x01\x00\xFF", 3));
    }
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "wide", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_EXPAND_SZ));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), std::string("?%P%?\0", 6));
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "multi", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), std::string("a\0b\0\0", 5));
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "bin", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), std::string("\x01\x00\xFF", 3));

    // The default value: a null name and an empty one are the same.
    ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("d"), 2),
              ERROR_SUCCESS);
    EXPECT_EQ(readString(k, "", ""), "d");
    // Data with no buffer for it: the size alone; enumeration hands out the same.
    char name[32];
    DWORD nameLen = sizeof name;
    size = 0;
    ASSERT_EQ(RegEnumValueA(k, 0, name, &nameLen, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    nameLen = sizeof name;
    size = 2;
    EXPECT_EQ(RegEnumValueA(k, 0, name, &nameLen, nullptr, &type, buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
}

TEST_F(Api, EveryLatin1CharacterConvertsAlikeInShortAndWideText) {
    text::ScopedAnsiCodePage cp(text::kCodePage1252);
    // Text of units below 0x100 is held a byte per unit; one wider unit keeps it UTF-16. Both
    // must give the same ANSI bytes, by query and by enumeration.
    std::u16string all;
    for (char16_t u = 1; u < 0x100; ++u)
        all.push_back(u);
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Latin1");
    {
        RegKey& data = treeKey("User\\S-1-5-21-0-0-0-1000\\Software\\Latin1");
        auto lock = reg->lockForWriting();
        data.setValue("short", REG_SZ, text::utf16ToBytes(all) + std::string(2, '\0'));
        data.setValue("wide", REG_SZ, text::utf16ToBytes(all + u"\u0416") + std::string(2, '\0'));
    }
    std::string expected = text::utf16ToAnsi(all);
    ASSERT_EQ(expected.size(), all.size());
    for (const char* name : {"short", "wide"}) {
        SCOPED_TRACE(name);
        BYTE buf[300] = {};
        DWORD type = 0, size = sizeof buf;
        ASSERT_EQ(RegQueryValueExA(k, name, nullptr, &type, buf, &size), ERROR_SUCCESS);
        const std::string tail =
            std::string(name) == "wide" ? std::string("?\0", 2) : std::string(1, '\0');
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), expected + tail);

        char valueName[16];
        DWORD nameLen = sizeof valueName;
        DWORD index = std::string(name) == "wide" ? 1 : 0;
        std::memset(buf, 0, sizeof buf);
        size = 100; // short: the size, and as much as fits
        EXPECT_EQ(RegEnumValueA(k, index, valueName, &nameLen, nullptr, &type, buf, &size),
                  ERROR_MORE_DATA);
        EXPECT_EQ(size, expected.size() + tail.size());
        EXPECT_STREQ(valueName, name);
    }
}

// Under the UTF-8 code page every script passes the ANSI calls both ways, and the sizes the
// calls measure are bytes of that code page, enough for buffers made from them.
TEST_F(Api, Utf8CodePageKeepsEveryScriptAtTheAnsiCalls) {
    ASSERT_EQ(text::ansiCodePage(), text::kCodePageUtf8);
    struct Case {
        const char* key;
        const char* value;
        const char* data;
    } cases[] = {
        {"Ключ", "имя", "Привет"},           {"鍵", "名前", "你好，世界"},
        {"Κλειδί", "Όνομα", "Καλημέρα"},     {"Emoji 😀", "🎉", "🚀"},
        {"Grüße", "café", "Grüße aus Köln"}, // Latin-1 data is held a byte per unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string path = std::string("Software\\Scripts\\") + c.key;
        HKEY k = create(HKEY_CURRENT_USER, path);
        setString(k, c.value, c.data);
        HKEY again = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &again),
                  ERROR_SUCCESS);
        DWORD maxName = 0, maxData = 0;
        ASSERT_EQ(RegQueryInfoKeyA(again, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, &maxName, &maxData, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(maxName, std::strlen(c.value));
        EXPECT_GE(maxData, std::strlen(c.data) + 1);
        std::vector<char> name(maxName + 1);
        std::vector<BYTE> data(maxData);
        DWORD nameLen = maxName + 1, dataLen = maxData, type = 0;
        ASSERT_EQ(
            RegEnumValueA(again, 0, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen),
            ERROR_SUCCESS);
        EXPECT_EQ(std::string(name.data(), nameLen), c.value);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data()), dataLen),
                  std::string(c.data) + '\0');
        EXPECT_EQ(readString(again, "", c.value), c.data);
        RegCloseKey(again);
    }
    EXPECT_EQ(subKeys(HKEY_CURRENT_USER, "Software\\Scripts"),
              (std::vector<std::string>{"Emoji 😀", "Grüße", "Κλειδί", "Ключ", "鍵"}));
    // Inside, names and data are Unicode as a hive stores them.
    auto lock = reg->lockForReading();
    const auto v = reg->currentUserKey()
                       .findSubKey("Software")
                       ->findSubKey("Scripts")
                       ->findSubKey("Ключ")
                       ->findValue("имя");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->data(), text::utf16ToBytes(u"Привет") + std::string(2, '\0'));
}

TEST_F(Api, QueryInfoCountsAndMeasures) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Info");
    create(HKEY_CURRENT_USER, "Software\\Info\\short");
    create(HKEY_CURRENT_USER, "Software\\Info\\a longer name");
    setString(k, "v", "0123456789");
    setDword(k, "a value name", 7);
    HKEY classed = nullptr;
    char cls[] = "MyClass";
    ASSERT_EQ(
        RegCreateKeyExA(k, "withclass", 0, cls, 0, KEY_ALL_ACCESS, nullptr, &classed, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(classed);
    DWORD subKeys = 0, maxSub = 0, maxClass = 0, values = 0, maxName = 0, maxData = 0;
    FILETIME ft{};
    ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, &maxClass, &values,
                               &maxName, &maxData, nullptr, &ft),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSub, 13u);
    EXPECT_EQ(maxClass, 7u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 12u);
    EXPECT_EQ(maxData, 22u); // bytes as stored: UTF-16 with its terminator
    EXPECT_NE(ft.dwHighDateTime, 0u);
    char name[32], className[4];
    DWORD nameLen = sizeof name, classLen = sizeof className;
    EXPECT_EQ(RegEnumKeyExA(k, 2, name, &nameLen, nullptr, className, &classLen, nullptr),
              ERROR_MORE_DATA);
    classLen = 8;
    char bigClass[8];
    EXPECT_EQ(RegEnumKeyExA(k, 2, name, &nameLen, nullptr, bigClass, &classLen, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(bigClass, "MyClass");
    EXPECT_STREQ(name, "withclass");
}

TEST_F(Api, LastWriteTimeFollowsChanges) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Timed");
    auto lastWrite = [&](HKEY h) {
        FILETIME ft{};
        EXPECT_EQ(RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, &ft),
                  ERROR_SUCCESS);
        return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    };
    RegKey& timed = treeKey("User\\S-1-5-21-0-0-0-1000\\Software\\Timed");
    const FileTime old = fileTimeFromUnix(1000000000);
    auto age = [&] {
        auto lock = reg->lockForWriting();
        timed.lastWrite = old;
    };
    age();
    EXPECT_EQ(lastWrite(k), old);
    setString(k, "v", "x");
    EXPECT_GT(lastWrite(k), old);
    age();
    create(HKEY_CURRENT_USER, "Software\\Timed\\Child");
    EXPECT_GT(lastWrite(k), old);
    age();
    ASSERT_EQ(RegDeleteKeyA(k, "Child"), ERROR_SUCCESS);
    EXPECT_GT(lastWrite(k), old);
    age();
    DWORD size = 0;
    RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size);
    EXPECT_EQ(lastWrite(k), old); // reading changes nothing
}

TEST_F(Api, ReadOnlyRegistryRefusesEveryWrite) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Frozen");
    setString(k, "v", "x");
    reg->setReadOnly(true);
    HKEY h = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Frozen", KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(h, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(h, "v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Frozen"), ERROR_ACCESS_DENIED);
    HKEY made = nullptr;
    EXPECT_EQ(RegCreateKeyExA(h, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_ACCESS_DENIED);
    // Opening an existing key through the create call is no write.
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Frozen", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &made, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(made);
    EXPECT_EQ(readString(h, "", "v"), "x");
}

TEST_F(Api, ChangeListenerHearsOfSavedChangesOnly) {
    create(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control");
    std::vector<std::string> heard;
    reg->setChangeListener([&](const RegKey& k) { heard.push_back(k.path()); });
    const std::string user = "Registry\\User\\S-1-5-21-0-0-0-1000";
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Heard");
    setString(k, "v", "x");
    ASSERT_EQ(RegDeleteValueA(k, "v"), ERROR_SUCCESS);
    // The key whose sub-key list or values changed, in order.
    EXPECT_EQ(heard,
              (std::vector<std::string>{user, user + "\\Software", user + "\\Software\\Heard",
                                        user + "\\Software\\Heard"}));
    heard.clear();
    HKEY vol = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Heard\\Vol", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &vol, nullptr),
              ERROR_SUCCESS);
    setString(vol, "v", "x");
    RegCloseKey(vol);
    ASSERT_EQ(RegDeleteKeyA(k, "Vol"), ERROR_SUCCESS);
    reg->setHiveList({{"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000", "\\Device\\HarddiskVolume1\\u"}});
    EXPECT_EQ(heard, std::vector<std::string>{});
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Heard"), ERROR_SUCCESS);
    EXPECT_EQ(heard, (std::vector<std::string>{user + "\\Software"}));
}

TEST_F(Api, HiveListGoesIntoTheControlSetInUse) {
    // A Windows-style hive: control sets, no CurrentControlSet (Windows makes that link at boot).
    create(HKEY_LOCAL_MACHINE, "System\\ControlSet001\\Control");
    reg->setHiveList({{"\\REGISTRY\\MACHINE\\SOFTWARE", "\\Device\\HarddiskVolume1\\sw"}});
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "System\\ControlSet001\\Control\\hivelist",
                         "\\REGISTRY\\MACHINE\\SOFTWARE"),
              "\\Device\\HarddiskVolume1\\sw");
    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "System"),
              (std::vector<std::string>{"ControlSet001", "CurrentControlSet"}));
    auto lock = reg->lockForReading();
    const RegKey* link = reg->machineKey().findSubKey("System")->findSubKey("CurrentControlSet");
    EXPECT_TRUE(link->isLink && link->isVolatile);
}

TEST_F(Api, HiveListIsAVolatileKeyTheMachineFills) {
    reg->setHiveList(
        {{"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000", "\\Device\\HarddiskVolume1\\users\\user.reg"},
         {"\\REGISTRY\\USER\\.DEFAULT", "\\Device\\HarddiskVolume1\\userdef.reg"}});
    HKEY h = nullptr;
    ASSERT_EQ(
        open(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\hivelist", KEY_READ, &h),
        ERROR_SUCCESS);
    EXPECT_EQ(valueNames(h), (std::vector<std::string>{"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000",
                                                       "\\REGISTRY\\USER\\.DEFAULT"}));
    EXPECT_EQ(readString(h, "", "\\REGISTRY\\USER\\.DEFAULT"),
              "\\Device\\HarddiskVolume1\\userdef.reg");
    reg->setHiveList({});
    EXPECT_TRUE(valueNames(h).empty());
    auto lock = reg->lockForReading();
    EXPECT_TRUE(reg->machineKey()
                    .findSubKey("System")
                    ->findSubKey("CurrentControlSet")
                    ->findSubKey("Control")
                    ->findSubKey("hivelist")
                    ->isVolatile);
}

TEST_F(Api, HandlesAreCountedAndNeverReused) {
    const size_t before = reg->openHandleCount();
    HKEY a = nullptr, b = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\H", &a), ERROR_SUCCESS);
    EXPECT_EQ(reg->openHandleCount(), before + 1);
    ASSERT_EQ(RegCloseKey(a), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\H", &b), ERROR_SUCCESS);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegCloseKey(a), ERROR_INVALID_HANDLE);
    ASSERT_EQ(RegCloseKey(b), ERROR_SUCCESS);
    EXPECT_EQ(reg->openHandleCount(), before);
}

} // namespace
} // namespace lx::platform::testing
