#pragma once
// Asks for the name of a new key or value, or a value's new name.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace lx::regedit {

class NameDialog final : public QDialog {
    Q_OBJECT
public:
    NameDialog(const QString& caption, const QString& label, const QString& initial, bool keyName,
               QWidget* parent = nullptr);

    QString name() const;
    QLineEdit* edit() const { return edit_; }
    // Why the name cannot be taken, or "" when it can.
    QString problem() const;

private:
    void check();

    bool keyName_;
    QLineEdit* edit_;
    QLabel* note_;
    QDialogButtonBox* buttons_;
};

} // namespace lx::regedit
