// RegNotifyChangeKeyValue: what wakes a registration, its one-shot nature, and the wake-ups on
// closing and deleting.

#include "RegistryTestUtil.h"
#include "platform/registry/KernelObjects.h"
#include "platform/win32/KernelApi.h"

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace lx::platform::testing {
namespace {

class Notify : public RegistryTest {
public:
    void SetUp() override {
        RegistryTest::SetUp();
        watched = create(HKEY_CURRENT_USER, "Software\\Watched");
        create(HKEY_CURRENT_USER, "Software\\Watched\\Child\\Grandchild");
        setString(watched, "existing", "1");
        event = CreateEventA(nullptr, 1, 0, nullptr);
    }
    void TearDown() override {
        if (event)
            CloseHandle(event);
        RegistryTest::TearDown();
    }
    bool signalled() { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

    HKEY watched = nullptr;
    HANDLE event = nullptr;
};

TEST_F(Notify, FilterAndSubtreeDecideWhatWakes) {
    using Change = void (*)(Notify&);
    struct Case {
        const char* what;
        bool subtree;
        DWORD filter;
        Change change;
        bool wakes;
    };
    const Change setOwnValue = [](Notify& t) { t.setString(t.watched, "v", "x"); };
    const Change deleteOwnValue = [](Notify&) {
        RegDeleteValueA(HKEY_CURRENT_USER, "Software\\Watched\\existing");
        HKEY h = nullptr;
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Watched", 0, KEY_ALL_ACCESS, &h);
        RegDeleteValueA(h, "existing");
        RegCloseKey(h);
    };
    const Change setGrandchildValue = [](Notify& t) {
        t.setString(t.create(HKEY_CURRENT_USER, "Software\\Watched\\Child\\Grandchild"), "v", "x");
    };
    const Change addChild = [](Notify& t) {
        t.create(HKEY_CURRENT_USER, "Software\\Watched\\NewChild");
    };
    const Change addGreatGrandchild = [](Notify& t) {
        t.create(HKEY_CURRENT_USER, "Software\\Watched\\Child\\Grandchild\\Deep");
    };
    const Change deleteGrandchild = [](Notify&) {
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Watched\\Child\\Grandchild");
    };
    const Change changeSibling = [](Notify& t) {
        t.setString(t.create(HKEY_CURRENT_USER, "Software\\Sibling"), "v", "x");
    };
    const Change viaUsersRoot = [](Notify& t) {
        t.setString(t.create(HKEY_USERS, "S-1-5-21-0-0-0-1000\\Software\\Watched"), "u", "x");
    };
    const Case cases[] = {
        {"own value set", false, REG_NOTIFY_CHANGE_LAST_SET, setOwnValue, true},
        {"own value deleted", false, REG_NOTIFY_CHANGE_LAST_SET, deleteOwnValue, true},
        {"own value set, name filter", false, REG_NOTIFY_CHANGE_NAME, setOwnValue, false},
        {"grandchild value, key only", false, REG_NOTIFY_CHANGE_LAST_SET, setGrandchildValue,
         false},
        {"grandchild value, sub-tree", true, REG_NOTIFY_CHANGE_LAST_SET, setGrandchildValue, true},
        {"child added", false, REG_NOTIFY_CHANGE_NAME, addChild, true},
        {"child added, last-set filter", false, REG_NOTIFY_CHANGE_LAST_SET, addChild, false},
        {"deep key added, key only", false, REG_NOTIFY_CHANGE_NAME, addGreatGrandchild, false},
        {"deep key added, sub-tree", true, REG_NOTIFY_CHANGE_NAME, addGreatGrandchild, true},
        {"grandchild deleted, sub-tree", true, REG_NOTIFY_CHANGE_NAME, deleteGrandchild, true},
        {"sibling changed", true, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
         changeSibling, false},
        {"same key through HKEY_USERS", false, REG_NOTIFY_CHANGE_LAST_SET, viaUsersRoot, true},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        ASSERT_EQ(RegNotifyChangeKeyValue(watched, c.subtree, c.filter, event, 1), ERROR_SUCCESS);
        c.change(*this);
        EXPECT_EQ(signalled(), c.wakes) << c.what;
    }
}

TEST_F(Notify, ARegistrationWakesOnceAndMustBeRenewed) {
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, 0, REG_NOTIFY_CHANGE_LAST_SET, event, 1),
              ERROR_SUCCESS);
    setString(watched, "a", "1");
    EXPECT_TRUE(signalled());
    ResetEvent(event);
    setString(watched, "b", "2");
    EXPECT_FALSE(signalled());
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, 0, REG_NOTIFY_CHANGE_LAST_SET, event, 1),
              ERROR_SUCCESS);
    setString(watched, "c", "3");
    EXPECT_TRUE(signalled());
}

