// The TrueType renderer's text engine (see font_renderer_ttf.h): the layout pass that measures, wraps at
// break opportunities, cuts with an ellipsis, reads the rich-text codes and places floating images, and
// the drawing pass that places the laid-out glyphs with alignment and justification and draws them with
// underline, border, shadow, highlight and the text cursor.
//
// The layout records what it placed (glyphs, images and the drawing-only codes, each with its pen
// position on its line), so the drawing pass draws exactly what was measured.
//
// Rich text (a text beginning with "\rorarazudodir;"):
//   code          | layout                         | drawing
//   \b; \-b;      | bold on / off                  | same
//   \i; \-i;      | italic on / off                | same
//   \u; \-u;      | underline on / off             | same
//   \n; \t;       | a line feed / a tab            | same
//   \\ (\\;)      | a backslash                    | same
//   \fontsize:v;  | "reset", "+..." / "-..." (one per character), or a number
//   \image:name|width|height|align|hspace|vspace|angle;  an image, inline or floating left
//   \center; \right; \left; \justify;  alignment of the following lines (drawing)
//   \color:c; \color:reset; \bgcolor:c; \bgcolor:reset;  text colour and highlight (drawing)
// A code without its ";" runs to the end of the text. Unknown codes take no space.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/arabic_shaping.h"
#include "app/uiengine/text/font_renderer_ttf.h"
#include "base/dustring.h"
#include "graphics/idc.h"
#include "graphics/matrix.h"
#include "graphics/text_cursor.h"

namespace {

// Longest value of "fontsize:" that is read.
constexpr size_t kMaxFontSizeValue = 50;
// Image defaults: horizontal and vertical space around a floating image.
constexpr int kImageHSpace = 10;
constexpr int kImageVSpace = 5;
// Text beside a floating image needs at least this many pixels (times the skin scale's whole part).
constexpr int kMinRoomBesideImage = 50;
// Tab stops are this many times the width of the letter a.
constexpr int kTabStopLetters = 4;
// Glyphs an ellipsis may take back.
constexpr int kEllipsisLookBack = 6;
// Colours of shadows and borders over light and dark text.
constexpr uint32_t kShadowOnLight = 0x323232;
constexpr uint32_t kShadowOnDark = 0xE1E1E1;
constexpr int kLightComponent = 125;
// Rich sizes above this are ignored (they would only overflow the line arithmetic).
constexpr int kMaxRichSize = 10000;

// A backslash written as a rich-text code, once read.
constexpr char16_t kLiteralBackslash = 1;

bool IsBreakOpportunity(char16_t c) {
    switch (c) {
    case u' ':
    case u'(':
    case u')':
    case u'+':
    case u'-':
    case u'.':
    case u':':
    case u'[':
    case u']':
    case u'_':
        return true;
    default:
        return false;
    }
}

bool IsLineFeed(char16_t c) {
    return c == u'\n' || c == TPDAUIEngineFontRendererTTF::kSoftBreak;
}

bool IsLight(TColorIG c) {
    return c.Red() > kLightComponent && c.Green() > kLightComponent && c.Blue() > kLightComponent;
}

int RoomBesideImage() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    const int whole = s ? std::max(1, int(s->scale)) : 1;
    return kMinRoomBesideImage * whole;
}

std::string Narrow(const std::u16string& w) {
    DUString u(w.c_str());
    DString d = u;
    return d.c_str();
}

// Reverses each run of the text between line feeds, keeping surrogate pairs in order.
void ReverseRun(std::u16string& text, size_t a, size_t b) {
    std::reverse(text.begin() + long(a), text.begin() + long(b));
    for (size_t i = a; i + 1 < b; ++i) {
        if (text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i + 1] >= 0xD800 && text[i + 1] <= 0xDBFF) {
            std::swap(text[i], text[i + 1]);
            ++i;
        }
    }
}

} // namespace

// What the layout placed, for the drawing pass.
struct TTextItemTTF {
    enum Kind : uint8_t { kGlyph, kImage, kColour, kColourReset, kHighlight, kHighlightReset };
    Kind kind = kGlyph;
    bool underline = false;
    bool blank = false;
    int line = 0;
    int x = 0;       // pen on the line (the line starts at 0)
    int advance = 0; // what the pen moves after it
    int index = 0;   // character index for the text cursor (soft breaks not counted)
    char16_t ch = 0;
    TPDAUIEngineFontRendererTTF::TCachedChar* glyph = nullptr;
    TPDAUIEngineFontRendererTTF::TCachedSize* size = nullptr;
    TColorIG colour;
    TDibIG* image = nullptr;
    int width = 0, height = 0;
    double angle = 0;
};

// One layout run: the text, its state and what it collects.
struct TLayoutTTF {
    enum Align { kAlignLeft, kAlignCentre, kAlignRight, kAlignJustify };
    struct State {
        bool bold = false, italic = false, underline = false;
        int size = 0;
    };
    struct Line {
        int top = 0, indent = 0, align = kAlignLeft;
    };

