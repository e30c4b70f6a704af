// The road information bars (see info_bars.h): what each shows, how the next-street bar counts its lines,
// and its taps.
#include "app/navpages/info_bars.h"

#include <cmath>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/label.h"
#include "app/navpages/map_controls_services.h"
#include "app/navpages/map_status_controls.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/idc.h"
#include "model/elements/element.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// Turns engine fields, read through ServiciosControlesMapa, into label texts, button visibility
// and line counts for two bars whose elements come from the skin. Load looks the child elements up
// by id and sets a starting state, Paint reads the fields again once the last refresh is old
// enough, and taps and commands act on what that refresh left. In the next-street bar a refresh
// enters one of three states, which settle how many lines the text needs and how many it gets; the
// tap handler then moves the shown count between those limits. Layout is requested on a change,
// not on each refresh.
constexpr char kComandaEncima[] = "clickedAboveAction";
// The viewer page's kind for a plain text.
constexpr char kTipoVisor[] = "text";

// The object a field refers to; null when the field gives none.
TElementoGPS* ObjetoCampo(TSarvikApp& app, int field) {
    TValCampo v;
    if (!ServiciosControlesMapa().Campo(app, field, v, false)) return nullptr;
    // The cast is unchecked, so this may be called only with fields whose objeto is an element.
    return static_cast<TElementoGPS*>(v.objeto);
}

// A failed read and an empty field both give an empty text; the next bar's Refresh relies on this
// to fall through from one field to the other.
DString TextoCampo(TSarvikApp& app, int field) {
    TValCampo v;
    if (!ServiciosControlesMapa().Campo(app, field, v, false)) return DString();
    return v.texto;
}

} // namespace

// ---- Current bar

TUserControlMapInfoCurrent::TUserControlMapInfoCurrent(TSarvikApp& app)
    : TUserControlOrvan(app, "usercontrolMapInfoCurrent"), sarvik(app) {}

bool TUserControlMapInfoCurrent::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                      const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    lblValue = Bind("lblValue");
    btnMore = Bind("btnMore");
    compass = FindElementById("usercontrolCompass", false);
    // Both start hidden. Refresh may show the label again at once, but nothing in this class shows
    // the compass again.
    Show(lblValue, false);
    Show(compass, false);
    Refresh();
    return true;
}

// The first source that applies wins: the object at the current position, then the street while
// AutoRouting is on, then the file name. Visibility is noted before and compared at the end
// because the button can be shown and hidden again within one pass: an object with attachments
// while the setting hides the buttons ends as it began and needs no layout.
void TUserControlMapInfoCurrent::Refresh() {
    if (engine) lastRefresh = engine->GetTime();
    const bool labelBefore = lblValue && lblValue->visible;
    const bool buttonBefore = btnMore && btnMore->visible;
    TConfig& c = Config();
    if (TElementoGPS* objeto = ObjetoCampo(sarvik, CAMPO_BALIZA_ACTUAL)) {
        if (TieneAdjuntos(objeto)) Show(btnMore, true);
        if (bool(c.UIPageMapHideAttachmentButtons)) Show(btnMore, false);
        DString nombre;
        objeto->Nom__Elemento(nombre);
        if (lblValue) lblValue->label = nombre;
        Show(lblValue, true);
    } else if (bool(c.AutoRouting)) {
        if (lblValue) lblValue->label = TextoCampo(sarvik, CAMPO_DIRECCION);
        Show(lblValue, true);
        Show(btnMore, false);
    } else {
        // Both are hidden first, so the label comes back only when the setting is on and the
        // services report a name.
        Show(lblValue, false);
        Show(btnMore, false);
        DString fichero;
        if (bool(c.UIPageMapReplaceInfoCurrentCompassByCurrentFileName) &&
            ServiciosControlesMapa().NombreFicheroActual(sarvik, fichero)) {
            if (lblValue) lblValue->label = fichero;
            Show(lblValue, true);
        }
    }
    if ((lblValue && bool(lblValue->visible) != labelBefore) || (btnMore && bool(btnMore->visible) != buttonBefore))
        RequestRelayout();
}

// Refreshing before the base paints means the new text is drawn in this same pass. The comparison
// is strict: exactly 1000 ms after the last refresh nothing is read yet.
void TUserControlMapInfoCurrent::Paint(IDC& dc, int x, int y) {
    if (engine && engine->GetTime() - lastRefresh > kIntervaloRefresco) Refresh();
    TUserControlOrvan::Paint(dc, x, y);
}

