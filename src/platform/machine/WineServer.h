#pragma once
// Whether a Wine server is running for a prefix: such a prefix is only ever opened read-only,
// because the server rewrites the hive files on its own.

#include <filesystem>

namespace lx::platform {

bool wineServerRunning(const std::filesystem::path& prefix);

} // namespace lx::platform
