#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/result.hpp"

namespace engine {

// One element of an XML document as the string tables need it: its attributes by name, its child
// elements in document order and its text. Texts and attribute values are kept exactly as written:
// no character references or entities are decoded, no white space is trimmed or normalised, and
// CDATA sections count as text without their markers. Comments, declarations and processing
// instructions are left out.
struct XmlElement {
    std::string name;
    // In document order; a name given twice keeps both (attribute() finds the last).
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
    // The element's own character data and CDATA, joined in document order.
    std::string text;

    const std::string* attribute(std::string_view attributeName) const;
    // The last child of that name, or null.
    const XmlElement* lastChild(std::string_view childName) const;
    // Every child of that name, in document order.
    std::vector<const XmlElement*> childrenNamed(std::string_view childName) const;
};

// Deeper documents are refused rather than walked.
inline constexpr std::size_t MAX_XML_DEPTH = 256;

// Parses a whole document from its bytes. The value is the document itself: an element with an
// empty name whose children are the top-level elements. A document that is not well formed (or
// nests deeper than MAX_XML_DEPTH) gives an error naming `shownName`, the reason and the byte
// offset.
Result<XmlElement> parseXml(std::string_view bytes, std::string_view shownName);

}  // namespace engine
