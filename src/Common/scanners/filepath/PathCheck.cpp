#include "Common/scanners/filepath/PathCheck.h"

#include "Common/PathCuts.h"
#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/RootKeys.h"
#include "platform/text/Encoding.h"

namespace lx::common::filepath {

bool IsMruListName(std::string_view valueName) {
    return text::asciiLower(valueName) == "mrulist";
}

bool MentionsDotNet(std::string_view t) {
    return text::asciiUpper(t).find(".NET") != std::string::npos;
}

bool ContainsAnyOf(std::string_view t, std::string_view chars) {
    return t.find_first_of(chars) != std::string_view::npos;
}

std::string FullKeyPath(HKEY root, const std::string& key) {
    return RootKeyName(root) + "\\" + key;
}

std::string RegistrationKey(HKEY root, const std::string& key) {
    const PathMatch m = PatternPK().Search(key);
    return m ? FullKeyPath(root, m.Group(0)) : std::string();
}

std::optional<std::string> LeadingDrivePath(std::string_view prepared) {
    const PathMatch m = PatternP1().Search(prepared);
    if (!m)
        return std::nullopt;
    return m.Group(0);
}

std::optional<std::string> FirstCleanMatch(std::string_view t,
                                           std::initializer_list<const PathPattern*> chain) {
    for (const PathPattern* pattern : chain)
        if (const PathMatch m = pattern->Search(t))
            return CleanPath(m.Group(0));
    return std::nullopt;
}

bool DrivePathMissing(const std::string& drivePath) {
    // A command whose whole text is missing may still start with an existing program.
    if (!IsPathMissing(drivePath))
        return false;
    const auto q = FirstCleanMatch(drivePath, {&PatternP2(), &PatternP3(), &PatternP4()});
    if (!q || ContainsAnyOf(*q, ";,*"))
        return false;
    return IsPathMissing(*q);
}

} // namespace lx::common::filepath
