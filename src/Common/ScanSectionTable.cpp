#include "Common/ScanSectionTable.h"

#include "platform/text/Encoding.h"

#include <charconv>

namespace lx::common {

const ScanSectionRow* FindScanSectionRow(int id) {
    for (const ScanSectionRow& row : kScanSectionRows)
        if (row.Id == id)
            return &row;
    return nullptr;
}

const ScanSectionRow* FindScanSectionRow(std::string_view captionOrId) {
    int id = 0;
    auto [end, ec] =
        std::from_chars(captionOrId.data(), captionOrId.data() + captionOrId.size(), id);
    if (ec == std::errc{} && end == captionOrId.data() + captionOrId.size())
        return FindScanSectionRow(id);
    for (const ScanSectionRow& row : kScanSectionRows)
        if (text::equalsNoCase(row.ListCaption, captionOrId) ||
            text::equalsNoCase(row.ProgressCaption, captionOrId))
            return &row;
    return nullptr;
}

} // namespace lx::common
