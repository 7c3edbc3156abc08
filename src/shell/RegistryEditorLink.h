#pragma once
// Opening a key in the registry editor: the editor opens at the key its "LastKey" value names,
// so the key path is written there before the editor is started.

#include <functional>
#include <string>

namespace lx::shell {

// Starts "regedit.exe" through the shell ("open", no parameters, normal window).
void StartRegistryEditor();

// Does nothing when the key path is empty, when the editor's own key cannot be opened or when
// its "LastKey" is absent or empty; errors after that are ignored. `start` replaces the start of
// the editor (tests).
void OpenKeyInRegistryEditor(const std::string& keyPath,
                             const std::function<void()>& start = StartRegistryEditor);

} // namespace lx::shell
