// Readers in parallel with a writer: every read sees whole values and a consistent key list,
// and a watcher keeps being woken.

#include "RegistryTestUtil.h"
#include "platform/win32/KernelApi.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace lx::platform::testing {
namespace {

constexpr int kKeys = 40;
constexpr int kValues = 12;

std::string keyName(int i) {
    return "K" + std::to_string(i);
}
std::string valueName(int j) {
    return "V" + std::to_string(j);
}

// Every value's data starts with "<key>/<value>/"; the writer only changes what follows.
bool wellFormed(const std::string& key, const std::string& value, const std::string& data) {
    const std::string prefix = key + "/" + value + "/";
    return data.compare(0, prefix.size(), prefix) == 0;
}

struct Failures {
    std::atomic<int> count{0};
    std::string first;
    std::mutex mutex;
    void add(const std::string& what) {
        if (count++ == 0) {
            std::lock_guard lock(mutex);
            first = what;
        }
    }
};

// One full walk of the stress tree through the ANSI calls, checking what it reads.
void readAll(HKEY root, REGSAM view, Failures& failures) {
    HKEY stress = nullptr;
    if (RegOpenKeyExA(root, "Software\\Stress", 0, KEY_READ | view, &stress) != ERROR_SUCCESS) {
        failures.add("cannot open the stress key");
        return;
    }
    std::vector<std::string> names;
    char name[64];
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof name;
        LONG rc = RegEnumKeyExA(stress, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS) {
            failures.add("enum key " + std::to_string(rc));
            break;
        }
        names.emplace_back(name, len);
    }
    if (!std::is_sorted(names.begin(), names.end(),
                        [](const auto& a, const auto& b) { return text::compareNoCase(a, b) < 0; }))
        failures.add("key names out of order");
    int stable = 0;
    for (const auto& key : names) {
        if (key[0] != 'K')
            continue; // the writer's temporary keys come and go
        ++stable;
        HKEY k = nullptr;
        if (RegOpenKeyExA(stress, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) {
            failures.add("cannot open " + key);
            continue;
        }
        for (DWORD i = 0;; ++i) {
            char vname[32], data[128];
            DWORD vlen = sizeof vname, dlen = sizeof data, type = 0;
            LONG rc = RegEnumValueA(k, i, vname, &vlen, nullptr, &type,
                                    reinterpret_cast<LPBYTE>(data), &dlen);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS || type != REG_SZ || dlen == 0) {
                failures.add("enum value " + std::to_string(rc));
                break;
            }
            const std::string v(vname, vlen);
            if (!wellFormed(key, v, std::string(data, dlen - 1)))
                failures.add("torn value " + key + "\\" + v + " = " + std::string(data, dlen));
            dlen = sizeof data;
            rc = RegQueryValueExA(k, vname, nullptr, &type, reinterpret_cast<LPBYTE>(data), &dlen);
            if (rc != ERROR_SUCCESS || !wellFormed(key, v, std::string(data, dlen ? dlen - 1 : 0)))
                failures.add("query " + key + "\\" + v);
        }
        RegCloseKey(k);
    }
    if (stable != kKeys)
        failures.add("saw " + std::to_string(stable) + " stable keys");
    RegCloseKey(stress);
}

class Stress : public RegistryTest {};

TEST_F(Stress, ReadersRunBesideAWriterAndAWatcher) {
    installWin64();
    for (REGSAM view : {REGSAM{0}, k64}) {
        for (int i = 0; i < kKeys; ++i) {
            HKEY k = create(HKEY_LOCAL_MACHINE, "Software\\Stress\\" + keyName(i),
                            KEY_ALL_ACCESS | view);
            for (int j = 0; j < kValues; ++j)
                setString(k, valueName(j), keyName(i) + "/" + valueName(j) + "/0");
        }
    }
    HKEY watched = create(HKEY_LOCAL_MACHINE, "Software\\Stress");

    std::atomic<bool> stop{false};
    Failures failures;
    std::atomic<int> walks{0}, wakes{0};
    std::atomic<bool> armed{false};

    std::vector<std::thread> threads;
    for (int r = 0; r < 3; ++r) {
        threads.emplace_back([&, r] {
            const REGSAM view = r % 2 ? k64 : 0;
            while (!stop) {
                readAll(HKEY_LOCAL_MACHINE, view, failures);
                ++walks;
            }
        });
    }
    // Merged and 32-bit listings are built per handle and cached: read them while they change.
    threads.emplace_back([&] {
        while (!stop) {
            for (const auto& [root, path] :
                 {std::pair{HKEY_CLASSES_ROOT, ""}, std::pair{HKEY_LOCAL_MACHINE, "Software"}}) {
                auto names = subKeys(root, path);
                if (!std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
                        return text::compareNoCase(a, b) < 0;
                    }))
                    failures.add(std::string("unsorted listing of ") + path);
                for (const auto& n : names)
                    if (n.front() == '<')
                        failures.add("listing failed: " + n);
            }
        }
    });
    threads.emplace_back([&] {
        HANDLE event = CreateEventA(nullptr, 0, 0, nullptr);
        while (!stop) {
            if (RegNotifyChangeKeyValue(watched, 1,
                                        REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event,
                                        1) != ERROR_SUCCESS) {
                failures.add("notify registration");
                break;
            }
            armed = true;
            if (WaitForSingleObject(event, 200) == WAIT_OBJECT_0)
                ++wakes;
        }
        CloseHandle(event);
    });

    while (!armed)
        std::this_thread::yield();
    // The writer: rewrites values, adds and removes keys, in both views.
    for (int round = 1; round <= 300; ++round) {
        const REGSAM view = round % 2 ? k64 : 0;
        HKEY k = nullptr;
        const int i = round % kKeys;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Software\\Stress\\" + keyName(i)).c_str(), 0,
                                KEY_ALL_ACCESS | view, &k),
                  ERROR_SUCCESS);
        for (int j = 0; j < kValues; ++j) {
            const std::string data =
                keyName(i) + "/" + valueName(j) + "/" + std::string(round % 50, 'x');
            RegSetValueExA(k, valueName(j).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
        }
        RegCloseKey(k);
        const std::string temp = "Software\\Stress\\Temp" + std::to_string(round);
        HKEY t = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, temp.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | view, nullptr, &t, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(t);
        const std::string cls = "Software\\Classes\\.t" + std::to_string(round % 7);
        if (round % 2)
            RegDeleteKeyA(round % 4 == 1 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, cls.c_str());
        else
            create(round % 4 == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, cls);
        if (round > 3) {
            EXPECT_EQ(
                RegDeleteKeyExA(HKEY_LOCAL_MACHINE,
                                ("Software\\Stress\\Temp" + std::to_string(round - 3)).c_str(),
                                (round - 3) % 2 ? k64 : 0, 0),
                ERROR_SUCCESS);
        }
    }
    // Let every reader finish at least a few walks after the writer's last change.
    const int target = walks + 6;
    while (walks < target && failures.count == 0)
        std::this_thread::yield();
    stop = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.count.load(), 0) << failures.first;
    EXPECT_GT(walks.load(), 0);
    EXPECT_GT(wakes.load(), 0);
}

} // namespace
} // namespace lx::platform::testing
