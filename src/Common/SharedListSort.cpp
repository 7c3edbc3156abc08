#include "Common/SharedListSort.h"

#include "Common/SharedText.h"
#include "platform/text/Encoding.h"

namespace lx::common {

int NextSortTag(int tag, int column) {
    if ((tag & kSortColumnMask) == column)
        return tag ^ kSortDescendingBit;
    return column & kSortColumnMask;
}

std::string_view ListColumnText(const ListItemTexts& item, int column) {
    if (column <= 0)
        return item.Caption;
    const auto index = static_cast<std::size_t>(column - 1);
    return index < item.SubItems.size() ? std::string_view(item.SubItems[index])
                                        : std::string_view();
}

int CompareListTexts(std::string_view a, std::string_view b, bool leftJustified) {
    if (leftJustified) {
        const int c = text::compareNoCase(a, b);
        return (c > 0) - (c < 0);
    }
    const auto x = DigitsValue(a);
    const auto y = DigitsValue(b);
    return (x > y) - (x < y);
}

int CompareListItems(const ListItemTexts& a, const ListItemTexts& b, int tag, bool leftJustified) {
    const int column = tag & kSortColumnMask;
    const int result =
        CompareListTexts(ListColumnText(a, column), ListColumnText(b, column), leftJustified);
    return (tag & kSortDescendingBit) ? -result : result;
}

} // namespace lx::common
