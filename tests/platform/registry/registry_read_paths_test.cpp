// The shortcuts of the read calls (sub-keys opened from a handle, paths remembered as missing,
// per-thread handle look-up, the handle table, the lock) must answer exactly as a resolution from
// the root would.

#include "RegistryTestUtil.h"
#include "platform/registry/HandleTable.h"
#include "platform/registry/RegistryLock.h"
#include "platform/registry/RegistryViews.h"

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

namespace lx::platform::testing {
namespace {

using ReadPaths = RegistryTest;

TEST_F(ReadPaths, SubKeysOpenedFromClassesHandlesLandInTheirView) {
    installWin64();
    // Written through the root in the default view: class identifiers go to Wow6432Node.
    const char* paths[] = {"CLSID\\{5}", ".doc", "Interface\\{6}\\ProxyStub", "docfile\\shell"};
    for (const char* p : paths)
        setString(create(HKEY_CLASSES_ROOT, p), "Mark", std::string("32:") + p);
    setString(create(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{5}", KEY_ALL_ACCESS | k64),
              "Mark", "64:CLSID\\{5}");
    setString(create(HKEY_CURRENT_USER, "Software\\Classes\\.usr"), "Mark", "user");

    struct Base {
        HKEY root;
        const char* path;
        REGSAM view;
    };
    const Base bases[] = {
        {HKEY_CLASSES_ROOT, "", 0},
        {HKEY_LOCAL_MACHINE, "Software\\Classes", 0},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\CLASSES", 0},
        {HKEY_LOCAL_MACHINE, "Software\\Classes", k64},
        {HKEY_CLASSES_ROOT, "", k64},
    };
    for (const Base& b : bases) {
        SCOPED_TRACE(std::string(b.path) + (b.view ? " (64-bit view)" : ""));
        HKEY base = nullptr;
        ASSERT_EQ(open(b.root, b.path, KEY_READ | b.view, &base), ERROR_SUCCESS);
        // Each read twice, so that a second open from the same handle is checked as well.
        for (int round = 0; round < 2; ++round) {
            for (const char* p : paths) {
                const std::string full = std::string(b.path) + (*b.path ? "\\" : "") + p;
                EXPECT_EQ(readString(base, p, "Mark", b.view),
                          readString(b.root, full, "Mark", b.view))
                    << p;
            }
        }
        EXPECT_EQ(readString(base, "CLSID\\{5}", "Mark", b.view),
                  b.view ? "64:CLSID\\{5}" : "32:CLSID\\{5}");
        EXPECT_EQ(readString(base, ".doc", "Mark", b.view), "32:.doc");
        EXPECT_EQ(readString(base, ".usr", "Mark", b.view),
                  b.root == HKEY_CLASSES_ROOT ? "user" : "<error 2>");
    }
}

TEST_F(ReadPaths, APathFoundMissingIsFoundOnceItIsMade) {
    for (bool win64 : {false, true}) {
        SCOPED_TRACE(win64 ? "64-bit machine" : "32-bit machine");
        if (win64)
            installWin64();
        else
            install({});
        setString(create(HKEY_LOCAL_MACHINE, "Software\\Classes\\Foo"), "", "machine");
        create(HKEY_CURRENT_USER, "Software\\Classes");
        // The handle's user side is missing: the user has no Foo.
        HKEY foo = nullptr;
        ASSERT_EQ(open(HKEY_CLASSES_ROOT, "Foo", KEY_READ, &foo), ERROR_SUCCESS);
        EXPECT_FALSE(exists(foo, "Bar"));
        EXPECT_FALSE(exists(foo, "Bar\\Baz"));
        setString(create(HKEY_CURRENT_USER, "Software\\Classes\\Foo\\Bar\\Baz"), "", "user");
        EXPECT_TRUE(exists(foo, "Bar"));
        EXPECT_EQ(readString(foo, "Bar\\Baz", ""), "user");
        // And missing again once gone.
        ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Classes\\Foo\\Bar\\Baz"),
                  ERROR_SUCCESS);
        EXPECT_FALSE(exists(foo, "Bar\\Baz"));
        EXPECT_TRUE(exists(foo, "Bar"));
    }
}

TEST_F(ReadPaths, SubKeysOpenInAnyOrderFromOneHandle) {
    HKEY parent = create(HKEY_CURRENT_USER, "Software\\Order");
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'p'; ++c) {
        names.push_back(std::string("Key") + c);
        setString(create(parent, names.back()), "Name", names.back());
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < names.size(); ++i)
        order.push_back(i); // in order
    for (size_t i = names.size(); i-- > 0;)
        order.push_back(i); // backwards
    for (size_t i = 0; i < names.size(); i += 3)
        order.push_back(i); // skipping
    order.push_back(5);
    order.push_back(5); // the same twice
    for (size_t i : order)
        EXPECT_EQ(readString(parent, names[i], "Name"), names[i]);
    // Names in another case find the same keys.
    EXPECT_EQ(readString(parent, "KEYC", "Name"), "Keyc");
    EXPECT_EQ(readString(parent, "keyd", "Name"), "Keyd");
    EXPECT_EQ(readString(parent, "Keyq", "Name"), "<error 2>");
}

TEST_F(ReadPaths, AHandleClosedOnOneThreadFailsOnAnotherThatUsedIt) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto values = [key] {
        DWORD n = 0;
        return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n,
                                nullptr, nullptr, nullptr, nullptr);
    };
    std::promise<void> used, closed;
    std::future<LONG> after = std::async(std::launch::async, [&] {
        const LONG first = values();
        used.set_value();
        closed.get_future().wait();
        return first == ERROR_SUCCESS ? values() : first;
    });
    used.get_future().wait();
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    closed.set_value();
    EXPECT_EQ(after.get(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(values(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg->openHandleCount(), 0u);
}

TEST(HandleTable, MatchesAMapThroughInsertsAndErases) {
    HandleTable<int> table;
    std::map<std::uintptr_t, int> model;
    // Values step by 4 as handles do; runs of colliding values and erases in the middle of runs
    // and across the end of the slots exercise the moves that close gaps.
    std::vector<std::uintptr_t> values;
    for (std::uintptr_t v = 0x1000; v < 0x1000 + 4 * 300; v += 4)
        values.push_back(v);
    for (std::uintptr_t v = 0x1000 + 4 * 64 - 8; v < 0x100000; v += 4 * 64)
        values.push_back(v); // same home slot as others while the table has 64 slots
    int next = 0;
    auto check = [&] {
        ASSERT_EQ(table.size(), model.size());
        for (std::uintptr_t v : values) {
            const std::shared_ptr<int>* found = table.find(v);
            const auto it = model.find(v);
            ASSERT_EQ(found != nullptr, it != model.end()) << v;
            if (found) {
                EXPECT_EQ(**found, it->second) << v;
            }
        }
    };
    for (size_t round = 0; round < 3; ++round) {
        for (size_t i = round; i < values.size(); i += 2) {
            if (model.count(values[i]))
                continue;
            table.insert(values[i], std::make_shared<int>(next));
            model[values[i]] = next++;
        }
        check();
        for (size_t i = 0; i < values.size(); i += 3 + round) {
            const std::shared_ptr<int> taken = table.erase(values[i]);
            const auto it = model.find(values[i]);
            ASSERT_EQ(taken != nullptr, it != model.end());
            if (taken) {
                EXPECT_EQ(*taken, it->second);
                model.erase(it);
            }
        }
        check();
    }
    EXPECT_EQ(table.erase(0x999999), nullptr);
    // 0 is no handle, though free slots hold it.
    EXPECT_EQ(table.find(0), nullptr);
    EXPECT_EQ(table.erase(0), nullptr);
    EXPECT_EQ(table.size(), model.size());
}

TEST_F(ReadPaths, NullAndUnknownHandlesFailEveryCall) {
    create(HKEY_CURRENT_USER, "Software\\Some"); // the table is in use
    for (HKEY bad : {static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(std::uintptr_t{0x10})}) {
        DWORD n = 0, type = 0;
        char name[16];
        DWORD len = sizeof name;
        HKEY sub = nullptr;
        EXPECT_EQ(RegQueryInfoKeyA(bad, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyExA(bad, 0, name, &len, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(bad, "v", nullptr, &type, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueA(bad, "v"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExA(bad, "x", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    }
}

TEST(RegistryLock, WritersExcludeReadersAndEachOther) {
    RegistryLock lock;
    int a = 0, b = 0; // kept equal under the lock
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                std::unique_lock guard(lock);
                ++a;
                std::this_thread::yield();
                ++b;
            }
        });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                std::shared_lock guard(lock);
                if (a != b)
                    torn = true;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(a, 4000);
    EXPECT_EQ(b, 4000);
}

TEST(RegistryLock, AReaderMayReadAgainWhileAWriterWaits) {
    RegistryLock lock;
    lock.lock_shared();
    std::atomic<bool> written{false};
    std::thread writer([&] {
        std::unique_lock guard(lock);
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(written);
    // Taking it again while the writer waits must not wait for the writer.
    auto again = std::async(std::launch::async, [&] {
        lock.lock_shared();
        lock.unlock_shared();
    });
    EXPECT_EQ(again.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(lock.try_lock());
    lock.unlock_shared();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock_shared());
    lock.unlock();
    EXPECT_TRUE(lock.try_lock_shared());
    lock.unlock_shared();
}

TEST(RegistryViews, RedirectionAndStabilityOfPaths) {
    struct Case {
        const char* logical;
        const char* real; // in the 32-bit view
        bool stable;
    };
    const Case cases[] = {
        {"Machine", "Machine", false},
        {"Machine\\Software", "Machine\\Software\\Wow6432Node", false},
        {"Machine\\Software\\Vendor\\App", "Machine\\Software\\Wow6432Node\\Vendor\\App", true},
        {"Machine\\Software\\Microsoft", "Machine\\Software\\Wow6432Node\\Microsoft", false},
        {"Machine\\Software\\Microsoft\\Windows\\CurrentVersion",
         "Machine\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion", false},
        {"Machine\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
         "Machine\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", true},
        {"Machine\\Software\\microsoft\\windows nt\\currentversion\\fonts\\Arial",
         "Machine\\Software\\microsoft\\windows nt\\currentversion\\fonts\\Arial", true},
        {"Machine\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontsX",
         "Machine\\Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\FontsX", true},
        {"Machine\\Software\\Microsoft\\Cryptography\\Calais",
         "Machine\\Software\\Wow6432Node\\Microsoft\\Cryptography\\Calais", false},
        {"Machine\\Software\\Microsoft\\Cryptography\\Calais\\Current\\X",
         "Machine\\Software\\Microsoft\\Cryptography\\Calais\\Current\\X", true},
        {"Machine\\Software\\Clients", "Machine\\Software\\Clients", true},
        {"Machine\\Software\\ClientsX", "Machine\\Software\\Wow6432Node\\ClientsX", true},
        {"Machine\\Software\\Wow6432Node\\X", "Machine\\Software\\Wow6432Node\\X", true},
        {"Machine\\Software\\Classes", "Machine\\Software\\Classes", false},
        {"Machine\\Software\\Classes\\clsid", "Machine\\Software\\Classes\\Wow6432Node\\clsid",
         true},
        {"Machine\\Software\\Classes\\.txt", "Machine\\Software\\Classes\\.txt", true},
        {"User\\S-1\\Software", "User\\S-1\\Software", false},
        {"User\\S-1\\Software\\Classes\\Interface",
         "User\\S-1\\Software\\Classes\\Wow6432Node\\Interface", true},
        {"User\\S-1\\Software\\Vendor", "User\\S-1\\Software\\Vendor", true},
        {"Machine\\System\\X", "Machine\\System\\X", true},
    };
    for (const Case& c : cases) {
        views::PartList logical, real;
        views::splitJoined(c.logical, logical);
        views::redirect32(logical, real);
        std::string joined;
        views::joinInto(joined, {}, real);
        EXPECT_EQ(joined, c.real) << c.logical;
        EXPECT_EQ(views::stableBelow(logical), c.stable) << c.logical;
    }
}

} // namespace
} // namespace lx::platform::testing
