#pragma once
// "Edit DWORD (32-bit) Value" and "Edit QWORD (64-bit) Value": the number in hex or decimal.
// Switching the base rewrites the number typed so far in the other base.

#include <QDialog>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lx::regedit {

class NumberValueDialog final : public QDialog {
    Q_OBJECT
public:
    // `bits`: 32 or 64.
    NumberValueDialog(const QString& valueName, std::uint64_t value, int bits,
                      QWidget* parent = nullptr);

    // The number typed; nothing while the text is no number of the width in the chosen base.
    std::optional<std::uint64_t> value() const;
    bool hex() const;
    void setHex(bool hex);
    QLineEdit* dataEdit() const { return data_; }

private:
    void baseChanged(bool hex);
    void check();

    int bits_;
    bool shownHex_ = true;
    QLineEdit* data_;
    QRadioButton* hexButton_;
    QRadioButton* decButton_;
    QLabel* note_;
    QPushButton* ok_;
};

} // namespace lx::regedit
