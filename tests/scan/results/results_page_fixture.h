/*
 * Sets up the test program with the scheduled scan results page registered, starts the main window
 * and keeps the backup folder path. Tests then use the helpers to write result tables or raw bytes
 * into that folder, set a file's write time, open the results page and read back its file list and
 * detail tree. SetUp must run before any helper, because every path is built from folder_, which
 * is only filled after StartMain. TearDown clears the static settings tab opener, so a callback
 * set by one test, which may capture that test's locals by reference, does not outlive the test.
 * Select, Column and Tree only drive or read the page's widgets, so the tests check what the page
 * shows.
 */
#pragma once
// The program on a machine made in the test, with the scheduled scan results page registered,
// and helpers to put result files into the backup folder.

#include "Common/ResultTable.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "backup/WinFileStream.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"
#include "scan/results/ScanResultsPages.h"
#include "scan/results/ScheduleScanResultFrame.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"

#include <QTableWidget>
#include <QTreeWidget>
#include <string>
#include <vector>

namespace lx::scan::results::test {

class ResultsPageTest : public lx::ui::test::UiTest {
protected:
    void SetUp() override {
        RegisterScanResultsPages();
        StartMain();
        folder_ = common::GetBackupFolder();
    }
    void TearDown() override { TframeScheduleScanResult::SetSettingsTabOpener(nullptr); }

    std::string PathOf(const std::string& name) const { return folder_ + "\\" + name; }

    // A result file as the scan session writes it.
    void WriteResults(const std::string& name, const std::vector<common::ResultProblem>& problems) {
        // When MachineHostPath yields no path, the assertion ends this helper before any table is
        // created.
        const auto host = common::MachineHostPath(PathOf(name));
        ASSERT_TRUE(host);
        common::ResultTable table;
        // Reset points the table at the file before any rows are added, and Save writes it out; an
        // empty problem list gives a file with only the header line.
        table.Reset(*host);
        for (const auto& p : problems)
            table.AppendRow(p);
        ASSERT_TRUE(table.Save());
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        // Used for files that are not result tables; the bytes are written exactly as given, with
        // no header added.
        backup::WinFileStream file(PathOf(name), backup::WinFileStream::Mode::Create);
        ASSERT_TRUE(file.IsOpen()) << name;
        ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
    }
    void SetWriteTime(const std::string& name, WORD year, WORD month, WORD day, WORD hour,
                      WORD minute) {
        SYSTEMTIME st;
        st.wYear = year;
        st.wMonth = month;
        st.wDay = day;
        st.wHour = hour;
        st.wMinute = minute;
        // The given time is local time: it becomes a FILETIME and is then shifted to UTC. Only the
        // last-write time is changed, because the creation and access times are passed as null.
        FILETIME local{}, utc{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
        // OPEN_EXISTING means the file must already have been written by one of the helpers above.
        HANDLE h =
            CreateFileA(PathOf(name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &utc));
        CloseHandle(h);
    }
    bool Exists(const std::string& name) const {
        return GetFileAttributesA(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    TframeScheduleScanResult& OpenPage() {
        // 7 is the index the results page is made for. If any other frame comes back, the cast
        // gives null, and the test stops with an exception instead of dereferencing it.
        auto* page = dynamic_cast<TframeScheduleScanResult*>(lx::ui::TNVLXActiveFrame::ShowPage(7));
        if (!page)
            throw std::runtime_error("the results page did not open");
        return *page;
    }

    static void Select(TframeScheduleScanResult& page, const std::string& name) {
        // Rows are matched on the hidden file-name column. Selecting the row is what loads the
        // detail tree, and a missing name records a failure but lets the test go on.
        for (int r = 0; r < page.lstFiles->rowCount(); ++r)
            if (page.lstFiles->item(r, kColFileName)->text().toStdString() == name) {
                page.lstFiles->selectRow(r);
                return;
            }
        ADD_FAILURE() << name << " is not listed";
    }
    static std::vector<std::string> Column(const TframeScheduleScanResult& page, int column) {
        std::vector<std::string> texts;
        for (int r = 0; r < page.lstFiles->rowCount(); ++r)
            texts.push_back(page.lstFiles->item(r, column)->text().toStdString());
        return texts;
    }
    // The tree as "Section[Description|Description]" per top-level node, in order.
    static std::vector<std::string> Tree(const TframeScheduleScanResult& page) {
        std::vector<std::string> out;
        for (int i = 0; i < page.treeDetail->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* top = page.treeDetail->topLevelItem(i);
            std::string text = top->text(0).toStdString() + "[";
            for (int c = 0; c < top->childCount(); ++c)
                text += (c ? "|" : "") + top->child(c)->text(0).toStdString();
            out.push_back(text + "]");
        }
        return out;
    }

    std::string folder_;
};

} // namespace lx::scan::results::test