    TPDAUIEngineFontRendererTTF& renderer;
    TPDAUIEngineFontDescriptor font; // the working descriptor (rich state applied)
    std::u16string& text;
    int flags;
    int maxWidth;
    int maxLines;
    TPDAUIEngineFontRendererTTF::TLines lines;
    std::vector<Line> lineInfo;
    std::vector<TTextItemTTF>* items;
    int align = kAlignLeft;

    TLayoutTTF(TPDAUIEngineFontRendererTTF& r, const TPDAUIEngineFontDescriptor& f, std::u16string& t, int fl, int mw,
               int ml, std::vector<TTextItemTTF>* it)
        : renderer(r), font(f), text(t), flags(fl), maxWidth(mw), maxLines(ml), items(it) {
        if (flags & kTextJustify)
            align = kAlignJustify;
        else if (flags & kTextRight)
            align = kAlignRight;
        else if (flags & kTextCentre)
            align = kAlignCentre;
    }

    TSizeIG Run();

private:
    struct Break {
        size_t index = 0;
        int penBefore = 0, penAfter = 0, blanksBefore = 0;
        size_t itemsBefore = 0, itemsAfter = 0;
        State state;
        int lineHeight = 0, lineDescender = 0;
    };

    void ApplyState(const State& s) {
        font.bold = s.bold;
        font.italic = s.italic;
        font.underline = s.underline;
        font.size = s.size;
        record = renderer.GetCachedSize(font);
    }
    State Current() const { return State{font.bold, font.italic, font.underline, font.size}; }
    // What one character takes: its code point and UTF-16 units, its glyph, where it starts (the pair
    // adjustment applied) and its advance (a tab's to the next stop).
    struct Measured {
        int32_t cp = 0;
        size_t units = 1;
        TPDAUIEngineFontRendererTTF::TCachedChar* glyph = nullptr;
        int x = 0;
        int advance = 0;
    };

    // Right-to-left text is shaped, left-to-right text has its Hebrew runs turned.
    void PrepareDirection();
    // A rich-text backslash at text[i]: a doubled one becomes the literal mark, \n and \t their characters,
    // another code is read. Answers where the walk goes on.
    size_t TakeCode(size_t i);
    // A line feed: the line ends; the walk stops at the line limit.
    void FeedLine();
    Measured Measure(size_t i, char16_t c);
    // The character at text[i] does not fit: the line is broken at the last break opportunity (a blank
    // becomes a line feed, else a soft break goes after it), or before the character when there is none.
    // Answers where the walk goes on, on the new line.
    size_t Wrap(size_t i, char16_t c, int penBefore);
    // Records the character at text[i] on the line and, at a break opportunity, the state to break at.
    void Place(size_t i, char16_t c, const Measured& m, int penBefore);
    // The last line, the last line's pixel size when asked, and right-to-left lines reversed in place.
    TSizeIG Finish();
    void EndLine(int width, int blanks, bool stop);
    void StartLine();
    // Reads the code starting at text[i] (a backslash); answers the index after it.
    size_t ReadCode(size_t i);
    void PlaceImage(const std::u16string& code);
    void Ellipsis(size_t i);
    int CursorIndex(size_t i) const;
    bool LineLimitAllowsBreak() const { return maxLines < 0 || lineCount < maxLines - 1; }

    TPDAUIEngineFontRendererTTF::TCachedSize* record = nullptr;
    TPDAUIEngineFontRendererTTF::TCachedChar* letterA = nullptr; // the tab stops' unit, once asked
    bool rtl = false;
    bool rich = false;
    bool wordBreak = false;
    bool singleLine = false;
    bool broken = false; // a line was ended before the last
    int pen = 0;
    int lineHeight = 0, lineDescender = 0;
    int lineTop = 0;
    int lineCount = 0;
    int blanks = 0;
    int widest = 0;
    bool firstGlyph = true;
    bool hasBreak = false;
    Break lastBreak;
    int32_t previous = 0;
    int floatBottom = 0, floatIndent = 0;
    int lineIndent = 0;
    int baseSize = 0;
    int softBreaks = 0;
    bool stopped = false;
    // Pen positions and indices of the last glyphs, for the ellipsis.
    struct Recent {
        size_t index;
        int penBefore;
        size_t itemsBefore;
    };
    Recent recent[kEllipsisLookBack];
    int recentCount = 0;
};

void TLayoutTTF::StartLine() {
    pen = 0;
    lineIndent = 0;
    blanks = 0;
    firstGlyph = true;
    hasBreak = false;
    previous = 0;
    recentCount = 0;
    lineHeight = record->lineHeight;
    lineDescender = record->descender;
    if (floatBottom > lineTop) {
        const bool narrow = (flags & kTextWordBreak) && maxWidth > 0 && maxWidth - floatIndent < RoomBesideImage();
        if (narrow)
            lineTop = floatBottom;
        else
            pen = lineIndent = floatIndent;
    }
    lineInfo.push_back(Line{lineTop, lineIndent, align});
}

