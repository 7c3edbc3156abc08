// TInfoThread: rows handed over one by one, in order, on the dispatcher's thread; a stop ends
// the hand-over even while the thread waits in a callback.

#include "Common/QueuedDispatcher.h"
#include "manager/UninstallInfoThread.h"
#include "manager/UninstallTestMachine.h"

#include <gtest/gtest.h>

namespace lx::manager {
namespace {

using test::UninstallTestMachine;

// Builds count entries with folders C:\Apps\A0, C:\Apps\A1 and so on; odd rows get a stored size
// of 2048 and even rows 0, so the two tests see both a stored and an absent size.
std::vector<TUninstallEntry> Entries(int count) {
    std::vector<TUninstallEntry> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries[static_cast<std::size_t>(i)].InstallLocation = "C:\\Apps\\A" + std::to_string(i);
        entries[static_cast<std::size_t>(i)].EstimatedSize = i % 2 ? 2048 : 0;
    }
    return entries;
}

TEST(UninstallInfoThread, RowsInOrderOnTheUserInterfaceThreadThenTheEnd) {
    UninstallTestMachine m(false);
    m.writeFile("C:\\Apps\\A0\\a.bin", std::string(100, 'a'));
    m.writeFile("C:\\Apps\\A0\\a.ico", "ico");
    auto dispatcher = std::make_shared<common::QueuedDispatcher>();
    auto folders = std::make_shared<TSystemFolders>();
    folders->WindowsFolder = "C:\\windows\\";
    std::vector<std::size_t> order;
    std::vector<TRowInfo> infos;
    bool onOwner = true, finished = false;
    // The last argument reports every file as holding an icon, so the folder search can pick
    // a.ico; the second test passes no such function.
    TInfoThread thread(
        Entries(5), folders, dispatcher,
        [&](std::size_t row, const TRowInfo& info) {
            // Turns false for good if any one row callback runs off the dispatcher's owner thread.
            onOwner = onOwner && std::this_thread::get_id() == dispatcher->Owner();
            order.push_back(row);
            infos.push_back(info);
        },
        [&] { finished = true; }, [](const std::string&) { return true; });
    thread.Resume();
    // Row callbacks arrive only while the dispatcher processes messages, so the test pumps it
    // until the end callback fires, and fails after ten seconds.
    ASSERT_TRUE(dispatcher->RunUntil([&] { return finished; }, std::chrono::seconds(10)));
    thread.Stop();
    EXPECT_TRUE(onOwner);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(infos[0].Folder, "C:\\Apps\\A0\\");
    // Row 0 stores a size of 0, so it carries the bytes found in its folder: 100 of a.bin plus 3
    // of a.ico gives 103.
    EXPECT_EQ(infos[0].EstimatedSize, 103);
    EXPECT_EQ(infos[0].Icon.File, "C:\\Apps\\A0\\a.ico");
    // Row 1's stored 2048 comes through as it is, although its folder does not exist.
    EXPECT_EQ(infos[1].EstimatedSize, 2048);
}

TEST(UninstallInfoThread, StopEndsTheHandOverAtOnce) {
    UninstallTestMachine m(false);
    auto dispatcher = std::make_shared<common::QueuedDispatcher>();
    auto folders = std::make_shared<TSystemFolders>();
    int rows = 0;
    bool finished = false;
    // Two hundred rows keep the thread busy well past the third row, so the stop lands mid-way.
    auto thread = std::make_unique<TInfoThread>(
        Entries(200), folders, dispatcher, [&](std::size_t, const TRowInfo&) { ++rows; },
        [&] { finished = true; });
    thread->Resume();
    ASSERT_TRUE(dispatcher->RunUntil([&] { return rows >= 3; }, std::chrono::seconds(10)));
    // The thread may be waiting in its next callback now: Stop lets that one through unseen.
    thread->Stop();
    // Rows counted at the stop; processing the queue afterwards must add none.
    const int seen = rows;
    EXPECT_FALSE(thread->Running());
    dispatcher->ProcessMessages();
    EXPECT_EQ(rows, seen);
    EXPECT_LT(rows, 200);
    // A stopped thread never reports its end, and fewer than 200 rows show the hand-over was cut
    // short.
    EXPECT_FALSE(finished);
    thread.reset();
}

} // namespace
} // namespace lx::manager
