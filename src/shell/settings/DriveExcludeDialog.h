#pragma once
// TfrmDriveExclude, "Excluded Drives": the machine's drives with a tick each; OK writes the
// ticked drives to "ExcludeDrive", Cancel writes nothing.

#include "shell/DriveRows.h"
#include "shell/ui/ParentForm.h"

#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace lx::ui {

class TfrmDriveExclude final : public TfrmParentForm {
public:
    explicit TfrmDriveExclude(QWidget* owner = nullptr);

    // Shows the dialog modally; true when it was closed with OK.
    static bool Execute(QWidget* owner);

    void OkClick();
    // The drives ticked, in list order.
    std::vector<std::string> TickedDrives() const;
    const std::vector<shell::DriveRow>& Rows() const { return rows_; }

    QTreeWidget* lstDrives = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    std::vector<shell::DriveRow> rows_;
    // Excluded drives that have no row now (a network drive that is away): kept as they are.
    std::vector<std::string> unlisted_;
};

} // namespace lx::ui
