#pragma once
// TfrmDisableDesktop: the lock-out while the registry hives are analysed or compacted. A
// borderless black window at alpha 100 of 255 over every screen, below the program's window,
// which it keeps in front: when the program loses activation the lock-out brings it back. It
// swallows the keys that switch away (Ctrl+Esc, Alt+Tab, Alt+Esc, the Windows keys) for the
// whole program, and hides the machine's taskbar and Start button (their state is the machine's;
// the host's desktop is left alone). At most one exists.
//
// TDesktopLock is LockDesktop and UnlockDesktop as one object: whatever ends the work (success,
// failure, an exception), its destruction gives everything back.

#include <QPointer>
#include <QWidget>
#include <memory>

namespace lx::defrag::ui {

inline constexpr int kLockOutAlpha = 100;

class TfrmDisableDesktop final : public QWidget {
public:
    TfrmDisableDesktop();
    ~TfrmDisableDesktop() override;

    // The lock-out window while it exists; null otherwise.
    static TfrmDisableDesktop* Instance();

    // Keys swallowed so far (tests look).
    int SwallowedKeys() const { return swallowed_; }

    // The window the lock-out keeps in front.
    void SetKeptWindow(QWidget* window) { kept_ = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void bringBack();

    QPointer<QWidget> kept_;
    int swallowed_ = 0;
};

// True for the key presses that would switch to other work.
bool IsSwitchingKey(int key, Qt::KeyboardModifiers modifiers);

class TDesktopLock {
public:
    // LockDesktop(window).
    explicit TDesktopLock(QWidget* window);
    // UnlockDesktop.
    ~TDesktopLock();
    TDesktopLock(const TDesktopLock&) = delete;
    TDesktopLock& operator=(const TDesktopLock&) = delete;

private:
    std::unique_ptr<TfrmDisableDesktop> lockOut_;
    QPointer<QWidget> window_;
    QMetaObject::Connection activation_;
};

} // namespace lx::defrag::ui
