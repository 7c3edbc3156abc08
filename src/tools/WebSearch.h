#pragma once
// "Search For Key Data Inside": a cell's text sent to a web search service. The text is
// percent-encoded (a space becomes "+"), so data holding "&", "#", "%" or "?" stays one query
// value, and the address is opened through the machine's shell, never a host shell.

#include <string>
#include <string_view>

namespace lx::tools {

enum class WebMenu { SearchEngines, DownloadPortals };

struct WebService {
    WebMenu Menu;
    int Tag; // 1 to 4 for the search engines, 1 and 2 for the download portals
    std::string_view Caption;
};

inline constexpr WebService kWebServices[] = {
    {WebMenu::SearchEngines, 1, "AOL Search"},
    {WebMenu::SearchEngines, 2, "Google"},
    {WebMenu::SearchEngines, 3, "Bing"},
    {WebMenu::SearchEngines, 4, "Yahoo! Search"},
    {WebMenu::DownloadPortals, 1, "Download.com"},
    {WebMenu::DownloadPortals, 2, "Download.com (browser search)"},
};

// Unreserved characters stay, a space becomes "+", every other byte "%XX".
std::string EncodeQueryText(std::string_view text);

// The whole address for a service and a text; empty for an unknown tag or an empty text.
std::string WebSearchAddress(WebMenu menu, int tag, std::string_view text);

// Opens the address with the shell verb "Open"; false when nothing was opened.
bool OpenWebSearch(WebMenu menu, int tag, std::string_view text);

} // namespace lx::tools
