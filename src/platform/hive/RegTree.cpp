/*
 * Implements the registry key tree. Each key keeps its sub-keys sorted by case-insensitive name,
 * keeps its values in a RegValueList, and holds rarely used attributes in a Rare block that is
 * allocated on demand. Sub-keys are held by shared_ptr, so a removed key outlives its unlinking
 * while others hold it; removal and replacement mark the detached sub-tree deleted. Teardown and
 * deletion marking use explicit stacks instead of recursion. The file also converts between
 * FILETIME ticks and Unix seconds.
 */
#include "platform/hive/RegTree.h"

#include "platform/text/Encoding.h"

#include <chrono>
#include <vector>

namespace lx::platform {

namespace {
// FILETIME ticks from 1601 to the Unix epoch: 11644473600 seconds times 10,000,000.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000LL;
}

FileTime fileTimeNow() {
    using namespace std::chrono;
    auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return static_cast<FileTime>(ticks + kUnixEpochInFileTime);
}

FileTime fileTimeFromUnix(std::int64_t seconds) {
    return static_cast<FileTime>(seconds * 10000000LL + kUnixEpochInFileTime);
}

std::int64_t unixFromFileTime(FileTime t) {
    // Integer division drops sub-second ticks: fileTimeFromUnix(1) converts back to 1, and so does
    // a time half a second later.
    return (static_cast<std::int64_t>(t) - kUnixEpochInFileTime) / 10000000LL;
}

RegKey::RegKey(std::string name, RegKey* parent) : name_(std::move(name)), parent_(parent) {}

// Each sub-key is moved into pending and stripped of its own sub-keys before it is destroyed, so
// every destructor in the chain finds an empty list and returns at once. A key that still has
// other owners is left intact.
RegKey::~RegKey() {
    if (subKeys_.empty())
        return;
    std::vector<std::shared_ptr<RegKey>> pending;
    auto takeSubKeys = [&pending](RegKey& key) {
        while (!key.subKeys_.empty())
            pending.push_back(key.subKeys_.take(key.subKeys_.size() - 1));
    };
    takeSubKeys(*this);
    while (!pending.empty()) {
        std::shared_ptr<RegKey> key = std::move(pending.back());
        pending.pop_back();
        // A key a handle still holds keeps its sub-tree.
        if (key.use_count() == 1)
            takeSubKeys(*key);
    }
}

std::string RegKey::path() const {
    std::vector<const std::string*> names;
    // Nameless ancestors such as the root add nothing: a key Machine below Registry below the root
    // gives Registry\Machine.
    for (const RegKey* k = this; k; k = k->parent_)
        if (!k->name_.empty() || k == this)
            names.push_back(&k->name_);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty())
            out += '\\';
        out += **it;
    }
    return out;
}

// Returns the index of the first sub-key not less than name, which is also where a new key of that
// name goes.
size_t RegKey::lowerBound(std::string_view name) const {
    // Keys loaded from a file arrive in order, so the end is the usual answer.
    if (subKeys_.empty() || text::compareNoCase(subKeys_.back()->name_, name) < 0)
        return subKeys_.size();
    size_t lo = 0, hi = subKeys_.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (text::compareNoCase(subKeys_[mid]->name_, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

RegKey* RegKey::findSubKey(std::string_view name) const {
    size_t i = lowerBound(name);
    if (i < subKeys_.size() && text::equalsNoCase(subKeys_[i]->name_, name))
        return subKeys_[i].get();
    return nullptr;
}

RegKey& RegKey::addSubKey(std::string_view name, bool* created) {
    size_t i = lowerBound(name);
    if (i < subKeys_.size() && text::equalsNoCase(subKeys_[i]->name_, name)) {
        if (created)
            *created = false;
        return *subKeys_[i];
    }
    auto key = std::make_shared<RegKey>(std::string(name), this);
    RegKey& ref = *key;
    subKeys_.insert(i, std::move(key));
    if (created)
        *created = true;
    return ref;
}

std::shared_ptr<RegKey> RegKey::removeSubKey(std::string_view name) {
    size_t i = lowerBound(name);
    if (i >= subKeys_.size() || !text::equalsNoCase(subKeys_[i]->name_, name))
        return nullptr;
    std::shared_ptr<RegKey> key = subKeys_.take(i);
    key->markDeleted();
    return key;
}

// The key is re-parented and marked not deleted before it is inserted at its sorted place.
bool RegKey::adoptSubKey(std::shared_ptr<RegKey> key) {
    size_t i = lowerBound(key->name_);
    if (i < subKeys_.size() && text::equalsNoCase(subKeys_[i]->name_, key->name_))
        return false;
    key->parent_ = this;
    key->deleted_ = false;
    subKeys_.insert(i, std::move(key));
    return true;
}

std::optional<RegValue> RegKey::findValue(std::string_view name) const {
    const size_t i = values_.find(name);
    if (i == RegValueList::npos)
        return std::nullopt;
    return values_[i];
}

void RegKey::setValue(std::string_view name, DWORD type, std::string_view data) {
    values_.set(name, type, data);
}

bool RegKey::removeValue(std::string_view name) {
    const size_t i = values_.find(name);
    if (i == RegValueList::npos)
        return false;
    values_.erase(i);
    return true;
}

// from's containers are cleared after the moves, so from is certainly empty whatever a moved-from
// container would hold.
void RegKey::replaceContentsWith(RegKey& from) {
    for (auto& k : subKeys_)
        k->markDeleted();
    subKeys_ = std::move(from.subKeys_);
    from.subKeys_.clear();
    for (auto& k : subKeys_)
        k->parent_ = this;
    values_ = std::move(from.values_);
    from.values_.clear();
}

const std::string& RegKey::className() const {
    static const std::string none;
    return rare_ ? rare_->className : none;
}

const std::vector<std::string>& RegKey::otherOptions() const {
    static const std::vector<std::string> none;
    return rare_ ? rare_->otherOptions : none;
}

RegKey::Rare& RegKey::rare() {
    if (!rare_)
        rare_ = std::make_unique<Rare>();
    return *rare_;
}

// An empty name with no Rare block needs nothing stored, so no block is allocated for it.
void RegKey::setClassName(std::string name) {
    if (name.empty() && !rare_)
        return;
    rare().className = std::move(name);
}

void RegKey::setOtherOptions(std::vector<std::string> options) {
    if (options.empty() && !rare_)
        return;
    rare().otherOptions = std::move(options);
}

void RegKey::addOtherOption(std::string option) {
    rare().otherOptions.push_back(std::move(option));
}

void RegKey::markDeleted() {
    std::vector<RegKey*> pending{this};
    while (!pending.empty()) {
        RegKey* key = pending.back();
        pending.pop_back();
        key->deleted_ = true;
        for (auto& k : key->subKeys_)
            pending.push_back(k.get());
    }
}

} // namespace lx::platform
