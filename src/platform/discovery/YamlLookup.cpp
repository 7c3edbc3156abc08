#include "platform/discovery/YamlLookup.h"

#include <cctype>
#include <vector>
#include <yaml.h>

namespace lx::platform {

namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

class Parser {
public:
    explicit Parser(std::string_view text) {
        yaml_parser_initialize(&parser_);
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size());
    }
    ~Parser() { yaml_parser_delete(&parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // False at the end of the input or on a syntax error.
    bool next(yaml_event_t& event) { return yaml_parser_parse(&parser_, &event) != 0; }

private:
    yaml_parser_t parser_;
};

struct Event {
    yaml_event_t e{};
    ~Event() { yaml_event_delete(&e); }
};

struct Frame {
    bool mapping = false;
    bool expectKey = true;
    bool keyMatches = false; // the current key is the next one of the path
    std::size_t depth = 0;   // keys of the path matched by this container (when on the path)
    bool onPath = false;
};

} // namespace

std::optional<std::string> yamlScalarAt(std::string_view text,
                                        std::initializer_list<std::string_view> path) {
    if (path.size() == 0)
        return std::nullopt;
    const std::vector<std::string_view> keys(path);
    Parser parser(text);
    std::vector<Frame> stack;
    for (;;) {
        Event ev;
        if (!parser.next(ev.e))
            return std::nullopt;
        const yaml_event_type_t type = ev.e.type;
        if (type == YAML_STREAM_END_EVENT || type == YAML_DOCUMENT_END_EVENT)
            return std::nullopt;
        if (type == YAML_SCALAR_EVENT || type == YAML_ALIAS_EVENT) {
            if (stack.empty())
                return std::nullopt; // the document is a lone scalar
            Frame& top = stack.back();
            if (!top.mapping)
                continue;
            if (top.expectKey) {
                top.keyMatches = false;
                if (type == YAML_SCALAR_EVENT && top.onPath) {
                    const std::string_view key(
                        reinterpret_cast<const char*>(ev.e.data.scalar.value),
                        ev.e.data.scalar.length);
                    top.keyMatches = sameNoCase(key, keys[top.depth]);
                }
                top.expectKey = false;
                continue;
            }
            if (type == YAML_SCALAR_EVENT && top.onPath && top.keyMatches &&
                top.depth + 1 == keys.size())
                return std::string(reinterpret_cast<const char*>(ev.e.data.scalar.value),
                                   ev.e.data.scalar.length);
            top.expectKey = true;
            continue;
        }
        if (type == YAML_MAPPING_START_EVENT || type == YAML_SEQUENCE_START_EVENT) {
            if (stack.size() >= kYamlMaxDepth)
                return std::nullopt;
            Frame frame;
            frame.mapping = type == YAML_MAPPING_START_EVENT;
            if (stack.empty()) {
                frame.onPath = frame.mapping;
            } else {
                Frame& parent = stack.back();
                if (parent.mapping && !parent.expectKey) {
                    frame.onPath = frame.mapping && parent.onPath && parent.keyMatches &&
                                   parent.depth + 1 < keys.size();
                    frame.depth = parent.depth + 1;
                    parent.expectKey = true;
                } else if (parent.mapping) {
                    // A container as a key: its value is never on the path.
                    parent.keyMatches = false;
                    parent.expectKey = false;
                }
            }
            stack.push_back(frame);
            continue;
        }
        if (type == YAML_MAPPING_END_EVENT || type == YAML_SEQUENCE_END_EVENT) {
            if (!stack.empty())
                stack.pop_back();
            if (stack.empty())
                return std::nullopt;
        }
    }
}

} // namespace lx::platform
