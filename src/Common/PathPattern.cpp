#include "Common/PathPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <cstdint>
#include <memory>
#include <pcre2.h>
#include <stdexcept>

namespace lx::common {

struct PathPattern::Code {
    pcre2_code* code = nullptr;
    std::uint32_t groups = 0; // capturing groups
    ~Code() { pcre2_code_free(code); }
};

namespace {

// Room for the group offsets of every pattern here.
constexpr std::uint32_t kOffsetPairs = 16;

struct MatchData {
    explicit MatchData(std::uint32_t pairs) : data(pcre2_match_data_create(pairs, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

} // namespace

std::string PathMatch::Group(std::size_t n) const {
    return n < groups_.size() ? groups_[n] : std::string();
}

PathPattern::PathPattern(std::string_view source)
    : source_(source), code_(std::make_unique<Code>()) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    code_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source_.data()), source_.size(),
                                PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &errorOffset, nullptr);
    if (!code_->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument("pattern " + source_ + " at " + std::to_string(errorOffset) +
                                    ": " + reinterpret_cast<const char*>(message));
    }
    // Without JIT support the interpreter runs the same pattern.
    pcre2_jit_compile(code_->code, PCRE2_JIT_COMPLETE);
    pcre2_pattern_info(code_->code, PCRE2_INFO_CAPTURECOUNT, &code_->groups);
}

PathPattern::~PathPattern() = default;

PathMatch PathPattern::Search(std::string_view text) const {
    PathMatch result;
    const std::uint32_t groups = code_->groups;
    // Searches run by the million: each thread keeps one block for the offsets.
    thread_local MatchData shared(kOffsetPairs);
    std::unique_ptr<MatchData> own;
    pcre2_match_data* data = shared.data;
    if (groups + 1 > kOffsetPairs) {
        own = std::make_unique<MatchData>(groups + 1);
        data = own->data;
    }
    if (!data)
        return result;
    const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, data, nullptr);
    if (rc < 0)
        return result;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    result.found_ = true;
    result.offset_ = ov[0];
    result.groups_.resize(groups + 1);
    // rc counts the groups up to the highest that took part; the rest stay empty.
    for (int i = 0; i < rc; ++i) {
        const PCRE2_SIZE start = ov[2 * i], end = ov[2 * i + 1];
        if (start != PCRE2_UNSET && end >= start)
            result.groups_[i] = std::string(text.substr(start, end - start));
    }
    return result;
}

} // namespace lx::common
