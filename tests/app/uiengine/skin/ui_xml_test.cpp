// Tests of the UI engine's XML tree: prefix lookups, the lenient reader, the writer and merging.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/skin/ui_xml.h"
#include "test_support/temp_folder.h"

namespace {

// Parses a copy of text into root; the parse result.
bool ParseText(TPDAUIEngineXml& root, const std::string& text) {
    // Parse takes a writable pointer and may change the text, so it gets a null-terminated copy.
    // The copy dies when this function returns, while the tests read the tree afterwards, so the
    // tree must hold its own strings.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return root.Parse(buffer.data());
}

// A lookup returns the first attribute, in document order, whose stored name starts with the name
// asked for. Here key2 comes before key, so asking for "key" gives 7 and not 5.
TEST(UiXml, AttributeLookupMatchesByPrefixInListOrder) {
    TPDAUIEngineXml root;
    ASSERT_TRUE(ParseText(root, R"(<n key2="7" key="5"/>)"));
    EXPECT_STREQ(root.GetAttribute("key", "-").c_str(), "7");
    EXPECT_EQ(root.GetAttributeNumber("key", 0), 7);
    EXPECT_TRUE(root.HasAttribute("ke"));
    // The prefix rule works one way: the name asked for may be shorter than the stored one, but
    // "keys" is longer than key and matches neither attribute.
    EXPECT_FALSE(root.HasAttribute("keys"));
    EXPECT_STREQ(root.GetAttribute("other", "dflt").c_str(), "dflt");

    // With the order swapped, the exact name comes first and the same call gives 5.
    TPDAUIEngineXml swapped;
    ASSERT_TRUE(ParseText(swapped, R"(<n key="5" key2="7"/>)"));
    EXPECT_EQ(swapped.GetAttributeNumber("key", 0), 5);

    TPDAUIEngineXml node;
    node.AddAttribute("commandAux", "a");
    // Setting uses the same prefix match, so "command" hits commandAux and overwrites its value.
    // The count stays at 1 because no second attribute is added.
    node.SetAttribute("command", "b");
    ASSERT_EQ(node.GetAttributeCount(), 1);
    EXPECT_STREQ(node.GetAttributeAt(0)->value.c_str(), "b");
    // An index outside the list, on either side, gives null instead of reading out of bounds.
    EXPECT_EQ(node.GetAttributeAt(1), nullptr);
    EXPECT_EQ(node.GetAttributeAt(-1), nullptr);
}

TEST(UiXml, EntitiesAreDecodedInAttributeValuesOnly) {
    TPDAUIEngineXml root;
    ASSERT_TRUE(ParseText(root, R"(<n v="&lt;a&gt; &amp;">&lt;b&gt;</n>)"));
    // In attribute values &lt; and &gt; are decoded, but &amp; stays as written.
    EXPECT_STREQ(root.GetAttribute("v", "").c_str(), "<a> &amp;");
    // Element text is kept raw, so code that reads value sees the entities themselves.
    EXPECT_STREQ(root.value.c_str(), "&lt;b&gt;");
}

TEST(UiXml, ShortEmptyFormTextValueAndMixedContent) {
    TPDAUIEngineXml root;
    // The four children cover the ways content is stored: none, text alone, blanks alone, and text
    // mixed with an element.
    ASSERT_TRUE(ParseText(root, "<r><e/><w>hello</w><s> \r\n </s><m>one<c/>two</m></r>"));
    ASSERT_EQ(root.children.Count(), 4);
    const TPDAUIEngineXml* e = root.children[0];
    EXPECT_STREQ(e->name.c_str(), "e");
    EXPECT_EQ(e->GetAttributeCount(), 0);
    EXPECT_EQ(e->children.Count(), 0);
    EXPECT_TRUE(e->value.IsEmpty());
    EXPECT_EQ(e->parent, &root);
    // Text that is an element's sole content goes into its value, with no #text child made for it.
    EXPECT_STREQ(root.children[1]->value.c_str(), "hello");
    EXPECT_EQ(root.children[1]->children.Count(), 0);
    // A run of blanks and line breaks counts as no content, so it leaves neither a value nor a
    // child.
    EXPECT_TRUE(root.children[2]->value.IsEmpty());
    EXPECT_EQ(root.children[2]->children.Count(), 0);
    const TPDAUIEngineXml* m = root.children[3];
    // The element c between the two runs turns each run into a #text child, giving one, c, two in
    // document order and leaving m's own value empty.
    ASSERT_EQ(m->children.Count(), 3);
    EXPECT_STREQ(m->children[0]->name.c_str(), "#text");
    EXPECT_STREQ(m->children[0]->value.c_str(), "one");
    EXPECT_STREQ(m->children[1]->name.c_str(), "c");
    EXPECT_STREQ(m->children[2]->value.c_str(), "two");
    EXPECT_TRUE(m->value.IsEmpty());
}

TEST(UiXml, DeclarationIsBlankedInTheCallersText) {
    std::string text = R"(<?xml version="1.0"?><!-- note --><r a="1"/>)";
    // The test needs to look at the buffer after parsing, so it keeps its own copy and calls Parse
    // directly instead of going through ParseText.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    TPDAUIEngineXml root;
    ASSERT_TRUE(root.Parse(buffer.data()));
    EXPECT_STREQ(root.name.c_str(), "r");
    // The declaration and the comment are overwritten with spaces of the same length, so offsets
    // don't move: 21 + 13 characters are blanked and <r is still found at offset 34.
    EXPECT_EQ(std::string(buffer.data()).find_first_not_of(' '), text.find("<r"));
}

TEST(UiXml, UnterminatedElementsAndDroppedChild) {
    TPDAUIEngineXml open;
    // Reaching the end of the text closes whatever is open: both r and c are kept, and parsing
    // succeeds.
    ASSERT_TRUE(ParseText(open, "<r><c x=\"1\">"));
    ASSERT_EQ(open.children.Count(), 1);
    EXPECT_STREQ(open.children[0]->name.c_str(), "c");

    // b fails on a's end tag and is dropped; the rest of that tag reads as the text ">".
    TPDAUIEngineXml dropped;
    ASSERT_TRUE(ParseText(dropped, "<a><b></a>"));
    // The outer element then ends with the text, as in the first case, so parsing succeeds
    // although no child is left.
    EXPECT_EQ(dropped.children.Count(), 0);
    EXPECT_STREQ(dropped.value.c_str(), ">");

    TPDAUIEngineXml wrong;
    // A wrong end tag on the outermost element fails the whole parse, and so does text with no
    // element in it.
    EXPECT_FALSE(ParseText(wrong, "<a></b>"));
    TPDAUIEngineXml none;
    EXPECT_FALSE(ParseText(none, "no element"));
}

TEST(UiXml, ValueGetters) {
    TPDAUIEngineXml root;
    ASSERT_TRUE(ParseText(root, R"(<n a="TRUE" b="1" c="" d="true" e="True" f="12.5" g="abc" h="-4"/>)"));
    // A value that is present and not empty decides the result by itself. "TRUE" and "1" are not
    // accepted spellings, so both give false even though the default is true.
    EXPECT_FALSE(root.GetAttributeBool("a", true));
    EXPECT_FALSE(root.GetAttributeBool("b", true));
    // An empty value is treated like a missing attribute: the default passed in comes back,
    // whichever it is.
    EXPECT_TRUE(root.GetAttributeBool("c", true));
    EXPECT_FALSE(root.GetAttributeBool("c", false));
    EXPECT_TRUE(root.GetAttributeBool("d", false));
    EXPECT_TRUE(root.GetAttributeBool("e", false));
    EXPECT_TRUE(root.GetAttributeBool("z", true));
    EXPECT_FLOAT_EQ(root.GetAttributeFloat("f", 0), 12.5f);
    // The integer getter stops at the decimal point, so 12.5 gives 12.
    EXPECT_EQ(root.GetAttributeNumber("f", 0), 12);
    // Text that is no number gives 0, not the default of 9. The default is kept for an empty
    // value, as the last check shows.
    EXPECT_EQ(root.GetAttributeNumber("g", 9), 0);
    EXPECT_EQ(root.GetAttributeNumber("h", 0), -4);
    EXPECT_EQ(root.GetAttributeNumber("c", 9), 9);
}

TEST(UiXml, ToStringWritesIndentedLines) {
    TPDAUIEngineXml root;
    ASSERT_TRUE(ParseText(root, R"(<r><c x="1"/></r>)"));
    // Each level is indented by four spaces, and an element without content is written in the
    // short form.
    EXPECT_STREQ(root.ToString(0).c_str(), "<r>\n    <c x=\"1\"/>\n</r>\n");
    TPDAUIEngineXml valued;
    ASSERT_TRUE(ParseText(valued, "<v>hi</v>"));
    // The argument is the starting level: at 1 the tags move in by four spaces and the text, one
    // level deeper, by eight.
    EXPECT_STREQ(valued.ToString(1).c_str(), "    <v>\n        hi\n    </v>\n");
}

TEST(UiXml, FindsChildrenAndDescendants) {
    TPDAUIEngineXml root;
    ASSERT_TRUE(ParseText(root, R"(<skin><a n="1"><a n="2"/></a><b/><a n="3"/><bitmapExtension value="jpg"/></skin>)"));
    EXPECT_STREQ(root.FindChild("a")->GetAttribute("n", "").c_str(), "1");
    // Child names must match in full, unlike attribute names, so "bitmap" does not find
    // bitmapExtension.
    EXPECT_EQ(root.FindChild("bitmap"), nullptr);
    VectorP<TPDAUIEngineXml> found(10, 10, false);
    root.FindChildren("a", found);
    // This search looks at direct children alone, so it finds n=1 and n=3 but not the nested n=2.
    EXPECT_EQ(found.Count(), 2);
    VectorP<TPDAUIEngineXml> all(10, 10, false);
    root.FindDescendants("a", all);
    ASSERT_EQ(all.Count(), 3);
    // Descendants come in document order, a parent before its own children: 1, 2, 3.
    EXPECT_STREQ(all[1]->GetAttribute("n", "").c_str(), "2");
    EXPECT_STREQ(root.GetChildAttribute("bitmapExtension", "value", "bmp").c_str(), "jpg");
    TPDAUIEngineXml bare;
    // A missing child gives the default just as a missing attribute would.
    EXPECT_STREQ(bare.GetChildAttribute("bitmapExtension", "value", "bmp").c_str(), "bmp");
}

TEST(UiXml, MergeFromReplacesAttributesAndCopiesChildren) {
    TPDAUIEngineXml into, from;
    ASSERT_TRUE(ParseText(into, R"(<r a="1" b="2"><x/></r>)"));
    ASSERT_TRUE(ParseText(from, R"(<r b="3" c="4"><y q="5">text</y></r>)"));
    into.MergeFrom(from);
    // Attribute b is replaced, c is added and a is left alone. Children are appended after the
    // existing ones without being matched by name, and the copy of y carries its attribute but not
    // its text.
    EXPECT_STREQ(into.ToString(0).c_str(), "<r a=\"1\" b=\"3\" c=\"4\">\n    <x/>\n    <y q=\"5\"/>\n</r>\n");
    EXPECT_EQ(into.children[1]->parent, &into);
}

TEST(UiXml, BadInputGivesDefaultsOrAFailure) {
    // The inputs break off at different points inside a tag, or break its syntax there.
    const char* cases[] = {"",           "<",          "<a",   "<a b", "<a b=", "<a b=\"", "<a b=\"1", "<a =\"1\"/>",
                           "<a b c d/>", "<a b='1'/>", "</a>", "<a/",  "<a><",  "<a></",   "<a></a"};
    for (const char* text : cases) {
        TPDAUIEngineXml root;
        // The result is ignored on purpose, since some of these inputs may parse.
        ParseText(root, text); // must neither crash nor read past the text (ASan)
        // The limit comes from the input with the most names, b c d, which can give three
        // attributes at most.
        EXPECT_LE(root.GetAttributeCount(), 3) << text;
    }
    TPDAUIEngineXml noQuotes;
    // Names without a value are still stored as attributes, so HasAttribute finds them.
    ASSERT_TRUE(ParseText(noQuotes, "<a b c/>"));
    EXPECT_TRUE(noQuotes.HasAttribute("b"));
}

TEST(UiXml, DeepNestingFailsCleanly) {
    std::string deep;
    // This makes 34133 nested elements, about 100 KB of text.
    for (int i = 0; i < 100 * 1024 / 3; ++i)
        deep += "<a>";
    TPDAUIEngineXml root;
    EXPECT_FALSE(ParseText(root, deep));

    // These 500 elements are left open too and still parse, so it is the depth that makes the
    // longer text fail, not the missing end tags.
    std::string fine;
    for (int i = 0; i < 500; ++i)
        fine += "<a>";
    TPDAUIEngineXml shallow;
    EXPECT_TRUE(ParseText(shallow, fine));
}

// The tree in the line form of tests/data/ui_xml/dump_tree.py.
void DumpTree(const TPDAUIEngineXml& node, int depth, std::string& out) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    if (node.name == "#text") {
        // A text node is written at its parent's level, in the same form as an element's own value
        // below. Taking two characters off needs a depth of at least 1, which holds because text
        // nodes occur as children and not as the root.
        out += indent.substr(2) + " text:" + node.value.c_str() + "\n";
        return;
    }
    out += indent + node.name.c_str();
    for (int i = 0; i < node.GetAttributeCount(); ++i)
        out += std::string(" [") + node.GetAttributeAt(i)->name.c_str() + "=" + node.GetAttributeAt(i)->value.c_str() +
               "]";
    out += "\n";
    if (!node.value.IsEmpty()) out += indent + " text:" + node.value.c_str() + "\n";
    for (int i = 0; i < node.children.Count(); ++i)
        DumpTree(*node.children[i], depth + 1, out);
}

