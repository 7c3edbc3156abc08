#include "Common/CommaText.h"
#include "Common/ProtectedKeys.h"
#include "Common/RootKeys.h"
#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Probe;

TEST(RootKeys, NamesAndTheirExactInverse) {
    const struct {
        HKEY root;
        const char* name;
    } roots[] = {
        {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
        {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    };
    for (const auto& r : roots) {
        EXPECT_EQ(RootKeyName(r.root), r.name);
        EXPECT_EQ(RootKeyFromName(r.name), r.root);
    }
    EXPECT_EQ(RootKeyName(HKEY_PERFORMANCE_DATA), "");
    EXPECT_EQ(RootKeyName(nullptr), "");
    EXPECT_EQ(RootKeyFromName("hkey_users"), nullptr);
    EXPECT_EQ(RootKeyFromName("HKEY_USERS\\"), nullptr);
    EXPECT_EQ(RootKeyFromName(""), nullptr);
}

TEST(ProtectedKeys, MatchAnywhereIgnoringCaseWithSecondTextAfterTheFirst) {
    const std::pair<const char*, bool> cases[] = {
        {"HKEY_LOCAL_MACHINE\\SAM\\SAM", true},
        {"hkey_local_machine\\sam\\sam\\Domains", true},
        {"HKEY_LOCAL_MACHINE\\SAM", false},
        {"HKEY_LOCAL_MACHINE\\SECURITY\\Policy", true},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Tracing\\x", true},
        {"HKEY_USERS\\S-1-5-21-0-0-0-1000", true},
        {"HKEY_USERS\\.Default", false},
        {"HKEY_CURRENT_USER\\Software\\Microsoft\\Protected Storage System Provider\\S-1-5", true},
        {"HKEY_CURRENT_USER\\Software\\Microsoft\\Protected Storage System Provider", false},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\"
         "Credentials",
         true},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Remote Desktop\\Pending Help Session", true},
        // Rows with a second text need both, the second at or after the first.
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\Properties",
         true},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\0000", false},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\Control\\Class\\{4D36E972}\\Properties", true},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\Services\\MRxDAV\\EncryptedDirectories", true},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\MRxDAV\\EncryptedDirectories",
         true},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\Services\\MRxDAV", false},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\x}\\Properties", false},
        // The texts are looked for anywhere in the path, not only at its start.
        {"HKEY_CLASSES_ROOT\\Saved\\HKEY_LOCAL_MACHINE\\SECURITY", true},
        {"HKEY_CURRENT_USER\\}\\Properties\\HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet1", false},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet1\\HKEY_USERS\\x\\{A}\\Properties", true},
        {"HKEY_USERS\\.Default\\HKEY_HKEY_HKEY_HKEY_HKEY_HKEY_HKEY_HKEY_HKEY_USERS\\S-1", true},
        {"HKEY_USERS\\.Default\\HKEY_HKEY_HKEY_HKEY_HKEY_HKEY_HKEY_HKEY_HKEY_USERS\\X", false},
        {"", false},
        // Letter case does not matter, in the roots either.
        {"hkey_local_machine\\security\\Policy", true},
        {"Hkey_Users\\s-1-5-18", true},
        {"HKEY_LOCAL_MACHINE\\system\\controlset002\\x\\{a}\\properties", true},
        {"hkey_current_user\\software\\microsoft\\protected storage system provider\\s-1", true},
        // Rules that share a beginning are told apart at the character where they part.
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Tracing", true},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Tracin", false},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", false},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\MRxDAV", false},
        {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\MRxDAV\\EncryptedDirectoriesX",
         true},
        {"HKEY_LOCAL_MACHINE\\SA", false},
        {"HKEY_LOCAL_MACHINE\\SAM\\SA", false},
        {"HKEY_USERS\\", false},
        {"HKEY_", false},
        {"_HKEY_USERS\\S-", true},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(IsProtectedRegistryKey(path), expected) << path;
}

