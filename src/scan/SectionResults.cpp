#include "scan/SectionResults.h"

#include "Common/SectionCatalogue.h"

namespace lx::scan {

namespace {

bool collectsRegistryProblems(int section) {
    return (section >= 1 && section <= 3) || (section >= 5 && section <= 11) ||
           (section >= 13 && section <= 19);
}

} // namespace

std::string ScanLogLine(const FixError& error) {
    const char* prefix = error.Kind == common::kProblemConfigLine ? "CF," : "NCF,";
    return prefix + error.KeyPath + "," + error.ValueName + "," + error.ValueName + "," +
           error.LinePath + "," + error.AlternateKey;
}

common::ResultProblem ResultProblemOf(const FixError& error, std::uint8_t section) {
    common::ResultProblem row;
    row.Skip = error.Skip;
    row.SectionId = section;
    row.KeyPath = error.KeyPath;
    // The record already says "Default" for the unnamed value.
    row.ValueName = error.ValueName;
    row.Data = error.Data;
    return row;
}

void CollectSectionProblems(std::uint8_t section, const common::ProblemList& problems,
                            const ScanLog& log, common::ResultTable* table, DisplayList& display) {
    const bool config = section == common::kSectionConfigurationFiles;
    if (!config && !collectsRegistryProblems(section))
        return;
    for (std::size_t i = 0; i < problems.Count(); ++i) {
        const common::TNVLXRegProblem& problem = *problems.At(i);
        if (problem.SectionId != section)
            continue;
        FixError error = config ? ConfigFixError(problem) : RegistryFixError(problem);
        if (log.Enabled())
            log.Append(ScanLogLine(error));
        if (table && !config) {
            table->AppendRow(ResultProblemOf(error, section));
            continue;
        }
        TErrorInfo info;
        info.Section = section;
        info.FileFlag = error.Data.find('.') != std::string::npos;
        info.Error = std::move(error);
        info.ProblemIndex = static_cast<int>(i);
        display.push_back(std::move(info));
    }
}

} // namespace lx::scan
