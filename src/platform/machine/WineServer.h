#pragma once
// Whether a Wine server is running for a prefix: such a prefix is only ever opened read-only,
// because the server rewrites the hive files on its own.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace lx::platform {

bool wineServerRunning(const std::filesystem::path& prefix);

// Ends the prefix's server and every Wine program on it ("wineserver -k" with WINEPREFIX set)
// and waits up to `wait` for the server to be gone. False with `error` otherwise.
bool stopWineServer(const std::filesystem::path& prefix, std::chrono::milliseconds wait,
                    std::string& error);

// Waits until no Wine server uses the prefix; `waiting` is called once when it has to wait.
void waitForWineServer(const std::filesystem::path& prefix, const std::function<void()>& waiting);

} // namespace lx::platform