TEST(UiXml, WellFormedFilesGiveThePeersTree) {
    for (const char* name : {"skin", "page", "keys"}) {
        const std::string folder = std::string(ORVAN_TEST_DATA) + "/ui_xml/";
        TPDAUIEngineXml root;
        ASSERT_TRUE(ParseText(root, test_support::Slurp(folder + name + ".xml"))) << name;
        std::string tree;
        DumpTree(root, 0, tree);
        EXPECT_EQ(tree, test_support::Slurp(folder + name + ".tree")) << name;
    }
}

// A page large enough to be read into a tree arena gives the tree the plain reader gives, and nodes
// taken out of it outlive it and still take edits (under the address sanitizer a block given back too
// early shows up as a use after free).
TEST(UiXml, LargePageTreeMatchesAndOutlivesItsReading) {
    std::string page = "<page id=\"main\">\n";
    // Boxes are added until the page reaches 64 KB. Box number i carries i in its id, its v
    // attribute and its label, so any box can be checked from its index.
    for (int i = 0; page.size() < 64 * 1024; ++i)
        page += "  <box id=\"b" + std::to_string(i) + "\" v=\"&lt;" + std::to_string(i) +
                "&gt;\"><label text=\"caption\">Label " + std::to_string(i) + "</label>one<br/>two</box>\n";
    page += "</page>\n";

    auto root = std::make_unique<TPDAUIEngineXml>();
    ASSERT_TRUE(ParseText(*root, page));
    // ParseElement on its own reads on the heap.
    std::vector<char> buffer(page.begin(), page.end());
    buffer.push_back('\0');
    TPDAUIEngineXml plain;
    int position = 0;
    ASSERT_TRUE(plain.ParseElement(buffer.data(), position, static_cast<int>(page.size()), 0));
    EXPECT_STREQ(root->ToString(0).c_str(), plain.ToString(0).c_str());

    // The line breaks between boxes make no nodes, so a child's index equals the number written
    // into that box.
    const int last = root->children.Count() - 1;
    ASSERT_GT(last, 100);
    std::unique_ptr<TPDAUIEngineXml> box(root->children[last]);
    // The box must leave the list before the root is destroyed. Otherwise the root would delete it
    // as well, and the unique_ptr would hold a dead node.
    root->children.Extrae(last);
    root.reset();
    EXPECT_STREQ(box->GetAttribute("v", "").c_str(), ("<" + std::to_string(last) + ">").c_str());
    // The four children are label, the text one, br and the text two.
    ASSERT_EQ(box->children.Count(), 4);
    EXPECT_STREQ(box->children[0]->value.c_str(), ("Label " + std::to_string(last)).c_str());
    EXPECT_STREQ(box->children[1]->value.c_str(), "one");
    // The new value is longer than the one read, so it can't simply be written over the old
    // characters.
    box->SetAttribute("id", "a much longer identifier than the one read");
    box->children[0]->value << " and more";
    box->AddAttribute("extra", "1");
    EXPECT_STREQ(box->GetAttribute("id", "").c_str(), "a much longer identifier than the one read");
    EXPECT_STREQ(box->children[0]->value.c_str(), ("Label " + std::to_string(last) + " and more").c_str());
    // The three are id, v and the added extra; setting id replaced its value without adding an
    // entry.
    EXPECT_EQ(box->GetAttributeCount(), 3);
}

} // namespace

TEST(UiXml, EndTagsMayHaveBlanksBeforeTheirBracket) {
    // The second text uses a tab, a carriage return and line feeds where the first has plain
    // spaces.
    for (const char* text : {"<page><box id=\"a\"></box ></page >", "<page><box id=\"a\"></box\t\r\n></page\n>"}) {
        SCOPED_TRACE(text);
        TPDAUIEngineXml root;
        ASSERT_TRUE(ParseText(root, text));
        ASSERT_EQ(root.children.Count(), 1);
        EXPECT_STREQ(root.children[0]->GetAttribute("id", "").c_str(), "a");
    }
    TPDAUIEngineXml wrong;
    EXPECT_FALSE(ParseText(wrong, "<a></a b>")) << "only blanks may follow the name";
}
