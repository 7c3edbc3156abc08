#include "Common/SharedMonitorEvents.h"
#include "shared_temp_dir.h"

#include <gtest/gtest.h>
#include <thread>

namespace lx::common {
namespace {

using testing::ReadBytes;
using testing::SharedTempDir;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

TEST(SharedMonitorEvents, LoadAppendRemoveSave) {
    SharedTempDir dir;
    WriteBytes(dir / "monitor.dat", "r1a\r\nr1b\r\nr2a\nr2b\r\n");
    SharedMonitorEvents events;
    ASSERT_TRUE(events.LoadFromFile(dir / "monitor.dat"));
    EXPECT_EQ(events.Lines(), (Lines{"r1a", "r1b", "r2a", "r2b"}));

    events.Append({"r3a", "r3b"});
    events.RemoveLines({3, 0, 2, 99, 0});
    EXPECT_EQ(events.Lines(), (Lines{"r1b", "r3a", "r3b"}));

    ASSERT_TRUE(events.SaveToFile(dir / "monitor.dat"));
    EXPECT_EQ(ReadBytes(dir / "monitor.dat"), "r1b\r\nr3a\r\nr3b\r\n");
}

TEST(SharedMonitorEvents, MissingFileLeavesListAsItWas) {
    SharedTempDir dir;
    SharedMonitorEvents events;
    events.Append({"kept"});
    EXPECT_FALSE(events.LoadFromFile(dir / "monitor.dat"));
    EXPECT_EQ(events.Lines(), Lines{"kept"});
    events.Clear();
    EXPECT_EQ(events.Count(), 0u);
}

TEST(SharedMonitorEvents, BatchesAppendedFromSeveralThreadsStayWhole) {
    SharedMonitorEvents events;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&events, t] {
            const std::string id = std::to_string(t);
            for (int i = 0; i < 200; ++i)
                events.Append({id, id, id, id, id});
        });
    for (auto& t : threads)
        t.join();
    const auto lines = events.Lines();
    ASSERT_EQ(lines.size(), 4u * 200u * 5u);
    for (std::size_t i = 0; i < lines.size(); i += 5)
        for (std::size_t j = 1; j < 5; ++j)
            ASSERT_EQ(lines[i + j], lines[i]) << "batch at " << i << " was interleaved";
}

} // namespace
} // namespace lx::common
