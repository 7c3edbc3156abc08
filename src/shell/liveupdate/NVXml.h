#pragma once
// TNVXML: a small settings document kept as one element directly below the document (its
// attributes and its child elements with theirs). Loading keeps nothing of a document that is
// missing or does not parse; saving writes a new document of XML version "1.0" in one step.
// Texts are ANSI here; the file is UTF-8 unless it declares otherwise.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lx::shell {

struct XmlAttributes {
    std::vector<std::pair<std::string, std::string>> Items; // document order

    const std::string* Find(std::string_view name) const;
    void Set(std::string_view name, std::string value);
};

struct XmlChild {
    std::string Name;
    XmlAttributes Attributes;
};

struct XmlElement {
    std::string Name;
    XmlAttributes Attributes;
    std::vector<XmlChild> Children; // child elements only: text and comments are not nodes here
};

class TNVXML {
public:
    // `hostFile` is where the document lies; `elementName` the element worked on.
    TNVXML(std::filesystem::path hostFile, std::string elementName);
    virtual ~TNVXML() = default;

    const std::filesystem::path& FileName() const { return file_; }
    XmlElement& Element() { return element_; }
    const XmlElement& Element() const { return element_; }

    // Reads the document: the element when the document's root is it, else an empty element
    // of that name. False when the file is missing or does not parse (the element is then
    // empty too).
    bool Load();
    // Writes the element as the document's root. False when the file cannot be written.
    bool Save() const;

    // The parse of a document's text: nothing when it is not well-formed XML. A root of another
    // name gives an element of that name, for the caller to tell.
    static std::optional<XmlElement> Parse(std::string_view bytes);
    static std::string Serialize(const XmlElement& element);

private:
    std::filesystem::path file_;
    XmlElement element_;
};

} // namespace lx::shell
