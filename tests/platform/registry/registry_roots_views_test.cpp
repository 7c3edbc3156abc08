// Predefined roots, the merged classes root, WOW64 views and registry links.

#include "RegistryTestUtil.h"

namespace lx::platform::testing {
namespace {

using Roots = RegistryTest;

TEST_F(Roots, CurrentUserIsTheSidKeyBelowUsers) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Nordavin");
    setString(k, "Edition", "Pro");
    EXPECT_EQ(readString(HKEY_USERS, "S-1-5-21-0-0-0-1000\\Software\\Nordavin", "Edition"), "Pro");
    EXPECT_EQ(subKeys(HKEY_USERS, ""),
              (std::vector<std::string>{".Default", "S-1-5-21-0-0-0-1000"}));
}

TEST_F(Roots, UserSidComesFromTheOptions) {
    RegistryOptions o;
    o.userSid = "S-1-5-21-1-2-3-1001";
    install(o);
    setString(create(HKEY_CURRENT_USER, "Software"), "v", "x");
    EXPECT_EQ(readString(HKEY_USERS, "S-1-5-21-1-2-3-1001\\Software", "v"), "x");
    EXPECT_FALSE(exists(HKEY_USERS, "S-1-5-21-0-0-0-1000"));
}

TEST_F(Roots, CurrentConfigOnAWindowsStyleMachineGoesThroughTheControlSetLink) {
    create(HKEY_LOCAL_MACHINE, "System\\ControlSet001\\Services");
    EXPECT_FALSE(exists(HKEY_CURRENT_CONFIG, "")); // nothing there before the runtime keys
    reg->addRuntimeKeys();
    setString(create(HKEY_CURRENT_CONFIG, "Software\\Fonts"), "LogPixels", "96");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE,
                         "System\\ControlSet001\\Hardware Profiles\\Current\\Software\\Fonts",
                         "LogPixels"),
              "96");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE,
                         "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
                         "LogPixels"),
              "96");
    // The link is volatile: it never reaches the hive file.
    auto lock = reg->lockForReading();
    const RegKey* system = reg->machineKey().findSubKey("System");
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->findSubKey("CurrentControlSet")->isVolatile);
    EXPECT_TRUE(system->findSubKey("CurrentControlSet")->isLink);
    EXPECT_FALSE(system->findSubKey("ControlSet001")->isVolatile);
}

TEST_F(Roots, CurrentConfigOnAWineStyleMachineIsAPlainKey) {
    // Wine keeps "System\CurrentControlSet" as a plain key and has no ControlSet001.
    setString(create(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Hardware Profiles\\Current"),
              "x", "wine");
    reg->addRuntimeKeys();
    EXPECT_EQ(readString(HKEY_CURRENT_CONFIG, "", "x"), "wine");
    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "System"),
              (std::vector<std::string>{"CurrentControlSet"}));
}

TEST_F(Roots, OtherPredefinedAndUnknownHandlesFailWithInvalidHandle) {
    const HKEY bad[] = {HKEY_PERFORMANCE_DATA, HKEY_DYN_DATA, predefinedKey(0x80000050u), nullptr,
                        reinterpret_cast<HKEY>(std::uintptr_t{0x4242})};
    for (HKEY h : bad) {
        HKEY out = nullptr;
        EXPECT_EQ(RegOpenKeyExA(h, "Software", 0, KEY_READ, &out), ERROR_INVALID_HANDLE) << h;
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(h, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(h), h && reinterpret_cast<std::uintptr_t>(h) >= 0x80000000u
                                      ? ERROR_SUCCESS
                                      : ERROR_INVALID_HANDLE);
    }
}

TEST_F(Roots, ClassesRootOpensBeforeAnyClassesKeyExists) {
    HKEY h = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, "", KEY_READ, &h), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, ""), std::vector<std::string>{});
    EXPECT_EQ(open(HKEY_CLASSES_ROOT, ".txt", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    // The first class made lands in the machine's classes key.
    create(HKEY_CLASSES_ROOT, ".txt");
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt"));
}

class ClassesRoot : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        setString(create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt"), "", "txtfile");
        setString(create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.doc"), "", "Word.Document");
        create(HKEY_LOCAL_MACHINE, "Software\\Classes\\txtfile\\shell\\open");
        HKEY userTxt = create(HKEY_CURRENT_USER, "Software\\Classes\\.txt");
        setString(userTxt, "", "MyEditor");
        setString(userTxt, "UserOnly", "u");
        create(HKEY_CURRENT_USER, "Software\\Classes\\.user");
        HKEY machineTxt = create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt");
        setString(machineTxt, "PerceivedType", "text");
    }
};

TEST_F(ClassesRoot, ReadsPreferTheUsersKey) {
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, ".txt", ""), "MyEditor");
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, ".doc", ""), "Word.Document");
    // A value only the machine's key has still shows through the user's key.
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, ".txt", "PerceivedType"), "text");
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, ".nothing", ""), "<error 2>");
}