void TLayoutTTF::EndLine(int width, int lineBlanks, bool stop) {
    lines.widths.push_back(width);
    lines.blanks.push_back(std::max(0, lineBlanks));
    lines.justifyStop.push_back(stop ? 1 : 0);
    lines.heights.push_back(lineHeight);
    lines.descenders.push_back(lineDescender);
    widest = std::max(widest, width);
    lineTop += lineHeight;
    ++lineCount;
}

int TLayoutTTF::CursorIndex(size_t i) const {
    // Soft breaks are only inserted before the walk's position.
    return int(i) - softBreaks;
}

size_t TLayoutTTF::ReadCode(size_t i) {
    // "\\" (optionally "\\;") is a backslash character: the caller draws it.
    size_t end = text.find(u';', i + 1);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string code = text.substr(i + 1, end - i - 1);
    const size_t next = end < text.size() ? end + 1 : end;
    State s = Current();
    auto starts = [&code](const char16_t* prefix) {
        return code.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
    };
    if (code == u"b")
        s.bold = true;
    else if (code == u"-b")
        s.bold = false;
    else if (code == u"i")
        s.italic = true;
    else if (code == u"-i")
        s.italic = false;
    else if (code == u"u")
        s.underline = true;
    else if (code == u"-u")
        s.underline = false;
    else if (code == u"center")
        align = kAlignCentre;
    else if (code == u"right")
        align = kAlignRight;
    else if (code == u"left")
        align = kAlignLeft;
    else if (code == u"justify")
        align = kAlignJustify;
    else if (code == u"fontsize:reset")
        s.size = baseSize;
    else if (starts(u"fontsize:")) {
        std::u16string value = code.substr(std::strlen("fontsize:"));
        if (value.size() > kMaxFontSizeValue) value.resize(kMaxFontSizeValue);
        int size = s.size;
        if (!value.empty() && value[0] == u'+')
            size += int(value.size());
        else if (!value.empty() && value[0] == u'-')
            size -= int(value.size());
        else
            size = int(std::clamp(std::strtol(Narrow(value).c_str(), nullptr, 10), -1l, long(kMaxRichSize)));
        if (size > 0 && size <= kMaxRichSize) s.size = size;
    } else if (starts(u"image:")) {
        PlaceImage(code.substr(std::strlen("image:")));
        return next;
    } else if (items && (starts(u"color:") || starts(u"bgcolor:"))) {
        TTextItemTTF item;
        item.line = lineCount;
        item.x = pen;
        const bool bg = starts(u"bgcolor:");
        const std::u16string value = code.substr(bg ? std::strlen("bgcolor:") : std::strlen("color:"));
        if (value == u"reset") {
            item.kind = bg ? TTextItemTTF::kHighlightReset : TTextItemTTF::kColourReset;
        } else {
            item.kind = bg ? TTextItemTTF::kHighlight : TTextItemTTF::kColour;
            int alpha = 255;
            item.colour.DecodeFromString(Narrow(value).c_str(), &alpha);
        }
        items->push_back(item);
        return next;
    }
    if (s.bold != font.bold || s.italic != font.italic || s.underline != font.underline || s.size != font.size) {
        ApplyState(s);
        lineHeight = std::max(lineHeight, record->lineHeight);
        lineDescender = std::min(lineDescender, record->descender);
    }
    return next;
}

void TLayoutTTF::PlaceImage(const std::u16string& code) {
    std::vector<std::string> fields;
    size_t from = 0;
    while (true) {
        const size_t bar = code.find(u'|', from);
        fields.push_back(Narrow(code.substr(from, bar == std::u16string::npos ? std::u16string::npos : bar - from)));
        if (bar == std::u16string::npos) break;
        from = bar + 1;
    }
    TPDAUIEngineFontManager* manager = renderer.manager;
    TDibIG* bmp = manager ? manager->GetImage(fields[0].c_str()) : nullptr;
    if (!bmp || bmp->Width() <= 0) return;
    auto field = [&fields](size_t i) { return i < fields.size() ? std::atoi(fields[i].c_str()) : 0; };
    int w = field(1), h = field(2);
    if (w <= 0) w = bmp->Width();
    if (h <= 0) h = std::abs(bmp->Height());
    const bool left = fields.size() > 3 && fields[3] == "left";
    const int hspace = field(4) > 0 ? field(4) : kImageHSpace;
    const int vspace = field(5) > 0 ? field(5) : kImageVSpace;
    const double angle = fields.size() > 6 ? std::atof(fields[6].c_str()) : 0.0;
    if (maxWidth > 0) {
        if (pen > maxWidth) return;
        const int room = maxWidth - pen;
        if (w > room && room > 0) {
            h = int(int64_t(h) * room / w);
            w = room;
        }
    }
    if (items) {
        TTextItemTTF item;
        item.kind = TTextItemTTF::kImage;
        item.line = lineCount;
        item.x = pen;
        item.image = bmp;
        item.width = w;
        item.height = h;
        item.angle = angle;
        items->push_back(item);
    }
    firstGlyph = false;
    if (!left) {
        pen += w;
        lineHeight = std::max(lineHeight, h);
        return;
    }
    floatBottom = lineTop + h + vspace;
    floatIndent = pen + w + hspace;
    pen += w + hspace;
    if ((flags & kTextWordBreak) && maxWidth > 0 && maxWidth - pen < RoomBesideImage()) {
        // Too narrow beside the image: the text goes on below it.
        EndLine(pen - hspace, 0, true);
        lineTop = std::max(lineTop, floatBottom);
        StartLine();
    }
}

