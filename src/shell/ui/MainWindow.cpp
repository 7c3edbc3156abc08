#include "shell/ui/MainWindow.h"

#include "Common/NotifierService.h"
#include "Common/ScanNotify.h"
#include "Common/SharedAppFolder.h"
#include "platform/win32/SystemApi.h"
#include "shell/LXSettings.h"
#include "shell/ui/AboutFrame.h"
#include "shell/ui/Art.h"
#include "shell/ui/HomePage.h"
#include "shell/ui/HostForm.h"
#include "shell/ui/MainScheduler.h"
#include "shell/ui/NavBar.h"
#include "shell/ui/QtNotifier.h"
#include "shell/ui/TipOfTheDay.h"
#include "shell/ui/UiLooks.h"
#include "shell/ui/UserGuide.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>

namespace lx::ui {
namespace {

constexpr int kBannerHeight = 84;
constexpr int kNavWidth = 196;
constexpr const char* kMinimisedText =
    "Lumivex is now running minimized in the Windows system tray";
constexpr const char* kScheduledScanText =
    "Lumivex is currently performing scheduled registry scan";

// Settings reads; without a store (or when the registry refuses) the defaults hold.
template <typename F> bool setting(F read, bool fallback) {
    try {
        if (auto settings = shell::LXSettings())
            return read(*settings);
    } catch (const std::exception&) {
    }
    return fallback;
}

bool notificationsDisabled() {
    return setting([](auto& s) { return s.DisableSysTrayNotifications(); }, false);
}

QPainterPath roundedOutline(const QRect& r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(r), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    return path;
}

QString linkHtml(const QString& text, const QString& target, const QColor& colour) {
    return QString("<a href=\"%1\" style=\"color:%2; text-decoration:none;\">%3</a>")
        .arg(target, colour.name(), text);
}

QToolButton* windowButton(QWidget* parent, ButtonArt art, const char* name, const char* tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(QIcon(ButtonPixmap(art, 24, false)));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet("QToolButton { border: none; background: transparent; }");
    return b;
}

} // namespace

TfrmMain::TfrmMain(MainServices services) : services_(std::move(services)) {
    setObjectName("frmMain");
    setWindowTitle("Lumivex");
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // 1. The detached-page host window.
    hostForm_ = std::make_unique<THostForm>();
    // 2. Double-buffered (Qt paints that way) with a rounded region.
    setFixedSize(kMainClientSize);
    setMask(QRegion(roundedOutline(rect()).toFillPolygon().toPolygon()));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPageBackground);
    setPalette(pal);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    buildBanner();
    nav_ = new NavBar(this);
    nav_->setGeometry(0, kBannerHeight, kNavWidth, height() - kBannerHeight);
    nav_->setAutoFillBackground(true);
    nav_->setStyleSheet("QWidget#navBar { background: qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                        " stop:0 #e6f3fd, stop:1 #cfe6f8); }");
    nav_->setAttribute(Qt::WA_StyledBackground);
    nav_->OnItem = [this](int page) { navigate(page); };
    nav_->OnHelp = [this] { openHelp(); };

    pageArea_ = new QStackedWidget(this);
    pageArea_->setObjectName("pageArea");
    const int areaLeft = kNavWidth + (width() - kNavWidth - kModulePageSize.width()) / 2;
    pageArea_->setGeometry(QRect(QPoint(areaLeft, kBannerHeight + 14), kModulePageSize));
    home_ = new HomePage(pageArea_);
    modulePage_ = new QWidget(pageArea_);
    modulePage_->setObjectName("modulePage");
    // Fixed, so that a page placed before the window is first laid out gets the right size.
    modulePage_->setFixedSize(kModulePageSize);
    auto* moduleLayout = new QVBoxLayout(modulePage_);
    moduleLayout->setContentsMargins(0, 0, 0, 0);
    pageArea_->addWidget(home_);
    pageArea_->addWidget(modulePage_);
    footer_ = new QLabel(QString("Lumivex %1  \u2022  Nordavin").arg(kVersionText), this);
    footer_->setObjectName("lblFooter");
    footer_->setStyleSheet("color: #5a7a96; font: 7pt 'DejaVu Sans';");
    footer_->setGeometry(areaLeft, pageArea_->geometry().bottom() + 8, kModulePageSize.width(), 16);
    footer_->setAlignment(Qt::AlignRight);
    connect(home_->btnHelp, &QPushButton::clicked, this, [this] { openHelp(); });
    connect(home_->btnAbout, &QPushButton::clicked, this, [this] { navigate(13); });
    connect(home_->btnLiveUpdate, &QPushButton::clicked, this, [this] {
        if (services_.StartLiveUpdate)
            services_.StartLiveUpdate();
    });

    // 3. The registry monitor service.
    if (services_.StartMonitor)
        services_.StartMonitor();
    // 4. The tray icon; start hidden in the tray when the settings ask for it.
    tray_ = new QSystemTrayIcon(AppIcon(), this);
    tray_->setToolTip("Lumivex");
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            OnTrayClick();
    });
    tray_->show();
    if (auto* notifier = dynamic_cast<QtNotifier*>(common::Notifier().get()))
        notifier->Attach(tray_, this);
    if (setting([](auto& s) { return s.SystemTrayIcon(); }, false) && !notificationsDisabled()) {
        startsInTray_ = true;
        common::ShowBalloon("Lumivex", kMinimisedText, common::BalloonIcon::Information);
    }
    // 5. The scheduler.
    scheduler_ = std::make_unique<MainScheduler>(*this, [this](bool withRepair) {
        if (services_.StartScheduledScan)
            services_.StartScheduledScan(withRepair);
    });
    if (setting([](auto& s) { return s.Enable(); }, false))
        ArmScheduler();
    // 6. Home.
    activeFrame_ = nullptr;
    TNVLXActiveFrame::ResetCurrentPageIndex();
    TNVLXActiveFrame::SetHost(this);
    ShowHomeArea();
    // 7. Page indexes of the navigation items (the links carry theirs in their targets).
    nav_->AssignPageIndexes();
    // 8. No live update from the Home page.
    home_->btnLiveUpdate->hide();

    tmrStatUpdater_ = new QTimer(this);
    tmrStatUpdater_->setObjectName("tmr_stat_updater");
    tmrStatUpdater_->setInterval(100);
    connect(tmrStatUpdater_, &QTimer::timeout, this, [this] {
        tmrStatUpdater_->setInterval(3000);
        RefreshStatistics();
    });
    tmrStatUpdater_->start();
}