TEST_F(Notify, ClosingTheKeySignalsItsEvent) {
    HKEY h = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Watched", KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(h, 0, REG_NOTIFY_CHANGE_LAST_SET, event, 1), ERROR_SUCCESS);
    // Another handle's closing is no change to this one.
    HKEY other = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Watched", KEY_ALL_ACCESS, &other), ERROR_SUCCESS);
    RegCloseKey(other);
    EXPECT_FALSE(signalled());
    // As the monitor stops: the event handle goes first, then the key; the waiting thread
    // still wakes.
    DWORD woke = WAIT_FAILED;
    std::shared_ptr<Waitable> object = KernelObjects::instance().get(event);
    std::thread watchdog([&] { woke = waitForObjects({&object, 1}, false, 5000); });
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(CloseHandle(event));
    event = nullptr;
    ASSERT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    watchdog.join();
    EXPECT_EQ(woke, WAIT_OBJECT_0);
}

TEST_F(Notify, DeletingTheWatchedKeySignals) {
    HKEY child = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Watched\\Child\\Grandchild", KEY_READ, &child),
              ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(child, 0, REG_NOTIFY_CHANGE_LAST_SET, event, 1),
              ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Watched\\Child\\Grandchild"),
              ERROR_SUCCESS);
    EXPECT_TRUE(signalled());
    EXPECT_EQ(RegNotifyChangeKeyValue(child, 0, REG_NOTIFY_CHANGE_LAST_SET, event, 1),
              ERROR_KEY_DELETED);
}

TEST_F(Notify, AWaitingWatchdogWakesOnAChangeFromAnotherThread) {
    HANDLE second = CreateEventA(nullptr, 1, 0, nullptr);
    HKEY other = create(HKEY_CURRENT_USER, "Software\\Other");
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, 0, REG_NOTIFY_CHANGE_LAST_SET, event, 1),
              ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(other, 0, REG_NOTIFY_CHANGE_LAST_SET, second, 1),
              ERROR_SUCCESS);
    DWORD woke = WAIT_FAILED;
    std::thread watchdog([&] {
        HANDLE events[] = {event, second};
        woke = WaitForMultipleObjects(2, events, 0, 5000);
    });
    std::this_thread::sleep_for(20ms);
    setDword(other, "v", 1);
    watchdog.join();
    EXPECT_EQ(woke, WAIT_OBJECT_0 + 1);
    CloseHandle(second);
}

TEST_F(Notify, SynchronousCallReturnsAfterTheChange) {
    std::atomic<bool> returned{false};
    LONG rc = -1;
    std::thread waiter([&] {
        rc = RegNotifyChangeKeyValue(watched, 1, REG_NOTIFY_CHANGE_NAME, nullptr, 0);
        returned = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(returned.load());
    create(HKEY_CURRENT_USER, "Software\\Watched\\Child\\Woken");
    waiter.join();
    EXPECT_EQ(rc, ERROR_SUCCESS);
}

TEST_F(Notify, BadRegistrationsFail) {
    HKEY queryOnly = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Watched", KEY_QUERY_VALUE, &queryOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(RegNotifyChangeKeyValue(queryOnly, 0, REG_NOTIFY_CHANGE_NAME, event, 1),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegNotifyChangeKeyValue(watched, 0, 0, event, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegNotifyChangeKeyValue(watched, 0, 0x100, event, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegNotifyChangeKeyValue(watched, 0, REG_NOTIFY_CHANGE_NAME, nullptr, 1),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegNotifyChangeKeyValue(watched, 0, REG_NOTIFY_CHANGE_NAME,
                                      reinterpret_cast<HANDLE>(std::uintptr_t{0x77770}), 1),
              ERROR_INVALID_HANDLE);
    // Registering on a predefined root watches the root's key.
    ASSERT_EQ(RegNotifyChangeKeyValue(HKEY_CURRENT_USER, 0, REG_NOTIFY_CHANGE_NAME, event, 1),
              ERROR_SUCCESS);
    create(HKEY_CURRENT_USER, "Environment");
    EXPECT_TRUE(signalled());
}

} // namespace
} // namespace lx::platform::testing
