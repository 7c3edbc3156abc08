/*
 * Implements the lock-out. TfrmDisableDesktop is a dimmed black window over all screens that
 * records itself in a file-level pointer, filters the key events of the whole application, and
 * raises the window it keeps when it is clicked. TDesktopLock builds that window, hides the
 * taskbar and Start button, and raises the program's window whenever the application stops being
 * active. Its destructor disconnects, destroys the lock-out and shows the taskbar and Start button
 * again.
 */
#include "defrag/ui/DisableDesktop.h"

#include "platform/win32/UserApi.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace lx::defrag::ui {

namespace {

// Points at the newest lock-out; a destructor clears it only when it points at that object.
TfrmDisableDesktop* current = nullptr;

HWND Taskbar() {
    return FindWindowA("Shell_TrayWnd", nullptr);
}

HWND StartButton() {
    return FindWindowA(MAKEINTATOM(0xC017), "Start");
}

// The union of all screen geometries; for example, two 1920x1080 screens side by side give a
// 3840x1080 rectangle.
QRect AllScreens() {
    QRect all;
    for (QScreen* screen : QGuiApplication::screens())
        all = all.united(screen->geometry());
    return all;
}

} // namespace

// Meta or Super alone, Escape with Ctrl or Alt, and Tab or Backtab with Alt.
bool IsSwitchingKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R)
        return true;
    if (key == Qt::Key_Escape && (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return true;
    return (key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::AltModifier);
}

TfrmDisableDesktop::TfrmDisableDesktop()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("frmDisableDesktop");
    setWindowTitle("frmDisableDesktop");
    setAttribute(Qt::WA_ShowWithoutActivating);
    // 100 of 255 gives an opacity of about 0.39.
    setWindowOpacity(kLockOutAlpha / 255.0);
    setGeometry(AllScreens());
    current = this;
    // An application-wide filter, so keys are swallowed whichever window has focus.
    qApp->installEventFilter(this);
}

TfrmDisableDesktop::~TfrmDisableDesktop() {
    qApp->removeEventFilter(this);
    if (current == this)
        current = nullptr;
}

TfrmDisableDesktop* TfrmDisableDesktop::Instance() {
    return current;
}

bool TfrmDisableDesktop::eventFilter(QObject* watched, QEvent* event) {
    // ShortcutOverride and KeyRelease are swallowed too, so no shortcut can act on the key; only
    // presses are counted.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride ||
        event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsSwitchingKey(key->key(), key->modifiers())) {
            if (event->type() == QEvent::KeyPress)
                ++swallowed_;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDisableDesktop::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

void TfrmDisableDesktop::mousePressEvent(QMouseEvent*) {
    bringBack();
}

void TfrmDisableDesktop::bringBack() {
    // kept_ is a QPointer, so a window destroyed meanwhile reads as null and nothing is raised.
    if (!kept_)
        return;
    kept_->raise();
    kept_->activateWindow();
}

TDesktopLock::TDesktopLock(QWidget* window)
    : lockOut_(std::make_unique<TfrmDisableDesktop>()), window_(window) {
    lockOut_->SetKeptWindow(window);
    // Losing activation to anything outside the program brings the program back.
    activation_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, lockOut_.get(),
                                   [window = window_](Qt::ApplicationState state) {
                                       if (state != Qt::ApplicationActive && window) {
                                           window->raise();
                                           window->activateWindow();
                                       }
                                   });
    ShowWindow(Taskbar(), SW_HIDE);
    ShowWindow(StartButton(), SW_HIDE);
    lockOut_->show();
    if (window_) {
        window_->raise();
        window_->activateWindow();
    }
}

TDesktopLock::~TDesktopLock() {
    // Disconnected first, so the handler does not raise the window while the lock is being taken
    // down.
    QObject::disconnect(activation_);
    // The lock-out goes before the taskbar and Start button are shown again.
    lockOut_.reset();
    ShowWindow(Taskbar(), SW_SHOW);
    ShowWindow(StartButton(), SW_SHOW);
}

} // namespace lx::defrag::ui