void TLayoutTTF::Ellipsis(size_t i) {
    const bool rtl = TPDAUIEngineSkinSettings::Current() && TPDAUIEngineSkinSettings::Current()->rtl;
    TPDAUIEngineFontRendererTTF::TCachedChar* dot = renderer.GetCachedChar(font, record, u'.');
    const int dots = 3 * dot->advance;
    // Candidates, newest first: the glyph that does not fit, then up to six before it.
    Recent at{i, pen, items ? items->size() : 0};
    if (font.paddingEllipsis + dots + at.penBefore >= maxWidth) {
        for (int k = recentCount - 1; k >= 0; --k) {
            at = recent[k];
            if (font.paddingEllipsis + dots + at.penBefore < maxWidth) break;
        }
    }
    if (text.size() < at.index + 3) text.resize(at.index + 3, u' ');
    for (size_t k = at.index + 3; k < text.size(); ++k)
        text[k] = rtl ? u'\n' : u' ';
    text[at.index] = text[at.index + 1] = text[at.index + 2] = u'.';
    if (items) {
        items->resize(at.itemsBefore);
        int x = at.penBefore;
        for (int k = 0; k < 3; ++k) {
            TTextItemTTF item;
            item.line = lineCount;
            item.x = x;
            item.advance = dot->advance;
            item.ch = u'.';
            item.glyph = dot;
            item.size = record;
            item.underline = font.underline;
            item.index = CursorIndex(at.index + size_t(k));
            items->push_back(item);
            x += dot->advance;
        }
    }
    EndLine(at.penBefore + dots, blanks, true);
    stopped = true;
}

TSizeIG TLayoutTTF::Run() {
    PrepareDirection();
    baseSize = font.size;
    record = renderer.GetCachedSize(font);
    rich = font.richText;
    wordBreak = (flags & kTextWordBreak) != 0;
    singleLine = (flags & kTextSingleLine) && !wordBreak;
    StartLine();
    const size_t stepLimit = text.size() * 3 + 16;
    size_t steps = 0;
    size_t i = 0;
    while (i < text.size() && !stopped && ++steps <= stepLimit) {
        const char16_t c = text[i];
        if (rich && c == u'\\') {
            i = TakeCode(i);
            continue;
        }
        if (c == u'\r') {
            ++i;
            continue;
        }
        if (IsLineFeed(c)) {
            if (!singleLine) FeedLine();
            ++i;
            continue;
        }
        const Measured m = Measure(i, c);
        const int penBefore = pen;
        const int end = m.x + m.advance;
        if (maxWidth > 0 && wordBreak && LineLimitAllowsBreak() && end > maxWidth && !firstGlyph) {
            i = Wrap(i, c, penBefore);
            continue;
        }
        if ((flags & kTextEllipsis) && maxWidth > 0 && end > maxWidth &&
            (maxLines < 0 || (wordBreak && (lineCount >= maxLines - 1 || int(text.size()) < pen + 5)))) {
            Ellipsis(i);
            break;
        }
        Place(i, c, m, penBefore);
        i += m.units;
    }
    return Finish();
}

void TLayoutTTF::PrepareDirection() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    rtl = settings && settings->rtl;
    if (rtl) {
        ShapeArabicText(text.data(), text.size());
    } else {
        DUString hebrew(text.c_str());
        hebrew.HebrewizeTextWhenLeftToRight();
        text = hebrew.c_str();
    }
}

size_t TLayoutTTF::TakeCode(size_t i) {
    if (i + 1 < text.size() && text[i + 1] == u'\\') {
        // "\\" (or "\\;") is one backslash, kept as a mark that a second walk reads as a character.
        const size_t n = i + 2 < text.size() && text[i + 2] == u';' ? 3 : 2;
        text.replace(i, n, 1, kLiteralBackslash);
        return i;
    }
    const size_t next = ReadCode(i);
    const std::u16string code = text.substr(i + 1, next - i - 1);
    if (code == u"n;" || code == u"n") {
        text.replace(i, next - i, 1, u'\n');
        return i;
    }
    if (code == u"t;" || code == u"t") {
        text.replace(i, next - i, 1, u'\t');
        return i;
    }
    return next;
}

