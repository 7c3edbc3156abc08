#pragma once
// Small machines for the engine tests: a registry made in the test and installed as the one the
// Win32 calls answer from, plus helpers to fill it and a scanner probe that records what its
// walks hand over.

#include "Common/RegistryCommon.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanNotifyTarget.h"
#include "Common/ScanSettings.h"
#include "Common/ScanState.h"
#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lx::common::test {

// Installs a fresh registry for the test's life and resets the process-wide scan state.
class TestRegistry {
public:
    explicit TestRegistry(bool win64 = false) {
        platform::RegistryOptions options;
        options.win64 = win64;
        registry_ = std::make_shared<platform::Registry>(options);
        previous_ = platform::Registry::current();
        platform::Registry::setCurrent(registry_);
        ScanProblems().Clear();
        VisitedCounter() = 0;
    }
    ~TestRegistry() {
        platform::Registry::setCurrent(previous_);
        ScanProblems().Clear();
        VisitedCounter() = 0;
    }
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    platform::Registry& registry() { return *registry_; }

    // Creates the key (and its parents); `view64` writes the native view of a win64 machine.
    void key(HKEY root, const std::string& path, bool view64 = false) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | (view64 ? KEY_WOW64_64KEY : 0), nullptr, &h,
                                  nullptr),
                  ERROR_SUCCESS)
            << path;
        RegCloseKey(h);
    }
    void value(HKEY root, const std::string& path, const std::string& name, DWORD type,
               const std::string& bytes, bool view64 = false) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | (view64 ? KEY_WOW64_64KEY : 0), nullptr, &h,
                                  nullptr),
                  ERROR_SUCCESS)
            << path;
        ASSERT_EQ(RegSetValueExA(h, name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS)
            << path << " " << name;
        RegCloseKey(h);
    }
    // A REG_SZ (or REG_EXPAND_SZ) with its terminating zero, as programs write them.
    void str(HKEY root, const std::string& path, const std::string& name, const std::string& text,
             bool view64 = false, DWORD type = REG_SZ) {
        value(root, path, name, type, text + std::string(1, '\0'), view64);
    }
    void dword(HKEY root, const std::string& path, const std::string& name, DWORD v) {
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &v, 4);
        value(root, path, name, REG_DWORD, bytes);
    }
    // Lets every handle to the HKCU key at `path` have at most `access`.
    void restrictCurrentUser(const std::string& path, REGSAM access) {
        auto lock = registry_->lockForWriting();
        platform::RegKey* k = &registry_->currentUserKey();
        std::string rest = path;
        while (!rest.empty() && k) {
            const auto cut = rest.find('\\');
            k = k->findSubKey(rest.substr(0, cut));
            rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
        }
        ASSERT_NE(k, nullptr) << path;
        k->grantedAccess = access;
    }

private:
    std::shared_ptr<platform::Registry> registry_;
    std::shared_ptr<platform::Registry> previous_;
};

struct FakeSettings : ScanSettingsSource {
    std::string drive, keys, folder, registryKeys;
    std::string ExcludeDrive() const override { return drive; }
    std::string ExcludeKeys() const override { return keys; }
    std::string ExcludeFolder() const override { return folder; }
    std::string RegistryKeys() const override { return registryKeys; }
};

struct Visit {
    std::string root, key, name;
    int level = 0;
    int type = 0;
    bool wow64 = false;
};

// A scanner whose roots and reactions the test sets; it records every visit.
class Probe : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::CurrentKeyText;
    using TNVLXRegistryCommon::ReportValue;
    using TNVLXRegistryCommon::TNVLXRegistryCommon;
    using TNVLXRegistryCommon::WalkKeys;
    using TNVLXRegistryCommon::WalkKeysRaw;

    std::function<void(Probe&, bool countOnly)> roots;
    std::function<void(Probe&, const Visit&)> onValue;
    std::function<void()> onDestroy;
    std::vector<Visit> values, keys;
    std::vector<bool> passes;

    ~Probe() override {
        if (onDestroy)
            onDestroy();
    }

    // Value paths "ROOT\key:name" in visiting order.
    std::vector<std::string> valuePaths() const {
        std::vector<std::string> out;
        for (const auto& v : values)
            out.push_back(v.root + "\\" + v.key + ":" + v.name);
        return out;
    }

protected:
    void ScanRoots(bool countOnly) override {
        passes.push_back(countOnly);
        if (roots)
            roots(*this, countOnly);
    }
    void ValueVisited(HKEY root, const std::string& key, const std::string& name, int level,
                      int type, bool wow64) override {
        values.push_back({RootKeyName(root), key, name, level, type, wow64});
        if (onValue)
            onValue(*this, values.back());
    }
    void KeyVisited(HKEY root, const std::string& keyText, const std::string& name, int level,
                    bool wow64) override {
        keys.push_back({RootKeyName(root), keyText, name, level, 0, wow64});
    }
};

// Records the notifications and the thread each ran on.
class Recorder : public ScanNotifyTarget {
public:
    void ShowScannedCount(int count) override {
        note();
        counts.push_back(count);
    }
    void WalkStarted(int) override {
        note();
        ++walks;
    }
    void ShowCurrentPath(const std::string& path) override {
        note();
        paths.push_back(path);
    }
    void ShowSectionProgress(int percent) override {
        note();
        progress.push_back(percent);
    }
    void ItemFound() override {
        note();
        ++items;
    }
    void SectionStarted() override {
        note();
        ++sections;
    }
    void ScanFinished() override {
        note();
        ++finished;
        if (onFinished)
            onFinished();
    }

    std::vector<int> counts, progress;
    std::vector<std::string> paths;
    int walks = 0, items = 0, sections = 0, finished = 0;
    std::vector<std::thread::id> threads;
    std::function<void()> onFinished;

private:
    void note() { threads.push_back(std::this_thread::get_id()); }
};

} // namespace lx::common::test