// The base handles the tap first, so a button inside the bar takes precedence. Only a tap left
// unhandled becomes the bar's own command, and it is then marked as handled.
void TUserControlMapInfoCurrent::OnMouseUp(int x, int y, int button, bool& handled) {
    TUserControlOrvan::OnMouseUp(x, y, button, handled);
    if (!handled) {
        RaiseCommand(kComandaEncima, 0, 0, true, 0);
        handled = true;
    }
}

// The object is read again here because the position may have moved on since the last refresh. If
// it is gone or has no attachments by now, the button acts like a tap on the bar.
void TUserControlMapInfoCurrent::OnCommand(TPDAUIEngineCommand& command) {
    if (command.name == "showMore") {
        TElementoGPS* objeto = ObjetoCampo(sarvik, CAMPO_BALIZA_ACTUAL);
        if (objeto && TieneAdjuntos(objeto))
            ServiciosControlesMapa().AbreAdjuntos(sarvik, objeto);
        else
            RaiseCommand(kComandaEncima, 0, 0, true, 0);
        return;
    }
    TUserControlOrvan::OnCommand(command);
}

// ---- Next bar

TUserControlMapInfoNext::TUserControlMapInfoNext(TSarvikApp& app)
    : TUserControlOrvan(app, "usercontrolMapInfoNext"), sarvik(app) {
    const int configured = Config().UIInfoNextMaxLines;
    // Zero or a negative setting counts as one line, which keeps collapsedLines at 1 or more in
    // the field 318 state.
    maxLines = configured > 0 ? configured : 1;
}

bool TUserControlMapInfoNext::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                   const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    // The cast leaves lblText null when the skin puts another kind of element under this id, so
    // the uses below check it.
    lblText = dynamic_cast<TPDAUIEngineElementLabel*>(Bind("lblText"));
    signpost = Bind("usercontrolSignpost");
    signpostControl = dynamic_cast<TUserControlSignpost*>(signpost);
    boxbtnShowAttachments = Bind("boxbtnShowAttachments");
    btnShowAttachments = Bind("btnShowAttachments");
    imbMore = Bind("imbMore");
    imbLess = Bind("imbLess");
    boxMoreLess = Bind("boxMoreLess");
    for (TPDAUIEngineElement* hidden :
         {static_cast<TPDAUIEngineElement*>(lblText), boxbtnShowAttachments, imbMore, imbLess, signpost})
        Show(hidden, false);
    const bool rtl = engine && engine->skin.rtl;
    // In a right-to-left skin the text and the more/less box swap sides.
    if (lblText) lblText->align = rtl ? kAlignEnd : kAlignStart;
    if (boxMoreLess) boxMoreLess->pack = rtl ? kAlignStart : kAlignEnd;
    // The backgrounds of all states are cleared in data-field mode. The creator must therefore set
    // dataFieldMode before calling Load.
    if (dataFieldMode)
        for (TPDAUIEngineBackground& b : background)
            b = TPDAUIEngineBackground();
    EmptyState();
    return true;
}

// Without a label the width is 0; with one it is at least 1, even before layout. A width of 0 with
// 4 pixels of padding on each side would give -8 and is returned as 1.
int TUserControlMapInfoNext::InnerWidth() const {
    if (!lblText) return 0;
    const int w = lblText->width - lblText->padding.leftPixels - lblText->padding.rightPixels;
    return w > 1 ? w : 1;
}

