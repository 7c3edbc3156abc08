// Any bytes as the statistics file: every key the program reads, read as it reads them, then a
// write; the written text must read back to what was written.

#include "Common/StatFile.h"
#include "Common/StatIniText.h"
#include "Common/StatKeys.h"
#include "Common/StatTime.h"
#include "FuzzFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lx::common;
    StatIniText ini = StatIniText::Parse(lx::fuzz::asText(data, size));
    for (std::string_view key :
         {FOUND_ERRORS_COUNT, FIXED_ERRORS_COUNT, LAST_SCAN_TIME, NEXT_SCAN_TIME, LAST_SEARCH_TIME,
          LX_REGMON_EVENTS_COUNT, LX_REGMON_LAST_EVENT_DATETIME, LX_LAST_REG_DEFRAG}) {
        if (const auto raw = ini.Find(LUMIVEX_MAIN_SECTION, key)) {
            const std::string value = StatTrimValue(*raw);
            (void)StatParseInt(value, 0);
            (void)ParseStatTime(value);
        }
    }
    for (std::string_view key : kSectionStatKeys)
        (void)ini.Find(LUMIVEX_MAIN_SECTION, key);
    ini.Set(LUMIVEX_MAIN_SECTION, FOUND_ERRORS_COUNT, "42");
    const StatIniText back = StatIniText::Parse(ini.Serialize());
    const auto found = back.Find(LUMIVEX_MAIN_SECTION, FOUND_ERRORS_COUNT);
    if (!found || *found != "42")
        std::abort();
    return 0;
}
