/*
 * Drives TRegistryWatchdog against real keys under HKEY_CURRENT_USER and checks three things: the
 * records it hands to a batch sink, the counter and state it writes to a stats file, and how it
 * arms and winds down. The Watch helper builds a watchdog with a fixed clock, then snapshots each
 * key under its index, arms it and resumes it. A test then only has to change the registry and
 * read records back from the sink. Other tests cover how keys are spread over wait events, which
 * paths stay inactive, progress and abort while arming, and the text form of value data.
 */
#include "Common/EngineFixture.h"
#include "Common/StatKeys.h"
#include "Common/shared_temp_dir.h"
#include "WatchdogFixture.h"
#include "tools/RegistryWatchdog.h"

#include <gtest/gtest.h>

namespace lx::tools {
namespace {

using common::test::TestRegistry;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

// kMon is the path relative to HKEY_CURRENT_USER used to write; kMonPath is the full form handed
// to the watchdog, and records report it.
const std::string kMon = "Software\\Mon";
const std::string kMonPath = "HKEY_CURRENT_USER\\Software\\Mon";

// Creates the key if it is missing, then writes a four-byte DWORD; a failed ASSERT returns from
// this helper only, so the calling test keeps running.
void setDword(HKEY root, const std::string& path, const std::string& name, DWORD v) {
    HKEY h = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
        ERROR_SUCCESS);
    RegSetValueExA(h, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    RegCloseKey(h);
}

// Removes one value from an existing key under HKEY_CURRENT_USER, expecting both the open and the
// delete to succeed.
void deleteValue(const std::string& path, const std::string& name) {
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(h, name.c_str()), ERROR_SUCCESS);
    RegCloseKey(h);
}

// Members are built in declaration order, so the temp dir, clock and sink exist before the
// watchdog that is given the sink's handler and the stats path.
struct Watch {
    testing::SharedTempDir dir;
    test::FixedClock clock;
    test::BatchSink sink;
    TRegistryWatchdog dog;
    // Each key is snapshotted under its position in the list before Arm, and Resume comes last, so
    // the baseline is taken before any change the test makes.
    explicit Watch(const V& keys)
        : dog(static_cast<int>(keys.size()), nullptr, sink.handler(),
              common::StatFile(dir / "stats.ini"), clock) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            dog.Snapshot(keys[i], static_cast<int>(i));
        EXPECT_TRUE(dog.Arm());
        dog.Resume();
    }
    // Opens a StatFile on the same stats.ini the watchdog writes, so each call reads what has been
    // written so far.
    common::StatFile stats() const { return common::StatFile(dir / "stats.ini"); }
};

