/*
 * Edits a DWORD or QWORD value as text in hex or decimal. On every change the text is parsed with
 * parseNumberInput for the chosen base and width, and OK is enabled only while it parses.
 * shownHex_ remembers which base the text is written in, so toggling the radio buttons converts
 * the number instead of reading its digits in the other base.
 */
#include "regedit/NumberValueDialog.h"

#include "regedit/ValueText.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lx::regedit {

NumberValueDialog::NumberValueDialog(const QString& valueName, std::uint64_t value, int bits,
                                     QWidget* parent)
    : QDialog(parent), bits_(bits) {
    setWindowTitle(bits == 64 ? tr("Edit QWORD (64-bit) Value") : tr("Edit DWORD (32-bit) Value"));
    setObjectName(bits == 64 ? "dlgEditQword" : "dlgEditDword");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Value name:"), this));
    auto* name = new QLineEdit(valueName, this);
    name->setReadOnly(true);
    layout->addWidget(name);

    auto* row = new QGridLayout;
    auto* dataBox = new QVBoxLayout;
    dataBox->addWidget(new QLabel(tr("Value data:"), this));
    // Starts in hex, matching the checked Hexadecimal button and shownHex_ = true.
    data_ = new QLineEdit(QString::fromStdString(numberInputText(value, true)), this);
    data_->setObjectName("edtData");
    dataBox->addWidget(data_);
    dataBox->addStretch();
    row->addLayout(dataBox, 0, 0);
    auto* base = new QGroupBox(tr("Base"), this);
    auto* baseLayout = new QVBoxLayout(base);
    hexButton_ = new QRadioButton(tr("&Hexadecimal"), base);
    decButton_ = new QRadioButton(tr("&Decimal"), base);
    hexButton_->setChecked(true);
    baseLayout->addWidget(hexButton_);
    baseLayout->addWidget(decButton_);
    row->addWidget(base, 0, 1);
    row->setColumnStretch(0, 1);
    layout->addLayout(row);

    note_ = new QLabel(this);
    note_->setStyleSheet("color: #a4262c;");
    layout->addWidget(note_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the hex button is watched: checking Decimal unchecks it, so toggled(false) covers both
    // directions.
    connect(hexButton_, &QRadioButton::toggled, this, [this](bool on) { baseChanged(on); });
    connect(data_, &QLineEdit::textChanged, this, &NumberValueDialog::check);
    setMinimumWidth(420);
    data_->selectAll();
    data_->setFocus();
    check();
}

bool NumberValueDialog::hex() const {
    return hexButton_->isChecked();
}

// Checking a button goes through toggled, so the text is converted as if the user had clicked it.
void NumberValueDialog::setHex(bool hex) {
    (hex ? hexButton_ : decButton_)->setChecked(true);
}

std::optional<std::uint64_t> NumberValueDialog::value() const {
    return parseNumberInput(data_->text().toStdString(), hex(), bits_);
}

void NumberValueDialog::baseChanged(bool hex) {
    // Ignores a toggle that leaves the base the text is written in unchanged.
    if (hex == shownHex_)
        return;
    // The text was typed in the old base; an unreadable text stays as it is.
    const auto n = parseNumberInput(data_->text().toStdString(), shownHex_, bits_);
    // Example: "ff" read in hex is 255 and is rewritten as "255" when switching to decimal.
    shownHex_ = hex;
    if (n)
        data_->setText(QString::fromStdString(numberInputText(*n, hex)));
    check();
}

void NumberValueDialog::check() {
    const bool ok = value().has_value();
    ok_->setEnabled(ok);
    if (ok)
        note_->clear();
    else if (data_->text().trimmed().isEmpty())
        note_->setText(tr("Type a number."));
    else
        note_->setText(hex() ? tr("Type a hexadecimal number of at most %1 digits.").arg(bits_ / 4)
                             : tr("Type a decimal number from 0 to %1.")
                                   .arg(bits_ == 64 ? QString("18446744073709551615")
                                                    : QString("4294967295")));
}

} // namespace lx::regedit
