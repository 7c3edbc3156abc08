#pragma once
// TfrmMain: the borderless main window with its banner, navigation bar, page area, tray icon
// and statistics refresh.

#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainServices.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolButton;

namespace lx::ui {

class HomePage;
class MainScheduler;
class NavBar;
class THostForm;

class TfrmMain final : public QWidget, public PageHost {
public:
    explicit TfrmMain(MainServices services = {});
    ~TfrmMain() override;

    // PageHost
    QWidget* ModulePage() override { return modulePage_; }
    void ShowHomeArea() override;
    void ShowModuleArea() override;
    THostForm& HostForm() override { return *hostForm_; }
    QWidget* Window() override { return this; }
    TframeParentFrame* ActiveFrame() const override { return activeFrame_; }
    void SetActiveFrame(TframeParentFrame* frame) override { activeFrame_ = frame; }

    HomePage& Home() { return *home_; }
    NavBar& Nav() { return *nav_; }
    QLabel* LinkHome() const { return lnkHome_; }
    QLabel* LinkOptions() const { return lnkOptions_; }
    QLabel* LinkAbout() const { return lnkAbout_; }
    QLabel* LinkMachine() const { return lnkMachine_; }
    QLabel* Footer() const { return footer_; }
    // Names the open machine in the title and the footer, and says when Wine uses it.
    void SetMachineCaption(const QString& name, bool wineRunning);
    QToolButton* DetachButton() const { return btnDetach_; }
    QToolButton* MinimiseButton() const { return btnMinimise_; }
    QToolButton* CloseButton() const { return btnClose_; }
    QSystemTrayIcon* Tray() const { return tray_; }
    QTimer* StatTimer() const { return tmrStatUpdater_; }
    // Whether start-up chose the tray: the window is not shown when the loop starts.
    bool StartsInTray() const { return startsInTray_; }

    // Arms the scheduler from the schedule settings (also after the settings page applies).
    void ArmScheduler();
    MainScheduler* Scheduler() const { return scheduler_.get(); }

    // Reads the Home figures from the statistics file now.
    void RefreshStatistics();
    // The banner links' targets and the tray click, as the user would trigger them.
    void OnLinkClicked(int page);
    void OnTrayClick();
    void HideToTray();
    void RestoreFromTray();
    // The main window as a picture, with its rounded corners transparent.
    QImage Picture();
    // Places a bar about the machine under the page area, shown with every page.
    void ShowMachineBar(QWidget* bar);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBanner();
    void navigate(int page);
    void openHelp();
    bool lockedOut() const;
    void balloonMinimised();

    MainServices services_;
    std::unique_ptr<THostForm> hostForm_;
    QWidget* banner_ = nullptr;
    QLabel* lnkHome_ = nullptr;
    QLabel* lnkOptions_ = nullptr;
    QLabel* lnkAbout_ = nullptr;
    QLabel* lnkMachine_ = nullptr;
    QLabel* footer_ = nullptr;
    QToolButton* btnMinimise_ = nullptr;
    QToolButton* btnDetach_ = nullptr;
    QToolButton* btnClose_ = nullptr;
    NavBar* nav_ = nullptr;
    QStackedWidget* pageArea_ = nullptr;
    HomePage* home_ = nullptr;
    QWidget* modulePage_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer* tmrStatUpdater_ = nullptr;
    TframeParentFrame* activeFrame_ = nullptr;
    std::unique_ptr<MainScheduler> scheduler_;
    bool startsInTray_ = false;
    bool shownOnce_ = false;
};

} // namespace lx::ui
