#pragma once
// TfrmParentForm: the base of the program's dialogs. Enter moves on as Tab does; closing frees
// the dialog.

#include <QDialog>

class QFrame;

namespace lx::ui {

class TfrmParentForm : public QDialog {
public:
    explicit TfrmParentForm(QWidget* owner = nullptr);
    QFrame* pnlBorder = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lx::ui
