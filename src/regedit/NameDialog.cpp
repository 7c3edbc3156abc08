/*
 * Asks for one name in a line edit and keeps OK disabled, with the reason shown in red, while the
 * text is empty or, for a key name, contains a backslash. check runs on every edit and once at
 * construction, so the starting state already matches the initial text.
 */
#include "regedit/NameDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lx::regedit {

NameDialog::NameDialog(const QString& caption, const QString& label, const QString& initial,
                       bool keyName, QWidget* parent)
    : QDialog(parent), keyName_(keyName) {
    setWindowTitle(caption);
    setObjectName("dlgName");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    edit_ = new QLineEdit(initial, this);
    edit_->setObjectName("edtName");
    edit_->setMaxLength(keyName ? 255 : 16383);
    // Selected so that typing replaces the suggested name.
    edit_->selectAll();
    layout->addWidget(edit_);
    note_ = new QLabel(this);
    note_->setStyleSheet("color: #a4262c;");
    layout->addWidget(note_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edit_, &QLineEdit::textChanged, this, &NameDialog::check);
    setMinimumWidth(360);
    // An empty initial name starts with OK disabled and the reason shown.
    check();
}

QString NameDialog::name() const {
    return edit_->text();
}

QString NameDialog::problem() const {
    const QString text = edit_->text();
    if (text.isEmpty())
        return keyName_ ? tr("The key name is empty. Type a name.")
                        : tr("The value name is empty. Type a name.");
    // Backslash separates key path components; value names may contain one.
    if (keyName_ && text.contains('\\'))
        return tr("A key name cannot contain a backslash.");
    return {};
}

void NameDialog::check() {
    const QString why = problem();
    note_->setText(why);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(why.isEmpty());
}

} // namespace lx::regedit
