// Any bytes as a scheduled scan's result table (CSV): read, counted and grouped as the scheduled
// scan results page does.

#include "Common/ResultTableReader.h"
#include "FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lx::common;
    const auto file = lx::fuzz::scratchFile("results.csv", lx::fuzz::asText(data, size));
    const auto lines = ReadResultLines(file);
    if (!lines)
        return 0;
    (void)CountResultErrors(*lines);
    for (const ResultSectionGroup& group : GroupResultLines(*lines))
        (void)group;
    for (const std::string& line : *lines) {
        (void)ResultSectionNumber(ResultLineField(line, kResultSectionField));
        (void)ResultNodeKeyPath(ResultLineField(line, kResultDescriptionField));
    }
    return 0;
}