void TLayoutTTF::FeedLine() {
    EndLine(pen, blanks, true);
    broken = true;
    if (maxLines >= 0 && lineCount >= maxLines) {
        stopped = true;
        return;
    }
    StartLine();
}

// Measure and Place run for every character laid out: inline, they stay in the walk's loop.
inline TLayoutTTF::Measured TLayoutTTF::Measure(size_t i, char16_t c) {
    Measured m;
    m.cp = c == kLiteralBackslash ? u'\\' : c;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        m.cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        m.units = 2;
    }
    m.glyph = renderer.GetCachedChar(font, record, m.cp);
    m.x = TPDAUIEngineFontRendererTTF::AdjustPairSpacing(previous, m.cp, font.bold, pen);
    if (c == u'\t') {
        if (!letterA) letterA = renderer.GetCachedChar(font, record, u'a');
        int unit = letterA->bitmapWidth;
        // A face without a visible "a" steps by its blank, so the stop still moves on.
        if (unit <= 0) unit = std::max(1, renderer.GetCachedChar(font, record, u' ')->advance);
        const int stop = kTabStopLetters * unit;
        m.advance = (m.x / stop + 1) * stop - m.x;
    } else {
        m.advance = m.glyph->advance + (font.bordered ? 2 : 0);
        if (firstGlyph) m.x -= m.glyph->left;
    }
    return m;
}

size_t TLayoutTTF::Wrap(size_t i, char16_t c, int penBefore) {
    size_t next;
    int width, lineBlanks;
    if (hasBreak) {
        const Break b = lastBreak;
        if (text[b.index] == u' ') {
            text[b.index] = u'\n';
            width = b.penBefore;
            next = b.index + 1;
            if (items) items->resize(b.itemsBefore);
        } else {
            text.insert(b.index + 1, 1, TPDAUIEngineFontRendererTTF::kSoftBreak);
            ++softBreaks;
            width = b.penAfter;
            next = b.index + 2;
            if (items) items->resize(b.itemsAfter);
        }
        lineBlanks = b.blanksBefore;
        lineHeight = b.lineHeight;
        lineDescender = b.lineDescender;
        if (b.state.bold != font.bold || b.state.italic != font.italic || b.state.underline != font.underline ||
            b.state.size != font.size)
            ApplyState(b.state);
    } else {
        if (c == u' ')
            text[i] = u'\n';
        else {
            text.insert(i, 1, TPDAUIEngineFontRendererTTF::kSoftBreak);
            ++softBreaks;
        }
        next = i + 1;
        width = penBefore;
        lineBlanks = blanks;
    }
    EndLine(width, lineBlanks, false);
    broken = true;
    StartLine();
    return next;
}

inline void TLayoutTTF::Place(size_t i, char16_t c, const Measured& m, int penBefore) {
    if (recentCount == kEllipsisLookBack) {
        std::memmove(recent, recent + 1, sizeof(Recent) * (kEllipsisLookBack - 1));
        --recentCount;
    }
    recent[recentCount++] = Recent{i, penBefore, items ? items->size() : 0};
    if (items) {
        TTextItemTTF item;
        item.line = lineCount;
        item.x = m.x;
        item.advance = m.advance;
        item.ch = c;
        item.glyph = m.glyph;
        item.size = record;
        item.underline = font.underline;
        item.blank = c == u' ';
        item.index = CursorIndex(i);
        items->push_back(item);
    }
    pen = m.x + m.advance;
    firstGlyph = false;
    previous = m.cp;
    if (c == u' ') ++blanks;
    lineHeight = std::max(lineHeight, record->lineHeight);
    lineDescender = std::min(lineDescender, record->descender);
    if ((wordBreak || (flags & kTextEllipsis)) && IsBreakOpportunity(c)) {
        hasBreak = true;
        lastBreak.index = i;
        lastBreak.penBefore = penBefore;
        lastBreak.penAfter = pen;
        lastBreak.blanksBefore = blanks - (c == u' ' ? 1 : 0);
        lastBreak.itemsAfter = items ? items->size() : 0;
        lastBreak.itemsBefore = lastBreak.itemsAfter ? lastBreak.itemsAfter - 1 : 0;
        lastBreak.state = Current();
        lastBreak.lineHeight = lineHeight;
        lastBreak.lineDescender = lineDescender;
    }
}

TSizeIG TLayoutTTF::Finish() {
    if (!stopped) EndLine(pen, blanks, true);
    if ((flags & kTextLastLinePixelSize) && !lines.heights.empty()) {
        lineTop += record->pixelSize - lines.heights.back();
        lines.heights.back() = record->pixelSize;
    }
    const int height = std::max(lineTop, floatBottom);
    if (rtl) {
        if (broken) {
            size_t a = 0;
            for (size_t k = 0; k <= text.size(); ++k) {
                if (k == text.size() || IsLineFeed(text[k])) {
                    ReverseRun(text, a, k);
                    a = k + 1;
                }
            }
        } else {
            ReverseRun(text, 0, text.size());
        }
    }
    return TSizeIG(widest, height);
}

