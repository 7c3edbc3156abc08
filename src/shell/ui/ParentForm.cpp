#include "shell/ui/ParentForm.h"

#include "shell/ui/UiLooks.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace lx::ui {

TfrmParentForm::TfrmParentForm(QWidget* owner) : QDialog(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kPageMinimumSize);
    setStyleSheet("TfrmParentForm { background: white; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlBorder = new QFrame(this);
    pnlBorder->setObjectName("pnlBorder");
    pnlBorder->setFrameShape(QFrame::NoFrame);
    pnlBorder->setAutoFillBackground(true);
    QPalette pal = pnlBorder->palette();
    pal.setColor(QPalette::Window, kPageBackground);
    pnlBorder->setPalette(pal);
    layout->addWidget(pnlBorder);
    // Enter pressed in any child (a line edit would take it for itself) moves the focus.
    qApp->installEventFilter(this);
}

bool TfrmParentForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && widget &&
            (widget == this || isAncestorOf(widget))) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmParentForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmParentForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
}

} // namespace lx::ui
