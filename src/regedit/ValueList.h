#pragma once
// The value list of the current key: Name, Type and Data as Windows' editor shows them.

#include "regedit/RegistryBrowser.h"

#include <QTreeWidget>
#include <optional>
#include <vector>

namespace lx::regedit {

class ValueList final : public QTreeWidget {
    Q_OBJECT
public:
    explicit ValueList(QWidget* parent = nullptr);

    // Reads the key's values; a Win32 error code (the list is then empty).
    LONG showKey(const RegKeyPath& path, RegistryView view);
    void clearKey();

    const std::vector<ValueEntry>& entries() const { return entries_; }
    const ValueEntry* entryOf(const QTreeWidgetItem* item) const;
    // The values selected, in list order.
    std::vector<ValueEntry> selectedEntries() const;
    const ValueEntry* currentEntry() const;
    // Makes the value of that name the current one; false when the list has none.
    bool selectValue(const std::string& name);

private:
    std::vector<ValueEntry> entries_;
};

} // namespace lx::regedit
