/*
 * Shows the registry as a lazily filled tree: one "Computer" item, the roots below it, and each
 * key's sub-keys read through the RegistryBrowser only when the item is first expanded or walked
 * through. A role flag on each item records whether its children were read, and unload clears it
 * so load reads that level again. Selection changes become currentKeyChanged, but quiet_ mutes
 * them while the tree is rebuilt, and announce drops repeats. Reload and refresh collect the
 * expanded paths and the current key, rebuild, then reopen what still exists.
 */
#include "regedit/KeyTree.h"

#include "Common/RootKeys.h"
#include "platform/text/Encoding.h"
#include "regedit/EditorArt.h"

#include <QHeaderView>

namespace lx::regedit {
namespace {

// Item data flag: true once the item's sub-keys were read into it; load reads only while it is
// false.
constexpr int kLoadedRole = Qt::UserRole + 1;

std::string nameOf(const QTreeWidgetItem* item) {
    return item->text(0).toStdString();
}

} // namespace

KeyTree::KeyTree(RegistryView view, QWidget* parent) : QTreeWidget(parent), browser_(view) {
    setObjectName("tvKeys");
    setColumnCount(1);
    header()->hide();
    // Long names widen the column and bring a horizontal scroll bar, as in Windows' editor.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    setAnimated(false);
    // Expanding an item is what reads its sub-keys; load returns at once for an item already read.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { load(item); });
    // While quiet_ is set, selection moves made by building or reopening reach no listener; reopen
    // announces once at its end.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (!quiet_)
            announce();
    });
    build();
}

void KeyTree::build() {
    // Muted because clear() and setCurrentItem below move the selection, which would otherwise
    // announce an empty path and then the Computer path.
    quiet_ = true;
    clear();
    auto* computer = new QTreeWidgetItem(this, QStringList(kComputerNode));
    computer->setIcon(0, computerIcon());
    computer->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    computer->setData(0, kLoadedRole, false);
    // The roots are read at once, so the Computer item opens already showing them.
    load(computer);
    computer->setExpanded(true);
    setCurrentItem(computer);
    quiet_ = false;
}

void KeyTree::announce() {
    const RegKeyPath path = currentPath();
    // The == test ignores case, so the extra subKey test still announces a key that differs only
    // in case; an unchanged path is not sent again.
    if (announcedOnce_ && path == announced_ && path.subKey == announced_.subKey)
        return;
    announced_ = path;
    announcedOnce_ = true;
    emit currentKeyChanged(path);
}

QTreeWidgetItem* KeyTree::addKey(QTreeWidgetItem* parent, const QString& name, bool hasChildren) {
    auto* item = new QTreeWidgetItem(parent, QStringList(name));
    item->setIcon(0, keyIcon());
    item->setData(0, kLoadedRole, false);
    // A child without sub-keys gets no expand arrow, at the cost of one hasSubKeys query per
    // child.
    item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicator);
    return item;
}

