#pragma once
// TfrmAddStartupProgram, "Add Program": a name, a target program and whom it starts for. "Ok"
// is enabled only while all three are given; "Ok" writes the Run entry (see OkClick).

#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lx::manager::ui {

class TfrmAddStartupProgram final : public QDialog {
public:
    explicit TfrmAddStartupProgram(QWidget* parent = nullptr);

    // Writes the entry; "Program already exists" when the name is taken. Then closes.
    void OkClick();
    // The file dialog of the browse button (tests answer it); returns the chosen path or empty.
    std::function<QString()> ChooseFile;

    QLineEdit* txtProgramName = nullptr;
    QLineEdit* txtTarget = nullptr;
    QPushButton* btnBrowse = nullptr;
    QComboBox* cmbAddTo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void updateOk();
};

} // namespace lx::manager::ui
