#include "scan/FixError.h"

namespace lx::scan {

FixError RegistryFixError(const common::TNVLXRegProblem& problem) {
    FixError record;
    record.KeyPath = problem.KeyPath;
    record.ValueName = problem.ValueName.empty() ? kDefaultValueName : problem.ValueName;
    record.Kind = common::kProblemRegistryValue;
    record.Data = problem.ValueData;
    record.Skip = problem.Skip;
    record.AlternateKey = problem.RelatedKey;
    record.Wow64View = problem.Wow64View;
    return record;
}

FixError ConfigFixError(const common::TNVLXRegProblem& problem) {
    FixError record;
    record.ValueName = problem.KeyPath; // the entry name
    record.LinePath = problem.ValueData;
    record.Kind = common::kProblemConfigLine;
    record.ConfigFile = problem.FilePath;
    record.Skip = false;
    record.Wow64View = problem.Wow64View;
    return record;
}

FixError FixErrorOf(const common::TNVLXRegProblem& problem) {
    return problem.Kind == common::kProblemConfigLine ? ConfigFixError(problem)
                                                      : RegistryFixError(problem);
}

} // namespace lx::scan