TEST_F(ClassesRoot, EnumerationMergesBothSidesInOrder) {
    EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, ""),
              (std::vector<std::string>{".doc", ".txt", ".user", "txtfile"}));
    HKEY txt = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, ".txt", KEY_READ, &txt), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(txt), (std::vector<std::string>{"", "UserOnly", "PerceivedType"}));
    DWORD subKeyCount = 0, valueCount = 0;
    ASSERT_EQ(RegQueryInfoKeyA(HKEY_CLASSES_ROOT, nullptr, nullptr, nullptr, &subKeyCount, nullptr,
                               nullptr, &valueCount, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeyCount, 4u);
}

TEST_F(ClassesRoot, WritesGoWhereTheKeyExistsElseToTheMachine) {
    HKEY txt = nullptr, doc = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, ".txt", KEY_ALL_ACCESS, &txt), ERROR_SUCCESS);
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, ".doc", KEY_ALL_ACCESS, &doc), ERROR_SUCCESS);
    setString(txt, "Content Type", "text/plain");
    setString(doc, "Content Type", "application/msword");
    EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\Classes\\.txt", "Content Type"),
              "text/plain");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.doc", "Content Type"),
              "application/msword");

    DWORD disposition = 0;
    HKEY fresh = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".new\\ShellNew", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &fresh, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(fresh);
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, "Software\\Classes\\.new\\ShellNew"));
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, "Software\\Classes\\.new"));

    // A sub-key below a user-only class is made on the machine's side too.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".user\\OpenWithList", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &fresh, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(fresh);
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, "Software\\Classes\\.user\\OpenWithList"));
}

TEST_F(ClassesRoot, DeleteRemovesTheUsersKeyFirst) {
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ".txt"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, "Software\\Classes\\.txt"));
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, ".txt", ""), "txtfile");
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ".txt"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, ".txt"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ".txt"), ERROR_FILE_NOT_FOUND);
}

using Views = RegistryTest;

TEST_F(Views, DefaultViewOfA64BitMachineIsRedirectedAnd64KeyIsNative) {
    installWin64();
    EXPECT_TRUE(IsWow64());
    setString(create(HKEY_LOCAL_MACHINE, "Software\\Vendor"), "Bits", "32");
    setString(create(HKEY_LOCAL_MACHINE, "Software\\Vendor", KEY_ALL_ACCESS | k64), "Bits", "64");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Vendor", "Bits"), "32");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Vendor", "Bits", k64), "64");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Vendor", "Bits", k64), "32");
    // Naming the 32-bit branch explicitly is not redirected a second time.
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Vendor", "Bits"), "32");
    // Relative opens below a redirected handle stay in its branch.
    HKEY software = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_READ, &software), ERROR_SUCCESS);
    EXPECT_EQ(readString(software, "Vendor", "Bits"), "32");
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_READ | k64, &software), ERROR_SUCCESS);
    EXPECT_EQ(readString(software, "Vendor", "Bits", k64), "64");
}

