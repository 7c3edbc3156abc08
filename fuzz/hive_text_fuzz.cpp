// Any bytes as a Wine hive file ("WINE REGISTRY Version 2"). What loads must save, and the
// saved text must load back and save to the same text.

#include "FuzzFiles.h"
#include "platform/hive/HiveText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lx::platform;
    RegKey mount("Machine");
    const HiveLoadResult loaded = loadHiveText(lx::fuzz::asText(data, size), mount, "fuzz.reg");
    if (!loaded.ok)
        return 0;
    const std::string saved = saveHiveText(mount, loaded.header);
    RegKey again("Machine");
    const HiveLoadResult reloaded = loadHiveText(saved, again, "saved.reg");
    if (!reloaded.ok || saveHiveText(again, reloaded.header) != saved)
        std::abort();
    return 0;
}
