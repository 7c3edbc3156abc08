#pragma once
// The registry editor's window: the key tree, the value list, the address and status bars, the
// view selector, and the editing commands. The commands ask and report through EditorPrompts.

#include "regedit/EditorPrompts.h"
#include "regedit/RegistryEditing.h"

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QTreeWidgetItem;

namespace lx::platform {
class Machine;
}

namespace lx::regedit {

class KeyTree;
class ValueList;

class RegeditWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Opens at the key "LastKey" names.
    explicit RegeditWindow(
        platform::Machine& machine,
        std::shared_ptr<EditorPrompts> prompts = std::make_shared<QtEditorPrompts>(),
        QWidget* parent = nullptr);
    ~RegeditWindow() override;

    // Opens the key "LastKey" names, as deep as it exists, or the Computer node.
    void openAtLastKey();

    KeyTree* keyTree() const { return tree_; }
    ValueList* valueList() const { return values_; }
    RegKeyPath currentPath() const;
    // Selects the deepest existing key of the path; true when all of it exists.
    bool navigateTo(const RegKeyPath& path);
    RegistryView view() const { return editing_.view(); }
    void setView(RegistryView view);
    void refresh();
    bool editingEnabled() const { return !readOnly_; }
    QString pathText() const;
    QString noteText() const;
    // Menu commands by object name ("actNewKey", "actDelete", "actView32", ...).
    QAction* action(const QString& name) const;

    // The commands; each asks what it must through the prompts.
    void newKey();
    void newValue(DWORD type);
    void modifyValue();
    void renameValue();
    void deleteKey();
    void deleteValues();
    void copyKeyName();
    // Writes the current key to "LastKey" unless it holds that already or the machine is
    // read-only.
    void saveLastKey();
    // Notices a machine that turned read-only (a hive changed on disk) or could not save.
    void checkMachine();
    // The machine's name for the title ("Registry Editor - <name>").
    void setMachineName(const QString& name);

signals:
    // File > Open Machine...: the user wants to work on another machine.
    void openMachineRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildContextMenus();
    QAction* makeAction(QMenu* menu, const QString& name, const QString& text,
                        const QKeySequence& keys = {});
    void showKey(const RegKeyPath& path);
    void keyChanged(const RegKeyPath& path);
    void showValues(const std::optional<std::string>& select = std::nullopt);
    void updateActions();
    void updateNote();
    void deleteFromFocus();
    void addressEntered();
    void fail(const QString& caption, const QString& text, LONG rc);
    void aboutEditor();

    platform::Machine& machine_;
    std::shared_ptr<EditorPrompts> prompts_;
    RegistryEditing editing_;
    bool readOnly_ = false;
    size_t messagesSeen_ = 0;
    bool shownOnce_ = false;
    QString machineName_;

    KeyTree* tree_ = nullptr;
    ValueList* values_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* pathLabel_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QMenu* newMenu_ = nullptr;
    QTimer* machineTimer_ = nullptr;
};

} // namespace lx::regedit