void KeyTree::load(QTreeWidgetItem* item) {
    if (item->data(0, kLoadedRole).toBool())
        return;
    // Marked before reading; only unload clears the mark so that the level is read again.
    item->setData(0, kLoadedRole, true);
    const RegKeyPath path = pathOf(item);
    std::vector<std::string> names;
    browser_.subKeys(path, names);
    for (const std::string& name : names)
        addKey(item, QString::fromStdString(name), browser_.hasSubKeys(path.child(name)));
    // The arrow follows what was actually found, replacing the guess set by addKey or build.
    if (names.empty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    else
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void KeyTree::unload(QTreeWidgetItem* item) {
    const bool wasQuiet = quiet_;
    // Deleting the children can take away the current item and move the selection; quiet_ keeps
    // that from being announced, and the previous state is restored so a caller that is itself
    // quiet stays quiet.
    quiet_ = true;
    qDeleteAll(item->takeChildren());
    item->setData(0, kLoadedRole, false);
    quiet_ = wasQuiet;
}

RegKeyPath KeyTree::pathOf(const QTreeWidgetItem* item) const {
    std::vector<std::string> names;
    // The top item, having no parent, is the Computer node and adds nothing. Example: Software
    // under HKEY_LOCAL_MACHINE gives {Software, HKEY_LOCAL_MACHINE}; read in reverse, child turns
    // the first into the root and appends Software as subKey.
    for (const QTreeWidgetItem* i = item; i && i->parent(); i = i->parent())
        names.push_back(nameOf(i));
    RegKeyPath path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path = path.child(*it);
    return path;
}

RegKeyPath KeyTree::currentPath() const {
    return currentItem() ? pathOf(currentItem()) : RegKeyPath{};
}

QTreeWidgetItem* KeyTree::childNamed(QTreeWidgetItem* item, const std::string& name) const {
    for (int i = 0; i < item->childCount(); ++i)
        if (text::equalsNoCase(nameOf(item->child(i)), name))
            return item->child(i);
    return nullptr;
}

// Follows only items already in the tree and reads nothing, so a level not yet loaded yields null.
QTreeWidgetItem* KeyTree::itemFor(const RegKeyPath& path) const {
    QTreeWidgetItem* item = topLevelItem(0);
    if (!item || path.isComputer())
        return item;
    // The root item is found by its full name, the text build's children carry.
    item = childNamed(item, common::RootKeyName(path.root));
    for (const std::string& part : path.components()) {
        if (!item)
            return nullptr;
        item = childNamed(item, part);
    }
    return item;
}

bool KeyTree::navigateTo(const RegKeyPath& path) {
    // The browser reports how much of the path exists, so the walk below only looks for keys that
    // were there when asked.
    const RegKeyPath found = browser_.deepestExisting(path);
    QTreeWidgetItem* item = topLevelItem(0);
    std::vector<std::string> parts;
    if (!found.isComputer()) {
        parts.push_back(common::RootKeyName(found.root));
        for (auto& p : found.components())
            parts.push_back(p);
    }
    for (const std::string& part : parts) {
        load(item);
        item->setExpanded(true);
        QTreeWidgetItem* next = childNamed(item, part);
        if (!next) {
            // Made since this level was read.
            unload(item);
            load(item);
            next = childNamed(item, part);
        }
        // Stopping here keeps item at the deepest level found.
        if (!next)
            break;
        item = next;
    }
    setCurrentItem(item);
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
    // True only when root and depth both match: asking for HKLM\A\B when only HKLM\A exists
    // selects A and returns false.
    return pathOf(item).components().size() == path.components().size() &&
           pathOf(item).root == path.root;
}

std::vector<RegKeyPath> KeyTree::openPaths(QTreeWidgetItem* under) const {
    std::vector<RegKeyPath> out;
    // Depth-first over every item already read below under; under itself is left out, and
    // collapsed items are still searched since their children may be expanded.
    std::vector<QTreeWidgetItem*> stack{under};
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (item != under && item->isExpanded())
            out.push_back(pathOf(item));
        for (int i = 0; i < item->childCount(); ++i)
            stack.push_back(item->child(i));
    }
    return out;
}

void KeyTree::reopen(const std::vector<RegKeyPath>& paths, const RegKeyPath& current) {
    // Muted while items are loaded and expanded; the single announce at the end reports the final
    // key, and only if it differs from the last one announced.
    quiet_ = true;
    for (const RegKeyPath& p : paths) {
        // Only what still exists opens again.
        QTreeWidgetItem* item = topLevelItem(0);
        std::vector<std::string> parts;
        if (!p.isComputer()) {
            parts.push_back(common::RootKeyName(p.root));
            for (auto& c : p.components())
                parts.push_back(c);
        }
        for (const std::string& part : parts) {
            if (!item)
                break;
            load(item);
            item = childNamed(item, part);
        }
        // Parents are expanded too, since a saved path can be reached through items that are now
        // collapsed.
        if (item) {
            for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
                up->setExpanded(true);
            item->setExpanded(true);
        }
    }
    navigateTo(current);
    quiet_ = false;
    announce();
}

void KeyTree::reload(const RegKeyPath& path) {
    QTreeWidgetItem* item = itemFor(path);
    if (!item)
        return;
    // Taken before unload, which may delete the current item.
    const RegKeyPath current = currentPath();
    auto open = openPaths(item);
    // openPaths leaves the item itself out, so its own expanded state is remembered here and added
    // back below.
    const bool expanded = item->isExpanded();
    unload(item);
    load(item);
    if (expanded)
        open.push_back(path);
    reopen(open, current);
}

void KeyTree::refresh() {
    const RegKeyPath current = currentPath();
    const auto open = openPaths(topLevelItem(0));
    // build discards every item, which is why the open paths were collected first.
    build();
    reopen(open, current);
}

void KeyTree::setView(RegistryView view) {
    if (view == browser_.view())
        return;
    // A fresh browser reads the other view; refresh then rebuilds and reopens the same keys as far
    // as they exist there.
    browser_ = RegistryBrowser(view);
    refresh();
}

} // namespace lx::regedit
