// Reading XML: pugixml parses the bytes in place with the options that keep texts as written
// (no escapes, no end-of-line or attribute normalisation, white-space-only texts kept, CDATA kept,
// comments and declarations dropped); the node tree is then copied into XmlElement values, walking
// it with an explicit stack so that no document can exhaust the call stack.
#include "engine/content/xml_reader.hpp"

#include <pugixml.hpp>

namespace engine {

const std::string* XmlElement::attribute(std::string_view attributeName) const {
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
        if (it->first == attributeName) {
            return &it->second;
        }
    }
    return nullptr;
}

const XmlElement* XmlElement::lastChild(std::string_view childName) const {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (it->name == childName) {
            return &*it;
        }
    }
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::childrenNamed(std::string_view childName) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children) {
        if (child.name == childName) {
            found.push_back(&child);
        }
    }
    return found;
}

Result<XmlElement> parseXml(std::string_view bytes, std::string_view shownName) {
    constexpr unsigned OPTIONS = pugi::parse_cdata | pugi::parse_ws_pcdata;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), OPTIONS, pugi::encoding_utf8);
    if (!parsed) {
        return Error{std::string(shownName) + ": " + parsed.description() + " at byte " +
                     std::to_string(parsed.offset)};
    }

    XmlElement root;
    struct Pending {
        pugi::xml_node node;
        XmlElement* element;
        std::size_t depth;
    };
    std::vector<Pending> stack{{document, &root, 0}};
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        for (pugi::xml_attribute attribute : at.node.attributes()) {
            at.element->attributes.emplace_back(attribute.name(), attribute.value());
        }
        std::size_t elements = 0;
        for (pugi::xml_node child : at.node.children()) {
            const pugi::xml_node_type type = child.type();
            if (type == pugi::node_pcdata || type == pugi::node_cdata) {
                at.element->text += child.value();
            } else if (type == pugi::node_element) {
                ++elements;
            }
        }
        if (elements == 0) {
            continue;
        }
        if (at.depth + 1 > MAX_XML_DEPTH) {
            return Error{std::string(shownName) + ": elements nest deeper than " +
                         std::to_string(MAX_XML_DEPTH)};
        }
        // Reserved up front, so the pointers kept on the stack stay valid.
        at.element->children.reserve(elements);
        for (pugi::xml_node child : at.node.children()) {
            if (child.type() == pugi::node_element) {
                XmlElement& made = at.element->children.emplace_back();
                made.name = child.name();
                stack.push_back({child, &made, at.depth + 1});
            }
        }
    }
    return root;
}

}  // namespace engine
