#include "Common/ScanSettings.h"

#include "Common/RegistryScanSettings.h"

#include <mutex>

namespace lx::common {

namespace {

std::mutex gSourceMutex;

std::shared_ptr<const ScanSettingsSource>& source() {
    static std::shared_ptr<const ScanSettingsSource> s = std::make_shared<RegistryScanSettings>();
    return s;
}

} // namespace

std::shared_ptr<const ScanSettingsSource> ScanSettings() {
    std::lock_guard lock(gSourceMutex);
    return source();
}

void SetScanSettings(std::shared_ptr<const ScanSettingsSource> s) {
    std::lock_guard lock(gSourceMutex);
    source() = s ? std::move(s) : std::make_shared<RegistryScanSettings>();
}

} // namespace lx::common
