#pragma once
// "Edit String": the data of a REG_SZ or REG_EXPAND_SZ value.

#include <QDialog>

class QLineEdit;

namespace lx::regedit {

class StringValueDialog final : public QDialog {
    Q_OBJECT
public:
    StringValueDialog(const QString& valueName, const QString& data, QWidget* parent = nullptr);

    QString data() const;
    QLineEdit* dataEdit() const { return data_; }

private:
    QLineEdit* data_;
};

} // namespace lx::regedit
