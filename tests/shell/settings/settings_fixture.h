#pragma once
// The program on a machine made in the test with the settings page registered: opening the
// page, reading and writing the registry behind it, and running a scan section on the spot.

#include "Common/RegistryCommon.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/scanners/filepath/SharedPrograms.h"
#include "platform/win32/RegistryApi.h"
#include "shell/settings/SettingsFrame.h"
#include "shell/settings/SettingsPages.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"

#include <QDir>
#include <QTabWidget>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace lx::ui::test {

inline constexpr const char* kOptionsKey = "Software\\Nordavin\\Lumivex\\Options";
inline constexpr const char* kSchedulerKey = "Software\\Nordavin\\Lumivex\\Options\\Scheduler";
inline constexpr const char* kSharedDlls =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

class SettingsTest : public UiTest {
protected:
    void SetUp() override { RegisterSettingsPages(); }

    TframeSettings& OpenPage() {
        auto* page = dynamic_cast<TframeSettings*>(TNVLXActiveFrame::ShowPage(kSettingsPageIndex));
        if (!page)
            throw std::runtime_error("the settings page did not open");
        page->ArmScheduler = [this] { ++armed_; };
        return *page;
    }
    TframeSettings& ReopenPage() {
        TNVLXActiveFrame::ShowPage(0);
        Pump(30);
        return OpenPage();
    }

    // Raw registry access under HKCU (or another root), no settings store involved.
    static void SetValue(const char* subKey, const char* name, DWORD type, const std::string& bytes,
                         HKEY root = HKEY_CURRENT_USER, REGSAM view = 0) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void SetString(const char* subKey, const char* name, const std::string& text,
                          HKEY root = HKEY_CURRENT_USER, REGSAM view = 0) {
        SetValue(subKey, name, REG_SZ, std::string(text.c_str(), text.size() + 1), root, view);
    }
    static void SetDword(const char* subKey, const char* name, DWORD value) {
        SetValue(subKey, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4));
    }
    // The value's bytes as text (a DWORD as its decimal), or nothing when absent.
    static std::optional<std::string> Stored(const char* subKey, const char* name,
                                             HKEY root = HKEY_CURRENT_USER) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        char buffer[1024] = {};
        DWORD size = sizeof buffer, type = 0;
        const LONG rc =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return std::nullopt;
        if (type == REG_DWORD)
            return std::to_string(*reinterpret_cast<DWORD*>(buffer));
        return std::string(buffer);
    }
    static bool KeyExists(const char* subKey) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    std::filesystem::path HostPath(const std::string& relativeToC) const {
        return dir_ / "drive_c" / relativeToC;
    }

    // Runs the shared programs section to its end; the problems it found.
    static std::size_t ScanSharedPrograms() {
        const auto previous = common::CurrentNotifyDispatcher();
        common::SetNotifyDispatcher(nullptr);
        common::ScanProblems().Clear();
        auto scanner = common::TNVLXRegistryCommon::Create<common::TNVLXSharedPrograms>(true);
        scanner->Resume();
        EXPECT_TRUE(scanner->WaitFor(std::chrono::seconds(20)));
        common::SetNotifyDispatcher(previous);
        return common::ScanProblems().Count();
    }

    void SaveShot(QWidget& widget, const QString& name) {
        const QString folder = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + "/" + name)) << name.toStdString();
    }

    int armed_ = 0;
};

} // namespace lx::ui::test
