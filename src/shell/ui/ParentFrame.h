#pragma once
// TframeParentFrame: the base of every page. Scanners reach the page shown through the
// notification operations; the main window asks CanLeave before it lets a page go.

#include "Common/ScanNotifyTarget.h"

#include <QFrame>
#include <functional>
#include <string>

namespace lx::ui {

class TframeParentFrame : public QFrame, public common::ScanNotifyTarget {
public:
    TframeParentFrame(QString componentName, QString hint, QWidget* parent = nullptr);

    QString Hint() const { return hint_; }

    // Slots 1 to 9; the notification slots come from ScanNotifyTarget.
    virtual void SetControlText(QWidget* control, const std::string& text) {}
    virtual bool IsScanPage() const { return false; }
    virtual bool CanLeave() { return true; }

    // Page release: posted, so the page goes away only when the event loop next runs.
    void PostRelease();
    // Renames the page "<name><0..9999>" and destroys it; a failure is shown as LXE85.
    void ReleasePage();

    // Called just before the page is destroyed by ReleasePage (tests watch it).
    std::function<void()> OnReleased;

protected:
    // A page whose destruction fails throws from here.
    virtual void BeforeRelease() {}

private:
    QString hint_;
};

} // namespace lx::ui
