/*
 * A gtest fixture for the registry backups page on a test machine. SetUp registers the pages,
 * empties the sort state every page instance shares, starts the main window and records the backup
 * folder. Helpers put files into that folder, set their write dates, and read and write HKCU
 * string values through the machine's Windows API. A page reads the folder when it opens, so tests
 * write their files first and then call OpenPage, or ReopenPage for a new instance. ShownNames,
 * Select and WaitIdle work on the page's table and its busy flag.
 */
#pragma once
// The program on a machine made in the test, with the registry backups page registered, and
// helpers to put backup files into the backup folder.

#include "Common/SharedBackupFolder.h"
#include "backup/RegistryBackupText.h"
#include "backup/StoredForm.h"
#include "backup/WinFileStream.h"
#include "backup/ui/BackupPages.h"
#include "backup/ui/RestoreBackupFrame.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/RegistryApi.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"

#include <QTableWidget>
#include <optional>
#include <string>
#include <vector>

namespace lx::backup::ui::test {

class BackupPageTest : public lx::ui::test::UiTest {
protected:
    void SetUp() override {
        RegisterBackupPages();
        // The sort state is static and outlives page instances. Resetting it keeps one test's
        // column clicks from changing another test's order.
        TframeRestoreBackup::SortState() = {};
        StartMain();
        folder_ = common::GetBackupFolder();
    }

    // The Windows path inside the test machine, joined with a backslash.
    std::string PathOf(const std::string& name) const { return folder_ + "\\" + name; }

    void WriteFile(const std::string& windowsPath, const std::string& bytes) {
        WinFileStream file(windowsPath, WinFileStream::Mode::Create);
        ASSERT_TRUE(file.IsOpen()) << windowsPath;
        // A failed ASSERT here returns only from this helper. The calling test goes on with the
        // file missing or short.
        ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
    }
    void WriteBackup(const std::string& name, const std::string& bytes = "x") {
        WriteFile(PathOf(name), bytes);
    }
    // Sets the file's last write time to noon, local time, of that day.
    void SetWriteDate(const std::string& windowsPath, WORD year, WORD month, WORD day) {
        SYSTEMTIME st;
        st.wYear = year;
        st.wMonth = month;
        st.wDay = day;
        st.wHour = 12;
        FILETIME local{}, utc{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
        // The local time is converted to UTC because file times are stored in UTC. The page is
        // expected to show the local day again.
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
        HANDLE h =
            CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Only the last write time is set. The two nullptr arguments leave creation and access
        // times as they are.
        ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &utc));
        CloseHandle(h);
    }
    std::optional<std::string> ReadFile(const std::string& windowsPath) const {
        WinFileStream file(windowsPath, WinFileStream::Mode::Read);
        if (!file.IsOpen())
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
        // A read shorter than the reported size also yields nullopt, so a partial file never
        // passes for content.
        if (!file.ReadExact(bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    }

    // The registry backup text of HKCU\<subKey> as the repair writes it, before storing.
    std::string ExportText(const std::string& subKey) {
        MemoryStream text;
        // The order begin, export, end builds the complete backup text. Tests then store it with
        // ToStoredForm before writing it as a .bck file.
        EXPECT_EQ(BeginBackupFile(&text), ERROR_SUCCESS);
        EXPECT_EQ(ExportRegistryKey(&text, false, HKEY_CURRENT_USER, "", subKey), ERROR_SUCCESS);
        EndBackupFile(&text);
        return text.Bytes();
    }

    void SetString(const std::string& subKey, const std::string& name, const std::string& data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The string value, or nothing when the key or value is missing.
    std::optional<std::string> GetString(const std::string& subKey, const std::string& name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        // The zeroed 256-byte buffer ends the string at the first zero. A longer value makes
        // RegQueryValueExA fail, and it reads as nothing.
        char buffer[256] = {};
        DWORD size = sizeof buffer, type = 0;
        const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return std::nullopt;
        return std::string(buffer);
    }

    TframeRestoreBackup& OpenPage() {
        // Page index 8 is the backups page. If ShowPage returns another page or nullptr, the cast
        // fails and a throw ends the test, since a reference must be returned.
        auto* page = dynamic_cast<TframeRestoreBackup*>(lx::ui::TNVLXActiveFrame::ShowPage(8));
        if (!page)
            throw std::runtime_error("the backups page did not open");
        return *page;
    }
    // Back to Home and to the page again: a new instance that reads the folder anew.
    TframeRestoreBackup& ReopenPage() {
        lx::ui::TNVLXActiveFrame::ShowPage(0);
        // The event loop runs between leaving for Home and opening the page again.
        lx::ui::test::Pump(50);
        return OpenPage();
    }

    // The "Path" column as shown, top to bottom.
    static std::vector<std::string> ShownNames(const TframeRestoreBackup& page) {
        std::vector<std::string> names;
        for (int r = 0; r < page.lstRestore->rowCount(); ++r)
            names.push_back(page.lstRestore->item(r, 0)->text().toStdString());
        return names;
    }
    static void Select(TframeRestoreBackup& page, const std::string& name) {
        for (int r = 0; r < page.lstRestore->rowCount(); ++r)
            if (page.lstRestore->item(r, 0)->text().toStdString() == name) {
                page.lstRestore->selectRow(r);
                return;
            }
        // The failure is not fatal: the test goes on with whatever row was selected before.
        ADD_FAILURE() << name << " is not listed";
    }
    static bool WaitIdle(const TframeRestoreBackup& page) {
        // The event loop runs until the page is no longer busy, or the wait ends. False means a
        // restore still runs.
        return lx::ui::test::Pump(10000, [&] { return !page.Busy(); });
    }

    std::string folder_;
};

} // namespace lx::backup::ui::test
