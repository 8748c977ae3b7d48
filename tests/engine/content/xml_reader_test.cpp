/*
 * Feeds short inline documents to parseXml() and checks what is kept verbatim, how children and
 * attributes are found, and what is refused. The parsed value is a holder above the document's
 * root element, so tests reach the root through lastChild() first. A refusal carries an error text
 * instead of a value.
 */
#include "engine/content/xml_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(XmlReaderTest, KeepsTextsAndAttributesExactlyAsWritten) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!-- a table -->\n"
        "<body><Line text='Tom &amp; Jerry' other=\"a  b\">"
        "<en>  Fish &amp; chips &#233;\r\n</en><ru><![CDATA[<b>bold</b>]]></ru><!-- gone --></Line>"
        "</body>";
    const Result<XmlElement> document = parseXml(xml, "loc");
    ASSERT_TRUE(document) << document.error();
    const XmlElement* body = document->lastChild("body");
    ASSERT_NE(body, nullptr);
    const XmlElement* line = body->lastChild("Line");
    ASSERT_NE(line, nullptr);
    // Entities stay undecoded, so turning "&amp;" into "&" is left to the caller.
    EXPECT_EQ(*line->attribute("text"), "Tom &amp; Jerry");
    EXPECT_EQ(*line->attribute("other"), "a  b");
    EXPECT_EQ(line->lastChild("en")->text, "  Fish &amp; chips &#233;\r\n");
    // The CDATA markers are dropped, and the markup between them stays text instead of becoming a
    // child element.
    EXPECT_EQ(line->lastChild("ru")->text, "<b>bold</b>");
    // Just en and ru: the comment after them leaves no child behind.
    EXPECT_EQ(line->children.size(), 2u);
}

TEST(XmlReaderTest, GroupsChildrenByNameInDocumentOrder) {
    const Result<XmlElement> document =
        parseXml("<r><a i='1'/><b/><a i='2'/><a i='3'/></r>", "doc");
    ASSERT_TRUE(document);
    const XmlElement& root = *document->lastChild("r");
    const std::vector<const XmlElement*> all = root.childrenNamed("a");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(*all[0]->attribute("i"), "1");
    EXPECT_EQ(*all[2]->attribute("i"), "3");
    // Of several children with one name, lastChild() gives the last, here the third.
    EXPECT_EQ(*root.lastChild("a")->attribute("i"), "3");
    EXPECT_EQ(root.lastChild("c"), nullptr);
    EXPECT_EQ(root.attribute("i"), nullptr);
}

TEST(XmlReaderTest, RefusesDocumentsThatAreNotWellFormed) {
    // In order: a child left open, a mismatched end tag, a tag cut short, a root left open and an
    // attribute value without quotes.
    for (const char* bad : {"<body><Text></body>", "<a></b>", "<a", "<a><b></a>", "<a x=1/>"}) {
        const Result<XmlElement> document = parseXml(bad, "loc.xml");
        ASSERT_FALSE(document) << bad;
        EXPECT_EQ(document.error().rfind("loc.xml: ", 0), 0u) << document.error();
    }
}

TEST(XmlReaderTest, RefusesNestingDeeperThanTheLimitWithoutRecursing) {
    std::string deep;
    for (std::size_t i = 0; i < MAX_XML_DEPTH + 10; ++i) {
        deep += "<a>";
    }
    // The tags are balanced, so depth is the only reason to refuse the document.
    for (std::size_t i = 0; i < MAX_XML_DEPTH + 10; ++i) {
        deep += "</a>";
    }
    const Result<XmlElement> document = parseXml(deep, "deep");
    ASSERT_FALSE(document);
    EXPECT_NE(document.error().find("deeper"), std::string::npos);
}

}  // namespace
}  // namespace engine
