#pragma once
// The machine chooser: the Wine prefixes found in the user's home (with their manager, arch,
// hive size and whether Wine uses them now), the demo machine, and "Open folder..." for any
// other prefix. A folder that is no prefix is refused in the dialog with the reason.

#include "platform/discovery/PrefixDiscovery.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace lx::ui {

class TfrmMachineChooser final : public QDialog {
public:
    // `current`: the machine open now, marked in the list and selected.
    TfrmMachineChooser(std::vector<platform::FoundPrefix> found, std::filesystem::path demoDir,
                       std::optional<std::filesystem::path> current, QWidget* parent = nullptr);

    QTreeWidget* List() const { return lstMachines_; }
    QLabel* Problem() const { return lblProblem_; }
    QPushButton* OpenButton() const { return btnOpen_; }
    QPushButton* OpenFolderButton() const { return btnOpenFolder_; }
    // Row 0 is the demo machine, then the prefixes in the order found.
    std::filesystem::path RowFolder(int row) const;

    // Chooses that row and closes, as a double-click or "Open" does.
    void OpenRow(int row);
    // Chooses a folder the user picked and closes; false, with the reason shown, when it is no
    // Wine prefix.
    bool OpenFolder(const std::filesystem::path& dir);
    // What was chosen; nothing while open or after Cancel.
    const std::optional<std::filesystem::path>& Chosen() const { return chosen_; }

    // How "Open folder..." asks for the folder: the folder dialog unless replaced.
    std::function<std::optional<std::filesystem::path>()> AskFolder;

private:
    void addRow(const QIcon& icon, const QString& name, const QString& manager, const QString& arch,
                const QString& size, const QString& status, const std::filesystem::path& dir);

    QTreeWidget* lstMachines_ = nullptr;
    QLabel* lblProblem_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    QPushButton* btnOpenFolder_ = nullptr;
    std::vector<std::filesystem::path> folders_;
    std::optional<std::filesystem::path> current_;
    std::optional<std::filesystem::path> chosen_;
};

// Finds the prefixes and lets the user choose; the folder chosen, nothing when cancelled.
std::optional<std::filesystem::path>
ChooseMachine(QWidget* parent, const std::optional<std::filesystem::path>& current);

// The machine to open when none is named: the one chosen last; on the first start (or when
// that one is gone) the chooser's choice, when prefixes are found and the run is not
// unattended; else the demo machine. None stands for the demo machine.
std::optional<std::filesystem::path> MachineAtStart(bool unattended);
// Keeps the choice for the next start (none: the demo machine); a failure goes to stderr.
void RememberMachine(const std::optional<std::filesystem::path>& dir);
// None for the demo machine's folder, so that the demo is made again when it is gone.
std::optional<std::filesystem::path> UnlessDemo(const std::filesystem::path& dir);

// The texts a window shows for a machine: its name, and whether Wine uses it now.
struct MachineCaption {
    QString Name;
    bool WineRunning = false;
};
MachineCaption CaptionOfMachine(const std::filesystem::path& dir);

} // namespace lx::ui
