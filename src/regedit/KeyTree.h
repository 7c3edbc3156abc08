#pragma once
// The key tree: "Computer", the five roots and their keys, each level read when it is first
// opened, in the view the editor shows.

#include "regedit/RegistryBrowser.h"

#include <QTreeWidget>
#include <vector>

namespace lx::regedit {

class KeyTree final : public QTreeWidget {
    Q_OBJECT
public:
    explicit KeyTree(RegistryView view, QWidget* parent = nullptr);

    RegistryView view() const { return browser_.view(); }
    // Shows the other view: the tree is read anew and opened at the same key as far as it exists.
    void setView(RegistryView view);

    RegKeyPath pathOf(const QTreeWidgetItem* item) const;
    RegKeyPath currentPath() const;
    // Selects the deepest existing key of `path`, opening the tree on the way. True when the
    // whole path exists.
    bool navigateTo(const RegKeyPath& path);
    // The item of a key already read into the tree; null otherwise.
    QTreeWidgetItem* itemFor(const RegKeyPath& path) const;
    // Reads the sub-keys of `path` again (after a key was made or deleted below it), keeping
    // what was open and the current key where they still exist.
    void reload(const RegKeyPath& path);
    // Reads the whole tree again, keeping what was open and the current key where they still
    // exist.
    void refresh();

signals:
    void currentKeyChanged(const lx::regedit::RegKeyPath& path);

private:
    void build();
    void load(QTreeWidgetItem* item);
    void unload(QTreeWidgetItem* item);
    QTreeWidgetItem* addKey(QTreeWidgetItem* parent, const QString& name, bool hasChildren);
    QTreeWidgetItem* childNamed(QTreeWidgetItem* item, const std::string& name) const;
    std::vector<RegKeyPath> openPaths(QTreeWidgetItem* under) const;
    void reopen(const std::vector<RegKeyPath>& paths, const RegKeyPath& current);
    void announce();

    RegistryBrowser browser_;
    bool quiet_ = false;
    RegKeyPath announced_;
    bool announcedOnce_ = false;
};

} // namespace lx::regedit