TEST_F(Views, SharedAndRedirectedKeysLandWhereWindowsPutsThem) {
    installWin64();
    struct Case {
        HKEY root;
        const char* written; // in the default (32-bit) view
        const char* native;  // where it must be in the 64-bit view
    };
    const Case cases[] = {
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
         "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt", "Software\\Classes\\.txt"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1}",
         "Software\\Classes\\Wow6432Node\\CLSID\\{1}"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\Interface\\{2}",
         "Software\\Classes\\Wow6432Node\\Interface\\{2}"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\Media Type\\x",
         "Software\\Classes\\Wow6432Node\\Media Type\\x"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\DirectShow\\x",
         "Software\\Classes\\Wow6432Node\\DirectShow\\x"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\MediaFoundation\\x",
         "Software\\Classes\\Wow6432Node\\MediaFoundation\\x"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSIDX", "Software\\Classes\\CLSIDX"},
        {HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", "Software\\Clients\\Mail"},
        {HKEY_LOCAL_MACHINE, "Software\\Policies\\Vendor", "Software\\Policies\\Vendor"},
        {HKEY_LOCAL_MACHINE, "Software\\RegisteredApplications",
         "Software\\RegisteredApplications"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
         "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC",
         "Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
         "Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARP",
         "Software\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARP"},
        {HKEY_LOCAL_MACHINE,
         "Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes",
         "Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Other",
         "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Other"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Cryptography\\Calais\\Current",
         "Software\\Microsoft\\Cryptography\\Calais\\Current"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Cryptography\\RNG",
         "Software\\Wow6432Node\\Microsoft\\Cryptography\\RNG"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Shared Tools\\MSInfo",
         "Software\\Microsoft\\Shared Tools\\MSInfo"},
        {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Shared Tools\\Proofing",
         "Software\\Wow6432Node\\Microsoft\\Shared Tools\\Proofing"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\MICROSOFT\\OLE", "Software\\Microsoft\\OLE"},
        {HKEY_LOCAL_MACHINE, "System\\Setup", "System\\Setup"},
        {HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{3}",
         "Software\\Classes\\Wow6432Node\\CLSID\\{3}"},
        {HKEY_CURRENT_USER, "Software\\Classes\\.zip", "Software\\Classes\\.zip"},
        {HKEY_CURRENT_USER, "Software\\Vendor", "Software\\Vendor"},
        {HKEY_CLASSES_ROOT, "CLSID\\{4}", "Software\\Classes\\Wow6432Node\\CLSID\\{4}"},
    };
    for (const auto& c : cases) {
        setString(create(c.root, c.written), "Mark", c.written);
        HKEY nativeRoot = c.root == HKEY_CLASSES_ROOT ? HKEY_LOCAL_MACHINE : c.root;
        EXPECT_EQ(readString(nativeRoot, c.native, "Mark", k64), c.written) << c.written;
        EXPECT_EQ(readString(c.root, c.written, "Mark"), c.written) << c.written;
    }
}

TEST_F(Views, Win32MachineHasOneView) {
    EXPECT_FALSE(IsWow64());
    setString(create(HKEY_LOCAL_MACHINE, "Software\\Vendor"), "Bits", "32");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Vendor", "Bits", k64), "32");
    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "Software", k64), (std::vector<std::string>{"Vendor"}));
    setString(create(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1}"), "x", "y");
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, "CLSID\\{1}", k64));
}

TEST_F(Views, SoftwareEnumerationShowsEachViewsKeys) {
    installWin64();
    const REGSAM all64 = KEY_ALL_ACCESS | k64;
    create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt", all64);
    create(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{native}", all64);
    create(HKEY_LOCAL_MACHINE, "Software\\NativeOnly", all64);
    create(HKEY_LOCAL_MACHINE, "Software\\Policies", all64);
    create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", all64);
    create(HKEY_LOCAL_MACHINE, "Software\\Vendor32");
    create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");

    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "Software", k64),
              (std::vector<std::string>{"Classes", "Microsoft", "NativeOnly", "Policies",
                                        "Wow6432Node"}));
    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "Software"),
              (std::vector<std::string>{"Classes", "Microsoft", "Policies", "Vendor32"}));
    // Below a shared-key ancestor the 32-bit view lists its own keys plus the shared ones.
    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "Software\\Microsoft"),
              (std::vector<std::string>{"Windows"}));
    // Without a 32-bit CLSID key the 32-bit view of Classes has none.
    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "Software\\Classes"), (std::vector<std::string>{".txt"}));
    create(HKEY_CLASSES_ROOT, "CLSID\\{32}");
    EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, ""), (std::vector<std::string>{".txt", "CLSID"}));
    EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, "CLSID"), (std::vector<std::string>{"{32}"}));
    EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, "CLSID", k64), (std::vector<std::string>{"{native}"}));
    EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, "", k64),
              (std::vector<std::string>{".txt", "CLSID", "Wow6432Node"}));
}

