#include "Common/StatFile.h"
#include "Common/StatFileName.h"
#include "Common/StatKeys.h"
#include "shared_temp_dir.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace lx::common {
namespace {

using testing::ReadBytes;
using testing::SharedTempDir;
using testing::WriteBytes;

class FixedClock final : public LocalClock {
public:
    explicit FixedClock(LocalTime t) : t_(t) {}
    LocalTime Now() const override { return t_; }

private:
    LocalTime t_;
};

constexpr std::string_view S = LUMIVEX_MAIN_SECTION;

TEST(StatFile, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    SharedTempDir dir;
    const StatFile stats(dir / "LUMIVEX.INI");
    EXPECT_EQ(stats.StatReadText(S, NEXT_SCAN_TIME, "Never"), "Never");
    EXPECT_EQ(stats.StatReadInt(S, FOUND_ERRORS_COUNT, 5), 5);
    EXPECT_TRUE(stats.StatReadBool(S, kSectionStatKeys[0], true));
    EXPECT_FALSE(std::filesystem::exists(stats.Path()));

    ASSERT_TRUE(stats.StatWriteBool(S, LX_REGMON_STATE_ENABLED, true));
    EXPECT_EQ(ReadBytes(stats.Path()), "[LUMIVEX_MAIN_SECTION]\r\nLX_REGMON_STATE_ENABLED=1\r\n");
    EXPECT_TRUE(stats.StatReadBool(S, LX_REGMON_STATE_ENABLED, false));
}

TEST(StatFile, ReadFormsOfStoredTexts) {
    const struct {
        const char* stored;
        std::int64_t asInt; // read with default -1
        bool asBool;        // read with default true
        const char* asText;
    } cases[] = {
        {"42", 42, true, "42"},
        {"  -7 ", -7, true, "-7"},
        {"0x1F", 31, true, "0x1F"},
        {"0XfF", 255, true, "0XfF"},
        {"'13'", 13, true, "13"},
        {"0", 0, false, "0"},
        {"12abc", -1, true, "12abc"},
        {"0x", -1, true, "0x"},
        {"0x-5", -1, true, "0x-5"},
        {"", -1, true, ""},
        {"99999999999999999999", -1, true, "99999999999999999999"},
        {"'12/25/2012 10:05'", -1, true, "12/25/2012 10:05"},
    };
    SharedTempDir dir;
    const StatFile stats(dir / "LUMIVEX.INI");
    for (const auto& c : cases) {
        WriteBytes(stats.Path(), std::string("[LUMIVEX_MAIN_SECTION]\r\nK=") + c.stored + "\r\n");
        EXPECT_EQ(stats.StatReadInt(S, "K", -1), c.asInt) << c.stored;
        EXPECT_EQ(stats.StatReadBool(S, "K", true), c.asBool) << c.stored;
        EXPECT_EQ(stats.StatReadText(S, "K", "default"), c.asText) << c.stored;
    }
}

TEST(StatFile, IncrementAddsToStoredCounterAndStartsFromZero) {
    SharedTempDir dir;
    const StatFile stats(dir / "LUMIVEX.INI");
    ASSERT_TRUE(stats.StatIncrement(FOUND_ERRORS_COUNT, 12));
    ASSERT_TRUE(stats.StatIncrement(FOUND_ERRORS_COUNT, 30));
    EXPECT_EQ(stats.StatReadInt(S, FOUND_ERRORS_COUNT, 0), 42);

    // A garbled counter restarts from 0 instead of failing.
    ASSERT_TRUE(stats.StatWriteText(S, FIXED_ERRORS_COUNT, "lots"));
    ASSERT_TRUE(stats.StatIncrement(FIXED_ERRORS_COUNT, 1));
    EXPECT_EQ(stats.StatReadInt(S, FIXED_ERRORS_COUNT, -1), 1);
    EXPECT_EQ(stats.StatReadInt(S, FOUND_ERRORS_COUNT, 0), 42);
}

TEST(StatFile, ConcurrentIncrementsAndWritesLoseNothing) {
    SharedTempDir dir;
    const StatFile stats(dir / "LUMIVEX.INI");
    constexpr int kPerThread = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i)
                stats.StatIncrement(LX_REGMON_EVENTS_COUNT, 1);
        });
    threads.emplace_back([&] {
        for (int i = 0; i < kPerThread; ++i)
            stats.StatWriteInt(S, LX_REGMON_EVENTS_MONITORED_COUNT, i);
    });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(stats.StatReadInt(S, LX_REGMON_EVENTS_COUNT, 0), 3 * kPerThread);
    EXPECT_EQ(stats.StatReadInt(S, LX_REGMON_EVENTS_MONITORED_COUNT, 0), kPerThread - 1);
}

