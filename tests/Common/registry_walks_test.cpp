#include "EngineFixture.h"
#include "platform/text/Encoding.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Probe;
using test::Recorder;
using test::TestRegistry;
using V = std::vector<std::string>;

const char* const kApp = "Software\\App";

// HKCU\Software\App with values on three levels:
//   App (v0) \ A (a1) \ A1 (a11) \ A11 (a111);  App \ B (b1)
void fillApp(TestRegistry& reg) {
    reg.str(HKEY_CURRENT_USER, kApp, "v0", "x");
    reg.str(HKEY_CURRENT_USER, "Software\\App\\A", "a1", "x");
    reg.str(HKEY_CURRENT_USER, "Software\\App\\A\\A1", "a11", "x");
    reg.str(HKEY_CURRENT_USER, "Software\\App\\A\\A1\\A11", "a111", "x");
    reg.str(HKEY_CURRENT_USER, "Software\\App\\B", "b1", "x");
}

TEST(WalkKeys, MaxLevelLimitsDepthOneLevelLessForTheRawWalk) {
    TestRegistry reg;
    fillApp(reg);
    const struct {
        int maxLevel;
        V objectWalk, rawWalk;
    } cases[] = {
        {1,
         V{"HKEY_CURRENT_USER\\Software\\App:v0", "HKEY_CURRENT_USER\\Software\\App\\A:a1",
           "HKEY_CURRENT_USER\\Software\\App\\B:b1"},
         V{"HKEY_CURRENT_USER\\Software\\App:v0"}},
        {2,
         V{"HKEY_CURRENT_USER\\Software\\App:v0", "HKEY_CURRENT_USER\\Software\\App\\A:a1",
           "HKEY_CURRENT_USER\\Software\\App\\A\\A1:a11", "HKEY_CURRENT_USER\\Software\\App\\B:b1"},
         // The raw walk visits a key's sub-keys before its own values.
         V{"HKEY_CURRENT_USER\\Software\\App\\A:a1", "HKEY_CURRENT_USER\\Software\\App\\B:b1",
           "HKEY_CURRENT_USER\\Software\\App:v0"}},
        {0,
         V{"HKEY_CURRENT_USER\\Software\\App:v0", "HKEY_CURRENT_USER\\Software\\App\\A:a1",
           "HKEY_CURRENT_USER\\Software\\App\\A\\A1:a11",
           "HKEY_CURRENT_USER\\Software\\App\\A\\A1\\A11:a111",
           "HKEY_CURRENT_USER\\Software\\App\\B:b1"},
         V{"HKEY_CURRENT_USER\\Software\\App\\A\\A1\\A11:a111",
           "HKEY_CURRENT_USER\\Software\\App\\A\\A1:a11", "HKEY_CURRENT_USER\\Software\\App\\A:a1",
           "HKEY_CURRENT_USER\\Software\\App\\B:b1", "HKEY_CURRENT_USER\\Software\\App:v0"}},
    };
    for (const auto& c : cases) {
        Probe object(FakeSettings{});
        object.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, c.maxLevel, "", false, 0);
        EXPECT_EQ(object.valuePaths(), c.objectWalk) << "WalkKeys MaxLevel " << c.maxLevel;

        Probe raw(FakeSettings{});
        raw.WalkKeysRaw(HKEY_CURRENT_USER, kApp, false, true, 0, c.maxLevel, "");
        EXPECT_EQ(raw.valuePaths(), c.rawWalk) << "WalkKeysRaw MaxLevel " << c.maxLevel;
    }
}