TSizeIG TPDAUIEngineFontRendererTTF::Layout(const TPDAUIEngineFontDescriptor& font, std::u16string& text, int flags,
                                            int maxWidth, TLines* lines, int maxLines) {
    TLayoutTTF layout(*this, font, text, flags, maxWidth, maxLines, nullptr);
    const TSizeIG size = layout.Run();
    if (lines) *lines = std::move(layout.lines);
    return size;
}

namespace {

void FillBox(IDC& dc, const TRectIG& r, TColorIG colour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    dc.SetBrush(colour);
    dc.SetPen(colour, 1);
    dc.Rectangle(r);
}

// An image of a rich text at its place; angle above 0 turns it about its centre (radians).
void DrawImage(IDC& dc, TDibIG& bmp, const TRectIG& dst, double angle) {
    const TRectIG src(0, 0, bmp.Width(), std::abs(bmp.Height()));
    if (angle <= 0) {
        dc.StretchDIBits(dst, src, bmp, IDC::kRopCopia);
        return;
    }
    TMatriz3 m = TMatriz3::Translation(vector2D((dst.left + dst.right) / 2.0, (dst.top + dst.bottom) / 2.0));
    m *= TMatriz3::Rotation(angle);
    m *= TMatriz3(double(dst.Width()) / std::max(1, src.Width()));
    m *= TMatriz3::Translation(vector2D(-src.Width() / 2.0, -src.Height() / 2.0));
    TAdvStetchDIBitsData data;
    data.flags = TAdvStetchDIBitsData::kAlpha;
    data.alpha = 255;
    data.matrix = &m;
    dc.StretchDIBits_Adv(dst, src, bmp, &data);
}

} // namespace

// One drawing pass of DrawText: places the laid-out lines in the box (vertically, then each line's start
// and what each blank adds under justification) and draws what the layout placed, line by line.
struct TTextDrawingTTF {
    TPDAUIEngineFontRendererTTF& renderer;
    IDC& dc;
    const TPDAUIEngineFontDescriptor& font;
    const TLayoutTTF& layout;
    const TRectIG& box;     // the box the lines run in
    const TRectIG& visible; // the clip: lines below it are not drawn
    int flags;
    int maxLines;
    bool turned;
    bool rtl;
    bool cursor; // the text cursor is placed as the glyphs are drawn

    TTextDrawingTTF(TPDAUIEngineFontRendererTTF& r, IDC& d, const TPDAUIEngineFontDescriptor& f, const TLayoutTTF& l,
                    const TRectIG& b, const TRectIG& v, int fl, int ml, bool t, bool rl, bool c)
        : renderer(r), dc(d), font(f), layout(l), box(b), visible(v), flags(fl), maxLines(ml), turned(t), rtl(rl),
          cursor(c) {}

    int top = 0; // of the first line
    std::vector<int> lineX, perBlank, firstBlank;
    // The state the colour codes set as the items are drawn.
    TColorIG current;
    bool highlight = false;
    TColorIG highlightColour;

    // The first line's top: centred or at the bottom of the box as the flags ask (a turned text centres
    // its whole height).
    int Top(const TSizeIG& measured) const;
    // Where each line starts and what each blank adds under justification. Widths and pen positions count
    // from the box's left, a floating image's indent included.
    void PlaceLines();
    void DrawItems(const std::vector<TTextItemTTF>& items, TColorIG colour);
    // One glyph at x on line (whose top is lineTop), taking advance with its justification share: its
    // highlight, shadow, border, the glyph and its underline; the cursor is placed by it.
    void DrawGlyphItem(const TTextItemTTF& item, int x, int advance, int line, int lineTop);
    // The cursor's place after the last character.
    void PlaceCursorAtEnd(const std::vector<TTextItemTTF>& items) const;
};

int TTextDrawingTTF::Top(const TSizeIG& measured) const {
    const TPDAUIEngineFontRendererTTF::TLines& lines = layout.lines;
    const bool wordBreak = (flags & kTextWordBreak) != 0;
    const int counted = maxLines >= 0 ? std::min(maxLines, lines.Count()) : lines.Count();
    int countedHeight = 0;
    for (int k = 0; k < counted; ++k)
        countedHeight += lines.heights[size_t(k)];
    int y = box.top;
    if (!turned) {
        if (flags & kTextVCentre) {
            if (!wordBreak)
                y += (box.Height() - font.size) / 2 + 1;
            else {
                y += (box.Height() - countedHeight) / 2;
                if (maxLines >= 0) y = std::max(y, box.top);
            }
        } else if (flags & kTextBottom) {
            if (!wordBreak)
                y = box.bottom - (lines.Count() ? lines.heights[0] : font.size);
            else if (maxLines >= 0)
                y = box.bottom - countedHeight;
        }
    } else if (flags & kTextVCentre) {
        y += (box.Height() - measured.cy) / 2;
    }
    return y;
}

