#include "shell/ui/ParentFrame.h"

#include "Common/PromptService.h"
#include "shell/ui/UiLooks.h"

#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <exception>

namespace lx::ui {

TframeParentFrame::TframeParentFrame(QString componentName, QString hint, QWidget* parent)
    : QFrame(parent), hint_(std::move(hint)) {
    setObjectName(componentName);
    setToolTip(QString());
    setMinimumSize(kPageMinimumSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPageBackground);
    setPalette(pal);
}

void TframeParentFrame::PostRelease() {
    QPointer<TframeParentFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->ReleasePage();
        },
        Qt::QueuedConnection);
}

void TframeParentFrame::ReleasePage() {
    setObjectName(objectName() + QString::number(QRandomGenerator::global()->bounded(10000)));
    try {
        BeforeRelease();
    } catch (const std::exception&) {
        common::ShowMessageBox("LXE85: Error destroying screen " + hint_.toStdString(), {},
                               common::PromptIcon::Information);
    }
    if (OnReleased)
        OnReleased();
    delete this;
}

} // namespace lx::ui
