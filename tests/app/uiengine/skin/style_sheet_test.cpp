// Tests of the style sheet: a table of sheets applied to small trees (every node's attributes compared in
// order), weights and rule order, descendant selectors without backtracking, landscape rules, variables,
// comments, important declarations, and damaged or hostile sheets.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/skin/style_sheet.h"
#include "app/uiengine/skin/ui_xml.h"

namespace {

// Every node's attributes in document order: "tag(n=v,n=v) tag(...)"; text runs are left out.
void Describe(const TPDAUIEngineXml& node, std::string& out) {
    // A node always writes at least its brackets, so out is empty only for the first node, and the
    // separating space appears between nodes but not in front of them.
    if (!out.empty()) out += ' ';
    out += node.name.c_str();
    out += '(';
    // Attributes are listed by index rather than looked up by name, so duplicates stay visible.
    // Many expected texts depend on this: "label(v=first,v=second)" shows both declarations and
    // the order in which they were added.
    for (int i = 0; i < node.GetAttributeCount(); ++i) {
        if (i) out += ',';
        out += node.GetAttributeAt(i)->name.c_str();
        out += '=';
        out += node.GetAttributeAt(i)->value.c_str();
    }
    out += ')';
    // Children follow their parent, depth first, which gives document order. The output holds no
    // nesting marks, so a box's child and its following sibling look alike here.
    for (int i = 0; i < node.children.Count(); ++i)
        if (!(node.children[i]->name == "#text")) Describe(*node.children[i], out);
}

// Parses the sheet and the XML, applies the one to the other and returns the tree as Describe
// writes it. The landscape flag reaches the sheet through the current settings object, not through
// a parameter, so the whole run happens with a temporary one installed.
std::string Styled(const char* sheetText, const char* xml, bool landscape = false) {
    TPDAUIEngineSkinSettings settings;
    TPDAUIEngineSkinSettings* const before = TPDAUIEngineSkinSettings::Current();
    TPDAUIEngineSkinSettings::SetCurrent(&settings);
    settings.landscape = landscape;
    TPDAUIEngineStyleSheet sheet;
    sheet.Parse(sheetText);
    // Parse is handed a writable pointer, so the XML literal is copied into a string of its own.
    // It is declared before root and therefore outlives it.
    std::string text = xml;
    TPDAUIEngineXml root;
    // The function returns a string, and gtest's ASSERT macros need a void function. After a
    // failed parse the run therefore goes on and the caller's comparison fails as well.
    EXPECT_TRUE(root.Parse(text.data())) << xml;
    sheet.ApplyToXml(&root);
    // The current settings are a raw pointer to a local object. Without this line the pointer
    // would dangle once the function returns, and later tests would see this case's orientation.
    TPDAUIEngineSkinSettings::SetCurrent(before);
    std::string out;
    Describe(root, out);
    return out;
}

// Rules are applied from the lowest weight to the highest and their normal declarations stand
// before the node's own attributes, so the strongest one stands nearest to them. With "label.big"
// (11) and "label" (1) the result is v=tag, v=class, class=big. Important declarations come after
// the node's own attributes.
TEST(StyleSheet, RulesStyleTheNodesTheyMatch) {
    struct Case {
        const char* what;
        // A normal declaration is dropped when one of the node's own attribute names begins with
        // its name: "c" is blocked by "class", and "fontSize" by "fontSizeX". Values added by
        // other rules do not block, which is why v can appear two or three times.
        const char* sheet;
        // Descendant steps are resolved from the node upwards. For "box#a box label" and a label
        // directly in box a, the middle step takes box a, nothing is left above it for "box#a",
        // and the rule fails. With a further box in between, that one serves the middle step and
        // box a the first.
        const char* xml;
        // Must equal Describe's output character for character, including spaces. "a :1" keeps its
        // blank in the name and gives "a =1", while "b: 2 ;" loses the blank before the semicolon
        // but not the one after the colon.
        const char* expected;
        bool landscape;
    } cases[] = {
        {"a tag rule styles every node of the tag", "label { color:red; }",
         "<page><label/><box><label a=\"1\"/></box></page>", "page() label(color=red) box() label(color=red,a=1)",
         false},
        {"tag names fold to lower case, node names do not", "LABEL { v:1; }", "<page><label/><Label/></page>",
         "page() label(v=1) Label()", false},
        {"tag.class 11 beats tag 1 whatever the order", "label.big { v:class; } label { v:tag; }",
         "<label class=\"big\"/>", "label(v=tag,v=class,class=big)", false},
        {"an id 100 beats tag.class", "#x { v:id; } label.big { v:class; } label { v:tag; }",
         "<label id=\"x\" class=\"big\"/>", "label(v=tag,v=class,v=id,id=x,class=big)", false},
        {"tag#id 101 beats #id", "label#x { v:tagid; } #x { v:id; }", "<label id=\"x\"/>", "label(v=id,v=tagid,id=x)",
         false},
        {"of equal weight the later line wins", "label { v:first; } label { v:second; }", "<label/>",
         "label(v=first,v=second)", false},
        {"a class alone weighs 11", ".big { v:class; } label { v:tag; }", "<label class=\"big\"/>",
         "label(v=tag,v=class,class=big)", false},
        {"class and id are compared exactly", ".Big { v:1; } #X { v:2; }", "<label class=\"big\" id=\"x\"/>",
         "label(class=big,id=x)", false},
        {"the node's own attribute stays after a normal declaration", "label { color:red; size:3; }",
         "<label color=\"blue\"/>", "label(size=3,color=blue)", false},
        {"a name the node has with more letters blocks a normal declaration, not an important one",
         "label { fontSize:9; fontSize:7 !important; }", "<label fontSizeX=\"1\"/>", "label(fontSizeX=1,fontSize=7)",
         false},
        {"the prefix test: a node's class blocks a normal c", "label { c:1; }", "<label class=\"a\"/>",
         "label(class=a)", false},
        {"important pairs go last, in rule order, over the node's own",
         "label.a { v:2 !important; } label { v:1 !important; d:4; }", "<label class=\"a\" v=\"0\"/>",
         "label(d=4,class=a,v=0,v=1,v=2)", false},
        {"both normal and important in one rule", "label { v:1; v:2 !important; }", "<label/>", "label(v=1,v=2)",
         false},
        {"!important without a space is stripped too", "label { v:2!important; }", "<label v=\"0\"/>", "label(v=0,v=2)",
         false},
        {"a space around ':' stays in the name or value", "label { a :1; b: 2 ; c:3;d  :  4}", "<label/>",
         "label(a =1,b= 2,c=3,d  =  4)", false},
        {"declarations without ':' and empty ones are skipped", "label { junk; ; v:1; : ; }", "<label/>",
         "label(v=1,=)", false},
        {"a quoted ';' does not split", "label { text:\"a;b\"; v:1 }", "<label/>", "label(text=\"a;b\",v=1)", false},
        {"box label styles a label anywhere below a box", "box label { v:1; }",
         "<page><label/><box><vbox><label/></vbox></box></page>", "page() label() box() vbox() label(v=1)", false},
        {"box#a box label matches a label in a box in box a, not a label with one box above",
         "box#a box label { v:1; }", "<page><box id=\"a\"><box><label/></box><label/></box></page>",
         "page() box(id=a) box() label(v=1) label()", false},
        {"one box does not serve two steps", "box#a box label { v:1; }", "<box id=\"a\"><label/></box>",
         "box(id=a) label()", false},
        {"each step searches above the ancestor the step below took", "box#a box label { v:1; }",
         "<box><box id=\"a\"><label/></box></box>", "box() box(id=a) label()", false},
        {"the selectors of a descendant rule add their weights", "box label { v:desc; } label.x { v:class; }",
         "<box><label class=\"x\"/></box>", "box() label(v=desc,v=class,class=x)", false},
        {":Landscape does nothing in portrait", "label:Landscape { v:land; } label { v:tag; }", "<label/>",
         "label(v=tag)", false},
        {":Landscape weighs 2 in landscape with a tag", "label:Landscape { v:land; } label { v:tag; }", "<label/>",
         "label(v=tag,v=land)", true},
        {"tag.class:Landscape 12 beats tag.class 11", "label.a:Landscape { v:land; } label.a { v:class; }",
         "<label class=\"a\"/>", "label(v=class,v=land,class=a)", true},
        {"a, b makes two rules; the second after every line", "b, label { v:comma; } label { v:later; }", "<label/>",
         "label(v=later,v=comma)", false},
        {"a comma list gives one rule per part", "x,y , ,z { v:1 }", "<r><x/><y/><z/></r>", "r() x(v=1) y(v=1) z(v=1)",
         false},
        {"a variable replaces its whole-word uses and disappears",
         "$c: #FF0000;\nlabel { color:$c; other:$cc; third:a$c; }", "<label/>",
         "label(color=#FF0000,other=$cc,third=a$c)", false},
        {"a variable not at a line start is no definition", "label { x:1; } $c: 2; }\nb { y:$c; }", "<r><b/></r>",
         "r() b(y=$c)", false},
        {"a variable may use an earlier one", "$a: 1;\n$b: $a 2;\nlabel { x:$b; }", "<label/>", "label(x=1 2)", false},
        {"a definition inside a comment still counts", "/*\n$c: blue;\n*/\nlabel { color:$c; }", "<label/>",
         "label(color=blue)", false},
        {"a variable defined as itself changes nothing", "$c: $c;\nlabel { color:$c; }", "<label/>", "label(color=$c)",
         false},
        {"an incomplete definition ends the variable step", "label { x:$c; }\n$c: 1", "<label/>", "label(x=$c)", false},
        {"an unclosed comment drops only what follows it", "label { v:1; } /* box { v:2; }", "<box><label/></box>",
         "box() label(v=1)", false},
        {"comments go wherever they stand", "la/* x */bel { v:/**/1; }", "<label/>", "label(v=1)", false},
        {"a '/*' made by removing a comment starts another", "label { v:1; //*x*/* no */ d:2; }", "<label/>",
         "label(v=1,d=2)", false},
        {"a line without '{' gives no rule", "} label v:1; } label { d:2 }", "<label/>", "label(d=2)", false},
        {"unbalanced braces: what stands before a '}' is a line", "label { v:1; } } } { x:1 } label {", "<label/>",
         "label(v=1)", false},
        {"a rule without declarations changes nothing", "label { }", "<label a=\"1\"/>", "label(a=1)", false},
        {"an empty sheet changes nothing", "", "<label a=\"1\"/>", "label(a=1)", false},
        {"tag, class and id at once", "label.big#x { v:1; }", "<r><label class=\"big\" id=\"x\"/><label id=\"x\"/></r>",
         "r() label(v=1,class=big,id=x) label(id=x)", false},
        {"a class given to a parent counts for its children", "box { class:menu; } .menu label { v:1; }",
         "<box><label/></box>", "box(class=menu) label(v=1)", false},
    };
    for (const Case& c : cases) {
        // All cases fail at the same source line, so the trace is what tells which one it was.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Styled(c.sheet, c.xml, c.landscape), c.expected);
    }
}

// The first part checks the weight of single selectors, the second how several rules are sorted,
// and the last that parsing again or clearing leaves nothing behind.
TEST(StyleSheet, WeightsAndOrderOfTheRules) {
    struct Case {
        const char* selector;
        // A tag adds 1, an id 100 and :Landscape 1; a class without a tag weighs the same 11 as a
        // tag with a class. Steps add up: "box#a box label" is 101 + 1 + 1 = 103.
        int specificity;
        int selectors;
    } cases[] = {
        {"label", 1, 1},           {"label.big", 11, 1}, {".big", 11, 1},
        {"#id", 100, 1},           {"label#id", 101, 1}, {"label.big:Landscape", 12, 1},
        {"label:Landscape", 2, 1}, {"box label", 2, 2},  {"box#a box label", 103, 3},
        {":Landscape", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        TPDAUIEngineStyleSheet sheet;
        sheet.Parse((std::string(c.selector) + " { a: 1; }").c_str());
        // RuleAt(0) below needs an existing rule, so a wrong count has to end the test here.
        ASSERT_EQ(sheet.RuleCount(), 1);
        EXPECT_EQ(sheet.RuleAt(0).specificity, c.specificity);
        EXPECT_EQ(sheet.RuleAt(0).selectors.Count(), c.selectors);
    }

    TPDAUIEngineStyleSheet sheet;
    // Order numbers go first to the first selector of each line: #a 0, b 1, label.d 2, e 3. The
    // second part of the comma list, c, follows after all lines with 4. Sorting by weight and then
    // by order gives b, e, c (weight 1), label.d (11) and #a (100).
    sheet.Parse("#a { } b, c { x: 1 } label.d { } e { }");
    ASSERT_EQ(sheet.RuleCount(), 5);
    // Both arrays are indexed by sorted position. The empty tag at the end belongs to "#a", which
    // names no tag.
    const char* tags[] = {"b", "e", "c", "label", ""};
    const int orders[] = {1, 3, 4, 2, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(sheet.RuleAt(i).selectors[0]->tag.c_str(), tags[i]) << i;
        EXPECT_EQ(sheet.RuleAt(i).order, orders[i]) << i;
    }
    // Position 2 is c, the second part of "b, c", so this shows that it carries the shared
    // declarations, with the blanks next to the braces trimmed.
    EXPECT_STREQ(sheet.RuleAt(2).declarations.c_str(), "x: 1");
    EXPECT_STREQ(sheet.RuleAt(4).selectors[0]->id.c_str(), "a");

    // The same object still holds five rules here, so a count of 1 shows they were dropped and not
    // added to.
    sheet.Parse("label { a: 1 }");
    EXPECT_EQ(sheet.RuleCount(), 1) << "a parse replaces the earlier rules";
    sheet.Clear();
    EXPECT_EQ(sheet.RuleCount(), 0);
}

TEST(StyleSheet, HostileSheetsEndQuickly) {
    // 10,000 rules, a megabyte on one line, a lone "$", a variable that doubles the text at every
    // definition: each gives rules or none, never a crash, and stays fast.
    std::string many;
    // Every rule has its own class and its own attribute name. The label styled below has class
    // c5, so one rule of the 10,000 matches, but the others have to be considered too.
    for (int i = 0; i < 10000; ++i)
        many += "box label.c" + std::to_string(i) + " { a" + std::to_string(i) + ": 1; }\n";
    // Pieces of six characters are added until the text reaches 1,048,576, which makes roughly
    // 175,000 declarations of the same name in a single rule.
    std::string oneLine = "label { ";
    while (oneLine.size() < (1 << 20))
        oneLine += "x: 1; ";
    oneLine += "}";
    std::string doubling;
    // Each definition contains its own name twice, so forty unbounded substitutions would mean
    // 2^40 copies, over a trillion. The parser has to stop substituting long before that.
    for (int i = 0; i < 40; ++i)
        doubling += "$a: $a $a;\n";
    doubling += "label { v: $a; }";
    std::string manyVariables;
    // Here the values are short and it is the number of definitions that is large, since each one
    // calls for a pass of its own over the rest of the text.
    for (int i = 0; i < 20000; ++i)
        manyVariables += "$v" + std::to_string(i) + ": " + std::to_string(i) + ";\n";
    manyVariables += "label { a: $v1; z: $v19999; }";
    struct Case {
        std::string sheet;
        // The expected count follows from what makes a line: it ends at a '}' and needs a '{'. So
        // 100,000 opening braces give 0, as do 100,000 commas, while 100,000 blanks after a tag
        // are only trimmed and still give 1.
        int rules;
    } cases[] = {
        {many, 10000},
        {oneLine, 1},
        {"$", 0},
        {"$\nlabel { c: 1; }", 0}, // the lone "$" takes the text up to the first ':' as its name
        {"{{{{ }}}} label {", 1},
        {doubling, 0},      // the definitions left after the bound join the selector, which grows too long
        {manyVariables, 0}, // the same: the definitions past the bound stay in the text
        {std::string(100000, '{'), 0},
        {std::string(100000, ','), 0},
        {std::string("label ") + std::string(100000, ' ') + "{ c: 1; }", 1},
    };
    for (const Case& c : cases) {
        // Some of these sheets are a megabyte long, so only the beginning goes into the trace.
        // substr shortens the count itself for sheets such as "$".
        SCOPED_TRACE(c.sheet.substr(0, 40));
        // Started before the parse and read after the styling, so the limit covers both. The
        // steady clock is not moved by changes to the system time.
        const auto start = std::chrono::steady_clock::now();
        TPDAUIEngineStyleSheet sheet;
        sheet.Parse(c.sheet.c_str());
        EXPECT_EQ(sheet.RuleCount(), c.rules);
        // Created anew in each round because Parse gets a writable pointer to it.
        std::string xml = "<box><label class=\"c5\"/></box>";
        TPDAUIEngineXml root;
        ASSERT_TRUE(root.Parse(xml.data()));
        sheet.ApplyToXml(&root);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    // Selectors of up to the bound's length are kept.
    std::string deep;
    for (int i = 0; i < TPDAUIEngineStyleSheet::kMaxSelectorParts; ++i)
        deep += "box ";
    TPDAUIEngineStyleSheet sheet;
    // The first selector has exactly the permitted number of steps, the second one more. Only the
    // first gives a rule, so the bound itself is still allowed and a longer selector is dropped
    // whole instead of being cut.
    sheet.Parse((deep + "{ a:1 } box " + deep + "{ b:1 }").c_str());
    ASSERT_EQ(sheet.RuleCount(), 1);
    EXPECT_EQ(sheet.RuleAt(0).selectors.Count(), TPDAUIEngineStyleSheet::kMaxSelectorParts);
}

TEST(StyleSheet, DeepTreesAreStyledWithoutRecursion) {
    // A tree deeper than any page, built by hand: the walk keeps its own stack.
    TPDAUIEngineXml root;
    root.name = "box";
    TPDAUIEngineXml* node = &root;
    // Names alternate downwards from the root: box, label, box and so on. The last index is 5000,
    // which is even, so the deepest node is a label whose parent is a box.
    for (int i = 0; i < 5001; ++i) {
        auto* child = new TPDAUIEngineXml;
        child->name = i % 2 ? "box" : "label";
        node->AppendChild(child);
        node = child;
    }
    TPDAUIEngineStyleSheet sheet;
    sheet.Parse("box label { c:1; } label box label { d:2; }");
    sheet.ApplyToXml(&root);
    // After the loop, node is the deepest label. It has a box above it, and a label above that
    // box, so both rules must reach it. The empty default makes a missing attribute fail the
    // comparison.
    EXPECT_STREQ(node->GetAttribute("c", "").c_str(), "1");
    EXPECT_STREQ(node->GetAttribute("d", "").c_str(), "2");
    // The root is a box, and both rules end in label.
    EXPECT_FALSE(root.HasAttribute("c"));
}

} // namespace