void TTextDrawingTTF::PlaceLines() {
    const TPDAUIEngineFontRendererTTF::TLines& lines = layout.lines;
    const int lineCount = lines.Count();
    lineX.assign(size_t(lineCount), box.left);
    perBlank.assign(size_t(lineCount), 0);
    firstBlank.assign(size_t(lineCount), 0);
    for (int k = 0; k < lineCount; ++k) {
        const int width = lines.widths[size_t(k)];
        const int align = layout.lineInfo[size_t(k)].align;
        int x = box.left;
        if ((flags & kTextRight) || align == TLayoutTTF::kAlignRight)
            x = box.right - width;
        else if (((flags & kTextCentre) || align == TLayoutTTF::kAlignCentre))
            x = box.left + (box.Width() - width) / 2;
        lineX[size_t(k)] = x;
        const bool justify = (flags & kTextJustify) || align == TLayoutTTF::kAlignJustify;
        const int blanks = lines.blanks[size_t(k)];
        if (justify && !lines.justifyStop[size_t(k)] && blanks > 0) {
            const int room = box.right - box.left - width;
            perBlank[size_t(k)] = room / blanks;
            firstBlank[size_t(k)] = room - (blanks - 1) * perBlank[size_t(k)];
            lineX[size_t(k)] = box.left;
        }
    }
}

void TTextDrawingTTF::DrawItems(const std::vector<TTextItemTTF>& items, TColorIG colour) {
    const TPDAUIEngineFontRendererTTF::TLines& lines = layout.lines;
    current = colour;
    int line = -1, extra = 0, blanksSeen = 0, lineTop = top;
    for (const TTextItemTTF& item : items) {
        if (item.line != line) {
            line = item.line;
            if (maxLines >= 0 && line >= maxLines) break;
            extra = 0;
            blanksSeen = 0;
            lineTop = top + layout.lineInfo[size_t(line)].top;
        }
        if (lineTop + 3 > visible.bottom && !turned) break;
        switch (item.kind) {
        case TTextItemTTF::kColour:
            current = item.colour;
            continue;
        case TTextItemTTF::kColourReset:
            current = colour;
            continue;
        case TTextItemTTF::kHighlight:
            highlight = true;
            highlightColour = item.colour;
            continue;
        case TTextItemTTF::kHighlightReset:
            highlight = false;
            continue;
        case TTextItemTTF::kImage: {
            const int x = lineX[size_t(line)] + item.x + extra;
            DrawImage(dc, *item.image, TRectIG(x, lineTop, x + item.width, lineTop + item.height), item.angle);
            continue;
        }
        case TTextItemTTF::kGlyph:
            break;
        }
        const int lineWidth = lines.widths[size_t(line)];
        int x = lineX[size_t(line)] + item.x + extra;
        if (rtl) x = lineX[size_t(line)] + lineWidth - (item.x + item.advance);
        int advance = item.advance;
        if (item.blank && (perBlank[size_t(line)] || firstBlank[size_t(line)]) &&
            blanksSeen < lines.blanks[size_t(line)]) {
            const int add = blanksSeen == 0 ? firstBlank[size_t(line)] : perBlank[size_t(line)];
            extra += add;
            advance += add;
            ++blanksSeen;
        }
        if (x > box.right) continue;
        DrawGlyphItem(item, x, advance, line, lineTop);
    }
}

void TTextDrawingTTF::DrawGlyphItem(const TTextItemTTF& item, int x, int advance, int line, int lineTop) {
    const TPDAUIEngineFontRendererTTF::TLines& lines = layout.lines;
    TPDAUIEngineFontRendererTTF::TCachedChar& glyph = *item.glyph;
    const TPDAUIEngineFontRendererTTF::TCachedSize& record = *item.size;
    const TPDAUIEngineFontDescriptor& style = glyph.descriptor;
    const int size = style.size;
    TRectIG glyphRect(x, lineTop, x + glyph.width, lineTop + size);
    const int lineHeight = lines.heights[size_t(line)];
    if (lineHeight != record.lineHeight) {
        const int shift = lines.descenders[size_t(line)] + lineHeight - record.descender - record.lineHeight;
        glyphRect.top += shift;
        glyphRect.bottom += shift;
    }
    if (turned) {
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        const int t = glyphRect.top, w = glyph.width;
        if (font.orientation == 90)
            glyphRect = TRectIG(cx + cy - t - size, cy + x - cx, cx + cy - t, cy + x - cx + w);
        else
            glyphRect = TRectIG(cx - size / 2, cx + cy - w - x, cx + size - size / 2, cx + cy - x);
    }
    if (cursor) TCursorTTF::CalcCursor(item.index, item.ch, glyphRect, advance, highlight, highlightColour);
    if (highlight) FillBox(dc, TRectIG(x, lineTop, x + advance, lineTop + lineHeight), highlightColour);
    if (style.shadowed) {
        TRectIG r = glyphRect;
        r.left += 1, r.right += 1, r.top += 1, r.bottom += 1;
        renderer.DrawGlyph(dc, style, record, glyph, r, TColorIG(IsLight(current) ? kShadowOnLight : kShadowOnDark));
    }
    if (style.bordered) {
        const TColorIG edge = IsLight(current) ? TColorIG(0, 0, 0) : TColorIG(255, 255, 255);
        static constexpr int kOffsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (const auto& o : kOffsets) {
            TRectIG r = glyphRect;
            r.left += o[0], r.right += o[0], r.top += o[1], r.bottom += o[1];
            renderer.DrawGlyph(dc, style, record, glyph, r, edge);
        }
    }
    renderer.DrawGlyph(dc, style, record, glyph, glyphRect, current);
    if ((item.underline || style.underline) && font.orientation == 0) {
        const int y = record.ascender + glyphRect.top - record.underlinePosition;
        FillBox(dc, TRectIG(x, y, x + advance, y + std::max(1, record.underlineThickness)), current);
    }
}