TEST(WalkKeys, VisitorsGetLevelsTypesAndKeyTexts) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, kApp, "s", "x");
    reg.str(HKEY_CURRENT_USER, kApp, "e", "%TEMP%", false, REG_EXPAND_SZ);
    reg.dword(HKEY_CURRENT_USER, kApp, "d", 7);
    reg.value(HKEY_CURRENT_USER, kApp, "b", REG_BINARY, "\x01\x02");
    reg.value(HKEY_CURRENT_USER, kApp, "m", REG_MULTI_SZ, std::string("a\0\0", 3));
    reg.str(HKEY_CURRENT_USER, "Software\\App\\Sub", "", "default");

    Probe object(FakeSettings{});
    object.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", false, 0);
    std::vector<int> types;
    for (const auto& v : object.values)
        types.push_back(v.type);
    EXPECT_EQ(types, (std::vector<int>{rdString, rdExpandString, rdInteger, rdBinary, rdUnknown,
                                       rdString}));
    ASSERT_EQ(object.values.size(), 6u);
    EXPECT_EQ(object.values[5].key, "Software\\App\\Sub");
    EXPECT_EQ(object.values[5].name, "");
    EXPECT_EQ(object.values[5].level, 1);
    // The object walk hands the visited sub-key's own path.
    ASSERT_EQ(object.keys.size(), 1u);
    EXPECT_EQ(object.keys[0].key, "Software\\App\\Sub");
    EXPECT_EQ(object.keys[0].name, "Sub");
    EXPECT_EQ(object.keys[0].level, 0);

    Probe raw(FakeSettings{});
    raw.WalkKeysRaw(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "");
    types.clear();
    for (const auto& v : raw.values)
        types.push_back(v.type);
    EXPECT_EQ(types,
              (std::vector<int>{static_cast<int>(REG_SZ), static_cast<int>(REG_SZ),
                                static_cast<int>(REG_EXPAND_SZ), static_cast<int>(REG_DWORD),
                                static_cast<int>(REG_BINARY), static_cast<int>(REG_MULTI_SZ)}));
    // The raw walk hands the parent's path.
    ASSERT_EQ(raw.keys.size(), 1u);
    EXPECT_EQ(raw.keys[0].key, kApp);
    EXPECT_EQ(raw.keys[0].name, "Sub");
}

TEST(WalkKeys, InstallerFoldersValuesReachNoScannerUnderAnyRoot) {
    TestRegistry reg;
    const std::string folders(kInstallerFoldersKey);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        reg.str(root, folders, "C:\\Gone\\", "");
        reg.str(root, folders + "\\Below", "kept", "x");
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        Probe object(FakeSettings{});
        object.WalkKeys(root, folders, false, true, 0, 0, "", false, 0);
        EXPECT_EQ(object.valuePaths(), V{RootKeyName(root) + "\\" + folders + "\\Below:kept"});
        Probe raw(FakeSettings{});
        raw.WalkKeysRaw(root, folders, false, true, 0, 0, "");
        EXPECT_EQ(raw.valuePaths(), V{RootKeyName(root) + "\\" + folders + "\\Below:kept"});
    }
    // Another letter case is another key text.
    reg.str(HKEY_CURRENT_USER, "software\\microsoft\\windows\\currentversion\\installer\\folders",
            "C:\\x\\", "");
    Probe object(FakeSettings{});
    object.WalkKeys(HKEY_CURRENT_USER,
                    "software\\microsoft\\windows\\currentversion\\installer\\folders", false, true,
                    0, 1, "", false, 0);
    EXPECT_EQ(object.values.size(), 3u); // both values of the key and the one below it
}

TEST(WalkKeys, KeysGrantingLessThanFullAccessAreNotEnteredButStillCount) {
    TestRegistry reg;
    fillApp(reg);
    reg.restrictCurrentUser("Software\\App\\A", KEY_READ);

    Probe object(FakeSettings{});
    object.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", true, 1);
    object.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", false, 1);
    EXPECT_EQ(object.valuePaths(),
              (V{"HKEY_CURRENT_USER\\Software\\App:v0", "HKEY_CURRENT_USER\\Software\\App\\B:b1"}));
    // Counted: start (1 + 1), A and B; done: start, A, B.
    EXPECT_EQ(object.KeyTotal(), 4);
    EXPECT_EQ(object.KeysDone(), 4);

    // The raw walk asks only for enumerate and query rights.
    Probe raw(FakeSettings{});
    raw.WalkKeysRaw(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "");
    EXPECT_EQ(raw.values.size(), 5u);
}

TEST(WalkKeys, CountingPassAndScanningPassAgreeOnTheSize) {
    TestRegistry reg;
    fillApp(reg);
    // With CountLevel c the count covers the start key and c + 1 levels below it.
    const struct {
        int countLevel;
        int total;
    } cases[] = {{0, 4}, {1, 5}, {2, 6}, {5, 6}};
    for (const auto& c : cases) {
        Probe probe(FakeSettings{});
        probe.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", true, c.countLevel);
        EXPECT_EQ(probe.KeyTotal(), c.total) << "CountLevel " << c.countLevel;
        EXPECT_TRUE(probe.values.empty()) << "the counting pass visits no value";
        probe.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", false, c.countLevel);
        EXPECT_EQ(probe.KeysDone(), c.total) << "CountLevel " << c.countLevel;
        EXPECT_EQ(probe.values.size(), 5u);
    }
}

