/*
 * Plants registry faults on a test machine, opens the scan page through the main window's page
 * registry, and replaces the page's pauses with a counting hook so that scans finish without
 * waiting. A test usually plants faults with OnMachine and SetValue, calls OpenScanPage, picks
 * sections with TickOnly, clicks Start Scan and then waits with WaitIdle. NotifyTap sits between
 * the scanner and the page, so a test can click buttons in the middle of a scan. The fixture's
 * destructor undoes the shared state each test leaves behind: the notify target, the session, the
 * pause hook and the problem list.
 */
#pragma once
// The program on a small machine with planted faults, its scan page shown, the pauses of the page
// replaced by a hook so that the tests run fast.

#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "platform/win32/RegistryApi.h"
#include "scan/ui/ScanPage.h"
#include "scan/ui/ScanPages.h"
#include "scan/ui/ScanPauses.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/ui_fixture.h"

#include <QListWidget>
#include <set>

namespace lx::scan::ui::test {

inline const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline const char* const kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
inline const char* const kNtFonts = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// Forwards every notification to the scan page and lets a test act on one of them while the
// scanner waits for the page.
class NotifyTap final : public common::ScanNotifyTarget {
public:
    // The tap keeps only a reference, so it must not outlive the page it forwards to.
    explicit NotifyTap(TframeScanforRegistryErrors& page) : page_(page) {}
    void ShowScannedCount(int count) override { page_.ShowScannedCount(count); }
    void ShowCurrentPath(const std::string& path) override { page_.ShowCurrentPath(path); }
    void ShowSectionProgress(int percent) override { page_.ShowSectionProgress(percent); }
    // The page handles the item before the hook runs, so a hook that reads the page's counters
    // already sees this item counted.
    void ItemFound() override {
        page_.ItemFound();
        if (OnItem)
            OnItem();
    }
    void SectionStarted() override {
        page_.SectionStarted();
        if (OnSection)
            OnSection();
    }
    void ScanFinished() override { page_.ScanFinished(); }

    std::function<void()> OnItem;
    std::function<void()> OnSection;

private:
    TframeScanforRegistryErrors& page_;
};

class ScanPageTest : public lx::ui::test::UiTest {
protected:
    ScanPageTest() {
        // The requested duration is ignored, so a scan never waits. Each pause only adds one to
        // pauses_ and calls OnPause, which lets a test sample the page at each point where it
        // would have paused.
        SetScanPauseSleeper([this](std::chrono::milliseconds) {
            ++pauses_;
            if (OnPause)
                OnPause();
        });
    }
    // The notify target is cleared first, so no notification goes to a tap left from a test. The
    // shared problem list is cleared last, so the next test starts with no problems.
    ~ScanPageTest() override {
        common::SetNotifyTarget(nullptr);
        session_.reset();
        SetScanPauseSleeper(nullptr);
        common::ScanProblems().Clear();
    }

    // Opens the machine, runs `write` on it (registry calls) and saves it.
    void OnMachine(const std::function<void()>& write) {
        std::string error;
        // On failure open returns nothing and fills error, which the assertion prints. The
        // assertion then returns from the method, so write never runs against a machine that is
        // not open.
        auto machine = platform::Machine::open(dir_, platform::MachineOptions{}, error);
        ASSERT_TRUE(machine) << error;
        // The registry calls in write go to the machine while it is open, and flush saves them to
        // dir_.
        write();
        ASSERT_TRUE(machine->flush());
    }

    static void SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                         const std::string& data, bool view64 = false) {
        HKEY key = nullptr;
        // view64 picks the 64-bit registry view, and the default is the 32-bit view. The same path
        // can therefore hold different values in each view.
        ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | (view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY),
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << path;
        // REG_SZ data gets its terminating NUL added, so the size passed on includes it:
        // "C:\Gone\agent.exe" has 17 characters and is written as 18 bytes. Every other type is
        // written byte for byte.
        const std::string bytes = type == REG_SZ ? data + '\0' : data;
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Returns the value's 4 bytes in memory order, which is the form that SetValue writes for
    // REG_DWORD.
    static std::string Dword(DWORD value) {
        return std::string(reinterpret_cast<const char*>(&value), sizeof value);
    }

    // Faults in three sections: Windows Fonts, Shared Programs, Windows Startup Programs.
    void PlantThreeSections() {
        OnMachine([] {
            SetValue(HKEY_LOCAL_MACHINE, kNtFonts, "Gone Sans (TrueType)", REG_SZ,
                     "C:\\Gone\\gonesans.ttf");
            SetValue(HKEY_LOCAL_MACHINE, kSharedDlls, "C:\\Gone\\gonecore.dll", REG_DWORD,
                     Dword(1));
            SetValue(HKEY_CURRENT_USER, kRunKey, "GoneAgent", REG_SZ, "C:\\Gone\\agent.exe");
        });
    }

    // The cast gives null if the page at kScanPageIndex is not a scan page, and the method then
    // throws rather than returning a bad reference.
    TframeScanforRegistryErrors& OpenScanPage() {
        lx::ui::MainServices services;
        RegisterScanPages(services);
        services_ = services;
        StartMain(services);
        auto* page = dynamic_cast<TframeScanforRegistryErrors*>(
            lx::ui::TNVLXActiveFrame::ShowPage(kScanPageIndex));
        if (!page)
            throw std::runtime_error("no scan page");
        return *page;
    }

    // Matches on the section id stored as Qt::UserRole data, not on row number: id 5 sits at row
    // 3. Every other item is unticked, so ticks restored from an earlier run do not carry over.
    static void TickOnly(TframeScanforRegistryErrors& page, const std::set<int>& ids) {
        QListWidget* list = page.SectionList();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(
                ids.count(list->item(i)->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }

    // Runs the event loop for up to ms milliseconds, 30 s by default, until the scan stops. It
    // returns false if the scan is still running at the end.
    static bool WaitIdle(TframeScanforRegistryErrors& page, int ms = 30000) {
        return lx::ui::test::Pump(ms, [&] { return !page.ScanRunning(); });
    }

    lx::ui::MainServices services_;
    // Counts every call to the pause hook and is checked against the number of pauses a scan
    // should take.
    int pauses_ = 0;
    std::function<void()> OnPause;
};

} // namespace lx::scan::ui::test