TfrmMain::~TfrmMain() {
    if (services_.StopMonitor)
        services_.StopMonitor();
    try {
        if (auto settings = shell::LXSettings())
            settings->WriteWindowsStartupRun(false);
    } catch (const std::exception&) {
    }
    // Pages go before the host they talk to.
    if (activeFrame_) {
        common::SetNotifyTarget(nullptr);
        delete activeFrame_;
        activeFrame_ = nullptr;
    }
    TNVLXActiveFrame::SetHost(nullptr);
    TNVLXActiveFrame::ResetCurrentPageIndex();
}

void TfrmMain::buildBanner() {
    banner_ = new QWidget(this);
    banner_->setObjectName("banner");
    banner_->setGeometry(0, 0, width(), kBannerHeight);
    banner_->installEventFilter(this);
    const auto makeLink = [this](const char* name) {
        auto* l = new QLabel(banner_);
        l->setObjectName(name);
        l->setStyleSheet("font: bold 9pt 'DejaVu Sans';");
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(l, &QLabel::linkActivated, this,
                [this](const QString& target) { OnLinkClicked(target.toInt()); });
        return l;
    };
    lnkHome_ = makeLink("lnkHome");
    lnkOptions_ = makeLink("lnkOptions");
    lnkAbout_ = makeLink("lnkAbout");
    lnkMachine_ = new QLabel(banner_);
    lnkMachine_->setObjectName("lnkMachine");
    lnkMachine_->setStyleSheet("font: bold 9pt 'DejaVu Sans';");
    lnkMachine_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lnkMachine_->setText(linkHtml("MACHINE", "machine", kAccentDark));
    lnkMachine_->setToolTip("Open another Wine prefix or the demo machine");
    connect(lnkMachine_, &QLabel::linkActivated, this, [this] {
        if (!lockedOut() && services_.ChooseMachine)
            services_.ChooseMachine();
    });
    lnkOptions_->setText(linkHtml("OPTIONS", "9", kAccentDark));
    lnkAbout_->setText(linkHtml("ABOUT", "13", kAccentDark));
    const int linksTop = kBannerHeight - 28;
    lnkMachine_->setGeometry(width() - 340, linksTop, 84, 20);
    lnkHome_->setGeometry(width() - 246, linksTop, 60, 20);
    lnkOptions_->setGeometry(width() - 176, linksTop, 80, 20);
    lnkAbout_->setGeometry(width() - 84, linksTop, 60, 20);

    btnMinimise_ = windowButton(banner_, ButtonArt::Minimise, "btnMinimise", "Minimize");
    btnDetach_ = windowButton(banner_, ButtonArt::DetachHome, "btnDetach", "Detach page");
    btnClose_ = windowButton(banner_, ButtonArt::Close, "btnClose", "Close");
    int x = width() - 3 * 30 - 14;
    for (QToolButton* b : {btnMinimise_, btnDetach_, btnClose_}) {
        b->setGeometry(x, 10, 28, 28);
        x += 30;
    }
    connect(btnMinimise_, &QToolButton::clicked, this, [this] {
        HideToTray();
        balloonMinimised();
    });
    connect(btnDetach_, &QToolButton::clicked, this, [this] {
        TframeParentFrame* page = activeFrame_;
        if (page && TNVLXActiveFrame::CurrentPageIndex() == 12 && !page->CanLeave())
            return;
        TNVLXActiveFrame::DetachPage();
    });
    connect(btnClose_, &QToolButton::clicked, this, [this] { close(); });
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == banner_) {
        if (event->type() == QEvent::Paint) {
            QPainter p(banner_);
            PaintBanner(p, banner_->rect());
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Dragging the banner moves the window, as a caption would.
            if (QWindow* w = windowHandle())
                w->startSystemMove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::SetMachineCaption(const QString& name, bool wineRunning) {
    setWindowTitle(QString("Lumivex - %1").arg(name));
    QString text =
        QString("%1  \u2022  Lumivex %2  \u2022  Nordavin").arg(name.toHtmlEscaped(), kVersionText);
    if (wineRunning)
        text = QString("<span style=\"color:#b00020;\">In use by Wine: read-only</span>  "
                       "\u2022  ") +
               text;
    footer_->setTextFormat(Qt::RichText);
    footer_->setText(text);
    footer_->setToolTip(name);
}

void TfrmMain::ShowHomeArea() {
    pageArea_->setCurrentWidget(home_);
    lnkHome_->setText(linkHtml("HOME", "0", kHomeLinkOnHome));
    btnDetach_->setIcon(QIcon(ButtonPixmap(ButtonArt::DetachHome, 24, false)));
}

void TfrmMain::ShowModuleArea() {
    pageArea_->setCurrentWidget(modulePage_);
    lnkHome_->setText(linkHtml("HOME", "0", kHomeLinkOnPage));
    btnDetach_->setIcon(QIcon(ButtonPixmap(ButtonArt::Detach, 24, false)));
}

bool TfrmMain::lockedOut() const {
    return services_.DefragLockoutShown && services_.DefragLockoutShown();
}

void TfrmMain::navigate(int page) {
    if (!lockedOut())
        TNVLXActiveFrame::ShowPage(page);
}

void TfrmMain::OnLinkClicked(int page) {
    navigate(page);
    if (page == 0)
        nav_->CloseAll();
}

void TfrmMain::openHelp() {
    OpenUserGuide();
}

void TfrmMain::RefreshStatistics() {
    home_->SetFigures(ReadHomeFigures(common::MachineStatFile()));
}

void TfrmMain::balloonMinimised() {
    if (!notificationsDisabled())
        common::ShowBalloon("Lumivex", kMinimisedText, common::BalloonIcon::Information);
}

void TfrmMain::ArmScheduler() {
    if (scheduler_)
        scheduler_->Arm();
}

void TfrmMain::HideToTray() {
    tray_->show();
    hide();
}

void TfrmMain::RestoreFromTray() {
    show();
    raise();
    activateWindow();
}

void TfrmMain::OnTrayClick() {
    if (hostForm_->isVisible())
        return;
    if (activeFrame_ && activeFrame_->IsScanPage() && services_.ScheduledScanRunning &&
        services_.ScheduledScanRunning() && !notificationsDisabled()) {
        common::ShowBalloon("Lumivex", kScheduledScanText, common::BalloonIcon::Error);
        return;
    }
    if (isVisible())
        HideToTray();
    else
        RestoreFromTray();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (activeFrame_ && !activeFrame_->CanLeave()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (setting([](auto& s) { return s.ShowTips(); }, true)) {
        const std::string_view tip = TNVLXTipOfTheDay::Draw();
        home_->SetTip(QString::fromUtf8(tip.data(), static_cast<int>(tip.size())));
    }
}

QImage TfrmMain::Picture() {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(roundedOutline(rect()));
        render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return image;
}

void TfrmMain::ShowMachineBar(QWidget* bar) {
    // Below the page area, over the footer line: seen on every page, hiding none of it.
    bar->setParent(this);
    const int left = pageArea_->geometry().left();
    const int height = bar->sizeHint().height();
    bar->setGeometry(left, this->height() - height - 6, pageArea_->width(), height);
    bar->raise();
}

} // namespace lx::ui
