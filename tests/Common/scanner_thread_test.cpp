#include "Common/QueuedDispatcher.h"
#include "EngineFixture.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>

namespace lx::common {
namespace {

using namespace std::chrono_literals;
using test::FakeSettings;
using test::Probe;
using test::Recorder;
using test::TestRegistry;

// Installs a dispatcher for the test's life.
class DispatcherScope {
public:
    explicit DispatcherScope(std::shared_ptr<NotifyDispatcher> d) { SetNotifyDispatcher(d); }
    ~DispatcherScope() { SetNotifyDispatcher(nullptr); }
};

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

TEST(ScannerThread, CreatedSuspendedRunsBothPassesOnResumeThenNotifies) {
    TestRegistry reg;
    Recorder page;
    ScopedNotifyTarget shown(page);
    auto probe = TNVLXRegistryCommon::Create<Probe>(true, FakeSettings{});
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(probe->Started());
    EXPECT_TRUE(probe->passes.empty());
    EXPECT_FALSE(probe->WaitFor(10ms));

    probe->Resume();
    probe->Resume(); // once only
    ASSERT_TRUE(probe->WaitFor(2s));
    EXPECT_EQ(probe->passes, (std::vector<bool>{true, false}));
    EXPECT_EQ(page.finished, 1);
    EXPECT_EQ(probe->FatalException(), nullptr);
}

TEST(ScannerThread, NotCreatedSuspendedStartsAtOnce) {
    TestRegistry reg;
    auto probe = TNVLXRegistryCommon::Create<Probe>(false, FakeSettings{});
    ASSERT_TRUE(probe->WaitFor(2s));
    EXPECT_EQ(probe->passes.size(), 2u);
}

TEST(ScannerThread, FinishedNoticeIsSentHoweverThePassesEnd) {
    TestRegistry reg;
    Recorder page;
    ScopedNotifyTarget shown(page);
    auto probe = TNVLXRegistryCommon::Create<Probe>(true, FakeSettings{});
    probe->roots = [](Probe&, bool) { throw std::runtime_error("broken"); };
    probe->Resume();
    ASSERT_TRUE(probe->WaitFor(2s));
    EXPECT_EQ(probe->passes, (std::vector<bool>{true}));
    EXPECT_EQ(page.finished, 1);
    EXPECT_NE(probe->FatalException(), nullptr);
}

TEST(ScannerThread, StopRequestEndsTheWalksAndStillNotifies) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, "Software\\App", "a", "x");
    reg.str(HKEY_CURRENT_USER, "Software\\App", "b", "x");
    Recorder page;
    ScopedNotifyTarget shown(page);
    auto probe = TNVLXRegistryCommon::Create<Probe>(true, FakeSettings{});
    probe->roots = [](Probe& p, bool countOnly) {
        p.WalkKeys(HKEY_CURRENT_USER, "Software\\App", false, true, 0, 0, "", countOnly, 0);
        p.WalkKeys(HKEY_CURRENT_USER, "Software\\App", true, true, 0, 0, "", countOnly, 0);
    };
    probe->SetStopFlag(true); // as the page's stop thread does before a late resume
    probe->Resume();
    ASSERT_TRUE(probe->WaitFor(2s));
    EXPECT_TRUE(probe->values.empty());
    EXPECT_EQ(page.finished, 1);
}

