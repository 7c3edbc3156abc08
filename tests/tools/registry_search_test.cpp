/*
 * Tests registry search and what can be done with its results. A search thread is run on a test
 * registry to check which keys, value names and data match under the options, how long text
 * behaves, and in what order roots are walked. It also checks the names of type codes and the
 * deletion of a found row: confirmation, backup and restore, refusal messages and a failed delete.
 * Finally it checks the search addresses built from the web menus.
 */
#include "Common/EngineFixture.h"
#include "backup/BackupFiles.h"
#include "platform/registry/Registry.h"
#include "scan/RepairTestMachine.h"
#include "tools/RegistrySearch.h"
#include "tools/SearchDelete.h"
#include "tools/WebSearch.h"

#include <chrono>
#include <gtest/gtest.h>

namespace lx::tools {
namespace {

using common::test::FakeSettings;
using common::test::TestRegistry;

// "path|type|name|data" per result, in the order found.
std::vector<std::string> runSearch(const SearchOptions& options) {
    // The search is set up, resumed and waited on for up to 20 seconds. Results are read only
    // after it ends, in the order they were found.
    auto search = common::TNVLXRegistryCommon::Create<TNVLXRegistrySearch>(true, FakeSettings{});
    search->Setup(options);
    search->Resume();
    EXPECT_TRUE(search->WaitFor(std::chrono::seconds(20)));
    std::vector<std::string> out;
    for (std::size_t i = 0; i < search->ResultCount(); ++i) {
        const search_result& r = search->Result(i);
        out.push_back(r.path + "|" + r.entryType + "|" + r.entryValue + "|" + r.data);
    }
    return out;
}

// Only the second of the five root flags is ticked. The root-order test shows that this flag is
// HKEY_CURRENT_USER and the third is HKEY_LOCAL_MACHINE.
SearchOptions hkcu(std::string text, bool data, bool keys, bool values, bool whole = false) {
    SearchOptions o;
    o.Text = std::move(text);
    o.Roots = {false, true, false, false, false};
    o.Data = data;
    o.Keys = keys;
    o.Values = values;
    o.Whole = whole;
    return o;
}

// Each entry is there for one case below: keys named with "run", a DWORD, a value at the root, a
// default value with data and one without, regular-expression characters, a multi-string, and a
// 1200-byte run of "x" before "needle".
void fill(TestRegistry& reg) {
    reg.key(HKEY_CURRENT_USER, "Software\\Demo\\Run");
    reg.key(HKEY_CURRENT_USER, "Software\\Demo\\RunOnce");
    reg.key(HKEY_CURRENT_USER, "Rundll");
    reg.dword(HKEY_CURRENT_USER, "Software\\Demo", "Count", 1234);
    reg.str(HKEY_CURRENT_USER, "", "AtRoot", "rootdata");
    reg.str(HKEY_CURRENT_USER, "Software\\Demo\\Def", "", "hello world");
    reg.value(HKEY_CURRENT_USER, "Software\\Demo\\Empty", "", REG_SZ, "");
    reg.str(HKEY_CURRENT_USER, "Software\\Demo", "Pattern", "a.*b[c]?(d)");
    reg.value(HKEY_CURRENT_USER, "Software\\Demo", "Multi", REG_MULTI_SZ,
              std::string("first\0second\0\0", 14));
    reg.value(HKEY_CURRENT_USER, "Software\\Demo", "Big", REG_SZ,
              std::string(1200, 'x') + "needle" + std::string(1, '\0'));
}

TEST(RegistrySearch, FindsKeysValuesAndDataAsTheOptionsSay) {
    TestRegistry reg;
    fill(reg);
    using V = std::vector<std::string>;
    const struct {
        const char* what;
        SearchOptions options;
        V expected;
    } cases[] = {
        {"keys containing run, any case", hkcu("run", false, true, false),
         V{"HKEY_CURRENT_USER\\|REG_KEY|Rundll|", "HKEY_CURRENT_USER\\Software\\Demo|REG_KEY|Run|",
           "HKEY_CURRENT_USER\\Software\\Demo|REG_KEY|RunOnce|"}},
        {"whole word takes the whole name", hkcu("RUN", false, true, false, true),
         V{"HKEY_CURRENT_USER\\Software\\Demo|REG_KEY|Run|"}},
        {"a DWORD's data is its decimal number", hkcu("123", true, false, false),
         V{"HKEY_CURRENT_USER\\Software\\Demo|REG_DWORD|Count|1234"}},
        {"a value at the root shows the root name alone", hkcu("rootdata", true, false, false),
         V{"HKEY_CURRENT_USER|REG_SZ|AtRoot|rootdata"}},
        {"a default value with data is found by its data", hkcu("world", true, false, false),
         V{"HKEY_CURRENT_USER\\Software\\Demo\\Def|REG_SZ||hello world"}},
        {"regular-expression characters are literal", hkcu("b[c]?(", true, false, false),
         V{"HKEY_CURRENT_USER\\Software\\Demo|REG_SZ|Pattern|a.*b[c]?(d)"}},
        {"a dot matches only a dot", hkcu("a.b", true, true, true), V{}},
        {"a multi-string gives its first string", hkcu("second", true, false, false), V{}},
        {"data past 1001 bytes is tested by name only", hkcu("needle", true, false, false), V{}},
        {"value names", hkcu("big", false, false, true),
         V{"HKEY_CURRENT_USER\\Software\\Demo|REG_SZ|Big|"}},
        {"an empty default value is never listed, one with data is",
         hkcu("", false, false, true, true),
         V{"HKEY_CURRENT_USER\\Software\\Demo\\Def|REG_SZ||hello world"}},
    };
    // The expected lists also fix the order results are found in. For example, Rundll at the root
    // comes before the keys under Software\Demo.
    for (const auto& c : cases)
        EXPECT_EQ(runSearch(c.options), c.expected) << c.what;
}

// The name is the 10000 q's inside angle brackets. The same text is found, and one more q finds
// nothing, so the text is matched as it is, not cut short.
TEST(RegistrySearch, LongTextIsMatchedLiterallyWithoutTrouble) {
    TestRegistry reg;
    const std::string longText(10000, 'q');
    reg.str(HKEY_CURRENT_USER, "Software\\Long", "<" + longText + ">", "v");
    EXPECT_EQ(runSearch(hkcu(longText, true, true, true)).size(), 1u);
    EXPECT_TRUE(runSearch(hkcu(longText + "q", true, true, true)).empty());
}

// With HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE ticked, results come in that order. With only
// HKEY_LOCAL_MACHINE ticked, one result is found.
TEST(RegistrySearch, OnlyTickedRootsAreWalkedInTheirOrder) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, "Software\\Mark", "m", "zz-mark");
    reg.str(HKEY_LOCAL_MACHINE, "Software\\Mark", "m", "zz-mark");
    SearchOptions o = hkcu("zz-mark", true, false, false);
    o.Roots = {false, true, true, false, false};
    EXPECT_EQ(runSearch(o),
              (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Mark|REG_SZ|m|zz-mark",
                                        "HKEY_LOCAL_MACHINE\\Software\\Mark|REG_SZ|m|zz-mark"}));
    o.Roots = {false, false, true, false, false};
    EXPECT_EQ(runSearch(o).size(), 1u);
}