TEST(RegistryWatchdog, RecordsEachKindOfChange) {
    // Each case may prepare the key before the watch starts, then makes its change after. A
    // changed record carries the value's full path, then the new data and the old data. Added and
    // deleted records carry the key path and the name, and only a delete carries the old data.
    const struct {
        const char* what;
        std::function<void(TestRegistry&)> before, change;
        V records; // kind, line 3, line 4, line 5 per record
    } cases[] = {
        {"value added",
         {},
         [](TestRegistry& r) { r.str(HKEY_CURRENT_USER, kMon, "a", "x"); },
         V{"Value added", kMonPath, "a", ""}},
        {"value changed", [](TestRegistry& r) { r.str(HKEY_CURRENT_USER, kMon, "a", "x"); },
         [](TestRegistry& r) { r.str(HKEY_CURRENT_USER, kMon, "a", "y"); },
         V{"Value changed", kMonPath + "\\a", "y", "x"}},
        {"DWORD changed", [](TestRegistry&) { setDword(HKEY_CURRENT_USER, kMon, "d", 1); },
         [](TestRegistry&) { setDword(HKEY_CURRENT_USER, kMon, "d", 2); },
         V{"Value changed", kMonPath + "\\d", "0x02000000", "0x01000000"}},
        {"value deleted", [](TestRegistry& r) { r.str(HKEY_CURRENT_USER, kMon, "a", "old"); },
         [](TestRegistry&) { deleteValue(kMon, "a"); }, V{"Value deleted", kMonPath, "a", "old"}},
        {"sub-key added",
         {},
         [](TestRegistry& r) { r.key(HKEY_CURRENT_USER, kMon + "\\Sub"); },
         V{"Key added", kMonPath, "Sub", ""}},
        {"sub-key deleted", [](TestRegistry& r) { r.key(HKEY_CURRENT_USER, kMon + "\\Sub"); },
         [](TestRegistry&) {
             EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, (kMon + "\\Sub").c_str()), ERROR_SUCCESS);
         },
         V{"Key deleted", kMonPath, "Sub", ""}},
        {"monitored key deleted",
         {},
         [](TestRegistry&) {
             EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kMon.c_str()), ERROR_SUCCESS);
         },
         V{"Key deleted", kMonPath, "", ""}},
        {"same data rewritten, then another value",
         [](TestRegistry& r) { r.str(HKEY_CURRENT_USER, kMon, "a", "x"); },
         [](TestRegistry& r) {
             r.str(HKEY_CURRENT_USER, kMon, "a", "x");
             // The pause keeps the two writes apart, so the single expected record shows that
             // rewriting identical data produced none.
             std::this_thread::sleep_for(300ms);
             r.str(HKEY_CURRENT_USER, kMon, "b", "z");
         },
         V{"Value added", kMonPath, "b", ""}},
        {"two levels down is not seen, one level is",
         [](TestRegistry& r) { r.key(HKEY_CURRENT_USER, kMon + "\\Sub"); },
         [](TestRegistry& r) {
             // A key under Sub is two levels below the watched key and yields no record; the later
             // Sub2, one level down, is the only one reported.
             r.key(HKEY_CURRENT_USER, kMon + "\\Sub\\Deep");
             std::this_thread::sleep_for(300ms);
             r.key(HKEY_CURRENT_USER, kMon + "\\Sub2");
         },
         V{"Key added", kMonPath, "Sub2", ""}},
    };
    // Each case gets a new TestRegistry, and the watched key exists before Watch is built, so the
    // snapshot sees it.
    for (const auto& c : cases) {
        TestRegistry reg;
        reg.key(HKEY_CURRENT_USER, kMon);
        if (c.before)
            c.before(reg);
        Watch watch({kMonPath});
        c.change(reg);
        // Waits up to three seconds for one record; the batch read right after uses a zero wait
        // and just takes what has already arrived.
        EXPECT_EQ(watch.sink.records(1, 3s), c.records) << c.what;
        const auto batches = watch.sink.wait(1, 0ms);
        ASSERT_EQ(batches.size(), 1u) << c.what;
        // The first field of a batch is the fixed clock's time in its formatted form, not the wall
        // clock.
        EXPECT_EQ(batches[0][0], "3/4/2026 1:05:06 PM") << c.what;
        // Every case, including a deletion or a change that yields no record of its own, must
        // count as exactly one monitored event.
        EXPECT_EQ(watch.stats().StatReadInt(common::LUMIVEX_MAIN_SECTION,
                                            common::LX_REGMON_EVENTS_MONITORED_COUNT, 0),
                  1)
            << c.what;
    }
}

