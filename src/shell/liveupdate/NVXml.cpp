#include "shell/liveupdate/NVXml.h"

#include "Common/SharedFileIo.h"
#include "platform/text/Encoding.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace lx::shell {

namespace {

std::string toAnsi(QStringView s) {
    const QByteArray utf8 = s.toUtf8();
    return text::utf8ToAnsi(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString fromAnsi(std::string_view s) {
    const std::string utf8 = text::ansiToUtf8(s);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

XmlAttributes attributesOf(const QXmlStreamReader& xml) {
    XmlAttributes out;
    for (const QXmlStreamAttribute& a : xml.attributes())
        out.Items.emplace_back(toAnsi(a.qualifiedName()), toAnsi(a.value()));
    return out;
}

void writeAttributes(QXmlStreamWriter& xml, const XmlAttributes& attributes) {
    for (const auto& [name, value] : attributes.Items)
        xml.writeAttribute(fromAnsi(name), fromAnsi(value));
}

} // namespace

const std::string* XmlAttributes::Find(std::string_view name) const {
    for (const auto& [n, v] : Items)
        if (n == name)
            return &v;
    return nullptr;
}

void XmlAttributes::Set(std::string_view name, std::string value) {
    for (auto& [n, v] : Items)
        if (n == name) {
            v = std::move(value);
            return;
        }
    Items.emplace_back(std::string(name), std::move(value));
}

TNVXML::TNVXML(std::filesystem::path hostFile, std::string elementName)
    : file_(std::move(hostFile)) {
    element_.Name = std::move(elementName);
}

bool TNVXML::Load() {
    const std::string name = element_.Name;
    element_ = XmlElement{name, {}, {}};
    if (file_.empty())
        return false;
    const auto bytes = common::ReadWholeFile(file_);
    if (!bytes)
        return false;
    auto parsed = Parse(*bytes);
    if (!parsed)
        return false;
    if (parsed->Name == name)
        element_ = std::move(*parsed);
    return true;
}

bool TNVXML::Save() const {
    return !file_.empty() && common::ReplaceFileContents(file_, Serialize(element_));
}

std::optional<XmlElement> TNVXML::Parse(std::string_view bytes) {
    QXmlStreamReader xml(QByteArray(bytes.data(), qsizetype(bytes.size())));
    XmlElement root;
    int depth = 0;
    bool seenRoot = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            if (xml.tokenType() == QXmlStreamReader::EndElement)
                --depth;
            continue;
        }
        ++depth;
        if (depth == 1) {
            seenRoot = true;
            root.Name = toAnsi(xml.qualifiedName());
            root.Attributes = attributesOf(xml);
        } else if (depth == 2) {
            root.Children.push_back({toAnsi(xml.qualifiedName()), attributesOf(xml)});
        }
        // Deeper elements are checked for well-formedness and not kept.
    }
    if (xml.hasError() || !seenRoot)
        return std::nullopt;
    return root;
}

std::string TNVXML::Serialize(const XmlElement& element) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(fromAnsi(element.Name));
    writeAttributes(xml, element.Attributes);
    for (const XmlChild& child : element.Children) {
        xml.writeEmptyElement(fromAnsi(child.Name));
        writeAttributes(xml, child.Attributes);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return std::string(out.constData(), std::size_t(out.size()));
}

} // namespace lx::shell