TEST(CommaText, ItemsSplitAtCommasAndUnquotedBlanks) {
    using V = std::vector<std::string>;
    const std::pair<std::string, V> cases[] = {
        {"", V{}},
        {"a,b", V{"a", "b"}},
        {"a b\tc", V{"a", "b", "c"}},
        {"  a ,  b  ", V{"a", "b"}},
        {"\"C:\\Program Files\\X\",y", V{"C:\\Program Files\\X", "y"}},
        {"\"a,b\"", V{"a,b"}},
        {"\"say \"\"hi\"\"\"", V{"say \"hi\""}},
        {"a,,b", V{"a", "", "b"}},
        {"a,", V{"a", ""}},
        {",a", V{"", "a"}},
        {"\"\"", V{""}},
        {std::string("a\0b,c", 5), V{"a"}}, // the text ends at a zero
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(SplitCommaText(text), items) << "[" << text << "]";
}

TEST(ExclusionList, BuiltFromTheThreeValuesAndMatchedAsUpperCaseSubstrings) {
    FakeSettings settings;
    settings.drive = "D:\\";
    settings.keys = "HKEY_CURRENT_USER\\Software\\Skip,hkey_local_machine\\software\\old";
    settings.folder = "\"C:\\Program Files\\Keep Out\",C:\\Temp";
    settings.registryKeys = "Junk \"Two Words\"";
    const Probe probe(settings);

    EXPECT_EQ(probe.ExclusionList(),
              (std::vector<std::string>{"C:\\Program Files\\Keep Out", "C:\\Temp", "D:\\",
                                        "HKEY_CURRENT_USER\\Software\\Skip",
                                        "hkey_local_machine\\software\\old"}));
    EXPECT_EQ(probe.RegistryKeysList(), (std::vector<std::string>{"Junk", "Two Words"}));

    const std::pair<const char*, bool> cases[] = {
        {"HKEY_CURRENT_USER\\Software\\Skip\\Sub", true},
        {"HKEY_CURRENT_USER\\SOFTWARE\\SKIPPED", true},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Old", true},
        {"HKEY_CURRENT_USER\\Software\\Other", false},
        {"c:\\program files\\keep out\\a.exe", true},
        {"C:\\Program Files\\Keep", false},
        {"d:\\setup.exe", true},
        {"", false},
    };
    for (const auto& [text, excluded] : cases)
        EXPECT_EQ(probe.IsExcluded(text), excluded) << text;
}

TEST(ExclusionList, ReadAtCommasOnlyUpToTheFirstEmptyField) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        // Blanks belong to the entry: an unquoted path is not three entries.
        {"C:\\Program Files\\Demo Gone", {"C:\\Program Files\\Demo Gone"}},
        {"\"C:\\A, B\",C:\\Temp", {"C:\\A, B", "C:\\Temp"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a,,b", {"a"}},
        {",a", {}},
        {"a,", {"a"}},
        {"\"\",a", {}},
        {"", {}},
    };
    for (const auto& [text, items] : cases) {
        FakeSettings settings;
        settings.folder = text;
        const Probe probe(settings);
        EXPECT_EQ(probe.ExclusionList(), items) << "[" << text << "]";
        EXPECT_FALSE(probe.IsExcluded("HKEY_CURRENT_USER\\Run")) << "[" << text << "]";
    }
}

TEST(ScanState, ThrottlePausesOncePerDivisorEntries) {
    const auto saved = PauseDivisor().load();
    struct Case {
        std::uint8_t divisor;
        std::int32_t from, to; // the visited counter steps through [from, to)
        int callsPerStep;
        int pauses;
    };
    const Case cases[] = {
        {7, 1001, 1071, 3, 10},                           // 1001, 1008, ... 1064
        {3, 2001, 2031, 5, 10},  {7, 3011, 3012, 100, 0}, // standing still between multiples
        {7, 4004, 4005, 100, 1}, // standing still on a multiple: one pause, not a hundred
        {0, 5001, 5071, 3, 0},
    };
    for (const Case& c : cases) {
        PauseDivisor() = c.divisor;
        int pauses = 0;
        for (std::int32_t v = c.from; v < c.to; ++v) {
            VisitedCounter() = v;
            for (int i = 0; i < c.callsPerStep; ++i)
                pauses += Throttle() ? 1 : 0;
        }
        EXPECT_EQ(pauses, c.pauses) << "divisor " << int(c.divisor) << " from " << c.from;
    }
    PauseDivisor() = saved;
    VisitedCounter() = 0;
}

} // namespace
} // namespace lx::common
