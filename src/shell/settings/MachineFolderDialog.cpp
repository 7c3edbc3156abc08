#include "shell/settings/MachineFolderDialog.h"

#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "shell/ui/AnsiText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace lx::ui {

namespace {

constexpr int kLoadedRole = Qt::UserRole + 1;

std::vector<std::string> driveRoots() {
    std::vector<std::string> roots;
    std::string buffer(GetLogicalDriveStringsA(0, nullptr) + 1, '\0');
    const DWORD length = GetLogicalDriveStringsA(static_cast<DWORD>(buffer.size()), buffer.data());
    for (std::size_t at = 0; at < length && at < buffer.size() && buffer[at] != '\0';) {
        roots.emplace_back(buffer.c_str() + at);
        at += roots.back().size() + 1;
    }
    return roots;
}

std::vector<std::string> subFolders(const std::string& folder) {
    std::vector<std::string> names;
    std::string pattern = folder;
    if (pattern.back() != '\\')
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != ".." &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return text::compareNoCase(a, b) < 0;
    });
    return names;
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

} // namespace

MachineFolderDialog::MachineFolderDialog(const QString& title, QWidget* owner) : QDialog(owner) {
    setObjectName("dlgMachineFolder");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    tvFolders = new QTreeWidget(this);
    tvFolders->setObjectName("tvFolders");
    tvFolders->setColumnCount(1);
    tvFolders->header()->hide();
    tvFolders->setUniformRowHeights(true);
    layout->addWidget(tvFolders, 1);
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName("txtFolder");
    txtFolder->setReadOnly(true);
    layout->addWidget(txtFolder);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const std::string& root : driveRoots()) {
        auto* item = new QTreeWidgetItem(tvFolders, QStringList(FromAnsi(root)));
        item->setIcon(0, driveIcon);
        item->setData(0, kLoadedRole, false);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    connect(tvFolders, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { load(i); });
    connect(tvFolders, &QTreeWidget::currentItemChanged, this, [this] {
        txtFolder->setText(FromAnsi(SelectedFolder()));
        buttons->button(QDialogButtonBox::Ok)->setEnabled(tvFolders->currentItem() != nullptr);
    });
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    resize(420, 460);
}

void MachineFolderDialog::load(QTreeWidgetItem* item) {
    if (item->data(0, kLoadedRole).toBool())
        return;
    item->setData(0, kLoadedRole, true);
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const std::vector<std::string> names = subFolders(pathOf(item));
    for (const std::string& name : names) {
        auto* child = new QTreeWidgetItem(item, QStringList(FromAnsi(name)));
        child->setIcon(0, folderIcon);
        child->setData(0, kLoadedRole, false);
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (names.empty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

std::string MachineFolderDialog::pathOf(const QTreeWidgetItem* item) const {
    std::vector<std::string> names;
    for (; item; item = item->parent())
        names.push_back(ToAnsi(item->text(0)));
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty() && path.back() != '\\')
            path += '\\';
        path += *it;
    }
    return path;
}

std::string MachineFolderDialog::SelectedFolder() const {
    return tvFolders->currentItem() ? pathOf(tvFolders->currentItem()) : std::string();
}

bool MachineFolderDialog::OpenAt(const std::string& windowsPath) {
    const std::vector<std::string> parts = splitPath(windowsPath);
    if (parts.empty())
        return false;
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < tvFolders->topLevelItemCount() && !item; ++i)
        if (text::equalsNoCase(ToAnsi(tvFolders->topLevelItem(i)->text(0)), parts[0] + "\\"))
            item = tvFolders->topLevelItem(i);
    if (!item)
        return false;
    bool whole = true;
    for (std::size_t p = 1; p < parts.size(); ++p) {
        load(item);
        item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (text::equalsNoCase(ToAnsi(item->child(i)->text(0)), parts[p]))
                next = item->child(i);
        if (!next) {
            whole = false;
            break;
        }
        item = next;
    }
    tvFolders->setCurrentItem(item);
    tvFolders->scrollToItem(item);
    return whole;
}

std::optional<std::string> MachineFolderDialog::Choose(QWidget* owner, const QString& title,
                                                       const std::string& start) {
    MachineFolderDialog dialog(title, owner);
    if (!start.empty())
        dialog.OpenAt(start);
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedFolder().empty())
        return std::nullopt;
    return dialog.SelectedFolder();
}

} // namespace lx::ui
