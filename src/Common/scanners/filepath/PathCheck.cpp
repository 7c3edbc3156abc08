#include "Common/scanners/filepath/PathCheck.h"

#include "Common/NoCaseText.h"
#include "Common/PathCuts.h"
#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/RootKeys.h"

namespace lx::common::filepath {

bool IsMruListName(std::string_view valueName) {
    return EqualsUpper(valueName, "MRULIST");
}

bool MentionsDotNet(std::string_view t) {
    return ContainsNoCase(t, ".NET");
}

bool ContainsAnyOf(std::string_view t, std::string_view chars) {
    // A few characters, tested on every value's text: one pass rather than find_first_of's
    // search of `chars` per character.
    bool wanted[256] = {};
    for (char c : chars)
        wanted[static_cast<unsigned char>(c)] = true;
    for (char c : t)
        if (wanted[static_cast<unsigned char>(c)])
            return true;
    return false;
}

std::string FullKeyPath(HKEY root, const std::string& key) {
    return RootKeyName(root) + "\\" + key;
}

std::string RegistrationKey(HKEY root, const std::string& key) {
    const PathMatch m = PatternPK().Search(key);
    return m ? FullKeyPath(root, m.Group(0)) : std::string();
}

std::optional<std::string> LeadingDrivePath(std::string_view prepared) {
    // P1 is anchored and its ".*" takes every character to the end, so it matches the whole
    // text exactly when the text begins with the drive; tested directly, as every value's text
    // passes here.
    const auto drive = [](char c) { return (c >= 'C' && c <= 'Z') || (c >= 'c' && c <= 'z'); };
    if (prepared.size() < 3 || !drive(prepared[0]) || prepared[1] != ':' || prepared[2] != '\\')
        return std::nullopt;
    return std::string(prepared);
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