TEST(WalkKeys, ScanningPassCountsVisitsAndReportsEveryKey) {
    TestRegistry reg;
    fillApp(reg);
    KeysCounted() = false;
    Recorder page;
    ScopedNotifyTarget shown(page);
    Probe probe(FakeSettings{});
    probe.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", false, 0);
    EXPECT_EQ(VisitedCounter().load(), 5);
    EXPECT_TRUE(KeysCounted().load());
    EXPECT_EQ(page.counts, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(
        page.paths,
        (V{"HKEY_CURRENT_USER\\Software\\App", "HKEY_CURRENT_USER\\Software\\App\\A",
           "HKEY_CURRENT_USER\\Software\\App\\A\\A1",
           "HKEY_CURRENT_USER\\Software\\App\\A\\A1\\A11", "HKEY_CURRENT_USER\\Software\\App\\B"}));
    EXPECT_EQ(probe.CurrentKeyText(), "HKEY_CURRENT_USER\\Software\\App\\B");
}

TEST(WalkKeys, ProtectedUserHivesAreLeftOutOfCountAndWalk) {
    TestRegistry reg;
    reg.str(HKEY_USERS, ".DEFAULT\\Software", "d", "x");
    reg.str(HKEY_CURRENT_USER, "Software", "u", "x"); // HKEY_USERS\S-1-5-21-...\Software
    Recorder page;
    ScopedNotifyTarget shown(page);
    Probe probe(FakeSettings{});
    probe.WalkKeys(HKEY_USERS, "", false, true, 0, 2, "", true, 0);
    // 1, + the start key, + two user keys, - the protected "S-" one.
    EXPECT_EQ(probe.KeyTotal(), 3);
    probe.WalkKeys(HKEY_USERS, "", false, true, 0, 2, "", false, 0);
    EXPECT_EQ(probe.valuePaths(), V{"HKEY_USERS\\.Default\\Software:d"});
    EXPECT_EQ(page.progress, (std::vector<int>{66, 100}));
    EXPECT_EQ(probe.KeysDone(), 4); // the protected key counts as done, silently
}

TEST(WalkKeys, ProgressIsReportedWhenItsWholePercentChangesAndStopsAtHundred) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, "Software\\App\\A", "a", "x");
    Recorder page;
    ScopedNotifyTarget shown(page);
    Probe probe(FakeSettings{});
    probe.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", true, 0);
    EXPECT_EQ(probe.KeyTotal(), 3);
    reg.key(HKEY_CURRENT_USER, "Software\\App\\B"); // appears between the passes
    probe.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", false, 0);
    // Keys done 2, 3 and 4 of 3; 33 is never shown since keys done starts at 1.
    EXPECT_EQ(page.progress, (std::vector<int>{66, 100, 100}));
}

