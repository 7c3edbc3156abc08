/*
 * Answers the prompts with Qt's modal message boxes and the name dialog. Each call blocks until
 * the user responds.
 */
#include "regedit/EditorPrompts.h"

#include "regedit/NameDialog.h"

#include <QMessageBox>

namespace lx::regedit {

bool QtEditorPrompts::confirm(QWidget* parent, const QString& caption, const QString& text) {
    // No is the default button, so Enter declines; any answer other than Yes gives false.
    return QMessageBox::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void QtEditorPrompts::message(QWidget* parent, const QString& caption, const QString& text,
                              PromptKind kind) {
    switch (kind) {
    case PromptKind::Information:
        QMessageBox::information(parent, caption, text);
        break;
    case PromptKind::Warning:
        QMessageBox::warning(parent, caption, text);
        break;
    case PromptKind::Error:
        QMessageBox::critical(parent, caption, text);
        break;
    }
}

std::optional<QString> QtEditorPrompts::askName(QWidget* parent, const QString& caption,
                                                const QString& label, const QString& initial,
                                                bool keyName) {
    NameDialog dialog(caption, label, initial, keyName, parent);
    // Cancelling or closing the dialog gives nothing; only an accepted dialog returns its name.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.name();
}

} // namespace lx::regedit
