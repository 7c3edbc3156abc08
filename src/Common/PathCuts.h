#pragma once
// The pure text steps that turn a registry or configuration text into a path candidate.
// Positions in the comments count from 1, as the rules were written.

#include <optional>
#include <string>
#include <string_view>

namespace lx::common {

// Keeps the first (position of the switch's "/" - 2) characters: drops a command-line switch and
// the blank before it. Only a "/" at the start or after a blank or tab starts a switch; one
// inside a path ("Demo Suite/suite.exe") is a separator. A switch at the start leaves nothing.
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

// The library a rundll32 command line loads ("rundll32.exe "C:\x\a.dll",Entry" -> C:\x\a.dll),
// quotes and entry point removed; nothing when the text does not run rundll32 or names no
// library. The program may be quoted or bare, with or without a folder and ".exe".
std::optional<std::string> RundllLibrary(std::string_view t);
bool IsRundllCommand(std::string_view t);

// The cuts a command line gets before its path is tested: a rundll32 line becomes the library
// it loads when that is a drive path (the cuts would otherwise leave only rundll32 itself);
// then the switch, quote and caret cuts.
void CutArgumentsInPlace(std::string& t);

// "X:\" at the start, X from A to Z in either case.
bool StartsWithDrivePath(std::string_view t);

// Strips quotes, list separators, wildcards, switches and "[index]" suffixes around a path.
std::string CleanPath(std::string_view t);

// The part after the last backslash, or the whole text when there is none.
std::string LastKeyName(std::string_view t);

} // namespace lx::common
