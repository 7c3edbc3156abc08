#pragma once
// TframeScheduleScanResult: page 7, the results of unattended scans. Lists the result files of
// the backup folder, shows one file's problems grouped by section, opens a problem's key in the
// registry editor and deletes result files.

#include "scan/results/ResultFileListing.h"
#include "shell/RegistryEditorLink.h"
#include "shell/ui/ParentFrame.h"

#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace lx::scan::results {

inline constexpr int kScheduledResultsPageIndex = 7;
inline constexpr int kSettingsPageIndex = 9;
// The settings page's tab that Options opens (the third).
inline constexpr int kSettingsResultsTab = 2;

// treeDetail's pictures: the section's own, and image 17 (one problem) for its entries.
inline constexpr int kTreeIconSize = 18;

inline constexpr const char* kDeleteQuestionText = "Please confirm to delete selected file";

// Columns of lstFiles.
enum ResultFileColumn { kColFileName = 0, kColDate = 1, kColType = 2, kColErrors = 3 };

class TframeScheduleScanResult final : public lx::ui::TframeParentFrame {
public:
    explicit TframeScheduleScanResult(QWidget* parent = nullptr);

    // How Options reaches a tab of the settings page once it is shown; set by the settings page.
    using SettingsTabOpener = std::function<void(lx::ui::TframeParentFrame& page, int tab)>;
    static void SetSettingsTabOpener(SettingsTabOpener opener);

    void FillFiles();
    // Shows the file of the selected row in treeDetail (empties it when no row is selected).
    void ShowSelectedFile();
    void ColumnClick(int column);
    void DeleteClick();
    void OptionsClick();
    void NodeDoubleClick(QTreeWidgetItem* node);

    int SortColumn() const;
    bool SortAscending() const;
    // The list's texts by row, as shown.
    std::vector<ResultFileRow> Rows() const;
    const std::string& Folder() const { return folder_; }

    // Starts the registry editor once the key is in place (tests watch it instead).
    std::function<void()> StartEditor = shell::StartRegistryEditor;

    QTableWidget* lstFiles = nullptr;
    QTreeWidget* treeDetail = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOptions = nullptr;

private:
    int selectedRow() const;
    void showRows(const std::vector<ResultFileRow>& rows, const std::string& keepSelected);

    std::string folder_;
    // Sort column in the low bits, descending in kSortDescendingBit.
    int sortTag_ = 0;
};

} // namespace lx::scan::results