// Codes without a name, such as 8 and -1, give an empty string, while 11 is named.
TEST(RegistrySearch, TypeNamesByCode) {
    const struct {
        int code;
        std::string_view name;
    } cases[] = {{0, "REG_NONE"},
                 {1, "REG_SZ"},
                 {2, "REG_EXPAND_SZ"},
                 {3, "REG_BINARY"},
                 {4, "REG_DWORD"},
                 {5, "REG_DWORD_BIG_ENDIAN"},
                 {6, "REG_LINK"},
                 {7, "REG_MULTI_SZ"},
                 {8, ""},
                 {11, "REG_QWORD"},
                 {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(RegTypeName(c.code), c.name) << c.code;
}

// ---- Delete Key ----

class SearchDeleteTest : public ::testing::Test {
protected:
    scan::test::RepairTestMachine machine{false};

    // Checks for a key under HKEY_CURRENT_USER only.
    bool exists(const std::string& path) { return machine.keyExists(HKEY_CURRENT_USER, path); }
};

// A key row gives the parent as its path and the key as its name. Only Run and everything below it
// go. The sibling Other and the parent's own value stay, and the backup brings back both Run and
// Deeper.
TEST_F(SearchDeleteTest, KeyMatchDeletesExactlyThatKeyAndItsBackupBringsItBack) {
    machine.setString(HKEY_CURRENT_USER, "Software\\CV\\Run", "App", "c:\\app.exe");
    machine.setString(HKEY_CURRENT_USER, "Software\\CV\\Run\\Deeper", "d", "1");
    machine.setString(HKEY_CURRENT_USER, "Software\\CV", "Keep", "me");
    machine.setString(HKEY_CURRENT_USER, "Software\\CV\\Other", "o", "1");
    // The Yes answer is queued before the delete, because the delete asks for confirmation first.
    machine.prompts().Press(common::PromptButton::Yes);

    std::string backup;
    const search_result row{"HKEY_CURRENT_USER\\Software\\CV", "REG_KEY", "Run", ""};
    EXPECT_EQ(DeleteSearchResult(row, &backup), DeleteOutcome::Deleted);
    EXPECT_FALSE(exists("Software\\CV\\Run"));
    EXPECT_TRUE(exists("Software\\CV\\Other"));
    EXPECT_TRUE(machine.valueExists(HKEY_CURRENT_USER, "Software\\CV", "Keep"));
    ASSERT_FALSE(backup.empty());

    ASSERT_TRUE(backup::RestoreBackupFile(backup));
    EXPECT_TRUE(machine.valueExists(HKEY_CURRENT_USER, "Software\\CV\\Run", "App"));
    EXPECT_TRUE(machine.valueExists(HKEY_CURRENT_USER, "Software\\CV\\Run\\Deeper", "d"));
}

// The two deletes follow each other at once. Different backup names show that the second did not
// overwrite the first, and both restore.
TEST_F(SearchDeleteTest, TwoDeletesInOneSecondKeepTwoBackups) {
    machine.setString(HKEY_CURRENT_USER, "Software\\A", "a", "1");
    machine.setString(HKEY_CURRENT_USER, "Software\\B", "b", "1");
    machine.prompts().Press(common::PromptButton::Yes);
    machine.prompts().Press(common::PromptButton::Yes);
    std::string first, second;
    DeleteSearchResult({"HKEY_CURRENT_USER\\Software", "REG_KEY", "A", ""}, &first);
    DeleteSearchResult({"HKEY_CURRENT_USER\\Software", "REG_KEY", "B", ""}, &second);
    EXPECT_NE(first, second);
    ASSERT_TRUE(backup::RestoreBackupFile(first));
    ASSERT_TRUE(backup::RestoreBackupFile(second));
    EXPECT_TRUE(exists("Software\\A"));
    EXPECT_TRUE(exists("Software\\B"));
}

// Every case must give its outcome, add one new message matching its text, and leave Software\Stay
// in place. Only the first case reaches the confirmation, so only it queues an answer.
TEST_F(SearchDeleteTest, RefusalsLeaveTheRegistryAsItWas) {
    machine.setString(HKEY_CURRENT_USER, "Software\\Stay", "v", "1");
    const struct {
        const char* what;
        search_result row;
        std::vector<common::PromptButton> answers;
        DeleteOutcome outcome;
        std::string message;
    } cases[] = {
        {"No at the confirmation",
         {"HKEY_CURRENT_USER\\Software", "REG_KEY", "Stay", ""},
         {common::PromptButton::No},
         DeleteOutcome::Declined,
         kDeleteConfirmText},
        {"no root name in the path",
         {"HKCU\\Software", "REG_KEY", "Stay", ""},
         {},
         DeleteOutcome::UnknownRoot,
         kDeleteErrorText},
        {"a key that is gone",
         {"HKEY_CURRENT_USER\\Software", "REG_KEY", "Gone", ""},
         {},
         DeleteOutcome::KeyMissing,
         kKeyMissingText},
        {"a value at a root names the root alone",
         {"HKEY_CURRENT_USER", "REG_SZ", "v", "1"},
         {},
         DeleteOutcome::UnknownRoot,
         kDeleteErrorText},
    };
    // Answers are queued per case, so a leftover answer would carry over to the next case.
    for (const auto& c : cases) {
        for (auto a : c.answers)
            machine.prompts().Press(a);
        const std::size_t before = machine.prompts().MessageTexts().size();
        EXPECT_EQ(DeleteSearchResult(c.row), c.outcome) << c.what;
        ASSERT_GT(machine.prompts().MessageTexts().size(), before) << c.what;
        EXPECT_EQ(machine.prompts().MessageTexts().back(), c.message) << c.what;
        EXPECT_TRUE(exists("Software\\Stay")) << c.what;
    }
}

// The write lock is held only inside the block, so it is released before the delete runs. The key
// now grants only KEY_READ, so the delete must report failure and show the error text.
TEST_F(SearchDeleteTest, AKeyThatCannotBeDeletedIsReportedNotClaimed) {
    machine.setString(HKEY_CURRENT_USER, "Software\\Locked", "v", "1");
    {
        auto registry = platform::Registry::current();
        auto lock = registry->lockForWriting();
        registry->currentUserKey().findSubKey("Software")->findSubKey("Locked")->grantedAccess =
            KEY_READ;
    }
    machine.prompts().Press(common::PromptButton::Yes);
    EXPECT_EQ(DeleteSearchResult({"HKEY_CURRENT_USER\\Software", "REG_KEY", "Locked", ""}),
              DeleteOutcome::DeleteFailed);
    EXPECT_TRUE(exists("Software\\Locked"));
    EXPECT_EQ(machine.prompts().MessageTexts().back(), kDeleteErrorText);
}

// A value row deletes the key that holds the value, Holder, and leaves its parent.
TEST_F(SearchDeleteTest, ValueMatchDeletesTheKeyHoldingIt) {
    machine.setString(HKEY_CURRENT_USER, "Software\\Holder", "v", "1");
    machine.prompts().Press(common::PromptButton::Yes);
    EXPECT_EQ(DeleteSearchResult({"HKEY_CURRENT_USER\\Software\\Holder", "REG_SZ", "v", "1"}),
              DeleteOutcome::Deleted);
    EXPECT_FALSE(exists("Software\\Holder"));
    EXPECT_TRUE(exists("Software"));
}

// ---- web search ----

TEST(WebSearch, TextIsPercentEncodedWithSpacesAsPlus) {
    // Menu and tag pick the site. Spaces become +, reserved characters and each non-ASCII byte
    // become %XX in upper case, and "\\" becomes %5C. Empty text gives an empty address, and so
    // does a tag the download menu does not have.
    const struct {
        WebMenu menu;
        int tag;
        std::string text, address;
    } cases[] = {
        {WebMenu::SearchEngines, 2, "two words", "https://www.google.com/search?hl=en&q=two+words"},
        {WebMenu::SearchEngines, 3, "a&b#c%d?e=f",
         "https://www.bing.com/results.aspx?q=a%26b%23c%25d%3Fe%3Df"},
        {WebMenu::SearchEngines, 4, "C:\\x.exe", "https://search.yahoo.com/search?p=C%3A%5Cx.exe"},
        {WebMenu::DownloadPortals, 2, "app",
         "https://download.cnet.com/3120-20-0.html?qt=app&tg=dl-20&sourceid=mozilla-search"},
        {WebMenu::SearchEngines, 1, "\xD0\x96",
         "https://search.aol.com/aolcom/search?invocationType=topsearchbox.webhome&query=%D0%96"},
        {WebMenu::SearchEngines, 2, "", ""},
        {WebMenu::DownloadPortals, 3, "x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebSearchAddress(c.menu, c.tag, c.text), c.address) << c.text;
}

} // namespace
} // namespace lx::tools
