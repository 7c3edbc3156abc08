#include "platform/discovery/KeyValuesText.h"

#include <cctype>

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

enum class Token { End, Text, Open, Close, Condition, Bad };

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Token next(std::string& out) {
        skipBlanks();
        if (pos_ >= text_.size())
            return Token::End;
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            return Token::Open;
        }
        if (c == '}') {
            ++pos_;
            return Token::Close;
        }
        if (c == '[') {
            const std::size_t end = text_.find(']', pos_);
            if (end == std::string_view::npos)
                return fail("an unclosed [ condition");
            pos_ = end + 1;
            return Token::Condition;
        }
        out.clear();
        if (c == '"')
            return quoted(out);
        while (pos_ < text_.size()) {
            const char d = text_[pos_];
            if (std::isspace(static_cast<unsigned char>(d)) || d == '{' || d == '}' || d == '"')
                break;
            out += d;
            ++pos_;
        }
        return Token::Text;
    }

    Token peek() {
        const std::size_t saved = pos_;
        std::string ignored;
        const Token t = next(ignored);
        pos_ = saved;
        return t;
    }

    const std::string& error() const { return error_; }

private:
    void skipBlanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                const std::size_t eol = text_.find('\n', pos_);
                pos_ = eol == std::string_view::npos ? text_.size() : eol + 1;
            } else {
                break;
            }
        }
    }

    Token quoted(std::string& out) {
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"')
                return Token::Text;
            if (c == '\\' && pos_ < text_.size()) {
                const char e = text_[pos_++];
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                continue;
            }
            out += c;
        }
        return fail("a text without its closing quote");
    }

    Token fail(const char* what) {
        error_ = std::string("KeyValues: ") + what + " at byte " + std::to_string(pos_);
        pos_ = text_.size();
        return Token::Bad;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

} // namespace

const KeyValuesNode* KeyValuesNode::child(std::string_view name) const {
    for (const KeyValuesNode& c : children)
        if (sameNoCase(c.key, name))
            return &c;
    return nullptr;
}

std::string KeyValuesNode::valueOf(std::string_view name) const {
    for (const KeyValuesNode& c : children)
        if (!c.block && sameNoCase(c.key, name))
            return c.value;
    return {};
}

std::optional<KeyValuesNode> parseKeyValues(std::string_view text, std::string* error) {
    Lexer lexer(text);
    KeyValuesNode root;
    root.block = true;
    // The open blocks, innermost last; an explicit stack keeps deep nesting off the call stack.
    std::vector<KeyValuesNode*> open{&root};
    std::size_t entries = 0;
    const auto failure = [&](std::string why) -> std::optional<KeyValuesNode> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    std::string key;
    std::string value;
    for (;;) {
        const Token t = lexer.next(key);
        if (t == Token::End)
            break;
        if (t == Token::Bad)
            return failure(lexer.error());
        if (t == Token::Condition)
            continue;
        if (t == Token::Close) {
            if (open.size() == 1)
                return failure("KeyValues: a } without its {");
            open.pop_back();
            continue;
        }
        if (t == Token::Open)
            return failure("KeyValues: a { without a key");
        if (++entries > kKeyValuesMaxEntries)
            return failure("KeyValues: more entries than a Steam file holds");
        KeyValuesNode node;
        node.key = key;
        const Token after = lexer.next(value);
        if (after == Token::Bad)
            return failure(lexer.error());
        if (after == Token::Text) {
            node.value = value;
            if (lexer.peek() == Token::Condition)
                lexer.next(value);
            open.back()->children.push_back(std::move(node));
        } else if (after == Token::Open) {
            if (open.size() > kKeyValuesMaxDepth)
                return failure("KeyValues: nested deeper than a Steam file is");
            node.block = true;
            auto& siblings = open.back()->children;
            siblings.push_back(std::move(node));
            open.push_back(&siblings.back());
        } else {
            return failure("KeyValues: the key \"" + key + "\" has no value");
        }
    }
    if (open.size() != 1)
        return failure("KeyValues: a { without its }");
    return root;
}

} // namespace lx::platform