TEST(RegistryWatchdog, DeletedOnlyKeyEndsTheWatchAndClearsTheState) {
    TestRegistry reg;
    reg.key(HKEY_CURRENT_USER, kMon);
    Watch watch({kMonPath});
    // Polls for up to 100 × 10 ms = 1 s until the watchdog reports itself enabled.
    for (int i = 0;
         i < 100 && watch.stats().StatReadText(common::LUMIVEX_MAIN_SECTION,
                                               common::LX_REGMON_STATE_ENABLED, "") != "1";
         ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(watch.stats().StatReadText(common::LUMIVEX_MAIN_SECTION,
                                         common::LX_REGMON_STATE_ENABLED, ""),
              "1");
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kMon.c_str()), ERROR_SUCCESS);
    // Waits for the deletion's batch before looking for the watch to end.
    watch.sink.wait(1, 3s);
    // Polls up to 300 × 10 ms = 3 s; once the only key is gone, no key stays active and the
    // enabled state drops to "0".
    for (int i = 0; i < 300 && !watch.dog.Finished(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(watch.dog.Finished());
    EXPECT_EQ(watch.dog.ActiveCount(), 0);
    EXPECT_EQ(watch.stats().StatReadText(common::LUMIVEX_MAIN_SECTION,
                                         common::LX_REGMON_STATE_ENABLED, ""),
              "0");
}

TEST(RegistryWatchdog, KeysShareEventsBeyondSixtyFour) {
    const struct {
        int keys, perEvent, events;
    } cases[] = {{1, 1, 1},    {64, 1, 64},  {65, 2, 33}, {100, 2, 50},
                 {128, 2, 64}, {129, 3, 43}, {500, 8, 63}};
    for (const auto& c : cases) {
        EXPECT_EQ(KeysPerEvent(c.keys), c.perEvent) << c.keys;
        EXPECT_EQ(EventCountFor(c.keys), c.events) << c.keys;
    }

    // 65 keys on 33 events: keys 0 and 1 share event 0, and a change to key 1 reports key 1 only.
    TestRegistry reg;
    V keys;
    for (int i = 0; i < 65; ++i) {
        reg.key(HKEY_CURRENT_USER, "Software\\K" + std::to_string(i));
        keys.push_back("HKEY_CURRENT_USER\\Software\\K" + std::to_string(i));
    }
    Watch watch(keys);
    EXPECT_EQ(watch.dog.EventCount(), 33);
    // Key i maps to event i / per-event, so keys 0 and 1 share event 0 and key 64 lands on 64 / 2
    // = 32.
    EXPECT_EQ(watch.dog.EventOf(0), 0);
    EXPECT_EQ(watch.dog.EventOf(1), 0);
    EXPECT_EQ(watch.dog.EventOf(64), 32);
    reg.str(HKEY_CURRENT_USER, "Software\\K1", "v", "1");
    // Even though key 0 shares the event, the record names only key 1; the second read returns
    // both records in order.
    EXPECT_EQ(watch.sink.records(1, 3s), (V{"Value added", keys[1], "v", ""}));
    reg.str(HKEY_CURRENT_USER, "Software\\K64", "w", "2");
    EXPECT_EQ(watch.sink.records(2, 3s),
              (V{"Value added", keys[1], "v", "", "Value added", keys[64], "w", ""}));
}

TEST(RegistryWatchdog, KeysThatCannotBeOpenedAreInactive) {
    TestRegistry reg;
    reg.key(HKEY_CURRENT_USER, kMon);
    // Only the last path opens: a lower-case root, an unknown root, an empty path, a missing key
    // and a 70000-character path all stay inactive, so the change is reported under kMonPath.
    Watch watch({"hkey_current_user\\Software\\Mon", "HKEY_NOWHERE\\x", "",
                 "HKEY_CURRENT_USER\\Missing", "HKEY_CURRENT_USER\\" + std::string(70000, 'k'),
                 kMonPath});
    EXPECT_EQ(watch.dog.ActiveCount(), 1);
    reg.str(HKEY_CURRENT_USER, kMon, "a", "x");
    EXPECT_EQ(watch.sink.records(1, 3s), (V{"Value added", kMonPath, "a", ""}));
}

TEST(RegistryWatchdog, ArmingShowsProgressEveryHundredKeysAndHonoursAbort) {
    TestRegistry reg;
    reg.key(HKEY_CURRENT_USER, kMon);
    V texts;
    int pumps = 0;
    bool abort = false;
    // Callbacks in order: whether to abort, a progress text, and a pump of pending events.
    MonitorProgress progress{[&] { return abort; },
                             [&](const std::string& t) { texts.push_back(t); }, [&] { ++pumps; }};
    testing::SharedTempDir dir;
    {
        TRegistryWatchdog dog(250, &progress, {}, common::StatFile(dir / "s.ini"));
        for (int i = 0; i < 250; ++i)
            dog.Snapshot(kMonPath, i);
        EXPECT_TRUE(dog.Arm());
    }
    // 250 keys give three texts and three pumps, one for each started hundred.
    EXPECT_EQ(pumps, 3);
    ASSERT_EQ(texts.size(), 3u);
    // The progress text puts a space after each backslash of the key path.
    EXPECT_EQ(texts[0], std::string(kArmingText) + "HKEY_CURRENT_USER\\ Software\\ Mon");

    // With abort reporting true, Arm gives up and returns false.
    abort = true;
    TRegistryWatchdog dog(2, &progress, {}, common::StatFile(dir / "s.ini"));
    dog.Snapshot(kMonPath, 0);
    dog.Snapshot(kMonPath, 1);
    EXPECT_FALSE(dog.Arm());
}

TEST(RegistryWatchdog, DataTexts) {
    const struct {
        DWORD type;
        std::string bytes, text;
    } cases[] = {
        {REG_SZ, std::string("abc\0", 4), "abc"},
        {REG_SZ, "", ""},
        {REG_DWORD, std::string("\x01\x00\x00\x00", 4), "0x01000000"},
        {REG_EXPAND_SZ, std::string("%\0", 2), "0x2500"},
        {REG_BINARY, "\xAB\xff", "0xABFF"},
    };
    // String data drops its terminator. DWORD, expand-string and binary data come out as
    // upper-case hex of the bytes in stored order, so the DWORD 1 reads 0x01000000.
    for (const auto& c : cases)
        EXPECT_EQ(ValueDataText(c.type, c.bytes), c.text) << c.text;
}

} // namespace
} // namespace lx::tools
