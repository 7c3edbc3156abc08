#include "regedit/ValueList.h"

#include "platform/text/Encoding.h"
#include "regedit/EditorArt.h"
#include "regedit/ValueText.h"

#include <QHeaderView>

namespace lx::regedit {
namespace {

constexpr int kIndexRole = Qt::UserRole + 1;

bool isTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

} // namespace

ValueList::ValueList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("lvValues");
    setColumnCount(3);
    setHeaderLabels({tr("Name"), tr("Type"), tr("Data")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 220);
    setColumnWidth(1, 150);
}

void ValueList::clearKey() {
    clear();
    entries_.clear();
}

LONG ValueList::showKey(const RegKeyPath& path, RegistryView view) {
    clearKey();
    const LONG rc = RegistryBrowser(view).values(path, entries_);
    if (rc != ERROR_SUCCESS) {
        entries_.clear();
        return rc;
    }
    const QIcon textIcon = textValueIcon();
    const QIcon binaryIcon = binaryValueIcon();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ValueEntry& v = entries_[i];
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(valueNameText(v)),
                                                     QString::fromStdString(valueTypeText(v.type)),
                                                     QString::fromStdString(valueDataText(v))});
        item->setIcon(0, isTextType(v.type) ? textIcon : binaryIcon);
        item->setData(0, kIndexRole, static_cast<qulonglong>(i));
        items.push_back(item);
    }
    addTopLevelItems(items);
    return ERROR_SUCCESS;
}

const ValueEntry* ValueList::entryOf(const QTreeWidgetItem* item) const {
    if (!item)
        return nullptr;
    const auto index = item->data(0, kIndexRole).toULongLong();
    return index < entries_.size() ? &entries_[index] : nullptr;
}

std::vector<ValueEntry> ValueList::selectedEntries() const {
    std::vector<ValueEntry> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            if (const ValueEntry* v = entryOf(topLevelItem(i)))
                out.push_back(*v);
    return out;
}

const ValueEntry* ValueList::currentEntry() const {
    return entryOf(currentItem());
}

bool ValueList::selectValue(const std::string& name) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const ValueEntry* v = entryOf(topLevelItem(i));
        if (v && text::equalsNoCase(v->name, name)) {
            setCurrentItem(topLevelItem(i));
            scrollToItem(topLevelItem(i));
            return true;
        }
    }
    return false;
}

} // namespace lx::regedit