void TTextDrawingTTF::PlaceCursorAtEnd(const std::vector<TTextItemTTF>& items) const {
    bool on = false;
    TColorIG c;
    int end = 0;
    for (const TTextItemTTF& item : items)
        end = std::max(end, item.index + 1);
    TRectIG at(0, 0, 0, 0);
    if (!items.empty()) {
        const TTextItemTTF& last = items.back();
        const int x = lineX[size_t(last.line)] + last.x + last.advance;
        const int t = top + layout.lineInfo[size_t(last.line)].top;
        at = TRectIG(x, t, x, t);
    }
    TCursorTTF::CalcCursor(end, 0, at, 0, on, c);
}

bool TPDAUIEngineFontRendererTTF::DrawText(IDC& dc, const TPDAUIEngineFontDescriptor& fontIn, TColorIG colour,
                                           const TColorIG* background, const DString& textIn, TRectIG& rect, int flags,
                                           int maxLines) {
    if (fontIn.size <= TPDAUIEngineFontManager::SmallFontLimit()) return false;
    TPDAUIEngineFontDescriptor font = fontIn;
    const std::u16string original = Prepare(font, textIn);
    const bool turned = font.orientation == 90 || font.orientation == -90;
    const bool rtl = TPDAUIEngineSkinSettings::Current() && TPDAUIEngineSkinSettings::Current()->rtl;

    // The box the lines run in: the rectangle, turned about its centre for vertical text.
    TRectIG box = rect;
    if (turned) {
        const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
        const int w = rect.Width(), h = rect.Height();
        box = TRectIG(cx - h / 2, cy - w / 2, cx - h / 2 + h, cy - w / 2 + w);
    }
    // Text outside the clip draws nothing: it is not laid out (a long list paints every row, most unseen).
    TRectIG visible;
    if (!(flags & kTextCalcRect)) {
        if (!dc.GetClipRect(visible)) visible = dc.GetClientRectV();
        if (!Interseccion_Rect(visible, rect, visible)) return false;
    }
    std::u16string text = original;
    std::vector<TTextItemTTF> items;
    auto layout = std::make_unique<TLayoutTTF>(*this, font, text, flags, box.Width(), maxLines, &items);
    TSizeIG measured = layout->Run();

    if (flags & kTextCalcRect) {
        const TSizeIG s = turned ? TSizeIG(measured.cy, measured.cx) : measured;
        rect.right = rect.left + s.cx;
        rect.bottom = rect.top + s.cy;
        return true;
    }

    // A centred text too wide for its box, of three lines or fewer, is drawn from the left and cut.
    if ((flags & kTextCentre) && measured.cx > box.Width() && layout->lines.Count() <= 3) {
        flags &= ~kTextCentre;
        for (TLayoutTTF::Line& l : layout->lineInfo)
            if (l.align == TLayoutTTF::kAlignCentre) l.align = TLayoutTTF::kAlignLeft;
        if (!(flags & kTextEllipsis)) {
            flags |= kTextEllipsis;
            text = original;
            items.clear();
            layout = std::make_unique<TLayoutTTF>(*this, font, text, flags, box.Width(), maxLines, &items);
            measured = layout->Run();
        }
    }
    const bool cursor = (flags & kTextReportCursor) != 0;
    TTextDrawingTTF pass(*this, dc, font, *layout, box, visible, flags, maxLines, turned, rtl, cursor);
    dc.PushClipRect(visible);
    if (cursor) TCursorTTF::InitCalcCursor();
    pass.top = pass.Top(measured);
    if (background) FillBox(dc, rect, *background);
    pass.PlaceLines();
    pass.DrawItems(items, colour);
    if (cursor) pass.PlaceCursorAtEnd(items);
    dc.PopClipRect();
    return true;
}
