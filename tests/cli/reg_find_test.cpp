/*
 * Runs the CLI's "reg query /f" search and its registry monitor on a machine made by the
 * CliMachineTest fixture, checking output text and exit codes against reg.exe's. Each TEST_F first
 * writes keys with "reg add" through run(), then passes its case table through the same run() and
 * compares the Outcome's rc, out and err. monitorRecordLine is tested as a pure function on one
 * record. runMonitor is tested live, with a callback that changes a value while the monitor
 * watches.
 */
#include "CliMachineTest.h"
#include "cli/Cli.h"
#include "cli/MonitorCommand.h"
#include "platform/machine/Machine.h"
#include "platform/win32/RegistryApi.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using lx::platform::Machine;
using lx::platform::MachineArch;

namespace {

using lx::cli::test::CliMachineTest;
using lx::cli::test::Outcome;

// Sets the inherited answer_ in the constructor, which gtest runs before SetUp, so the flag is
// already true when the base fixture's SetUp and every test here run.
class RegFindTest : public CliMachineTest {
protected:
    RegFindTest() { answer_ = true; }
};

// The expected texts follow reg.exe's layout for a search: a blank line first; per key whose
// values match, the key, its matching values indented by four blanks with the fields four
// blanks apart, and a blank line; each matching sub-key name as its full path on a line of its
// own; the closing count line.
TEST_F(RegFindTest, OutputHasRegExeLayout) {
    // The tree searched below: App holds three values plus the sub-keys Run (default value "RUN
    // here") and RunOnce (no values); Tools holds one REG_EXPAND_SZ value named "run".
    run({"reg", "add", "HKCU\\Soft\\App", "/v", "Path", "/d", "C:\\Apps\\run.exe", "/f"});
    // 26 stored as a DWORD is printed in reg.exe's form as 0x1a, which is what the sixth case
    // searches for.
    run({"reg", "add", "HKCU\\Soft\\App", "/v", "Level", "/t", "REG_DWORD", "/d", "26", "/f"});
    run({"reg", "add", "HKCU\\Soft\\App", "/v", "Other", "/d", "nothing", "/f"});
    run({"reg", "add", "HKCU\\Soft\\App\\Run", "/ve", "/d", "RUN here", "/f"});
    run({"reg", "add", "HKCU\\Soft\\App\\RunOnce", "/f"});
    run({"reg", "add", "HKCU\\Soft\\Tools", "/v", "run", "/t", "REG_EXPAND_SZ", "/d", "%X%", "/f"});

    // Worked counts: without /s only App's own values and direct sub-keys are searched, so Run's
    // default data "RUN here" is not reached and the matches are Path's data, Run and RunOnce, 3
    // in all. With /e /c, "Run" matches the key Run only, not RunOnce, the value "run" or the data
    // "RUN here".
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"keys, value names and data, one level",
         {"HKCU\\Soft\\App", "/f", "run"},
         "\n"
         "HKEY_CURRENT_USER\\Soft\\App\n"
         "    Path    REG_SZ    C:\\Apps\\run.exe\n"
         "\n"
         "HKEY_CURRENT_USER\\Soft\\App\\Run\n"
         "HKEY_CURRENT_USER\\Soft\\App\\RunOnce\n"
         "End of search: 3 match(es) found.\n"},
        {"keys only, every level",
         {"HKCU\\Soft", "/f", "run", "/k", "/s"},
         "\n"
         "HKEY_CURRENT_USER\\Soft\\App\\Run\n"
         "HKEY_CURRENT_USER\\Soft\\App\\RunOnce\n"
         "End of search: 2 match(es) found.\n"},
        {"exact and case-sensitive",
         {"HKCU\\Soft", "/f", "Run", "/e", "/c", "/s"},
         "\n"
         "HKEY_CURRENT_USER\\Soft\\App\\Run\n"
         "End of search: 1 match(es) found.\n"},
        {"data only, every level, default value shown as (Default)",
         {"HKCU\\Soft", "/f", "RUN", "/d", "/s"},
         "\n"
         "HKEY_CURRENT_USER\\Soft\\App\n"
         "    Path    REG_SZ    C:\\Apps\\run.exe\n"
         "\n"
         "HKEY_CURRENT_USER\\Soft\\App\\Run\n"
         "    (Default)    REG_SZ    RUN here\n"
         "\n"
         "End of search: 2 match(es) found.\n"},
        {"value names of one type",
         {"HKCU\\Soft", "/f", "run", "/v", "/s", "/t", "REG_EXPAND_SZ"},
         "\n"
         "HKEY_CURRENT_USER\\Soft\\Tools\n"
         "    run    REG_EXPAND_SZ    %X%\n"
         "\n"
         "End of search: 1 match(es) found.\n"},
        {"a DWORD's data as reg.exe shows it",
         {"HKCU\\Soft\\App", "/f", "0x1a", "/d"},
         "\n"
         "HKEY_CURRENT_USER\\Soft\\App\n"
         "    Level    REG_DWORD    0x1a\n"
         "\n"
         "End of search: 1 match(es) found.\n"},
        {"regular-expression characters are literal",
         {"HKCU\\Soft", "/f", ".*", "/s"},
         "\n"
         "End of search: 0 match(es) found.\n"},
    };
    // Each case is "reg query" plus its own arguments; a search that matches nothing still exits
    // 0, as the ".*" case shows.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"reg", "query"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.rc, 0) << c.what;
        EXPECT_EQ(o.out, c.out) << c.what;
    }
}

