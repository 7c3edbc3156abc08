#pragma once
// A folder dialog over the machine's drives (not the host's): the drives, each folder's
// sub-folders read when it is first opened, OK and Cancel.

#include <QDialog>
#include <optional>
#include <string>

class QDialogButtonBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace lx::ui {

class MachineFolderDialog final : public QDialog {
public:
    MachineFolderDialog(const QString& title, QWidget* owner = nullptr);

    // Opens the tree at the folder, as deep as it exists; false when it does not exist at all.
    bool OpenAt(const std::string& windowsPath);
    // The folder selected ("C:\Data"; a drive as "C:\"), empty when none is.
    std::string SelectedFolder() const;

    // Shows the dialog modally; the folder chosen, or nothing on Cancel.
    static std::optional<std::string> Choose(QWidget* owner, const QString& title,
                                             const std::string& start = {});

    QTreeWidget* tvFolders = nullptr;
    QLineEdit* txtFolder = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void load(QTreeWidgetItem* item);
    std::string pathOf(const QTreeWidgetItem* item) const;
};

} // namespace lx::ui
