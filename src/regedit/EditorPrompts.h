#pragma once
// The editor's questions and messages. The window asks through this interface so that tests
// can answer for the user.

#include <QString>
#include <optional>

class QWidget;

namespace lx::regedit {

enum class PromptKind { Information, Warning, Error };

class EditorPrompts {
public:
    virtual ~EditorPrompts() = default;
    // A Yes/No question; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void message(QWidget* parent, const QString& caption, const QString& text,
                         PromptKind kind) = 0;
    // A name for a new key or value, or a value's new name; nothing when cancelled. Key names
    // may not hold a backslash, value names may.
    virtual std::optional<QString> askName(QWidget* parent, const QString& caption,
                                           const QString& label, const QString& initial,
                                           bool keyName) = 0;
};

// Message boxes and the name dialog.
class QtEditorPrompts final : public EditorPrompts {
public:
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override;
    void message(QWidget* parent, const QString& caption, const QString& text,
                 PromptKind kind) override;
    std::optional<QString> askName(QWidget* parent, const QString& caption, const QString& label,
                                   const QString& initial, bool keyName) override;
};

} // namespace lx::regedit