int TUserControlMapInfoNext::WrappedLines(const DString& text) const {
    // Nothing to measure still counts as one line, so callers never get zero.
    if (!engine || !lblText || text.IsEmpty()) return 1;
    const int width = InnerWidth();
    const int wrapped = engine->MeasureText(lblText->font, text, width, kTextWordBreak).cy;
    // The fewest lines whose height holds the wrapped text (lines overlap by the font's line gap, so the
    // height of one line does not divide the whole).
    int lo = 1, hi = kMaxLineasMedidas;
    // The search needs heights that do not shrink as lines are added. If one, two and three lines
    // take 20, 38 and 56 pixels and the wrapped text takes 50, two lines fail and three hold, so
    // it ends at 3. A text too tall for 199 lines ends at kMaxLineasMedidas without a further
    // check.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (engine->GetLinesHeight(lblText->font, text, mid, width) >= wrapped)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The label stays visible though empty. With all three counts at 1, Refresh shows neither the more
// nor the less button.
void TUserControlMapInfoNext::EmptyState() {
    mode = kModoVacio;
    if (lblText) lblText->label = "";
    Show(lblText, true);
    Show(boxbtnShowAttachments, false);
    Show(signpost, false);
    lines = neededLines = collapsedLines = 1;
}

// This state needs two lines at most, however long the text. A text wrapping to five lines gets
// neededLines 2 and starts on one line; a tap makes it 2, and later refreshes keep 2 because lines
// is carried over from the previous one. Data-field mode takes two lines even for a short text.
void TUserControlMapInfoNext::TextState(const DString& text) {
    mode = kModoTexto;
    collapsedLines = 1;
    if (lblText) lblText->label = text;
    const bool fits = WrappedLines(text) <= 1;
    if (!fits || dataFieldMode) {
        neededLines = 2;
        lines = (lines > 1 || dataFieldMode) ? 2 : 1;
    } else {
        neededLines = 1;
        lines = 1;
    }
    if (lblText) lblText->maxLines = lines;
    Show(lblText, true);
    Show(boxbtnShowAttachments, false);
    Show(signpost, false);
}

// Later rules override earlier ones. With collapsedLines 3 and neededLines 5, entering the state
// gives 3, while a bar the user shrank to 1 stays at 1 as long as the state lasts. With
// neededLines 2 the same entry is capped from 3 to 2. Data-field mode ignores the user's choice
// and shows all the lines needed.
int TUserControlMapInfoNext::ChooseLines(int previousMode) const {
    int n = lines;
    if (expanded) n = neededLines < collapsedLines ? neededLines : collapsedLines;
    if (previousMode != kModoSiguiente) n = collapsedLines;
    if (n > neededLines) n = neededLines;
    if (dataFieldMode) n = neededLines;
    return n < 1 ? 1 : n;
}

void TUserControlMapInfoNext::NextState(const DString& text, IDC* dc) {
    // Kept before mode is overwritten, because ChooseLines must know whether the bar has just
    // entered this state.
    const int previous = mode;
    mode = kModoSiguiente;
    collapsedLines = maxLines;
    // Reading the first character relies on Refresh passing only non-empty texts. The mark is not
    // shown: ":Main Street" becomes "Main Street".
    if (text[0] == kMarcaTexto) {
        const DString plain(text.c_str() + 1);
        if (lblText) lblText->label = plain;
        neededLines = WrappedLines(plain);
        lines = ChooseLines(previous);
        if (lblText) lblText->maxLines = lines;
        Show(lblText, true);
        Show(signpost, false);
    } else {
        // The label's text, though hidden here, tells which code was last prepared. With no dc a
        // new code is not stored, so the next painting refresh still sees a change and builds the
        // drawing; until then the old neededLines stays in use.
        if (dc && lblText && lblText->label != text) {
            lblText->label = text;
            neededLines = 1;
            // The control draws the signpost from the drawing prepared here; it prepares none of its own for
            // the same text.
            if (signpostControl) {
                signpostControl->label = text;
                const float scale = engine && engine->skin.scale > 0.0f ? engine->skin.scale : 1.0f;
                // The UI scale is taken out of the font size: 32 at scale 2 gives 16. A missing
                // engine or a scale of 0 counts as 1, which avoids dividing by zero.
                const int size = int(float(lblText->font.size) / scale);
                const int spacing = signpostControl->padding.innerPixels;
                TSignPostPaint& painter = signpostControl->painter;
                painter.NewSignPost(*dc, text.c_str(), nullptr, size, lblText->font.bold,
                                    lblText->foreground[kStateNormal], 0, spacing);
                const int alto = painter.Tamanyo().cy;
                const int perLine = lblText->font.size + spacing;
                // A started line counts as a whole one: a drawing 50 high with font size 20 and
                // spacing 4 gives 50 / 24, rounded up to 3. An empty drawing gives 0 and is raised
                // to 1 below.
                neededLines = perLine > 0 ? int(std::ceil(double(alto) / perLine)) : 1;
                if (neededLines < 1) neededLines = 1;
            }
        }
        lines = ChooseLines(previous);
        Show(lblText, false);
        Show(signpost, true);
    }
    TElementoGPS* delante = ObjetoCampo(sarvik, CAMPO_PUNTO_SIGUIENTE);
    const bool adjuntos = TieneAdjuntos(delante) && !bool(Config().UIPageMapHideAttachmentButtons);
    if (Show(boxbtnShowAttachments, adjuntos)) RequestRelayout();
}

// Field 318 goes before field 308, and the empty state is used when both are empty.
void TUserControlMapInfoNext::Refresh(IDC* dc) {
    if (engine) lastRefresh = engine->GetTime();
    const DString next = TextoCampo(sarvik, CAMPO_COMENTARIO_SIGUIENTE);
    if (!next.IsEmpty()) {
        NextState(next, dc);
    } else {
        const DString text = TextoCampo(sarvik, CAMPO_NOMBRE_SIGUIENTE);
        if (!text.IsEmpty())
            TextState(text);
        else
            EmptyState();
    }
    // With neededLines 5, three shown lines offer more and five offer less. A text that needs one
    // line offers neither.
    const bool more = !dataFieldMode && lines < neededLines;
    const bool less = !dataFieldMode && neededLines == lines && neededLines > 1;
    Show(imbMore, more);
    Show(imbLess, less);
    const bool box = more || less;
    Show(boxMoreLess, box);
    // The remembered mode and lines start at -1, so the first refresh always passes here. Later
    // ones ask for a layout only if the mode, the line count or the button box changed.
    if (mode != rememberedMode || lines != rememberedLines || box != rememberedBox) {
        rememberedMode = mode;
        rememberedLines = lines;
        rememberedBox = box;
        if (signpostControl) signpostControl->lineCount = lines;
        if (page) page->RequestRelayout();
    }
}

void TUserControlMapInfoNext::Paint(IDC& dc, int x, int y) {
    // This is the one call that passes a dc, so a new signpost is prepared only while painting.
    if (engine && engine->GetTime() - lastRefresh > kIntervaloRefresco) Refresh(&dc);
    TUserControlOrvan::Paint(dc, x, y);
}

// With field 318, collapsedLines 3 and neededLines 5, a tap at three lines opens the viewer and
// leaves one line, and the next tap goes back to three. With neededLines 2, a tap at two lines
// gives one; the next sets lines to 3, which Refresh cuts to 2 through ChooseLines.
void TUserControlMapInfoNext::OnMouseUp(int x, int y, int button, bool& handled) {
    TUserControlOrvan::OnMouseUp(x, y, button, handled);
    if (!handled && enabled && !dataFieldMode) {
        if (lines == collapsedLines) {
            if (collapsedLines >= neededLines) {
                lines = 1;
                expanded = false;
            } else if (mode != kModoSiguiente) {
                lines = neededLines;
                expanded = true;
            } else {
                // While the signpost is shown the hidden label holds its code, so the viewer gets
                // that code with the flag 1; plain text goes with 0.
                const bool signpostShown = signpost && signpost->visible;
                const DString text = lblText ? lblText->label : DString();
                sarvik.MuestraPagina(
                    CreaPagina(sarvik, "TPageTextViewer",
                               {std::string(kTipoVisor), std::string(text.c_str()), int64_t(signpostShown ? 1 : 0)}),
                    nullptr, nullptr, false, false);
                lines = 1;
                expanded = false;
            }
        } else if (lines != neededLines) {
            lines = collapsedLines;
            expanded = true;
        } else {
            lines = 1;
            expanded = false;
        }
        if (lblText && lblText->visible) lblText->maxLines = lines;
        RequestRepaint();
        handled = true;
    }
    // Runs even when a child took the tap. It settles the buttons, the signpost's line count and
    // the layout for the new lines.
    Refresh(nullptr);
}

void TUserControlMapInfoNext::OnCommand(TPDAUIEngineCommand& command) {
    if (command.name == "showAttachments") {
        TElementoGPS* delante = ObjetoCampo(sarvik, CAMPO_PUNTO_SIGUIENTE);
        if (TieneAdjuntos(delante)) ServiciosControlesMapa().AbreAdjuntos(sarvik, delante);
        return;
    }
    TUserControlOrvan::OnCommand(command);
}
