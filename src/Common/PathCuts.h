#pragma once
// The pure text steps that turn a registry or configuration text into a path candidate.
// Positions in the comments count from 1, as the rules were written.

#include <string>
#include <string_view>

namespace lx::common {

// Keeps the first (position of the first "/" - 2) characters: drops a command-line switch and
// the blank before it. A "/" at position 1 or 2 leaves nothing.
std::string SwitchCut(std::string_view t);
// Keeps what precedes the first double quote, when that quote is not the first character.
std::string QuoteCut(std::string_view t);
// Keeps what precedes the first "^", when it is not the first character.
std::string CaretCut(std::string_view t);
// Keeps what precedes the first ",", when it is not the first character.
std::string CommaCut(std::string_view t);

// The switch, quote and caret cuts on a text in place.
void SwitchCutInPlace(std::string& t);
void QuoteCutInPlace(std::string& t);
void CaretCutInPlace(std::string& t);

// Strips quotes, list separators, wildcards, switches and "[index]" suffixes around a path.
std::string CleanPath(std::string_view t);

// The part after the last backslash, or the whole text when there is none.
std::string LastKeyName(std::string_view t);

} // namespace lx::common
