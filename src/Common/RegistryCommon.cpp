#include "Common/RegistryCommon.h"

#include "Common/CommaText.h"
#include "Common/NoCaseText.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/WalkLevel.h"
#include "platform/text/Encoding.h"

#include <algorithm>

namespace lx::common {

namespace {

// The fields of an exclusion value, taken at its commas only (a path with blanks is one entry),
// up to the first empty field. A field in double quotes, as the settings page writes an item
// holding a blank or a comma, is one entry without its quotes ("" inside stands for one quote).
void addExclusions(std::vector<std::string>& list, std::string_view t) {
    std::size_t i = 0;
    while (i <= t.size()) {
        std::string item;
        if (i < t.size() && t[i] == '"') {
            for (++i; i < t.size(); ++i) {
                if (t[i] != '"') {
                    item += t[i];
                } else if (i + 1 < t.size() && t[i + 1] == '"') {
                    item += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            const auto comma = t.find(',', i);
            i = comma == std::string_view::npos ? t.size() + 1 : comma + 1;
        } else {
            const auto comma = t.find(',', i);
            item.assign(
                t.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
            i = comma == std::string_view::npos ? t.size() + 1 : comma + 1;
        }
        // An empty entry would occur in every text; the list ends there.
        if (item.empty())
            return;
        list.push_back(std::move(item));
    }
}

// Empty items are dropped: an empty entry would occur in every text.
void addItems(std::vector<std::string>& list, std::string_view commaText) {
    for (auto& item : SplitCommaText(commaText))
        if (!item.empty())
            list.push_back(std::move(item));
}

void sortList(std::vector<std::string>& list) {
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return text::compareNoCase(a, b) < 0;
    });
}

std::vector<std::string> upperAll(const std::vector<std::string>& list) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& s : list)
        out.push_back(text::asciiUpper(s));
    return out;
}

bool anyOccursIn(const std::vector<std::string>& upperEntries, std::string_view text) {
    return std::any_of(upperEntries.begin(), upperEntries.end(),
                       [&](const std::string& e) { return ContainsNoCase(text, e); });
}

} // namespace

TNVLXRegistryCommon::TNVLXRegistryCommon() : TNVLXRegistryCommon(*ScanSettings()) {}

TNVLXRegistryCommon::TNVLXRegistryCommon(const ScanSettingsSource& settings) {
    addExclusions(exclusions_, settings.ExcludeDrive());
    addExclusions(exclusions_, settings.ExcludeKeys());
    addExclusions(exclusions_, settings.ExcludeFolder());
    sortList(exclusions_);
    exclusionsUpper_ = upperAll(exclusions_);

    addItems(registryKeys_, settings.RegistryKeys());
    sortList(registryKeys_);
    registryKeysUpper_ = upperAll(registryKeys_);
}

TNVLXRegistryCommon::~TNVLXRegistryCommon() {
    if (!thread_.joinable())
        return;
    // The last reference may go with the thread itself; it cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void TNVLXRegistryCommon::Resume() {
    std::lock_guard lock(threadMutex_);
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([self = shared_from_this()] { self->threadMain(); });
}

void TNVLXRegistryCommon::threadMain() {
    try {
        Execute();
    } catch (...) {
        std::lock_guard lock(threadMutex_);
        if (!fatal_)
            fatal_ = std::current_exception();
    }
    {
        std::lock_guard lock(threadMutex_);
        finished_ = true;
    }
    ended_.notify_all();
}

void TNVLXRegistryCommon::Execute() {
    try {
        ScanRoots(true);
        ScanRoots(false);
    } catch (...) {
        std::lock_guard lock(threadMutex_);
        fatal_ = std::current_exception();
    }
    NotifyScanFinished();
}

void TNVLXRegistryCommon::RequestStop() {
    stop_.store(true);
    terminated_.store(true);
}

bool TNVLXRegistryCommon::Started() const {
    std::lock_guard lock(threadMutex_);
    return started_;
}

bool TNVLXRegistryCommon::Finished() const {
    std::lock_guard lock(threadMutex_);
    return finished_;
}

bool TNVLXRegistryCommon::WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(threadMutex_);
    if (thread_.get_id() == std::this_thread::get_id())
        return finished_;
    return ended_.wait_for(lock, timeout, [this] { return finished_; });
}

std::exception_ptr TNVLXRegistryCommon::FatalException() const {
    std::lock_guard lock(threadMutex_);
    return fatal_;
}

bool TNVLXRegistryCommon::IsExcluded(std::string_view text) const {
    return anyOccursIn(exclusionsUpper_, text);
}

bool TNVLXRegistryCommon::IsExcludedKey(HKEY Root, std::string_view Key) const {
    if (exclusionsUpper_.empty())
        return false;
    // Per value of a walk: the path is put together in a reused buffer.
    thread_local std::string path;
    path.assign(RootKeyNameView(Root));
    path += '\\';
    path += Key;
    return IsExcluded(path);
}

bool TNVLXRegistryCommon::matchesRegistryKeys(std::string_view text) const {
    return anyOccursIn(registryKeysUpper_, text);
}

void TNVLXRegistryCommon::AddProblem(std::unique_ptr<TNVLXRegProblem> problem) {
    ScanProblems().Add(std::move(problem));
}

void TNVLXRegistryCommon::ReportValue(std::uint8_t sectionId, HKEY Root, const std::string& Key,
                                      const std::string& ValueName, const std::string& ValueData,
                                      bool Wow64, const std::string& RelatedKey) {
    AddProblem(TNVLXRegProblem::Create(RootKeyName(Root) + "\\" + Key, ValueName, ValueData,
                                       RelatedKey, std::string(), kProblemRegistryValue, false,
                                       sectionId, Wow64));
    NotifyItemFound();
}

} // namespace lx::common