TEST(WalkKeys, FilterAndRegistryKeysSkipSubKeysBelowTheStartOnly) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, "Software\\Vendor", "s", "x");
    reg.str(HKEY_CURRENT_USER, "Control Panel\\Desktop", "c", "x");
    reg.str(HKEY_CURRENT_USER, "Control Panel\\Software", "cs", "x");
    reg.str(HKEY_CURRENT_USER, "Control Panel\\Junk", "j", "x");

    // Below the root a sub-key stays when its name or its parent's path holds the filter.
    Probe filtered(FakeSettings{});
    filtered.WalkKeys(HKEY_CURRENT_USER, "", false, true, 0, 0, "SOFTWARE", false, 0);
    EXPECT_EQ(filtered.valuePaths(), (V{"HKEY_CURRENT_USER\\Control Panel\\Software:cs",
                                        "HKEY_CURRENT_USER\\Software\\Vendor:s"}));
    Probe rawFiltered(FakeSettings{});
    rawFiltered.WalkKeysRaw(HKEY_CURRENT_USER, "", false, true, 0, 0, "SOFTWARE");
    EXPECT_EQ(rawFiltered.valuePaths(), filtered.valuePaths());

    // The RegistryKeys entries are looked for in the root name followed directly by the
    // sub-key's name (WalkKeys) or its path (WalkKeysRaw).
    FakeSettings skip;
    skip.registryKeys = "junk,\"HKEY_CURRENT_USERControl Panel\\Software\"";
    Probe object(skip);
    object.WalkKeys(HKEY_CURRENT_USER, "", false, true, 0, 0, "", false, 0);
    EXPECT_EQ(object.valuePaths(), (V{"HKEY_CURRENT_USER\\Control Panel\\Desktop:c",
                                      "HKEY_CURRENT_USER\\Control Panel\\Software:cs",
                                      "HKEY_CURRENT_USER\\Software\\Vendor:s"}));
    Probe raw(skip);
    raw.WalkKeysRaw(HKEY_CURRENT_USER, "", false, true, 0, 0, "");
    EXPECT_EQ(raw.valuePaths(), (V{"HKEY_CURRENT_USER\\Control Panel\\Desktop:c",
                                   "HKEY_CURRENT_USER\\Software\\Vendor:s"}));

    // A sub-key of the start key is never skipped.
    FakeSettings top;
    top.registryKeys = "Control";
    Probe atRoot(top);
    atRoot.WalkKeys(HKEY_CURRENT_USER, "", false, true, 0, 0, "", false, 0);
    EXPECT_EQ(atRoot.values.size(), 4u);
}

TEST(WalkKeys, FilterKeepsEachUsersSoftwareTree) {
    TestRegistry reg;
    reg.str(HKEY_USERS, ".DEFAULT\\Software\\Vendor", "s", "x");
    reg.str(HKEY_USERS, ".DEFAULT\\Control Panel\\Desktop", "c", "x");
    Probe probe(FakeSettings{});
    probe.WalkKeys(HKEY_USERS, "", false, true, 0, 8, "SOFTWARE", false, 2);
    EXPECT_EQ(probe.valuePaths(), V{"HKEY_USERS\\.Default\\Software\\Vendor:s"});
}

TEST(WalkKeys, ExcludedKeysAreNotEntered) {
    TestRegistry reg;
    fillApp(reg);
    FakeSettings settings;
    settings.keys = "hkey_current_user\\software\\app\\a";
    Probe probe(settings);
    probe.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", false, 0);
    EXPECT_EQ(probe.valuePaths(),
              (V{"HKEY_CURRENT_USER\\Software\\App:v0", "HKEY_CURRENT_USER\\Software\\App\\B:b1"}));
}

TEST(WalkKeys, StopEndsTheWalkAtTheNextValue) {
    TestRegistry reg;
    fillApp(reg);
    reg.str(HKEY_CURRENT_USER, kApp, "v1", "x");
    for (const bool raw : {false, true}) {
        Probe probe(FakeSettings{});
        probe.onValue = [](Probe& p, const test::Visit&) { p.RequestStop(); };
        if (raw)
            probe.WalkKeysRaw(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "");
        else
            probe.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", false, 0);
        EXPECT_EQ(probe.values.size(), 1u) << (raw ? "raw" : "object");
        EXPECT_TRUE(probe.Terminated());
    }
}

TEST(WalkKeys, SixtyFourBitViewWalksOnlyUnderWow64) {
    {
        TestRegistry reg(false);
        reg.str(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "v", "x");
        Probe probe(FakeSettings{});
        probe.WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", true, true, 0, 0, "", true, 0);
        probe.WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", true, true, 0, 0, "", false, 0);
        probe.WalkKeysRaw(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", true, true, 0, 0, "");
        EXPECT_TRUE(probe.values.empty());
        EXPECT_EQ(probe.KeyTotal(), 1);
        EXPECT_EQ(probe.KeysDone(), 1);
        EXPECT_EQ(VisitedCounter().load(), 0);
    }
    TestRegistry reg(true);
    reg.str(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "wow", "32");
    reg.str(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "native", "64", true);
    for (const bool wow64 : {false, true}) {
        Probe probe(FakeSettings{});
        probe.WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", wow64, true, 0, 0, "", false, 0);
        ASSERT_EQ(probe.values.size(), 1u);
        EXPECT_EQ(probe.values[0].name, wow64 ? "native" : "wow");
        EXPECT_EQ(probe.values[0].wow64, wow64);
        EXPECT_EQ(TNVLXRegistryCommon::ReadValueText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor",
                                                     probe.values[0].name, wow64, false),
                  wow64 ? "64" : "32");
    }
}