// Each refusal exits 1 with reg.exe's message on err: a missing key, /f with no search text, an
// unknown /t type and an unknown root key. args[2], the key, labels each failure.
TEST_F(RegFindTest, BadInputIsRefusedAsRegExeDoes) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"reg", "query", "HKCU\\Nope", "/f", "x"},
         "ERROR: The system was unable to find the specified registry key or value.\n"},
        {{"reg", "query", "HKCU", "/f"},
         "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
        {{"reg", "query", "HKCU", "/f", "x", "/t", "REG_NOPE"},
         "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
        {{"reg", "query", "HKXX", "/f", "x"},
         "ERROR: Invalid key name.\nType \"REG QUERY /?\" for usage.\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.rc, 1) << c.args[2];
        EXPECT_EQ(o.err, c.err) << c.args[2];
    }
}

// The text form joins the fields with tabs and writes CR, LF and tab as the escapes \r, \n and \t,
// leaving backslashes and quotes alone. The JSON form names the five fields time, action, path,
// value and old, and also escapes backslashes and quotes.
TEST(MonitorRecordLine, OneLinePerRecordInBothForms) {
    const std::vector<std::string> record = {"1/2/2026 3:04:05 PM", "Value changed",
                                             "HKEY_CURRENT_USER\\K\\v", "new\r\nline",
                                             "old\t\"q\""};
    EXPECT_EQ(
        lx::cli::monitorRecordLine(record, false),
        "1/2/2026 3:04:05 PM\tValue changed\tHKEY_CURRENT_USER\\K\\v\tnew\\r\\nline\told\\t\"q\"");
    EXPECT_EQ(lx::cli::monitorRecordLine(record, true),
              "{\"time\":\"1/2/2026 3:04:05 PM\",\"action\":\"Value changed\","
              "\"path\":\"HKEY_CURRENT_USER\\\\K\\\\v\",\"value\":\"new\\r\\nline\","
              "\"old\":\"old\\t\\\"q\\\"\"}");
}

TEST_F(RegFindTest, MonitorPrintsChangesUntilTold) {
    std::string error;
    // The machine at dir_ is opened before the Reg* calls and held in machine until the test ends;
    // a failed open stops the test and prints the text open put in error.
    auto machine = Machine::open(dir_, lx::platform::MachineOptions{}, error);
    ASSERT_TRUE(machine) << error;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Watch", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              0);
    std::ostringstream out, err;
    lx::cli::Console io{out, err, {}};
    // The callback runs while the monitor watches. It adds value v with 2 bytes ("x" and its
    // terminating NUL), then polls up to 300 times at 10 ms, about 3 s, until the monitor has
    // written output.
    const int rc = lx::cli::runMonitor({"HKCU\\Software\\Watch", "--json"}, io, [&] {
        RegSetValueExA(h, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
        for (int i = 0; i < 300 && out.str().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // Closed only after runMonitor returns, because the callback still uses h.
    RegCloseKey(h);
    EXPECT_EQ(rc, 0);
    const std::string text = out.str();
    EXPECT_NE(
        text.find("\"action\":\"Value added\",\"path\":\"HKEY_CURRENT_USER\\\\Software\\\\Watch\","
                  "\"value\":\"v\""),
        std::string::npos)
        << text;
    // Exactly one newline means the single change produced one JSON record and nothing else.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);

    std::ostringstream out2, err2;
    lx::cli::Console io2{out2, err2, {}};
    // A key that does not exist exits 1; an argument that is not a key name at all exits 2.
    EXPECT_EQ(lx::cli::runMonitor({"HKCU\\Software\\Missing"}, io2, [] {}), 1);
    EXPECT_EQ(lx::cli::runMonitor({"NotAKey"}, io2, [] {}), 2);
}

} // namespace
