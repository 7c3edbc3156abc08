#pragma once
// TframeUninstall: page 10, the installed programs. The list is read on the user-interface
// thread; a TInfoThread then fills in each row's size and icon. "Modify" and "Remove" run the
// selected program's command under Wine and wait (the window keeps painting, nothing else can
// be done), then the list is built again; after "Remove" what the uninstaller left behind is
// offered for removal.

#include "manager/UninstallInfoThread.h"
#include "manager/UninstallList.h"
#include "shell/ui/ParentFrame.h"

#include <QPixmap>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace lx::manager::ui {

inline constexpr int kUninstallPageIndex = 10;
inline constexpr const char* kTotalPrefix = "Total installed: ";

class TframeUninstall final : public lx::ui::TframeParentFrame {
public:
    explicit TframeUninstall(QWidget* parent = nullptr);
    ~TframeUninstall() override;

    bool CanLeave() override { return !busy_; }

    void BuildList();
    // "Remove" and "Modify" of the selected row.
    void RunSelected(bool modify);
    void SetViewIndex(int index);

    bool Busy() const { return busy_; }
    bool InfoRunning() const { return info_ != nullptr; }
    const std::vector<TUninstallRow>& Rows() const { return rows_; }
    int SelectedRow() const;
    void SelectRow(int row);
    // The image index of the row in ilImages (0 and 1 are the built-in icons).
    int RowImage(int row) const;
    QString CellText(int row, int column) const;
    const std::vector<QPixmap>& Images() const { return ilImages; }

    QComboBox* cbView = nullptr;
    QCheckBox* chShowUpdates = nullptr;
    QTableView* lvList = nullptr;
    QListView* lvIcons = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnModify = nullptr;
    QPushButton* btnUninstall = nullptr;
    QTimer* tmStartup = nullptr;

private:
    void stopInfo();
    void startInfo();
    void rowDone(std::size_t row, const TRowInfo& info);
    void selectionChanged();

    std::vector<QPixmap> ilImages;
    std::vector<TUninstallRow> rows_;
    std::vector<int> rowImages_;
    std::shared_ptr<const TSystemFolders> folders_;
    std::unique_ptr<TInfoThread> info_;
    std::shared_ptr<common::NotifyDispatcher> dispatcher_;
    QStandardItemModel* model_ = nullptr;
    QStackedWidget* views_ = nullptr;
    bool busy_ = false;
    int infoGeneration_ = 0;
};

} // namespace lx::manager::ui
