// Tests of the rich-text conversion of HTML, chat link marking and the caret and selection tracker.
#include "base/rich_text.h"
#include "graphics/text_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/temp_folder.h"

namespace {

// Feeds HTML strings, files and chat lines to TConversorTextoEnriquecido and compares the
// backslash commands that come out, then drives TCursorTTF over an imitation glyph layout.
// Converted text starts with the marker M, while text given back plain lacks it, so the expected
// strings also tell which way the input went. The cursor tests work on the shared tracker behind
// TCursorTTF::Get(): Pass copies a local cursor in, runs the glyphs and copies the result back, so
// one pass can build on the indices found by the one before.
std::string Convert(const char* html) {
    TConversorTextoEnriquecido c(DString(html), 0, 0);
    return c.Texto();
}

const std::string M = "\\rorarazudodir;";

} // namespace

TEST(RichText, HtmlForms) {
    // Font sizes are relative to 3, with three signs a step: "5" is two steps up and gives six
    // plus signs, "-1" gives three minus signs, and "3" gives no command. Closing commands come in
    // the reverse order of the opening ones. An image with only a width keeps just its path, while
    // one with only an alignment keeps the empty width and height fields.
    struct Case {
        const char* html;
        std::string rich;
    } cases[] = {
        {"<html><b>bold</b></html>", M + "\\b;bold\\-b;"},
        {"<b>bold</b> and <i>it</i>", M + "\\b;bold\\-b; and \\i;it\\-i;"},
        {"<strong>s</strong><em>e</em><u>u</u>", M + "\\b;s\\-b;\\i;e\\-i;\\u;u\\-u;"},
        {"<h1>T</h1>", M + "\\fontsize:" + std::string(24, '+') + ";T\\fontsize:" + std::string(24, '-') + ";\\n;"},
        {"<h6>t</h6>", M + "\\fontsize:++;t\\fontsize:--;\\n;"},
        {"<p>one</p><p>two</p>", M + "one\\n;\\n;two\\n;"},
        {"<font color=\"#FF0000\">red</font>", M + "\\color:#FF0000;red\\color:reset;"},
        {"<font background=\"#00FF00\">g</font>", M + "\\bgcolor:#00FF00;g\\bgcolor:reset;"},
        {"<p align=\"center\">c</p>", M + "\\center;c\\left;\\n;"},
        {"<p align=\"middle\">c</p>", M + "c\\n;"},
        {"<font size=\"+2\">x</font>", M + "\\fontsize:++++++;x\\fontsize:reset;"},
        {"<font size=\"-1\">x</font>", M + "\\fontsize:---;x\\fontsize:reset;"},
        {"<font size=\"5\">x</font>", M + "\\fontsize:++++++;x\\fontsize:reset;"},
        {"<font size=\"3\">x</font>", M + "x"},
        {"<font color=\"red\" size=\"4\">x</font>", M + "\\color:red;\\fontsize:+++;x\\fontsize:reset;\\color:reset;"},
        {"<img src=\"a.png\" width=\"40\" height=\"30\" align=\"left\"/>", M + "\\image:a.png|40|30|left;"},
        {"<img src=\"a.png\" align=\"left\"/>", M + "\\image:a.png|||left;"},
        {"<img src=\"a.png\" width=\"40\"/>", M + "\\image:a.png;"},
        {"<img/>text", M + "\\image:;text"},
        {"<b>start <i>inner</i></b>", M + "\\b;start \\i;inner\\-i;\\-b;"},
        {"<b>start <i>inner</i> end</b>", M + "\\b;start \\i;inner\\-i; end\\-b;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.html), c.rich) << c.html;
}

TEST(RichText, NotWellFormedTextComesBackPlain) {
    // The unclosed br makes this invalid as XML, so the tags are stripped and the words kept. The
    // 5 and 6 must come back in valores[2] and valores[3] even though the conversion failed.
    TConversorTextoEnriquecido c(DString("line one<br>line <b>two</b>"), 5, 6);
    EXPECT_FALSE(c.convertido);
    EXPECT_FALSE(c.error.is_null());
    std::string t = c.Texto();
    EXPECT_EQ(t.find('<'), std::string::npos) << t;
    EXPECT_NE(t.find("line one"), std::string::npos) << t;
    EXPECT_NE(t.find("two"), std::string::npos) << t;
    EXPECT_EQ(t.find("\\rorarazudodir;"), std::string::npos);
    EXPECT_EQ(c.valores[0], -1);
    EXPECT_EQ(c.valores[2], 5);
    EXPECT_EQ(c.valores[3], 6);
}

TEST(RichText, HugeFontSizeIsBounded) {
    // At three signs a step this size would ask for about three billion characters, so the length
    // must be capped while the command itself is still written.
    std::string r = Convert("<font size=\"+999999999\">x</font>");
    EXPECT_LT(r.size(), 400u);
    EXPECT_NE(r.find("\\fontsize:+++"), std::string::npos);
}

TEST(RichText, FilesByExtension) {
    test_support::TempFolder dir;
    auto write = [&](const char* name, const char* text) {
        test_support::Spit(dir.Path(name), text);
        return TStringNomFitx(dir.Path(name).c_str());
    };
    {
        TConversorTextoEnriquecido c(write("page.html", "<html><p>Hi <img src=\"pic.png\"/></p></html>"));
        EXPECT_TRUE(c.convertido);
        // The relative image path is resolved against the folder of the page that names it.
        EXPECT_EQ(std::string(c.Texto()), M + "Hi \\image:" + dir.Path("pic.png") + ";\\n;");
    }
    {
        // A .txt file is passed through untouched: its tags stay and no marker is added.
        TConversorTextoEnriquecido c(write("notes.txt", "plain <b>words</b>"));
        EXPECT_EQ(std::string(c.Texto()), "plain <b>words</b>");
    }
    {
        TConversorTextoEnriquecido c(write("broken.htm", "<p>open"));
        EXPECT_FALSE(c.convertido);
        // For a broken HTML file the text is the error message itself, unlike a broken string,
        // which gives its words without tags.
        EXPECT_EQ(std::string(c.Texto()), std::string(c.error.c_str()));
        EXPECT_FALSE(c.error.is_null());
    }
    {
        // Well-formed markup is not enough: with this extension the result is empty.
        TConversorTextoEnriquecido c(write("data.xml", "<b>x</b>"));
        EXPECT_EQ(std::string(c.Texto()), "");
    }
    {
        TConversorTextoEnriquecido c(TStringNomFitx(dir.Path("missing.html").c_str()));
        EXPECT_EQ(std::string(c.Texto()), "");
    }
}

TEST(RichText, ChatLinks) {
    // At most one link is marked, and it ends at a space, a tab or the end of the text, so a
    // trailing semicolon belongs to it. Each incoming backslash becomes two backslashes and a
    // semicolon, which keeps typed commands from taking effect. The last case returns true with an
    // empty link, because escaping alone already makes the text rich.
    struct Case {
        const char* in;
        bool rich;
        std::string out;
        std::string link;
    } cases[] = {
        {"see www.example.org now", true, M + "see \\u;\\color:#0000FF;www.example.org\\-u;\\color:reset; now",
         "www.example.org"},
        {"http://a.b/c\tand https://x.y", true,
         M + "\\u;\\color:#0000FF;http://a.b/c\\-u;\\color:reset;\tand https://x.y", "http://a.b/c"},
        // "http://" is looked for first, wherever it stands.
        {"www.first.org then http://second.org", true,
         M + "www.first.org then \\u;\\color:#0000FF;http://second.org\\-u;\\color:reset;", "http://second.org"},
        {"end https://s.org", true, M + "end \\u;\\color:#0000FF;https://s.org\\-u;\\color:reset;", "https://s.org"},
        {"no link here", false, "no link here", ""},
        // A peer's backslashes and marker are shown, not obeyed.
        {"C:\\maps www.x.org", true, M + "C:\\\\;maps \\u;\\color:#0000FF;www.x.org\\-u;\\color:reset;", "www.x.org"},
        {"\\rorarazudodir;\\image:http://evil/x.png;", true,
         M + "\\\\;rorarazudodir;\\\\;image:\\u;\\color:#0000FF;http://evil/x.png;\\-u;\\color:reset;",
         "http://evil/x.png;"},
        {"\\rorarazudodir;\\b;loud", true, M + "\\\\;rorarazudodir;\\\\;b;loud", ""},
    };
    for (const Case& c : cases) {
        // The link starts with old content to show that a text without a link clears it.
        DString out, link("old");
        EXPECT_EQ(TConversorTextoEnriquecido::Marca_Enlace_Texto(c.in, out, link), c.rich) << c.in;
        EXPECT_EQ(std::string(out.c_str()), c.out) << c.in;
        EXPECT_EQ(std::string(link.c_str()), c.link) << c.in;
    }
}

namespace {

// Lays out glyphs of width 10 on lines of height 20, 8 glyphs a line, and runs a drawing pass.
void Pass(TCursorTTF& cur, int glyphs, std::vector<bool>* selected = nullptr) {
    // The tracker is static, so the caller's state replaces whatever an earlier test left there.
    TCursorTTF::Get() = cur;
    TCursorTTF::InitCalcCursor();
    bool sel = false;
    TColorIG colour;
    // Runs one step past the last glyph: the extra call has width 0 and stands for the position
    // after the text, which a caret or a selection end can also take.
    for (int i = 0; i <= glyphs; ++i) {
        int line = i / 8, col = i % 8;
        TRectIG box(col * 10, line * 20, col * 10 + 10, line * 20 + 20);
        TCursorTTF::CalcCursor(i, u'x', box, i == glyphs ? 0 : 10, sel, colour);
        // The closing call is no glyph, so its flag is left out and the list holds one entry per
        // glyph.
        if (selected && i < glyphs) selected->push_back(sel);
    }
    cur = TCursorTTF::Get();
}

} // namespace

TEST(RichText, CaretTapPicksTheNearerEdge) {
    TCursorTTF cur;
    cur.modo = 1;
    // Glyph 4 spans 40 to 50 with its middle at 45, so 47 puts the caret after it, at index 5, and
    // 42 puts it before, at index 4.
    cur.punto1 = TPointIG(47, 5); // right half of glyph 4
    Pass(cur, 8);
    EXPECT_EQ(cur.indiceA, 5);
    EXPECT_EQ(cur.indiceB, 5);
    cur.punto1 = TPointIG(42, 5); // left half
    Pass(cur, 8);
    EXPECT_EQ(cur.indiceA, 4);
}

TEST(RichText, SelectionWithinOneLine) {
    TCursorTTF cur;
    cur.indiceA = 2;
    cur.modo = 2;
    cur.punto2 = TPointIG(51, 5); // left half of glyph 5
    Pass(cur, 8);                 // this pass finds B; the next one paints the selection
    std::vector<bool> selected;
    Pass(cur, 8, &selected);
    EXPECT_EQ(cur.inicio, 2);
    // The end is exclusive: glyphs 2, 3 and 4 are selected, which gives a box from 20 to 50.
    EXPECT_EQ(cur.fin, 5);
    EXPECT_EQ(cur.caja_primera.left, 20);
    EXPECT_EQ(cur.caja_primera.right, 50);
    // A selection within one line needs only the first box; the empty mark in left tells that the
    // other two are unused.
    EXPECT_EQ(cur.caja_media.left, TCursorTTF::kCajaVacia);
    EXPECT_EQ(cur.caja_ultima.left, TCursorTTF::kCajaVacia);
    std::vector<bool> expected = {false, false, true, true, true, false, false, false};
    EXPECT_EQ(selected, expected);
}

TEST(RichText, SelectionOverThreeLines) {
    TCursorTTF cur;
    cur.indiceA = 2;         // glyph 2 of line 1
    cur.indiceB = 8 * 2 + 3; // glyph 3 of line 3
    // The indices are set by hand here, not found from a point, so the values derived from them
    // must be worked out before the pass.
    cur.Calc_cAcB();
    // Neither the tap mode 1 nor the drag mode 2 of the tests above, so the pass keeps the indices
    // given.
    cur.modo = -1;
    Pass(cur, 24);
    EXPECT_EQ(cur.caja_primera.left, 20);
    EXPECT_EQ(cur.caja_primera.top, 0);
    EXPECT_EQ(cur.caja_primera.bottom, 20);
    // The first line is selected from glyph 2 to its end, 8 glyphs of 10 wide, hence 80.
    EXPECT_EQ(cur.caja_primera.right, 80);
    EXPECT_EQ(cur.caja_media.left, 0);
    EXPECT_EQ(cur.caja_media.top, 20);
    EXPECT_EQ(cur.caja_media.bottom, 40);
    EXPECT_EQ(cur.caja_ultima.left, 0);
    EXPECT_EQ(cur.caja_ultima.top, 40);
    // Index 19 is column 3 of the third line; being exclusive, it ends the box at the left edge of
    // that glyph, 30.
    EXPECT_EQ(cur.caja_ultima.right, 30);
    EXPECT_EQ(cur.caja_ultima.bottom, 60);
}
