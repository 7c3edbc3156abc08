#include "shell/liveupdate/LiveUpdateXml.h"

#include "Common/SharedAppFolder.h"
#include "platform/text/Encoding.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace lx::shell {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

template <class T> std::optional<T> number(const std::string* text) {
    if (!text)
        return std::nullopt;
    const std::string_view s = trimmed(*text);
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return std::nullopt;
    return value;
}

// "true"/"false" in any case, or an integer (non-zero is true).
std::optional<bool> boolean(const std::string* text) {
    if (!text)
        return std::nullopt;
    const std::string_view s = trimmed(*text);
    if (text::equalsNoCase(s, "true"))
        return true;
    if (text::equalsNoCase(s, "false"))
        return false;
    if (const auto n = number<long long>(text))
        return *n != 0;
    return std::nullopt;
}

std::string doubleText(double value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

} // namespace

std::filesystem::path LiveUpdateDocumentPath() {
    const std::string folder = common::ApplicationFolder();
    if (folder.empty())
        return {};
    return common::MachineHostPath(common::ApplicationFile(kLiveUpdateDocument))
        .value_or(std::filesystem::path());
}

TNVLiveUpdateXML::TNVLiveUpdateXML() : TNVLiveUpdateXML(LiveUpdateDocumentPath()) {}

TNVLiveUpdateXML::TNVLiveUpdateXML(std::filesystem::path hostFile)
    : TNVXML(std::move(hostFile), std::string(kLiveUpdateElement)) {
    Read();
}

void TNVLiveUpdateXML::Read() {
    Load();
    const XmlElement& e = Element();
    LastUpdate = number<double>(e.Attributes.Find("LastUpdate")).value_or(0.0);
    const std::string* last = e.Attributes.Find("LastStr");
    LastStr = last ? *last : std::string();
    ScheduledDays = number<int>(e.Attributes.Find("ScheduledDays")).value_or(kDefaultScheduledDays);
    Files.Clear();
    for (const XmlChild& child : e.Children) {
        TNVLocalFileItem item;
        if (const std::string* name = child.Attributes.Find("FileName"))
            item.FileName = *name;
        if (const std::string* version = child.Attributes.Find("Version"))
            item.Version = *version;
        item.Checked = boolean(child.Attributes.Find("Checked")).value_or(true);
        Files.Add(std::move(item));
    }
}

bool TNVLiveUpdateXML::Write() {
    XmlElement& e = Element();
    e.Attributes.Set("LastUpdate", doubleText(LastUpdate));
    e.Attributes.Set("LastStr", LastStr);
    e.Attributes.Set("ScheduledDays", std::to_string(ScheduledDays));
    // The children read from the document keep their names and other attributes.
    e.Children.resize(Files.Count(), XmlChild{std::string(kLocalFileElement), {}});
    for (std::size_t i = 0; i < Files.Count(); ++i) {
        XmlAttributes& a = e.Children[i].Attributes;
        a.Set("FileName", Files[i].FileName);
        a.Set("Version", Files[i].Version);
        a.Set("Checked", Files[i].Checked ? "True" : "False");
    }
    return Save();
}

} // namespace lx::shell
