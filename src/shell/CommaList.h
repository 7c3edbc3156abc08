#pragma once
// The comma list: a list of texts kept in one registry string.
// Writing joins the items with ","; an item holding a character with code 32 or below, a double
// quote or a comma is enclosed in double quotes with its quotes doubled; an empty list is the
// empty text and a list of one empty item is "". Reading is common::SplitCommaText, so a list
// written here reads back unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace lx::shell {

std::string CommaListText(const std::vector<std::string>& items);
// The text is read up to its first zero character, as a registry string ends there.
std::vector<std::string> CommaListItems(std::string_view text);

} // namespace lx::shell
