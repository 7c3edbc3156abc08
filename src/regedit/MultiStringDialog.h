#pragma once
// "Edit Multi-String": one item per line.

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace lx::regedit {

class MultiStringDialog final : public QDialog {
    Q_OBJECT
public:
    MultiStringDialog(const QString& valueName, const std::vector<std::string>& items,
                      QWidget* parent = nullptr);

    // The lines typed, empty ones included (the caller drops them, as the data cannot hold them).
    std::vector<std::string> lines() const;
    QPlainTextEdit* dataEdit() const { return data_; }

private:
    QPlainTextEdit* data_;
};

} // namespace lx::regedit
