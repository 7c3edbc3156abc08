#pragma once
// TfrmFileProperties, "File Properties": a program's name, path and parameters (tab
// "Properties") and its version information (tab "File Info"). One instance is made when the
// program starts and lives as long as the main window.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace lx::manager::ui {

class TfrmFileProperties final : public QDialog {
public:
    explicit TfrmFileProperties(QWidget* parent = nullptr);

    // Fills both tabs (ANSI texts) and turns to the first one.
    void ShowFile(const std::string& name, const std::string& path, const std::string& command);

    QTabWidget* pgProperties = nullptr;
    QLineEdit* txtProgramName = nullptr;
    QLineEdit* txtPath = nullptr;
    QLineEdit* txtParameters = nullptr;
    QLabel* lblProduct = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblFileDateTime = nullptr;
    QTableWidget* lstFileInfo = nullptr;
};

// The dialog made at start-up (made on first use when the program did not make it).
void CreateFileProperties(QWidget* mainWindow);
TfrmFileProperties& FileProperties();

} // namespace lx::manager::ui
