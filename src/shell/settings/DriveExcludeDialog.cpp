#include "shell/settings/DriveExcludeDialog.h"

#include "Common/PromptService.h"
#include "platform/registry/TRegistry.h"
#include "shell/ExclusionList.h"
#include "shell/settings/SettingsStore.h"
#include "shell/ui/AnsiText.h"
#include "shell/ui/PageStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace lx::ui {

TfrmDriveExclude::TfrmDriveExclude(QWidget* owner) : TfrmParentForm(owner) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName("frmDriveExclude");
    setWindowTitle("Excluded Drives");
    auto* layout = new QVBoxLayout(pnlBorder);
    layout->setContentsMargins(12, 12, 12, 12);
    lstDrives = new QTreeWidget(pnlBorder);
    lstDrives->setObjectName("lstDrives");
    lstDrives->setRootIsDecorated(false);
    lstDrives->setUniformRowHeights(true);
    lstDrives->setHeaderLabels({"Drive", "Volume Name", "Capacity", "Free Space", "Drive Type"});
    for (int column : {2, 3})
        lstDrives->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    lstDrives->setColumnWidth(0, 70);
    lstDrives->setColumnWidth(1, 120);
    lstDrives->setColumnWidth(2, 110);
    lstDrives->setColumnWidth(3, 110);
    layout->addWidget(lstDrives, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton("OK", pnlBorder);
    btnOK->setObjectName("btnOK");
    btnOK->setStyleSheet(kActionButtonStyle);
    btnCancel = new QPushButton("Cancel", pnlBorder);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setStyleSheet(kQuietButtonStyle);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    rows_ = shell::ListDriveRows();
    const std::vector<std::string> excluded =
        shell::ReadExclusions(*SettingsStore(), shell::ExclusionKind::Drive);
    for (const shell::DriveRow& row : rows_) {
        auto* item = new QTreeWidgetItem(
            lstDrives,
            QStringList{FromAnsi(row.Drive), FromAnsi(row.VolumeName), FromAnsi(row.Capacity),
                        FromAnsi(row.FreeSpace), FromAnsi(row.DriveType)});
        for (int column : {2, 3})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        bool ticked = false;
        for (const std::string& e : excluded)
            ticked = ticked || e == row.Drive;
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    for (const std::string& e : excluded)
        if (std::none_of(rows_.begin(), rows_.end(),
                         [&](const shell::DriveRow& r) { return r.Drive == e; }))
            unlisted_.push_back(e);

    connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 320);
}

std::vector<std::string> TfrmDriveExclude::TickedDrives() const {
    std::vector<std::string> drives;
    for (int i = 0; i < lstDrives->topLevelItemCount(); ++i)
        if (lstDrives->topLevelItem(i)->checkState(0) == Qt::Checked)
            drives.push_back(rows_[static_cast<std::size_t>(i)].Drive);
    return drives;
}

void TfrmDriveExclude::OkClick() {
    std::vector<std::string> drives = TickedDrives();
    drives.insert(drives.end(), unlisted_.begin(), unlisted_.end());
    try {
        shell::WriteExclusions(*SettingsStore(), shell::ExclusionKind::Drive, drives);
    } catch (const platform::ERegistryException& e) {
        common::ShowGeneralError(e.what());
    }
    accept();
}

bool TfrmDriveExclude::Execute(QWidget* owner) {
    TfrmDriveExclude dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace lx::ui