TEST(WalkKeys, TypesAndTextsAreWhatALookUpByTheHandedNameGives) {
    text::ScopedAnsiCodePage cp(text::kCodePage1252); // "\xE9" is é; other scripts read as "?"
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, kApp, "caf\xE9", "C:\\cafe.exe");
    reg.dword(HKEY_CURRENT_USER, kApp, "n", 1);
    reg.str(HKEY_CURRENT_USER, "Software\\Other", "cmd", "\"C:\\other.exe\" /x");
    {
        // A name outside Windows-1252 reaches the scanner as "?", which names no value.
        auto registry = platform::Registry::current();
        auto lock = registry->lockForWriting();
        platform::RegKey* app =
            registry->currentUserKey().findSubKey("Software")->findSubKey("App");
        ASSERT_TRUE(app);
        app->setValue("\xE5\x90\x8D", REG_SZ, std::string("x\0\0\0", 4));
    }
    Probe object(FakeSettings{});
    std::vector<std::string> texts;
    object.onValue = [&](Probe&, const auto& v) {
        // Reads of the walked key and of another key while the walk has its key open.
        texts.push_back(
            TNVLXRegistryCommon::ReadValueText(HKEY_CURRENT_USER, v.key, v.name, false, false));
        texts.push_back(TNVLXRegistryCommon::ReadValueText(HKEY_CURRENT_USER, "Software\\Other",
                                                           "cmd", false, false));
    };
    object.WalkKeys(HKEY_CURRENT_USER, kApp, false, true, 0, 0, "", false, 0);
    ASSERT_EQ(object.values.size(), 3u);
    EXPECT_EQ(object.values[0].type, rdString);
    EXPECT_EQ(object.values[1].type, rdInteger);
    EXPECT_EQ(object.values[2].name, "?");
    EXPECT_EQ(object.values[2].type, rdUnknown);
    EXPECT_EQ(texts,
              (V{"C:\\cafe.exe", "C:\\other.exe", "", "C:\\other.exe", "", "C:\\other.exe"}));
}

TEST(CollectSubKeys, DepthFirstParentsBeforeChildren) {
    TestRegistry reg;
    fillApp(reg);
    std::vector<std::string> list{"kept"};
    TNVLXRegistryCommon::CollectSubKeys(list, HKEY_CURRENT_USER, kApp, false);
    EXPECT_EQ(list, (V{"kept", "Software\\App\\A", "Software\\App\\A\\A1",
                       "Software\\App\\A\\A1\\A11", "Software\\App\\B"}));
    list.clear();
    TNVLXRegistryCommon::CollectSubKeys(list, HKEY_CURRENT_USER, "Software\\Missing", false);
    EXPECT_TRUE(list.empty());
}

TEST(ReportValue, AppendsARegistryProblemAndNotifies) {
    TestRegistry reg;
    Recorder page;
    ScopedNotifyTarget shown(page);
    Probe probe(FakeSettings{});
    probe.ReportValue(9, HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "", "C:\\gone.exe", true,
                      "HKEY_LOCAL_MACHINE\\SOFTWARE\\X");
    ASSERT_EQ(ScanProblems().Count(), 1u);
    const TNVLXRegProblem& p = *ScanProblems().At(0);
    EXPECT_EQ(p.KeyPath, "HKEY_LOCAL_MACHINE\\SOFTWARE\\X");
    EXPECT_EQ(p.ValueName, "");
    EXPECT_EQ(p.ValueData, "C:\\gone.exe");
    EXPECT_EQ(p.RelatedKey, "HKEY_LOCAL_MACHINE\\SOFTWARE\\X");
    EXPECT_EQ(p.FilePath, "");
    EXPECT_EQ(p.Kind, kProblemRegistryValue);
    EXPECT_FALSE(p.Skip);
    EXPECT_EQ(p.SectionId, 9);
    EXPECT_TRUE(p.Wow64View);
    EXPECT_EQ(page.items, 1);
    EXPECT_EQ(ScanProblems().CountInSection(9), 1u);
}

} // namespace
} // namespace lx::common
