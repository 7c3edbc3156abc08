#pragma once
// TfrmRegPath, "Registry Path Selection": picks a registry key from a tree of the machine's
// registry (the registry editor's own tree and value list, read lazily; both views on a 64-bit
// machine). A path may also be typed in "Selected Path" in any form the editor takes
// (HKLM\Software, HKEY_LOCAL_MACHINE\Software, Computer\HKEY_...); Enter there opens the tree at
// it. OK accepts only a key that exists in the view shown.

#include "regedit/RegKeyPath.h"
#include "regedit/RegistryBrowser.h"
#include "shell/ui/ParentForm.h"

#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lx::regedit {
class KeyTree;
class ValueList;
} // namespace lx::regedit

namespace lx::ui {

inline constexpr const char* kRegPathCaption = "Registry Path Selection";
inline constexpr const char* kMyComputerNode = "My Computer";

class TfrmRegPath final : public TfrmParentForm {
public:
    explicit TfrmRegPath(QWidget* owner = nullptr);

    // Shows the picker modally; the chosen key's full path (HKEY_LOCAL_MACHINE\SOFTWARE), or
    // nothing on Cancel.
    static std::optional<std::string> Pick(QWidget* owner);

    // What OK does: checks the path in "Selected Path" and closes with it, or says why not.
    void OkClick();
    void SetView(regedit::RegistryView view);
    // The key accepted by OK, with the registry's spelling of each name.
    const std::string& ChosenPath() const { return chosen_; }

    regedit::KeyTree* tvRegistry = nullptr;
    regedit::ValueList* lvValues = nullptr;
    QLineEdit* txtSelectedPath = nullptr;
    QComboBox* cbView = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyChanged(const regedit::RegKeyPath& path);
    void pathTyped();
    void updateOk();

    std::string chosen_;
};

} // namespace lx::ui
