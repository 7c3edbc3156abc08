/*
 * Shows a multi-string value's items one per line in an unwrapped plain-text editor and splits the
 * edited text back into lines when asked.
 */
#include "regedit/MultiStringDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace lx::regedit {

MultiStringDialog::MultiStringDialog(const QString& valueName,
                                     const std::vector<std::string>& items, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Edit Multi-String"));
    setObjectName("dlgEditMultiString");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Value name:"), this));
    auto* name = new QLineEdit(valueName, this);
    name->setReadOnly(true);
    layout->addWidget(name);
    layout->addWidget(new QLabel(tr("Value data:"), this));
    QStringList lines;
    for (const std::string& item : items)
        lines << QString::fromStdString(item);
    // Joined by newline, the same character lines() splits on.
    data_ = new QPlainTextEdit(lines.join('\n'), this);
    data_->setObjectName("edtData");
    // No wrapping, so each visible line is one item.
    data_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(data_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(440, 320);
    data_->setFocus();
}

std::vector<std::string> MultiStringDialog::lines() const {
    std::vector<std::string> out;
    const QString text = data_->toPlainText();
    // An empty editor gives no items rather than the single empty string split would yield;
    // otherwise every line counts, so "a", "", "b" on three lines gives {a, "", b}.
    if (text.isEmpty())
        return out;
    for (const QString& line : text.split('\n'))
        out.push_back(line.toStdString());
    return out;
}

} // namespace lx::regedit