TEST(ScannerThread, FreesItselfWhenTheOwnerLetsGo) {
    TestRegistry reg;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> release{false};
    {
        auto probe = TNVLXRegistryCommon::Create<Probe>(true, FakeSettings{});
        probe->onDestroy = [&] { destroyed = true; };
        probe->roots = [&](Probe&, bool) {
            while (!release)
                std::this_thread::sleep_for(1ms);
        };
        probe->Resume();
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(destroyed) << "alive while its thread runs";
    release = true;
    EXPECT_TRUE(eventually([&] { return destroyed.load(); }));
}

TEST(ScannerThread, MayBeReleasedFromItsOwnFinishedNotice) {
    TestRegistry reg;
    std::atomic<bool> destroyed{false};
    std::mutex m;
    auto probe = TNVLXRegistryCommon::Create<Probe>(true, FakeSettings{});
    probe->onDestroy = [&] { destroyed = true; };
    std::shared_ptr<Probe> owner = probe;
    probe.reset();
    Recorder page; // direct dispatcher: the notice runs on the scanner's thread
    page.onFinished = [&] {
        std::lock_guard lock(m);
        owner.reset();
    };
    ScopedNotifyTarget shown(page);
    {
        std::lock_guard lock(m);
        owner->Resume();
    }
    EXPECT_TRUE(eventually([&] { return destroyed.load(); }));
}

TEST(ScannerThread, NeverResumedScannerIsFreedByItsOwner) {
    TestRegistry reg;
    bool destroyed = false;
    {
        auto probe = TNVLXRegistryCommon::Create<Probe>(true, FakeSettings{});
        probe->onDestroy = [&] { destroyed = true; };
    }
    EXPECT_TRUE(destroyed);
}

TEST(Notifications, RunOnTheInterfaceThreadWhileTheScannerWaits) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, "Software\\App\\A", "a", "x");
    reg.str(HKEY_CURRENT_USER, "Software\\App\\B", "b", "x");
    auto loop = std::make_shared<QueuedDispatcher>();
    DispatcherScope scope(loop);
    Recorder page;
    ScopedNotifyTarget shown(page);

    auto probe = TNVLXRegistryCommon::Create<Probe>(true, FakeSettings{});
    std::vector<std::size_t> problemsSeen;
    probe->roots = [](Probe& p, bool countOnly) {
        if (!countOnly)
            NotifySectionStarted();
        p.WalkKeys(HKEY_CURRENT_USER, "Software\\App", false, true, 0, 0, "", countOnly, 0);
    };
    probe->onValue = [](Probe& p, const test::Visit& v) {
        p.ReportValue(1, HKEY_CURRENT_USER, v.key, v.name, "C:\\gone", false);
    };
    page.onFinished = [&] { problemsSeen.push_back(ScanProblems().Count()); };
    probe->Resume();
    ASSERT_TRUE(loop->RunUntil([&] { return page.finished > 0; }, 5s));

    EXPECT_EQ(page.sections, 1);
    EXPECT_EQ(page.items, 2);
    EXPECT_EQ(page.paths.size(), 3u);
    EXPECT_EQ(page.progress.back(), 100);
    EXPECT_EQ(problemsSeen, std::vector<std::size_t>{2});
    for (const auto id : page.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(Notifications, FinishedNoticeIsPostedNotAwaited) {
    TestRegistry reg;
    auto loop = std::make_shared<QueuedDispatcher>();
    DispatcherScope scope(loop);
    Recorder page;
    ScopedNotifyTarget shown(page);
    auto probe = TNVLXRegistryCommon::Create<Probe>(false, FakeSettings{});
    // The loop has not run: the scanner still ended.
    ASSERT_TRUE(probe->WaitFor(2s));
    EXPECT_EQ(page.finished, 0);
    loop->ProcessMessages();
    EXPECT_EQ(page.finished, 1);
}

TEST(Notifications, FinishedNoticeReachesOnlyThePageStillShown) {
    TestRegistry reg;
    auto loop = std::make_shared<QueuedDispatcher>();
    DispatcherScope scope(loop);
    Recorder first, second;
    SetNotifyTarget(&first);
    auto probe = TNVLXRegistryCommon::Create<Probe>(false, FakeSettings{});
    ASSERT_TRUE(probe->WaitFor(2s));
    SetNotifyTarget(&second); // another page is shown before the loop runs
    loop->ProcessMessages();
    SetNotifyTarget(nullptr);
    EXPECT_EQ(first.finished, 0);
    EXPECT_EQ(second.finished, 0);
}

TEST(Notifications, NothingIsSentWhileNoPageIsShown) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, "Software\\App", "a", "x");
    auto loop = std::make_shared<QueuedDispatcher>();
    DispatcherScope scope(loop);
    SetNotifyTarget(nullptr);
    auto probe = TNVLXRegistryCommon::Create<Probe>(true, FakeSettings{});
    probe->roots = [](Probe& p, bool countOnly) {
        NotifySectionStarted();
        p.WalkKeys(HKEY_CURRENT_USER, "Software\\App", false, true, 0, 0, "", countOnly, 0);
    };
    probe->Resume();
    // Nobody runs the loop: a notification sent anyway would block the scanner.
    EXPECT_TRUE(probe->WaitFor(2s));
    EXPECT_EQ(probe->values.size(), 1u);
}

// Counts the calls it runs.
class CountingDispatcher final : public NotifyDispatcher {
public:
    int sent = 0;
    void Send(const std::function<void()>& call) override {
        ++sent;
        call();
    }
    void Post(std::function<void()> call) override { call(); }
};

TEST(Notifications, GoThroughTheDispatcherInstalledLast) {
    Recorder page;
    ScopedNotifyTarget shown(page);
    auto first = std::make_shared<CountingDispatcher>();
    auto second = std::make_shared<CountingDispatcher>();
    {
        DispatcherScope scope(first);
        NotifyItemFound();
        NotifyScannedCount(1);
        // A new dispatcher takes over from the very next notice on the same thread.
        SetNotifyDispatcher(second);
        NotifyItemFound();
        SetNotifyDispatcher(first);
        NotifyCurrentPath("HKEY_CURRENT_USER\\x");
    }
    EXPECT_EQ(first->sent, 3);
    EXPECT_EQ(second->sent, 1);
    EXPECT_EQ(page.items, 2);
    // Released with the scope (a direct one is back), the counting ones get nothing more.
    NotifyItemFound();
    EXPECT_EQ(first->sent, 3);
    EXPECT_EQ(page.items, 3);
}

} // namespace
} // namespace lx::common
