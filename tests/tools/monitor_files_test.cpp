/*
 * Tests the monitor's file helpers: how log lines that hold line breaks are stored, how the change
 * log is read back in five-line records while torn or foreign tails are dropped, and how the list
 * of watched keys is read and written. Each helper is tested through its stored bytes, so a change
 * in format shows at once.
 */
#include "Common/shared_temp_dir.h"
#include "tools/MonitorFiles.h"

#include <gtest/gtest.h>

namespace lx::tools {
namespace {

using lx::testing::ReadBytes;
using lx::testing::SharedTempDir;
using lx::testing::WriteBytes;

// The cases show the rule: a line with no CR or LF is stored as it is, even with % in it. A line
// with a break, or one that already starts with "%%", gets a "%%" mark, and then CR, LF and %
// become %0D, %0A and %25. For example, "lone\nfeed and 50%" is stored as "%%lone%0Afeed and
// 50%25".
TEST(MonitorLog, LinesWithBreaksStayOneLineAndReadBackTheSame) {
    const struct {
        std::string text;
        std::string stored;
    } cases[] = {
        {"plain C:\\path %TEMP% 100%", "plain C:\\path %TEMP% 100%"},
        {"two\r\nlines", "%%two%0D%0Alines"},
        {"lone\nfeed and 50%", "%%lone%0Afeed and 50%25"},
        {"%%starts with the mark", "%%%25%25starts with the mark"},
        {"\r", "%%%0D"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeLogLine(c.text), c.stored) << c.text;
        EXPECT_EQ(DecodeLogLine(c.stored), c.text) << c.stored;
    }

    SharedTempDir dir;
    // The five lines are one record, and two of them hold breaks. Exactly five newlines in the
    // file prove that every encoded line took one line.
    std::vector<std::string> lines = {"1/2/2026 1:00:00 PM", "Value changed",
                                      "HKEY_CURRENT_USER\\K\\v", "new\r\ntext\n", "old\rtext"};
    ASSERT_TRUE(WriteMonitorLog(dir / "monitor.dat", lines));
    const std::string bytes = ReadBytes(dir / "monitor.dat");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 5);
    std::vector<std::string> back;
    ASSERT_TRUE(ReadMonitorLog(dir / "monitor.dat", back));
    EXPECT_EQ(back, lines);
}

// Reading keeps only whole five-line records. Twelve lines give ten, two lines of foreign bytes
// give none, and LF-only endings are still read as five lines. Reading replaces the "stale" entry
// rather than appending to it, and it never rewrites the file. A missing file is the only case
// here that returns false.
TEST(MonitorLog, TornOrForeignFilesGiveTheirWholeRecordsAndStayUntouched) {
    SharedTempDir dir;
    const struct {
        const char* what;
        std::string bytes;
        std::size_t lines;
    } cases[] = {
        {"two records and a torn third", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl",
         10},
        {"foreign bytes", std::string("\x00\xff\x01garbage\n%%zz%\n", 17), 0},
        {"LF endings", "1\n2\n3\n4\n5\n", 5},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        WriteBytes(dir / "monitor.dat", c.bytes);
        // Prefilled so the size check also proves the old contents were cleared.
        std::vector<std::string> lines{"stale"};
        ASSERT_TRUE(ReadMonitorLog(dir / "monitor.dat", lines)) << c.what;
        EXPECT_EQ(lines.size(), c.lines) << c.what;
        EXPECT_EQ(ReadBytes(dir / "monitor.dat"), c.bytes) << c.what;
    }
    std::vector<std::string> lines;
    EXPECT_FALSE(ReadMonitorLog(dir / "missing.dat", lines));
}

// Reading the key list drops empty and blank lines only. Keys in lower case, keys under unknown
// roots, LF endings and a key of 100000 characters all come back as written. A missing file gives
// an empty list, and writing puts CRLF after every key, the last one included.
TEST(MonitorKeys, BadLinesAreReadWithoutTrouble) {
    SharedTempDir dir;
    const std::string longLine = "HKEY_CURRENT_USER\\" + std::string(100000, 'k');
    WriteBytes(dir / "regmonitor.dat",
               "HKEY_CURRENT_USER\\Software\r\n\r\n   \r\nhkey_current_user\\x\r\n"
               "HKEY_NOWHERE\\y\n" +
                   longLine + "\r\n");
    EXPECT_EQ(ReadMonitorKeys(dir / "regmonitor.dat"),
              (std::vector<std::string>{"HKEY_CURRENT_USER\\Software", "hkey_current_user\\x",
                                        "HKEY_NOWHERE\\y", longLine}));
    EXPECT_TRUE(ReadMonitorKeys(dir / "none.dat").empty());

    ASSERT_TRUE(WriteMonitorKeys(dir / "out.dat", {"HKEY_USERS", "HKEY_CURRENT_USER\\A"}));
    EXPECT_EQ(ReadBytes(dir / "out.dat"), "HKEY_USERS\r\nHKEY_CURRENT_USER\\A\r\n");
}

} // namespace
} // namespace lx::tools