TEST_F(Views, DeleteUsesTheViewAsked) {
    installWin64();
    create(HKEY_LOCAL_MACHINE, "Software\\Vendor");
    create(HKEY_LOCAL_MACHINE, "Software\\Vendor", KEY_ALL_ACCESS | k64);
    EXPECT_EQ(RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vendor", k64, 0), ERROR_SUCCESS);
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, "Software\\Vendor", k64));
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, "Software\\Vendor"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Vendor"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, "Software\\Vendor"));
    HKEY h = nullptr;
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ | k64 | KEY_WOW64_32KEY, &h),
        ERROR_INVALID_PARAMETER);
}

using Links = RegistryTest;

TEST_F(Links, OpenFollowsLinksAndOpenLinkOpensTheLinkItself) {
    create(HKEY_LOCAL_MACHINE, "System\\ControlSet001\\Services\\Tcpip");
    makeLink("Machine\\System\\CurrentControlSet", "\\REGISTRY\\MACHINE\\System\\ControlSet001");
    setString(create(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Dhcp"), "Start",
              "2");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "System\\ControlSet001\\Services\\Dhcp", "Start"),
              "2");
    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services"),
              (std::vector<std::string>{"Dhcp", "Tcpip"}));
    EXPECT_EQ(subKeys(HKEY_LOCAL_MACHINE, "System"),
              (std::vector<std::string>{"ControlSet001", "CurrentControlSet"}));

    HKEY link = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet", REG_OPTION_OPEN_LINK,
                            KEY_READ, &link),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(link, "SymbolicLinkValue", nullptr, &type, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_LINK));
    RegCloseKey(link);
    // Deleting through the name removes the link, never the control set behind it.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet"), ERROR_SUCCESS);
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, "System\\ControlSet001\\Services\\Tcpip"));
}

TEST_F(Links, CreatingALinkGivesTheNewLinkItselfToSetItsTarget) {
    setString(create(HKEY_LOCAL_MACHINE, "Software\\Target"), "mark", "here");
    makeLink("Machine\\Software\\Via", "\\Registry\\Machine\\Software\\Target");
    const std::string target = text::utf16ToBytes(u"\\Registry\\Machine\\Software\\Target");
    struct Case {
        const char* path;
        DWORD options;
        const char* linkAt; // where the link is made
    } cases[] = {
        {"Software\\Plain", REG_OPTION_CREATE_LINK, "Software\\Plain"},
        {"Software\\Opened", REG_OPTION_CREATE_LINK | REG_OPTION_OPEN_LINK, "Software\\Opened"},
        {"Software\\Volatile", REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE, "Software\\Volatile"},
        // Links on the way are followed; only the new last one is not.
        {"Software\\Via\\Deeper", REG_OPTION_CREATE_LINK, "Software\\Target\\Deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HKEY link = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, nullptr, c.options, KEY_ALL_ACCESS,
                                  nullptr, &link, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
        EXPECT_EQ(RegSetValueExA(link, "SymbolicLinkValue", 0, REG_LINK,
                                 reinterpret_cast<const BYTE*>(target.data()),
                                 static_cast<DWORD>(target.size())),
                  ERROR_SUCCESS);
        RegCloseKey(link);
        // The value went to the link, not to the key it now leads to.
        EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Target", "SymbolicLinkValue"),
                  "<error 2>");
        EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, c.path, "mark"), "here");
        HKEY itself = nullptr;
        ASSERT_EQ(
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.linkAt, REG_OPTION_OPEN_LINK, KEY_READ, &itself),
            ERROR_SUCCESS);
        DWORD type = 0;
        EXPECT_EQ(RegQueryValueExA(itself, "SymbolicLinkValue", nullptr, &type, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_LINK));
        RegCloseKey(itself);
    }
}

TEST_F(Links, BrokenLinksFail) {
    makeLink("Machine\\Software\\Dangling", "\\Registry\\Machine\\Software\\Nowhere");
    makeLink("Machine\\Software\\LoopA", "\\Registry\\Machine\\Software\\LoopB");
    makeLink("Machine\\Software\\LoopB", "\\Registry\\Machine\\Software\\LoopA");
    makeLink("Machine\\Software\\Relative", "Software\\Nowhere");
    HKEY h = nullptr;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "Software\\Dangling", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "Software\\LoopA\\x", KEY_READ, &h), ERROR_BADKEY);
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "Software\\Relative", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Dangling\\Sub", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace lx::platform::testing
