// Events, waits and the handle table.

#include "platform/registry/KernelObjects.h"
#include "platform/win32/KernelApi.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct EventCloser {
    std::vector<HANDLE> handles;
    ~EventCloser() {
        for (HANDLE h : handles)
            CloseHandle(h);
    }
    HANDLE make(bool manual, bool initial, const char* name = nullptr) {
        HANDLE h = CreateEventA(nullptr, manual, initial, name);
        handles.push_back(h);
        return h;
    }
};

TEST(KernelObjects, ManualResetStaysSignalledAutoResetReleasesOneWait) {
    EventCloser ev;
    HANDLE manual = ev.make(true, false);
    HANDLE autoReset = ev.make(false, true);

    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);
}

TEST(KernelObjects, WaitAnyReportsTheLowestSignalledIndex) {
    EventCloser ev;
    std::vector<HANDLE> hs;
    for (int i = 0; i < 64; ++i)
        hs.push_back(ev.make(true, false));
    SetEvent(hs[40]);
    SetEvent(hs[17]);
    EXPECT_EQ(WaitForMultipleObjects(64, hs.data(), 0, 0), WAIT_OBJECT_0 + 17);
}

TEST(KernelObjects, WaitAllTakesAutoResetEventsOnlyWhenAllAreSignalled) {
    EventCloser ev;
    HANDLE a = ev.make(false, true);
    HANDLE b = ev.make(false, false);
    HANDLE both[] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, 1, 0), WAIT_TIMEOUT);
    // The failed wait-all must not have consumed a's signal.
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, 1, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
}

TEST(KernelObjects, WaitWakesWhenAnotherThreadSignals) {
    EventCloser ev;
    HANDLE hs[] = {ev.make(false, false), ev.make(false, false)};
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        SetEvent(hs[1]);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, hs, 0, 5000), WAIT_OBJECT_0 + 1);
    setter.join();
}

TEST(KernelObjects, TimeoutElapsesBeforeReporting) {
    EventCloser ev;
    HANDLE h = ev.make(true, false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(KernelObjects, AutoResetEventReleasesExactlyOneOfManyWaiters) {
    EventCloser ev;
    HANDLE h = ev.make(false, false);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(h, 300) == WAIT_OBJECT_0)
                ++woken;
        });
    std::this_thread::sleep_for(30ms);
    SetEvent(h);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 1);
}

TEST(KernelObjects, BadArgumentsFailWithLastError) {
    EventCloser ev;
    HANDLE h = ev.make(true, true);
    struct Case {
        const char* what;
        std::vector<HANDLE> handles;
        DWORD count;
        BOOL all;
        DWORD error;
    };
    HANDLE bogus = reinterpret_cast<HANDLE>(std::uintptr_t{0xDEAD0});
    const Case cases[] = {
        {"no handles", {h}, 0, 0, ERROR_INVALID_PARAMETER},
        {"more than 64", std::vector<HANDLE>(65, h), 65, 0, ERROR_INVALID_PARAMETER},
        {"unknown handle", {h, bogus}, 2, 0, ERROR_INVALID_HANDLE},
        {"duplicate in wait-all", {h, h}, 2, 1, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles.data(), c.all, 0), WAIT_FAILED)
            << c.what;
        EXPECT_EQ(GetLastError(), DWORD(c.error)) << c.what;
    }
    // A duplicate is fine for wait-any.
    HANDLE twice[] = {h, h};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, 0, 0), WAIT_OBJECT_0);
}

TEST(KernelObjects, ClosedHandleIsInvalidButObjectLivesForOtherHolders) {
    HANDLE h = CreateEventA(nullptr, 1, 0, nullptr);
    auto object = lx::platform::KernelObjects::instance().getAs<lx::platform::Event>(h);
    ASSERT_TRUE(object);
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    object->set(); // still usable by whoever holds it
    EXPECT_TRUE(object->isSignalled({}));
}

TEST(KernelObjects, NamedEventsOpenTheLivingObject) {
    HANDLE first = CreateEventA(nullptr, 1, 0, "Registry_Change_Monitor_Event_N_0");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE second = CreateEventA(nullptr, 0, 1, "Registry_Change_Monitor_Event_N_0");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    ASSERT_NE(first, second);
    // Same object: the second creation's arguments are ignored, a set shows through both.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0); // manual reset, as first made
    CloseHandle(first);
    CloseHandle(second);
    // Once every handle is gone the name is free again.
    HANDLE third = CreateEventA(nullptr, 1, 0, "Registry_Change_Monitor_Event_N_0");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(third, 0), WAIT_TIMEOUT);
    CloseHandle(third);
}

TEST(KernelObjects, LastErrorIsPerThread) {
    SetLastError(5);
    std::thread other([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(87);
    });
    other.join();
    EXPECT_EQ(GetLastError(), 5u);
}

// A waitable other than an event, as the system helpers derive them: a mutex-like object that
// is owned by the thread whose wait took it.
class OwnedLock : public lx::platform::Waitable {
public:
    bool isSignalled(std::thread::id waiter) const override {
        return owner_ == std::thread::id{} || owner_ == waiter;
    }
    bool acquire(std::thread::id waiter) override {
        owner_ = waiter;
        return false;
    }
    void release() {
        update([this] { owner_ = {}; });
    }

private:
    std::thread::id owner_;
};

TEST(KernelObjects, DerivedWaitablesTakeOwnershipAtomically) {
    auto lock = std::make_shared<OwnedLock>();
    HANDLE h = lx::platform::KernelObjects::instance().insert(lock);
    ASSERT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0); // the owner may wait again
    std::thread other([&] {
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
        std::thread([&] { lock->release(); }).join();
        EXPECT_EQ(WaitForSingleObject(h, 1000), WAIT_OBJECT_0);
    });
    other.join();
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT); // now the other thread's
    CloseHandle(h);
}

} // namespace
