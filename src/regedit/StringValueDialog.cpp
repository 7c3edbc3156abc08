#include "regedit/StringValueDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lx::regedit {

StringValueDialog::StringValueDialog(const QString& valueName, const QString& data, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Edit String"));
    setObjectName("dlgEditString");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Value name:"), this));
    auto* name = new QLineEdit(valueName, this);
    name->setReadOnly(true);
    layout->addWidget(name);
    layout->addWidget(new QLabel(tr("Value data:"), this));
    data_ = new QLineEdit(data, this);
    data_->setObjectName("edtData");
    data_->selectAll();
    layout->addWidget(data_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(420);
    data_->setFocus();
}

QString StringValueDialog::data() const {
    return data_->text();
}

} // namespace lx::regedit