TEST(StatFile, RecordNowWritesTheQuotedTimeThatReadsBackUnquoted) {
    SharedTempDir dir;
    using namespace std::chrono;
    const FixedClock clock(local_days{year{2012} / 12 / 25} + hours{10} + minutes{5} + seconds{59});
    const StatFile stats(dir / "LUMIVEX.INI", clock);
    ASSERT_TRUE(stats.StatRecordNow(LAST_SCAN_TIME));
    EXPECT_NE(ReadBytes(stats.Path()).find("LAST_SCAN_TIME='12/25/2012 10:05'\r\n"),
              std::string::npos);
    EXPECT_EQ(stats.StatReadText(S, LAST_SCAN_TIME, "Never"), "12/25/2012 10:05");
}

TEST(StatFile, GarbledFilesReadDefaultsAndStillTakeWrites) {
    using namespace std::string_literals;
    std::string binary;
    for (int i = 0; i < 70000; ++i)
        binary.push_back(static_cast<char>(i % 251));
    const std::string cases[] = {
        binary,
        "[OTHER_SECTION]\r\nFOUND_ERRORS_COUNT=9\r\n",
        "FOUND_ERRORS_COUNT=9\r\n", // no section at all
        "[LUMIVEX_MAIN_SECTION]\r\n" + std::string(1 << 20, 'x') + "\r\n",
        "[LUMIVEX_MAIN_SECTION\0]\r\nFOUND_ERRORS_COUNT=9"s,
    };
    SharedTempDir dir;
    const StatFile stats(dir / "LUMIVEX.INI");
    for (const auto& content : cases) {
        WriteBytes(stats.Path(), content);
        EXPECT_EQ(stats.StatReadInt(S, FOUND_ERRORS_COUNT, 0), 0);
        EXPECT_EQ(stats.StatReadText(S, NEXT_SCAN_TIME, "Never"), "Never");
        ASSERT_TRUE(stats.StatIncrement(FOUND_ERRORS_COUNT, 2));
        EXPECT_EQ(stats.StatReadInt(S, FOUND_ERRORS_COUNT, 0), 2);
    }
}

TEST(StatFile, WriteFailureIsReportedAndKeepsNothingHalfWritten) {
    SharedTempDir dir;
    const StatFile inMissingFolder(dir / "no-such-folder" / "LUMIVEX.INI");
    EXPECT_FALSE(inMissingFolder.StatWriteInt(S, FOUND_ERRORS_COUNT, 1));
    EXPECT_FALSE(inMissingFolder.StatIncrement(FOUND_ERRORS_COUNT, 1));

    std::filesystem::create_directory(dir / "folder.ini");
    const StatFile onFolder(dir / "folder.ini");
    EXPECT_FALSE(onFolder.StatWriteInt(S, FOUND_ERRORS_COUNT, 1));
    EXPECT_EQ(onFolder.StatReadInt(S, FOUND_ERRORS_COUNT, 3), 3);
}

TEST(StatFileName, DerivedFromModulePath) {
    const struct {
        const char* module;
        const char* stats;
    } cases[] = {
        {R"(C:\Program Files (x86)\Nordavin\Lumivex\Lumivex.exe)",
         R"(C:\PROGRAM FILES (X86)\NORDAVIN\LUMIVEX\LUMIVEX.INI)"},
        {R"(C:\Tools\lumivex.EXE)", R"(C:\TOOLS\LUMIVEX.INI)"},
        // A folder holding ".exe" stays as it is, so the file is not sought in a missing folder.
        {R"(D:\setup.exe.d\Lumivex.exe)", R"(D:\SETUP.EXE.D\LUMIVEX.INI)"},
        // Without ".EXE" the statistics file must not be the module itself.
        {R"(C:\Apps\Lumivex)", R"(C:\APPS\LUMIVEX.INI)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatFileNameFromModulePath(c.module), c.stats) << c.module;
}

} // namespace
} // namespace lx::common
