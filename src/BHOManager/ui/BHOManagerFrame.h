#pragma once
// TframeBHOManager: page 3, "BHO Manager". Lists the browser helper objects of both registry
// views as an enumerator finds them, shows the chosen one's details, and disables, enables or
// deletes it. The enumerations run on their own threads; everything else on the user-interface
// thread.

#include "BHOManager/BhoObjects.h"
#include "shell/ui/ParentFrame.h"

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace lx::bho::ui {

inline constexpr int kBhoPageIndex = 3;

// The state column's marks: "ü" and "x" in Wingdings are a check mark and a cross.
inline constexpr const char* kEnabledMark = "ü";
inline constexpr const char* kDisabledMark = "x";

enum BhoColumn {
    kColState = 0,
    kColName = 1,
    kColPlatform = 2,
    kColClsid = 3,
    kColDescription = 4,
    kColVersion = 5,
    kColPath = 6,
};

class TframeBHOManager final : public lx::ui::TframeParentFrame, public BhoRecordTarget {
public:
    explicit TframeBHOManager(QWidget* parent = nullptr);
    ~TframeBHOManager() override;

    void ItemFound() override;
    bool WantsWalkStarted() const override { return false; }
    void AddBhoRecord(const TBhoInfo& record, const TNVLXBhoObjects* from) override;

    void RefreshClick();
    void EnableClick();
    void DisableClick();
    void DeleteClick();
    void ColumnClick(int column);

    // Whether the last enumeration started has ended.
    bool Enumerating() const;
    // The record a row shows, or null.
    const TBhoInfo* RecordOfRow(int row) const;
    // The row's state mark ("ü" or "x").
    std::string MarkOfRow(int row) const;
    int SortTag() const { return sortTag_; }

    QTableWidget* lstBHO = nullptr;
    QGroupBox* gbComponentInfo = nullptr;
    QLabel* lblBHOName = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblPath = nullptr;
    QPushButton* btnEnable = nullptr;
    QPushButton* btnDisable = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnRefresh = nullptr;

private:
    // Clears the rows and runs `enumerator` (a fresh one, still suspended).
    void start(std::shared_ptr<TNVLXBhoObjects> enumerator);
    void addRow(std::size_t recordIndex);
    void selectionChanged();
    int selectedRow() const;
    void showDetails(const TBhoInfo* record);

    // The page's copies of the records, in the order found; each row keeps its index.
    std::vector<TBhoInfo> records_;
    std::shared_ptr<TNVLXBhoObjects> enumerator_;
    bool recordPending_ = false;
    int sortTag_ = 0;
};

} // namespace lx::bho::ui
