#pragma once
// Column-click sorting of report-style lists, without the list control: the list's tag holds the
// sort column in its low 8 bits and the direction in bit 8 (set for descending).

#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

inline constexpr int kSortColumnMask = 0xFF;
inline constexpr int kSortDescendingBit = 0x100;

// The tag after a click on the column: the column already in the tag flips the direction,
// another column becomes the sort column, ascending.
int NextSortTag(int tag, int column);

// The texts of one list row: column 0 is the caption, column c > 0 sub-item c - 1.
struct ListItemTexts {
    std::string Caption;
    std::vector<std::string> SubItems;
};

// The row's text in the column; empty when the row has no such sub-item.
std::string_view ListColumnText(const ListItemTexts& item, int column);

// Negative, zero or positive. A column that is not left-justified compares DigitsValue of both
// texts as numbers; a left-justified one compares the texts ignoring case.
int CompareListTexts(std::string_view a, std::string_view b, bool leftJustified);

// Compares two rows by the tag's column and direction.
int CompareListItems(const ListItemTexts& a, const ListItemTexts& b, int tag, bool leftJustified);

} // namespace lx::common
