// The property grid's load, rows, editors, layout, paint and keys (see properties_control.h).
#include "app/navpages/properties_control.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "app/elements/combo_box.h"
#include "app/elements/label.h"
#include "app/elements/slider_box.h"
#include "app/elements/text_box.h"
#include "app/elements/value_combo.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/known_folders.h"
#include "facade/engine_interface.h"
#include "geodesy/units.h"
#include "model/elements/element.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/forms/options_model.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

namespace {

// Magnitudes that choose a row's editor.
enum Magnitud : int {
    // Also the answer of Magnitud() without a current object. FilaTexto takes it as plain text,
    // and FilaSoloLectura adds no unit to its label.
    kMagNinguna = 0,
    kMagHora = 10,
    kMagColor = 14,
    kMagFecha = 16,
    kMagCoordenada = 18,
    kMagIcono = 19,
    kMagBooleano = 22,
    kMagContenedor = 25,
    kMagAccion = 26,
    kMagEnlace = 27,
    kMagCarpeta = 28,
    kMagFichero = 29,
    kMagMasItems = 30,
    kMagMemo = 32,
    kMagCoordAngular = 33,
    kMagCoordProyectada = 34,
    kMagPorcentaje = 36,
    kMagTransparencia = 40,
    kMagImagen = 42,
    kMagProfundidad = 46,
    kMagLugar = 47,
    kMagTexto = 49,
    kMagOpacidad = 52,
    // ClonaFila leaves the description of such a row empty, so the value does not reach the screen
    // that way.
    kMagCifrado = 100,
    kMagTema = 101,
    // A label row. When the entry right after it is of the second label kind and has a value, both
    // share one row (see FilaEtiqueta).
    kMagEtiqueta = 104,
    kMagEtiqueta2 = 105,
    // DatosFila refuses such a field, so it gets no row.
    kMagOculto = 106,
    kMagListaDoble = 107,
};

// Show styles of a field entry.
constexpr int kEstiloMasItems = 2;
// An entry's show style 1 leaves the choice open: StyleActionButton turns it into this one for an
// action and into the "more items" style for that magnitude.
constexpr int kEstiloBoton = 3;
// Only FilaSoloLectura looks at it. An editable field with this style gets its normal row.
constexpr int kEstiloMosaico = 4;
// A parent of this name is never shown as the parent part of the title.
constexpr char kNombreRaiz[] = "Orvandal Sarvik";
// The mode whose title shows no parent part.
constexpr int kModoSinPadre = 7;
// Key codes.
constexpr int kTab = 9, kIzquierda = 37, kArriba = 38, kDerecha = 39, kAbajo = 40;
// Minimum item width of the icon list, times the skin scale; paddings of its items.
constexpr int kAnchoIcono = 40;
constexpr int kRellenoIcono = 5;
// Tile grid of icon rows.
constexpr int kColumnasMosaico = 2, kFilasMosaico = 4;
// The field whose buttons are centred (as are those of commands 684 and 395) with a padding of 15 x the
// skin scale.
constexpr int kCampoCentrado = 2901;
constexpr int kRellenoCentrado = 15;
// The grid's fragment.
constexpr char kTipo[] = "usercontrol/usercontrolProperties";

// A DString may hold a null pointer, and building a std::string from null is undefined, so null
// becomes an empty text.
std::string S(const DString& d) {
    return d.c_str() ? d.c_str() : "";
}

// Cuts the given characters from both ends and leaves those inside: " 12 km " gives "12 km". A
// text made only of such characters gives an empty one.
std::string RecortaPropertiesControl(const std::string& s, const char* set = " \t") {
    const size_t a = s.find_first_not_of(set);
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(set);
    return s.substr(a, b - a + 1);
}

// This helper and the ones after it ignore a null element, so a skin whose page lacks a label or
// button only loses that part and the callers need no checks.
void Texto(TPDAUIEngineElement* e, const std::string& text) {
    if (e) e->label = text.c_str();
}

void Ver(TPDAUIEngineElement* e, bool visible) {
    if (e) e->visible = visible ? 1 : 0;
}

void Atributo(TPDAUIEngineElement* e, const char* name, const std::string& value) {
    if (e) e->SetAttribute(name, value.c_str());
}

// A row's title and face name the editor they work by its id. The "for" attribute reads a page file's
// decimal id, while the editors made here carry "uniqueId" ids: the id is given as it stands.
void Para(TPDAUIEngineElement* e, const DString& id) {
    // Only buttons and labels have a forId. Other elements and null fall through both casts and
    // stay as they are.
    if (auto* button = dynamic_cast<TPDAUIEngineElementButton*>(e)) {
        button->forId = id;
    } else if (auto* label = dynamic_cast<TPDAUIEngineElementLabel*>(e)) {
        label->forId = id;
    }
}

// A button face's description line: with a text, the button makes room for it under its label.
void Descripcion(TPDAUIEngineElement* button, const std::string& text) {
    // An empty text is written too, which clears an earlier description, but the "description" and
    // "pack" attributes are then left as they were.
    Atributo(button, "descriptionLabel", text);
    if (button && !text.empty()) {
        button->SetAttribute("description", "true");
        button->SetAttribute("pack", "Start");
    }
}

TPDAUIEngineElement* En(TPDAUIEngineElementBox* box, const char* id) {
    return box ? box->FindElementById(id, false) : nullptr;
}

// The grey foreground of disabled link and action buttons, in all five states.
void Gris(TPDAUIEngineElement* e) {
    // Must come after the enabled flag is set and after StyleActionButton, which may paint the
    // text in its own colour.
    if (!e || e->enabled) return;
    for (TColorIG& c : e->foreground)
        c = TColoresIG::F_Gray();
}

// Length of the UTF-8 sequence starting with byte c (1 for a stray byte).
size_t LargoUtf8(unsigned char c) {
    // The first byte tells the length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4.
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up count as 1, so a walk over damaged
    // text still moves on.
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// The first n characters of a UTF-8 text (a stray byte counts as one character); never cuts a sequence.
std::string PrimerosCaracteres(const std::string& s, int n) {
    // Counts characters and not bytes: of "año", which takes four bytes, n = 2 keeps the three
    // bytes of "añ". An n of 0 or less gives an empty text.
    size_t pos = 0;
    for (int i = 0; i < n && pos < s.size(); ++i) {
        const size_t largo = LargoUtf8(static_cast<unsigned char>(s[pos]));
        // The text ends in the middle of a sequence, so that unfinished character is left out.
        if (pos + largo > s.size()) break;
        pos += largo;
    }
    return s.substr(0, pos);
}

} // namespace

// Fills in the format by hand and not with printf, so other percent signs in a format text cannot
// read arguments that are not there. "%s %%" with the value "50" gives "50 %". The value is first
// cut to kMaxDescripcion characters, and each "%s" receives it.
DString FormatoDescripcionPropiedad(const DString& formato, const DString& valor) {
    const std::string f = S(formato);
    const std::string v = PrimerosCaracteres(S(valor), TUserControlProperties::kMaxDescripcion);
    std::string out;
    out.reserve(f.size() + v.size());
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == 's') {
            out += v;
            ++i;
        } else if (f[i] == '%' && i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            // A percent sign at the end of the format, or before a character other than "s" or
            // "%", is copied as it stands.
            out += f[i];
        }
    }
    return DString(out.c_str());
}

// The object is kept twice: current moves on as the user goes into linked elements, while initial
// stays, so that BotonesPorModo can tell whether the grid still shows the object it was opened
// with.
TUserControlProperties::TUserControlProperties(TSarvikApp& app, TElementoGPS* object, int mode)
    : app(app), current(object), initial(object), mode(mode) {
    typeName = kTipo;
    flex = 1;
}

TUserControlProperties::~TUserControlProperties() = default;

// Looks up the picture of a choice by its name: it lists the field's choices and returns the
// bitmap of the first whose text matches. Both sides are in lower case, and the choice counts with
// or without its extension, so "Flag.png" is found as "flag.png" and as "flag". Choices without a
// bitmap are skipped, and null means no match.
TDibIG* TUserControlProperties::ImagenDeEleccion(TEnumCampo campo, const std::string& nombre) {
    if (!current || nombre.empty()) return nullptr;
    VectorP<TValCampo> values(10, 10, true);
    current->Get_Lista_Campo(nullptr, campo, values);
    std::string buscado = nombre;
    for (char& c : buscado)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < values.Count(); ++i) {
        // The list's indexes start at its Base(), so that offset is added to the loop counter.
        const TValCampo* v = values[i + values.Base()];
        if (!v || !v->bitmap) continue;
        // The choice's text may carry the pack's folder and the file's extension.
        std::string t = RecortaPropertiesControl(S(v->texto));
        const size_t slash = t.find_last_of("\\/");
        if (slash != std::string::npos) t = t.substr(slash + 1);
        for (char& c : t)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (t == buscado || TStringNomFitx(t.c_str()).nom_fitx_sinext() == buscado.c_str()) return v->bitmap;
    }
    return nullptr;
}

TPDAUIEngineElement* TUserControlProperties::Busca(const char* id, bool report) {
    return FindElementById(id, report);
}

// The one question that separates the two looks: the third layout has the tools in a row of their
// own, the classic skins have the command column, the "<" captions and the styled buttons.
bool TUserControlProperties::TercerDiseno() const {
    return app.newStyleSkin;
}

int TUserControlProperties::Magnitud(int field) const {
    return current ? int(current->Magnitud_Campo(TEnumCampo(field))) : kMagNinguna;
}

// Takes a snapshot of where the user is: the object, the start field and the stack of entered
// groups. SetLugar puts it back.
TLugarPropiedades TUserControlProperties::GetLugar() const {
    TLugarPropiedades l;
    l.currentObject = current;
    l.record = startField;
    l.stack = history;
    return l;
}

// Only sets the members. The rows shown stay as they are until BuildRows runs.
void TUserControlProperties::SetLugar(const TLugarPropiedades& lugar) {
    // The place holds an untyped pointer, so the cast back is valid only for one stored as
    // TElementoGPS*, as GetLugar does. A null keeps the present object, while the field and the
    // stack are still replaced.
    if (lugar.currentObject) current = static_cast<TElementoGPS*>(const_cast<void*>(lugar.currentObject));
    startField = lugar.record;
    history = lugar.stack;
}

// Leaves the present place with the hosting page. On a page of another type there is nowhere to
// keep it and nothing happens.
void TUserControlProperties::HostCopia(const TDatosCampo& entry) {
    auto* host = dynamic_cast<TPageProperties3*>(GetPage());
    if (!host) return;
    host->saved.record = entry;
    host->saved.currentObject = current;
    host->saved.stack = history;
}

// The counterpart of Etiqueta: tag 1 is the first entry, 0 means no entry. The pointer goes into
// the vector, so it must not be kept: the next Etiqueta may move the entries and BuildRows clears
// them.
const TDatosCampo* TUserControlProperties::EntradaDe(const TPDAUIEngineElement* element) const {
    if (!element || element->tagValue <= 0 || size_t(element->tagValue) > rowEntries.size()) return nullptr;
    return &rowEntries[size_t(element->tagValue) - 1];
}

// Stores a copy of the entry and returns its position counted from 1. The row's editors carry that
// number as their tag, and EntradaDe turns it back into the entry.
int TUserControlProperties::Etiqueta(const TDatosCampo& entry) {
    rowEntries.push_back(entry);
    return int(rowEntries.size());
}

// ---- Load

bool TUserControlProperties::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                  TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Comes first, because the lookups below need the elements it loads. After them come the
    // bottom bar's tools, then the starting rows, and last the focus, which needs the rows.
    const bool loaded = TPDAUIEngineElementUserControl::Load(newEngine, newPage, newParent, node, stream);
    flex = 1;
    lblTitle = Busca("lblTitle", true);
    boxHead = Busca("boxHead", true);
    btnElementPrevious = Busca("btnElementPrevious", true);
    lblElementTitle = Busca("lblElementTitle", true);
    btnElementNext = Busca("btnElementNext", true);
    boxFields = dynamic_cast<TPDAUIEngineElementBox*>(Busca("boxFields", true));
    // The templates are not shown as rows themselves: each row clones the ones it needs. A
    // template that is missing stays null, and the row is then made without that editor.
    boxFieldTemplate = Busca("boxFieldTemplate", true);
    btnItemButtonTemplate = Busca("btnItemButtonTemplate", true);
    btnTemplate = Busca("btnTemplate", true);
    btnGrey = Busca("btnGrey", true);
    cbbTemplate = Busca("cbbTemplate", true);
    cbbTemplateAutoPintable = Busca("cbbTemplateAutoPintable", true);
    cbbTemplateIconized = Busca("cbbTemplateIconized", true);
    lblTemplate = Busca("lblTemplate", true);
    txtTemplate = Busca("txtTemplate", true);
    chkTemplate = Busca("chkTemplate", true);
    btnStringEncryptTemplate = Busca("btnStringEncryptTemplate", true);
    for (const char* id : {"imgTemplate", "tkbTrackBar", "tkbTrackBarVolume", "boxContainer"})
        Busca(id, true);
    sliderProperties = Busca("sliderProperties", true);
    bottomBar = dynamic_cast<TUserControlBottomBar*>(Busca("usercontrolBottomBar", true));
    boxButtonsToolsTemplate = Busca("boxButtonsToolsTemplate", true);
    boxToolTemplate = Busca("boxToolTemplate", true);
    boxButtons3 = dynamic_cast<TPDAUIEngineElementBox*>(Busca("boxButtons3", true));
    if (bottomBar) {
        // Back and Cancel send the same command. They are two buttons so that BotonesPorModo can
        // show the one that suits the mode. Without a bottom bar none of these buttons exist, and
        // so their later uses check for null.
        btnBack = bottomBar->AddTool(nullptr, "cancel", "commonGoBack");
        btnCancel = bottomBar->AddTool(nullptr, "cancel", "commonCancel");
        Ver(btnCancel, false);
        btnSpacer = bottomBar->AddTool(nullptr, "", "");
        if (btnSpacer) btnSpacer->enabled = 0;
        btnTools = bottomBar->AddTool(nullptr, "showToolsMenu", "commonOptions");
        if (btnTools) btnTools->enabled = 1;
        btnOk = bottomBar->AddTool(nullptr, "ok", "commonOKgreen");
        // Without the two scroll buttons UpdateLayout skips their part, and Paint skips its scroll
        // handling.
        if (mode != kModoSinScroll) {
            btnScrollUp = bottomBar->AddTool(nullptr, "scrollUp", "commonScrollUp");
            btnScrollDown = bottomBar->AddTool(nullptr, "scrollDown", "commonScrollDown");
        }
    }
    if (auto* slider = dynamic_cast<TPDAUIEngineElementSliderBox*>(sliderProperties)) slider->SetSelectedIndex(0);
    // With no list to fill, the call only tells whether there are tools for the object.
    if (btnTools) btnTools->visible = Herramientas(nullptr, current, 0) ? 1 : 0;
    // A start field that is a group opens with that group's field number. One that links to
    // another element opens that element instead. With anything else, or a negative field number,
    // the current object's own rows are built.
    if (startField.SubCampos()) {
        BuildRows(startField.campo);
    } else {
        TElementoGPS* linked =
            current && int(startField.campo) >= 0 ? current->Retorna_Val_Campo_Elemento(startField.campo) : nullptr;
        if (linked) {
            current = linked;
            // Called after current has changed, so the page keeps the linked element and not the
            // one it was reached from.
            HostCopia(startField);
        }
        BuildRows(-1);
    }
    Ver(btnItemButtonTemplate, false);
    if (TPDAUIEngineElementPage* p = GetPage(); p && p->focusToFirstVisibleElementOnLoad) {
        // Coloca has set firstFocus to the first row placed. When no row set it, the focus goes to
        // the rows' box and moves down from there.
        if (firstFocus) {
            p->SetFocus(firstFocus, false);
        } else if (boxFields) {
            p->SetFocus(boxFields, false);
            p->FocusDown();
        }
    }
    languageAtLoad = Config().num_idioma;
    return loaded;
}

// ---- Rows

void TUserControlProperties::BuildRows(int field) {
    // Builds the rows anew: it notes focus and scroll, drops the old rows, sets the header and
    // title, makes a row per field and then gives focus and scroll back. The order matters:
    // BotonesPorModo reads the visibility of btnTools set here, and Titulo reads the title text
    // and the Back button that BotonesPorModo leaves.
    if (!engine) return;
    TPDAUIEngineElementPage* p = GetPage();
    const bool tools = Herramientas(nullptr, current, 0);
    if (btnTools) btnTools->visible = tools ? 1 : 0;
    // Keep the focused element (by name) and the scroll position.
    DString focusName;
    // The name is kept and not the pointer, since the element leaves with its row. The editors'
    // names are made from the field number, so the same field gets the same name again.
    if (p && p->focused) focusName = p->focused->name;
    int scrollPos = 0;
    if (boxFields && boxFields->scrollBar) scrollPos = int(boxFields->scrollBar->position + 0.5f);
    if (!boxFields) return;
    if (p) {
        // The rows' editors leave with their rows: nothing of the page may point at them any more.
        if (p->textInputElement && boxFields->FindByNumber(p->textInputElement->uniqueNumber))
            p->textInputElement = nullptr;
        if (p->lastTextBox && boxFields->FindByNumber(p->lastTextBox->uniqueNumber)) p->lastTextBox = nullptr;
    }
    boxFields->RemoveAllChildren();
    // The tags of rows and tools are positions in these lists, so lists and rows must go together.
    // A row that stayed behind would find the entry of another field.
    rowEntries.clear();
    ClearCommandItems();
    // The old grid went with the other children, so each rebuild makes a new one as the first
    // child. It stays hidden until FilaSoloLectura puts a tile in it.
    tileGrid = new TPDAUIEngineElementBox();
    tileGrid->layout = kLayoutTable;
    tileGrid->layoutColumns = kColumnasMosaico;
    tileGrid->layoutRows = kFilasMosaico;
    tileGrid->flex = 1;
    tileGrid->layoutTableOnCellOverflowYResizeCell = 1;
    tileGrid->isFocusable = 0;
    tileGrid->visible = 0;
    boxFields->InsertChild(tileGrid, 0);
    // It pointed into the rows just removed. The first row placed sets it again.
    firstFocus = nullptr;

    // Header.
    DString info;
    bool previous = false, next = false;
    // When the engine knows no neighbours, both arrows are hidden. Otherwise both show, and each
    // is enabled only if there is an element on its side.
    const bool neighbours = current && app.engineInterface.ElementoGPS_Siguientes_Info(current, info, previous, next);
    if (btnElementPrevious) btnElementPrevious->enabled = previous ? 1 : 0;
    if (btnElementNext) btnElementNext->enabled = next ? 1 : 0;
    Ver(btnElementPrevious, neighbours);
    Ver(btnElementNext, neighbours);
    std::string name;
    if (current) {
        DString n;
        if (current->Tipo_Obj() == OBJ_ALARMA_CAMPO)
            n = engine->TranslateText("{G210}");
        else
            current->Nom__Elemento(n);
        name = S(n);
    }
    std::string title;
    if (current && mode != kModoSinPadre) {
        // The parent comes in front, as in "Mapas > Ruta 1", unless its name is empty or the
        // root's. Titulo takes the text apart again at the last ">".
        if (TElementoGPS* padre = current->GetPadre()) {
            DString pn;
            padre->Nom__Elemento(pn);
            if (!pn.IsEmpty() && S(pn) != kNombreRaiz) title = S(pn) + " > ";
        }
    }
    title += name;
    // Only the part before the first bar is a title: "Ruta 1|x" becomes "Ruta 1".
    const size_t bar = title.find('|');
    if (bar != std::string::npos) title.erase(bar);
    Texto(lblTitle, title);
    Texto(lblElementTitle, "");

    // Field set.
    fields.Vacia();
    // Outside any group the object itself names its fields, and the tools field is added if it is
    // not among them. Inside a group the fields are those of the last entry on the stack, and that
    // entry also replaces the field argument, so the title names the group.
    if (history.empty()) {
        if (current) current->Obten_Campos_Props(fields);
        if (fields.Busca(TEnumCampo(kCampoHerramientas)) < 0) fields.Anyade(TEnumCampo(kCampoHerramientas), nullptr, 0);
    } else {
        if (TCampos* sub = history.back().SubCampos()) fields = *sub;
        field = int(history.back().campo);
    }
    historyFlag = !history.empty();
    // Fila gets i by reference: a label row moves it past the entry whose value it has taken over.
    if (current)
        for (int i = 0; i < fields.Count(); ++i)
            Fila(i);

    BotonesPorModo();
    const bool headShown =
        (btnElementPrevious && btnElementPrevious->visible) || (btnElementNext && btnElementNext->visible);
    // Shown here only for Titulo, which splits the title differently with a visible header. Two
    // lines on the box is hidden again.
    Ver(boxHead, headShown);
    if (!TercerDiseno()) backCaption = "<";
    Titulo(field);
    Ver(boxHead, false);

    TPDAUIEngineCommand botones(nullptr, "showContextMenuAsButtons");
    OnCommand(botones);
    if (p && !focusName.IsEmpty()) {
        if (TPDAUIEngineElement* again = p->FindElementByName(focusName.c_str())) {
            // The new rows need their heights before the old position means anything. Clamp then
            // limits it, in case the list has become shorter, and only after that is the focused
            // element brought into view.
            UpdateLayout();
            if (boxFields->scrollBar) {
                boxFields->scrollBar->position = float(scrollPos);
                boxFields->scrollBar->Clamp();
            }
            again->EnsureVisible(0, 0);
            // The element that had the focus keeps it: a key works the same row again.
            if (p->focused != again) p->SetFocus(again, false);
        }
    }
    if (p) {
        p->Relayout();
        if (p->shown) p->Relayout();
    }
    RequestRepaint();
}

// The bar's position is a float and is rounded: 12.6 gives 13. Without a scroll bar the answer is
// 0. ScrollRowsTo takes such a number back.
int TUserControlProperties::RowsScroll() const {
    return boxFields && boxFields->scrollBar ? int(boxFields->scrollBar->position + 0.5f) : 0;
}

void TUserControlProperties::ScrollRowsTo(int position) {
    if (!boxFields || !boxFields->scrollBar) return;
    // Lays out first, so that Clamp works with the present heights and not with those from before
    // a rebuild.
    UpdateLayout();
    boxFields->scrollBar->position = float(position);
    boxFields->scrollBar->Clamp();
    if (TPDAUIEngineElementPage* p = GetPage()) p->Relayout();
    RequestRepaint();
}

// One row being built: its field's entry, value and texts, and the elements of its clone of the row template.
struct TUserControlProperties::TFila {
    // Made by Fila on the stack for one row. DatosFila fills the values, ClonaFila the element
    // pointers, and the editor functions work on both. An element pointer may be null when the
    // template lacks that element.
    explicit TFila(TUserControlProperties& g) : grid(g) {}
    TUserControlProperties& grid;
    TDatosCampo entry;
    TEnumCampo campo = TEnumCampo(0);
    int f = 0;
    int mag = 0;
    DString title;
    TValCampo value;
    bool editable = false;
    bool deletable = false;
    // The field is chosen from a list of data fields, so FilaEleccion makes the row whatever the
    // magnitude.
    bool dataFieldList = false;
    std::string unchanged; // the value as the object gives it
    std::string valueText; // the value as the row shows it (a file's or folder's short form)
    std::string titleText;
    std::string description;
    int tag = 0;
    std::string suffix; // ":<field>", the end of the names of the row's editors
    TPDAUIEngineElementBox* row = nullptr;
    TPDAUIEngineElement* boxFieldValue = nullptr;
    TPDAUIEngineElement* btnButton = nullptr;
    TPDAUIEngineElement* btnButtonNoEdit = nullptr;
    TPDAUIEngineElement* boxTitleDesc = nullptr;
    TPDAUIEngineElement* lblFieldTitle = nullptr;
    TPDAUIEngineElement* lblDescription = nullptr;
    TPDAUIEngineElement* lblFieldUnits = nullptr;
    TPDAUIEngineElement* btnFieldRemove = nullptr;
    TPDAUIEngineElement* boxFieldBody = nullptr;
    TPDAUIEngineElementBox* valueBox = nullptr;

    // Gives an editor its row's settings and puts it into the row's value box.
    void Coloca(TPDAUIEngineElement* editor, const char* prefix, bool setEnabled = true) {
        // The tag leads a command of the editor back to its entry through EntradaDe. The name,
        // such as "combobox:2901", is the one by which a rebuild finds the focus again.
        editor->tagValue = tag;
        editor->name = (std::string(prefix) + suffix).c_str();
        editor->focusNotifyElement = row;
        if (valueBox) valueBox->AddChild(editor);
        // Callers that have decided this themselves pass false: a text box is enabled on its own,
        // and a read-only label must not look disabled.
        if (setEnabled) editor->enabled = editable ? 1 : 0;
        // The editor is disabled here, so the value box takes the focus in its place and keys can
        // still reach the row. The next line chooses firstFocus by the same rule.
        if (!editable && boxFieldValue) boxFieldValue->isFocusable = 1;
        if (!grid.firstFocus) grid.firstFocus = editable ? editor : boxFieldValue;
    }
    // The row shows btnButton, which works the editor hidden in boxFieldBody.
    void CaraBoton(TPDAUIEngineElement* editor) {
        // The id is emptied so that EnsureId makes a new one for this editor. That must come
        // before both Para calls, which copy the id into the title label and the face.
        editor->id = "";
        editor->EnsureId();
        Para(lblFieldTitle, editor->id);
        Texto(btnButton, titleText);
        // ClonaFila has already put the description into the row's label, so the face repeats that
        // text. The label's own visibility plays no part.
        Descripcion(btnButton, lblDescription ? S(lblDescription->label) : std::string());
        Para(btnButton, editor->id);
        if (btnButton) btnButton->onCommandSound = editor->onCommandSound;
        Ver(btnButton, true);
        Ver(boxFieldBody, false);
    }
    // The editor is the row: its title label goes.
    void IdUnico(TPDAUIEngineElement* e) {
        e->id = "";
        e->EnsureId();
        Para(lblFieldTitle, e->id);
        // The text is emptied as well as the label hidden, which agrees with the check in Fila
        // that hides a title without text.
        Texto(lblFieldTitle, "");
        Ver(lblFieldTitle, false);
    }
};

namespace {

// A shown clone of an editor template (none without the template).
TPDAUIEngineElement* ClonaPlantillaFila(TPDAUIEngineElement* plantilla) {
    // Templates may be hidden on the page, so the copy is made visible. It has no parent yet: the
    // caller must place it or delete it.
    TPDAUIEngineElement* e = plantilla ? plantilla->Clone() : nullptr;
    if (e) e->visible = 1;
    return e;
}

} // namespace

// Makes the row of one entry; false means none was made. The first matching branch wins, so the
// order is the rule: a chooser field comes before everything else, an entry with sub-fields
// becomes a link, and a list of choices is asked for only after the special magnitudes and after
// the object's own painting. Plain text comes near the end, and only for editable fields.
bool TUserControlProperties::Fila(int& i) {
    TDatosCampo* entryPtr = fields[i + fields.Base()];
    if (!entryPtr) return false;
    TFila r(*this);
    // The values come first, so that a field without a row leaves no empty clone behind.
    if (!DatosFila(r, *entryPtr) || !ClonaFila(r)) return false;
    const int mag = r.mag;
    if (r.f == kCampoHerramientas) {
        FilaHerramientas(r.row, r.boxFieldValue, r.boxTitleDesc, r.btnButton, r.boxFieldBody);
        return true;
    }
    if (mag == kMagCarpeta || mag == kMagFichero || mag == kMagCoordenada || mag == kMagImagen ||
        mag == kMagContenedor || mag == kMagCoordAngular || mag == kMagCoordProyectada || r.dataFieldList)
        FilaEleccion(r);
    else if (mag == kMagPorcentaje || mag == kMagTransparencia || mag == kMagOpacidad)
        FilaPorcentaje(r);
    else if (mag == kMagEnlace || mag == kMagMasItems || r.entry.SubCampos())
        FilaEnlace(r);
    else if (mag == kMagAccion || mag == kMagLugar)
        FilaAccion(r);
    else if (mag == kMagBooleano)
        FilaBooleano(r);
    else if (mag == kMagIcono)
        FilaIcono(r);
    else if (current->HayPintaPropiedad(r.campo))
        FilaAutoPintable(r);
    else if (current->Hay_Lista_Campo(r.campo))
        FilaLista(r);
    else if (mag == kMagTema)
        FilaTema(r);
    else if (mag == kMagCifrado)
        FilaCifrado(r);
    else if (mag == kMagEtiqueta)
        FilaEtiqueta(r, i);
    else if (r.editable)
        FilaTexto(r);
    else
        FilaSoloLectura(r);
    // Checked after the editor function has run, since several of them empty the title because
    // their button already says it.
    if (r.lblFieldTitle && r.lblFieldTitle->label.IsEmpty()) Ver(r.lblFieldTitle, false);
    Ver(r.btnFieldRemove, r.deletable);
    if (r.deletable && r.btnFieldRemove) {
        // The remove button shares the editors' tag, so its command finds the same entry.
        r.btnFieldRemove->tagValue = r.tag;
        r.btnFieldRemove->onCommand = "eliminaPropiedad";
    }
    return true;
}

// The row's field, value and value text; false when the field has no row (hidden, or a label without a value,
// or an action the command's state hides).
bool TUserControlProperties::DatosFila(TFila& r, const TDatosCampo& entry) {
    r.entry = entry;
    const TEnumCampo campo = entry.campo;
    r.campo = campo;
    const int f = int(campo);
    r.f = f;
    // The current object is used without a check from here on: BuildRows calls Fila only when
    // there is one.
    if (!current->Campo_Global_Visible(campo)) return false;
    const int mag = Magnitud(f);
    r.mag = mag;
    Nombre_Campo(campo, r.title, 0);
    const bool hasValue = current->Retorna_Val_Campo_Global1(campo, r.value, false, false);
    if (mag == kMagOculto || (!hasValue && (mag == kMagEtiqueta || mag == kMagEtiqueta2))) return false;
    r.editable = current->Campo_Global_Editable(campo) != 0;
    if (mag == kMagAccion) {
        int kind = 0, checked = 0;
        bool visible = true, enabled = true;
        // The command's state can only take away: a hidden command has no row and a disabled one
        // makes the row read-only, but an enabled one does not make it editable. When the call
        // gives false, the field's own answer stands.
        if (EstadoComanda(GetCommandCampoReg(campo), "", current, kind, checked, visible, enabled)) {
            if (!visible) return false;
            if (!enabled) r.editable = false;
        }
    }
    r.unchanged = S(r.value.texto);
    r.valueText = r.unchanged;
    // Only the shown text is shortened. The full value stays in unchanged, which FilaIcono needs
    // to look the picture up in the skin.
    if (mag == kMagIcono) r.valueText = S(TStringNomFitx(r.unchanged.c_str()).nom_fitx_sinext());
    if (mag == kMagFichero) r.valueText = TStringNomFitx(r.unchanged.c_str()).nom_fitx_ext();
    if (mag == kMagCarpeta) {
        TStringNomFitx corto(r.unchanged.c_str());
        TCarpetasConocidas::ReducePathUser(corto, true);
        r.valueText = S(corto);
    }
    r.deletable = current->PropiedadDeleteable(campo);
    TstringConfig* listSetting = nullptr;
    TstringConfig* choiceSetting = nullptr;
    r.dataFieldList = current->Get_DataField_List(campo, &listSetting, &choiceSetting);
    return true;
}

// The row's clone of the row template in the rows' box, with its title and description; false without the
// template.
bool TUserControlProperties::ClonaFila(TFila& r) {
    TPDAUIEngineElement* clone = boxFieldTemplate ? boxFieldTemplate->Clone() : nullptr;
    r.row = dynamic_cast<TPDAUIEngineElementBox*>(clone);
    if (!r.row) {
        // Reached when there was no clone or when it is not a box. It has no parent yet, so it is
        // deleted here, and deleting null does nothing.
        delete clone;
        return false;
    }
    r.row->visible = 1;
    r.row->enabled = 1;
    r.row->id = "";
    r.row->name = ("row:" + std::to_string(r.f)).c_str();
    // From here on the row belongs to the rows' box and goes with it at the next rebuild. It comes
    // after the tile grid, which is the first child.
    boxFields->AddChild(r.row);
    r.boxFieldValue = En(r.row, "boxFieldValue");
    r.btnButton = En(r.row, "btnButton");
    r.btnButtonNoEdit = En(r.row, "btnButtonNoEdit");
    r.boxTitleDesc = En(r.row, "boxTitleDesc");
    r.lblFieldTitle = En(r.row, "lblFieldTitle");
    r.lblDescription = En(r.row, "lblDescription");
    r.lblFieldUnits = En(r.row, "lblFieldUnits");
    r.btnFieldRemove = En(r.row, "btnFieldRemove");
    r.boxFieldBody = En(r.row, "boxFieldBody");
    r.valueBox = dynamic_cast<TPDAUIEngineElementBox*>(r.boxFieldValue);
    Ver(r.lblFieldUnits, false);
    r.titleText = RecortaPropertiesControl(S(r.title), " ");
    Texto(r.lblFieldTitle, r.titleText);

    // Description. The value of an encrypted field is never shown in its row.
    if (r.mag != kMagCifrado) {
        // The entry's own format wins. Without one a colour gets a translated phrase and other
        // fields their plain value. A yes/no field gets no format and so no description: its
        // picture says the state.
        DString format = r.entry.texto1;
        if (format.IsEmpty() && !r.valueText.empty()) {
            if (r.mag == kMagColor)
                format = engine->TranslateText("{H1464}");
            else if (r.mag != kMagBooleano)
                format = "%s";
        }
        // Without a value there is no description, even if the entry has a format with text of its
        // own.
        if (!r.valueText.empty()) r.description = S(FormatoDescripcionPropiedad(format, r.valueText.c_str()));
    }
    Texto(r.lblDescription, r.description);
    Ver(r.lblDescription, !r.description.empty());

    // The row's copy of the entry goes into the list here, before any editor exists, because
    // Coloca hands this tag on.
    r.tag = Etiqueta(r.entry);
    r.suffix = ":" + std::to_string(r.f);
    // A name of its own, so that a face that had the focus has it again after the rebuild its own tap or
    // key caused (the rebuild gives the focus back by name): the next Space works the same row.
    if (r.btnButton) r.btnButton->name = ("face" + r.suffix).c_str();
    return true;
}

// A path, coordinate, container or data-field row: a combo box whose list is a chooser page, worked by the row's face.
void TUserControlProperties::FilaEleccion(TFila& r) {
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(ClonaPlantillaFila(cbbTemplate));
    if (combo) {
        // The command that opens the chooser goes by magnitude first. The data-field chooser is
        // taken only if no path or angular or projected coordinate matched, and containers and
        // plain coordinates keep the general dialog.
        const char* before = "showEjecutaDialogPropiedad";
        if (r.mag == kMagFichero || r.mag == kMagImagen)
            before = "showFileOpen";
        else if (r.mag == kMagCarpeta)
            before = "showFolderOpen";
        else if (r.mag == kMagCoordAngular || r.mag == kMagCoordProyectada)
            before = "showCoordinatesInputBox";
        else if (r.dataFieldList)
            before = "showDataFieldChooser";
        combo->beforeShowListCommand = before;
        combo->mode = TPDAUIEngineElementComboBox::kModeWindow;
        combo->value = r.valueText.c_str();
        // An empty data field shows a translated text, so the row does not look blank.
        if (r.dataFieldList && r.valueText.empty()) combo->value = engine->TranslateText("{E174}");
        r.Coloca(combo, "combobox");
        r.CaraBoton(combo);
        Ver(r.boxTitleDesc, false);
    }
}

// A percentage, transparency or opacity row: a button that opens the level page (volume and brightness groups
// their own).
void TUserControlProperties::FilaPorcentaje(TFila& r) {
    Ver(r.boxTitleDesc, false);
    Ver(r.boxFieldBody, true);
    Ver(r.btnButton, false);
    // The row's own face serves as the template here. It has just been hidden, but the copy is
    // made visible, so the row shows only the copy.
    TPDAUIEngineElement* button = ClonaPlantillaFila(r.btnButton);
    if (button) {
        button->label = r.titleText.c_str();
        // A settings group is known by its identifier (its name is a title in the user's language).
        DString group;
        current->Nom__Elemento(group);
        const bool settings = current->Tipo_Obj() == OBJ_CONFIG_MANAGER;
        if (settings && !static_cast<TConfigManager*>(current)->id.IsEmpty())
            group = static_cast<TConfigManager*>(current)->id;
        button->onCommand = settings && group == "audio"        ? "showPageVolume"
                            : settings && group == "brightness" ? "showPageBrightness"
                                                                : "showPageTranspOpacity";
        std::string d = r.description;
        if ((r.mag == kMagTransparencia || r.mag == kMagOpacidad) && !d.empty()) {
            // Turns a level from 0 to 255 into a percentage with whole numbers: 127 gives 12800 /
            // 255 = 50, 255 gives 100 and 0 gives 0. Opacity is the rest to 100, so level 255
            // reads 0 and level 0 reads 100. Levels outside the range are clamped first, and a
            // text without a number counts as 0.
            const long level = std::clamp(std::strtol(d.c_str(), nullptr, 10), 0L, 255L);
            long n = ((level + 1) * 100) / 255;
            if (r.mag == kMagOpacidad) n = 100 - n;
            d = std::to_string(n);
        }
        Descripcion(button, d + "%");
        if (d.empty()) button->align = kAlignStart;
        r.Coloca(button, "button");
    }
}

// A link, "more items" or sub-field group row: a button that goes into what it names.
void TUserControlProperties::FilaEnlace(TFila& r) {
    Ver(r.boxTitleDesc, false);
    TPDAUIEngineElement* button = ClonaPlantillaFila(btnTemplate);
    if (button) {
        button->flex = 1;
        button->label = r.titleText.c_str();
        button->onCommand = "showElement";
        Descripcion(button, r.description);
        if (r.description.empty()) button->align = kAlignStart;
        r.Coloca(button, "button");
        r.IdUnico(button);
        // Comes after Coloca, because the style may reach the button's parent, and before Gris, so
        // that the grey of a disabled button is what remains. The -1 stands for no command.
        if (r.mag == kMagMasItems) StyleActionButton(r.entry, button, kMagMasItems, -1);
        Gris(button);
    }
    Ver(r.btnButton, false);
    if (r.boxFieldBody) r.boxFieldBody->flex = 1;
}

// An action or place row: a button that runs the field's command (with its state's tick) or edits the place.
void TUserControlProperties::FilaAccion(TFila& r) {
    Ver(r.boxTitleDesc, false);
    // An action uses the grey template and a place the plain one. The command follows the same
    // choice.
    TPDAUIEngineElement* button = ClonaPlantillaFila(r.mag == kMagAccion ? btnGrey : btnTemplate);
    if (button) {
        button->flex = 1;
        button->label = r.titleText.c_str();
        button->onCommand = r.mag == kMagAccion ? "ejecutaAccion" : "editGeocode";
        r.Coloca(button, "button");
        r.IdUnico(button);
        if (r.mag == kMagAccion) {
            TValCampo second;
            current->Retorna_Val_Campo_Global1(r.campo, second, false, false);
            Atributo(button, "mix", "false");
            // Whatever picture the template carries is taken off first. A ticked command then puts
            // the tick at the end.
            button->image = "";
            button->imageBitmap = nullptr;
            const int command = GetCommandCampoReg(r.campo);
            int kind = 0, checked = 0;
            bool visible = true, enabled = true;
            if (EstadoComanda(command, "", current, kind, checked, visible, enabled) && checked >= 1) {
                Atributo(button, "mix", "true");
                TPDAUIEngineResourceCache* cache = button->ResourceContext();
                button->image = "commonOKgreen";
                button->imageBitmap = cache ? cache->GetBitmap("commonOKgreen") : nullptr;
                Atributo(button, "imageAlign", "End");
            }
            // Comes after the tick on purpose: the field's own picture replaces it and moves to
            // the start, so a button with such a picture shows no tick.
            if (second.bitmap) {
                Atributo(button, "mix", "true");
                button->imageBitmap = second.bitmap;
                Atributo(button, "imageAlign", "Start");
            }
            StyleActionButton(r.entry, button, kMagAccion, command);
        }
        Gris(button);
    }
    Ver(r.btnButton, false);
    if (r.boxFieldBody) r.boxFieldBody->flex = 1;
}

// A yes/no row: a check box worked by the row's face, which shows its state.
void TUserControlProperties::FilaBooleano(TFila& r) {
    auto* check = dynamic_cast<TPDAUIEngineElementCheckBox*>(ClonaPlantillaFila(chkTemplate));
    if (check) {
        // Any value other than 0 counts as yes.
        check->checked = r.value.valor != 0 ? 1 : 0;
        check->onCommand = "checkBoxValueChanged";
        r.Coloca(check, "checkbox");
        Atributo(r.boxFieldValue, "align", "Center");
        check->id = "";
        check->EnsureId();
        Para(r.lblFieldTitle, check->id);
        Texto(r.btnButton, r.titleText);
        Descripcion(r.btnButton, r.lblDescription ? S(r.lblDescription->label) : std::string());
        Atributo(r.btnButton, "mix", "true");
        if (r.btnButton) {
            TPDAUIEngineResourceCache* cache = r.btnButton->ResourceContext();
            // A checked row shows the full tick from the skin. An unchecked one borrows the name
            // and the bitmap of the check box's own picture, so the face looks like the box it
            // stands for.
            const std::string image = check->checked ? std::string("commonCheckFull") : S(check->image);
            r.btnButton->image = image.c_str();
            r.btnButton->imageBitmap = cache && !image.empty() ? cache->GetBitmap(image.c_str()) : nullptr;
            if (!check->checked) r.btnButton->imageBitmap = check->imageBitmap;
        }
        Para(r.btnButton, check->id);
        Ver(r.btnButton, true);
        Ver(r.boxFieldBody, false);
        Ver(r.boxTitleDesc, false);
        // The face of this one field is disabled whatever the object says about editing.
        if (r.f == CAMPO_MAPA_ES_ACTUAL && r.btnButton) r.btnButton->enabled = 0;
    }
}

// An icon row: a combo box of pictures, the face showing the chosen one.
void TUserControlProperties::FilaIcono(TFila& r) {
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(ClonaPlantillaFila(cbbTemplateIconized));
    if (combo) {
        combo->mode = TPDAUIEngineElementComboBox::kModeWindow;
        combo->list->showImage = 1;
        // Grows with the skin: at a scale of 1.5 an item is at least 60 wide.
        combo->list->minimumItemWidth = int(kAnchoIcono * engine->skin.scale);
        combo->hideImageInSelectedItem = 0;
        combo->beforeShowListCommand = "fillElementFieldOptionsCombo";
        combo->onCommand = "comboBoxValueChanged";
        combo->value = (" " + RecortaPropertiesControl(r.valueText)).c_str();
        combo->list->SetAttribute("paddingInner", std::to_string(kRellenoIcono).c_str());
        combo->list->SetAttribute("itemPadding", std::to_string(kRellenoIcono).c_str());
        TPDAUIEngineResourceCache* cache = ResourceContext();
        // The bitmap that came with the value is preferred. Otherwise the full text is looked up
        // as a skin bitmap, and with neither there is no picture.
        combo->imageBitmap = r.value.bitmap                    ? r.value.bitmap
                             : (!r.unchanged.empty() && cache) ? cache->GetBitmap(r.unchanged.c_str())
                                                               : nullptr;
        r.Coloca(combo, "combobox");
        r.CaraBoton(combo);
        Atributo(r.btnButton, "mix", "true");
        if (r.btnButton && !r.unchanged.empty() && cache) {
            r.btnButton->image = r.unchanged.c_str();
            r.btnButton->imageBitmap = cache->GetBitmap(r.unchanged.c_str());
        }
        // A member of an icon pack is no skin bitmap: the face shows the picture of the choice the value
        // names. With a picture, the icon's file name is not shown beside it.
        if (r.btnButton && !r.btnButton->imageBitmap) r.btnButton->imageBitmap = r.value.bitmap;
        // The last resort, since it goes through the field's whole list of choices. It runs only
        // when neither the skin nor the value gave a picture.
        if (r.btnButton && !r.btnButton->imageBitmap) r.btnButton->imageBitmap = ImagenDeEleccion(r.campo, r.valueText);
        if (r.btnButton && r.btnButton->imageBitmap) Atributo(r.btnButton, "descriptionLabel", "");
        Ver(r.boxTitleDesc, false);
    }
}

// A row whose object paints the value itself: a combo box gadget that draws the choices.
void TUserControlProperties::FilaAutoPintable(TFila& r) {
    // Built directly and not cloned, because it needs the object and the field to draw the
    // choices. The template only lends its look through CopyFrom, so the settings that must hold
    // come after the copy, and the row works without a template too.
    auto* gadget = new TGadgetElementoGPSAutoPintable(app, current, r.f);
    if (cbbTemplateAutoPintable) gadget->CopyFrom(*cbbTemplateAutoPintable);
    gadget->visible = 1;
    if (r.entry.texto1.IsEmpty()) Ver(r.lblDescription, false);
    gadget->mode = TPDAUIEngineElementComboBox::kModeWindow;
    gadget->beforeShowListCommand = "fillElementFieldOptionsComboAutoPintable";
    gadget->onCommand = "comboBoxValueChanged";
    gadget->value = RecortaPropertiesControl(r.valueText).c_str();
    r.Coloca(gadget, "combobox");
    r.CaraBoton(gadget);
    Ver(r.boxTitleDesc, false);
    if (r.value.bitmap && r.btnButton) {
        Atributo(r.btnButton, "mix", "true");
        r.btnButton->imageBitmap = r.value.bitmap;
    }
}

// A row with a list of choices: a combo box; a double list carries its second value in the choice text.
void TUserControlProperties::FilaLista(TFila& r) {
    TValCampo again;
    // Reads the value a second time with the last flag set. This text becomes the combo box's
    // value, while the face's description still comes from the text DatosFila read.
    current->Retorna_Val_Campo_Global1(r.campo, again, false, true);
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(ClonaPlantillaFila(cbbTemplate));
    if (combo) {
        Ver(r.btnButton, true);
        if (r.entry.texto1.IsEmpty()) Ver(r.lblDescription, false);
        combo->mode = TPDAUIEngineElementComboBox::kModeWindow;
        combo->beforeShowListCommand = "fillElementFieldOptionsCombo";
        combo->onCommand = "comboBoxValueChanged";
        combo->value = RecortaPropertiesControl(S(again.texto)).c_str();
        if (r.mag == kMagListaDoble) {
            TValCampo segundo;
            current->Retorna_Val_Campo_Global2(r.campo, segundo, TParamsRetValCampo(false, true, 1, 1, 0));
            // The second value travels in the combo box's choice text.
            combo->choiceText = segundo.texto;
        }
        r.Coloca(combo, "combobox");
        r.CaraBoton(combo);
    }
}

// The theme row: a combo box of the skin's themes (dark ones hidden).
void TUserControlProperties::FilaTema(TFila& r) {
    auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(ClonaPlantillaFila(cbbTemplate));
    if (combo) {
        combo->mode = TPDAUIEngineElementComboBox::kModeWindow;
        combo->onCommand = "comboBoxValueUIThemeChanged";
        combo->value = r.valueText.c_str();
        // The list has the form "key=text;key=text". With "day=Day;night=Night" and the value
        // "night", the combo box shows "Night" and selects index 1. If no key matches, the raw
        // value stays as the text.
        const std::string themes = S(engine->skin.themeList);
        size_t start = 0;
        int index = 0;
        while (start <= themes.size()) {
            size_t end = themes.find(';', start);
            if (end == std::string::npos) end = themes.size();
            const std::string item = themes.substr(start, end - start);
            start = end + 1;
            const size_t eq = item.find('=');
            // A part without "=", such as the empty one after a closing ";", is skipped before the
            // index moves, so the index keeps matching the position in the combo box's list.
            if (eq == std::string::npos) continue;
            const std::string key = item.substr(0, eq);
            const std::string text = PrimerosCaracteres(item.substr(eq + 1), 999);
            auto* li = new TPDAUIEngineElementListBox::TListBoxItem(text.c_str(), nullptr, nullptr);
            // The whole part is searched, key and text alike. A dark theme is still inserted and
            // counted, so hiding it does not shift the positions of the others.
            li->visible = item.find("dark") == std::string::npos;
            combo->list->items.Inserta(li);
            if (key == r.valueText) {
                combo->value = text.c_str();
                combo->list->selectedIndex = index;
            }
            ++index;
        }
        r.Coloca(combo, "combobox");
        r.CaraBoton(combo);
        Ver(r.boxTitleDesc, false);
    }
}

// An encrypted row: a button that shows the value on request; the value itself is never in the row.
void TUserControlProperties::FilaCifrado(TFila& r) {
    TPDAUIEngineElement* button = ClonaPlantillaFila(btnStringEncryptTemplate);
    if (button) {
        button->flex = 1;
        button->label = engine->TranslateText("{R239}");
        button->label << " " << r.titleText.c_str();
        button->onCommand = "showStringEncriptValue";
        // The enabled flag is left as the template has it, so the value can be asked for even when
        // the field cannot be edited.
        r.Coloca(button, "button", false);
        button->id = "";
        button->EnsureId();
    }
    Ver(r.btnButton, false);
}

// A label row: its value as title and, when the next entry is its second label, that one's value beside it
// (i then moves past that entry).
void TUserControlProperties::FilaEtiqueta(TFila& r, int& i) {
    Texto(r.lblFieldTitle, r.valueText);
    Ver(r.lblFieldTitle, true);
    TPDAUIEngineElement* label = ClonaPlantillaFila(lblTemplate);
    if (label) {
        std::string second;
        // The next entry is taken over only if it is a second label with a value. Moving i then
        // keeps it from getting a row of its own. Without a value it stays, and DatosFila drops it
        // on the next pass.
        if (i + 1 < fields.Count()) {
            TDatosCampo* n = fields[i + 1 + fields.Base()];
            TValCampo nv;
            if (n && Magnitud(int(n->campo)) == kMagEtiqueta2 &&
                current->Retorna_Val_Campo_Global1(n->campo, nv, false, false)) {
                second = S(nv.texto);
                ++i;
            }
        }
        label->label = RecortaPropertiesControl(second).c_str();
        r.Coloca(label, "label", false);
        label->enabled = 1;
        Ver(r.boxTitleDesc, false);
        Texto(r.btnButton, r.valueText);
        Descripcion(r.btnButton, S(label->label));
        Ver(r.boxFieldBody, false);
    }
}

// An editable text or number row: a text box, with the unit beside a number.
void TUserControlProperties::FilaTexto(TFila& r) {
    auto* text = dynamic_cast<TPDAUIEngineElementTextBox*>(ClonaPlantillaFila(txtTemplate));
    if (text) {
        text->enabled = 1;
        text->onCommand = "textBoxValueChanged";
        // Three magnitudes are free text. The others show their unit and take only number keys,
        // except time and date, which need separators such as ":" as well.
        if (r.mag == kMagNinguna || r.mag == kMagMemo || r.mag == kMagTexto) {
            text->value = RecortaPropertiesControl(r.valueText).c_str();
            text->onlyAcceptKeyCharNumbers = 0;
        } else {
            const char* unit = Unidades().Nombre_Unidad(TEnumUnidades(r.value.unidad), false);
            // A unit may have no name, and a std::string must not be built from null.
            Texto(r.lblFieldUnits, unit ? unit : "");
            Ver(r.lblFieldUnits, true);
            text->value = RecortaPropertiesControl(r.valueText, " ").c_str();
            text->onlyAcceptKeyCharNumbers = r.mag == kMagHora || r.mag == kMagFecha ? 0 : 1;
        }
        r.Coloca(text, "textbox", false);
        text->id = "";
        text->EnsureId();
        Para(r.lblFieldTitle, text->id);
        // Unlike most rows this one is worked directly and not through a face: the title stands
        // above, the text box below it, and the unit beside the text box.
        Ver(r.btnButton, false);
        Ver(r.lblDescription, false);
        Ver(r.boxTitleDesc, true);
        Ver(r.boxFieldBody, true);
        if (r.boxTitleDesc) r.boxTitleDesc->flex = 0;
        if (r.boxFieldBody) r.boxFieldBody->flex = 0;
        r.row->layout = kLayoutVertical;
        if (auto* body = dynamic_cast<TPDAUIEngineElementBox*>(r.boxFieldBody)) body->layout = kLayoutHorizontal;
    }
}

// A row that cannot be edited: its value as a label, or as a tile of the tile grid for a tiled entry.
void TUserControlProperties::FilaSoloLectura(TFila& r) {
    TPDAUIEngineElement* label = ClonaPlantillaFila(lblTemplate);
    if (label) {
        std::string shown = r.valueText;
        const char* unit = Unidades().Nombre_Unidad(TEnumUnidades(r.value.unidad), false);
        const std::string unitText = unit ? unit : "";
        // With a magnitude the unit follows the value, as in "120 m". A value without magnitude
        // stands alone.
        if (r.mag != kMagNinguna && !unitText.empty()) shown += " " + unitText;
        label->label = RecortaPropertiesControl(shown, " ").c_str();
        label->enabled = 1;
        if (r.lblFieldUnits && !r.lblFieldUnits->label.IsEmpty()) Ver(r.lblFieldUnits, true);
        if (r.btnButtonNoEdit) {
            Ver(r.btnButtonNoEdit, true);
            // A depth row takes a fixed translated title and the bare value. Other rows use the
            // field's name and the finished description. Both get the unit if there is one.
            r.btnButtonNoEdit->label = r.mag == kMagProfundidad ? engine->TranslateText("{H480}") : r.title;
            std::string d = r.mag == kMagProfundidad ? r.valueText : r.description;
            if (!unitText.empty()) d += " " + unitText;
            Descripcion(r.btnButtonNoEdit, d);
        }
        Ver(r.boxFieldBody, false);
        Ver(r.boxTitleDesc, false);
        if (r.entry.mostrar == kEstiloMosaico && tileGrid) {
            auto* tile = dynamic_cast<TPDAUIEngineElementBox*>(ClonaPlantillaFila(Busca("boxImgLabelTemplate", true)));
            if (tile) {
                tile->flex = 1;
                tile->isFocusable = 0;
                tile->id = "";
                if (TPDAUIEngineElement* image = En(tile, "image")) image->imageBitmap = app.GetFieldIcon(r.f);
                label->flex = 1;
                label->SetAttribute("maxLines", "1");
                label->isFocusable = 0;
                // The tag and the name are set by hand, because Coloca would put the label into
                // the row's value box and not into the tile.
                label->tagValue = r.tag;
                label->name = ("label" + r.suffix).c_str();
                tileGrid->AddChild(tile);
                tile->AddChild(label);
                Ver(r.lblFieldTitle, false);
                // The row itself stays in the rows' box but hidden, since the tile now shows its
                // value.
                r.row->visible = 0;
                tileGrid->visible = 1;
                tileGrid->isFocusable = 1;
            } else {
                // Without a tile the label has no parent, so nobody else would delete it.
                delete label;
            }
        } else {
            // Must come before Coloca, which for a read-only row would choose the value box as the
            // first focus.
            if (!firstFocus) firstFocus = label;
            r.Coloca(label, "label", false);
        }
    }
}

// Chooses the bottom bar's buttons by the grid's mode and hides the bar when neither OK nor Back
// is left. It reads the visibility of btnTools, so BuildRows has to set that first.
void TUserControlProperties::BotonesPorModo() {
    auto Pon = [](TPDAUIEngineElement* e, int v) {
        if (e && v >= 0) e->visible = uint8_t(v);
    };
    const bool toolsShown = btnTools && btnTools->visible;
    switch (mode) {
    case 0:
        // The spacer stands in when the tools button is hidden, so one of the two is shown.
        Pon(btnSpacer, !toolsShown);
        Pon(btnOk, 0);
        Pon(btnBack, 1);
        Pon(btnCancel, 0);
        break;
    case 1:
        Pon(btnTools, 0);
        // OK and Cancel belong to the object the grid was opened with. After going into a linked
        // element there is only Back, which leads out again.
        if (current == initial) {
            Pon(btnSpacer, 0);
            Pon(btnOk, 1);
            Pon(btnBack, 0);
            Pon(btnCancel, 1);
        } else {
            Pon(btnSpacer, 1);
            Pon(btnOk, 0);
            Pon(btnBack, 1);
            Pon(btnCancel, 0);
        }
        break;
    case 2:
        Pon(btnTools, 0);
        Pon(btnSpacer, 0);
        Pon(btnOk, 0);
        Pon(btnBack, 1);
        Pon(btnCancel, 0);
        break;
    case 4:
    case 5:
    case 7:
    case 9:
        Pon(btnTools, 0);
        Pon(btnSpacer, 0);
        Pon(btnOk, 1);
        Pon(btnBack, 0);
        Pon(btnCancel, 1);
        break;
    case 6:
    case 8:
        // Same buttons as the group above, but the tools button keeps the state BuildRows gave it.
        Pon(btnSpacer, 0);
        Pon(btnOk, 1);
        Pon(btnBack, 0);
        Pon(btnCancel, 1);
        break;
    default:
        break;
    }
    // On skins with this name the three buttons are hidden except in modes 1, 6, 8 and 9, and the
    // bar goes with them through the next check.
    if (engine && S(engine->skin.name).find("zunda") != std::string::npos && mode != 1 && mode != 6 && mode != 8 &&
        mode != 9) {
        Pon(btnOk, 0);
        Pon(btnBack, 0);
        Pon(btnCancel, 0);
    }
    if (bottomBar) bottomBar->visible = ((btnOk && btnOk->visible) || (btnBack && btnBack->visible)) ? 1 : 0;
}

// Takes the title that BuildRows has put into lblTitle apart at the last ">". From "Mapas > Ruta
// 1" the title becomes "Ruta 1" and, on classic skins, the back caption "< Mapas ". After that the
// hosting page gets its title and its back button.
void TUserControlProperties::Titulo(int field) {
    const std::string title = lblTitle ? S(lblTitle->label) : std::string();
    const bool headHidden = !boxHead || !boxHead->visible;
    const size_t last = title.rfind('>');
    std::string keptAside;
    if (headHidden && last != std::string::npos && last > 0) {
        Texto(lblElementTitle, PrimerosCaracteres(title.substr(last + 1), 999));
        if (!TercerDiseno()) backCaption = ("< " + title.substr(0, last)).c_str();
        // A ">" as the last character would put the start beyond the end, where substr throws, so
        // the title is then empty.
        Texto(lblTitle, last + 2 <= title.size() ? title.substr(last + 2) : std::string());
        Ver(lblTitle, true);
    } else if (!headHidden && (title.empty() || title[0] != '>')) {
        // With a visible header a title without parent goes to the element's label as a whole, and
        // the back caption has only its mark.
        if (last == std::string::npos) {
            Texto(lblElementTitle, title);
            backCaption = "< ";
        } else {
            Texto(lblElementTitle, PrimerosCaracteres(title.substr(last + 1), 999));
            if (!TercerDiseno()) backCaption = ("< " + title.substr(0, last)).c_str();
            Texto(lblTitle, last + 2 <= title.size() ? title.substr(last + 2) : std::string());
        }
    }
    // Inside a group the title names the group. The name it replaces is kept for the back caption,
    // since going back leads to that object: "< Ruta 1".
    if (!history.empty() && field >= 0) {
        keptAside = lblTitle ? S(lblTitle->label) : std::string();
        DString group;
        Nombre_Campo(TEnumCampo(field), group, 0);
        Texto(lblTitle, S(group));
    }
    auto* host = dynamic_cast<TPageProperties3*>(GetPage());
    if (!host) return;
    if (host->lblTitle) {
        // A caption asked for by the page's caller wins over the title found here.
        const std::string caption = S(host->requestText);
        if (!caption.empty()) {
            host->lblTitle->label = caption.c_str();
            if (headHidden) Texto(lblTitle, caption);
        } else {
            host->lblTitle->label = lblTitle ? lblTitle->label : DString();
        }
    }
    // One title: the page's title bar says it, so the grid's own label shows only what the bar does not.
    if (lblTitle) lblTitle->visible = host->lblTitle && host->lblTitle->label == lblTitle->label ? 0 : 1;
    host->ShowCurrentElement(lblElementTitle ? lblElementTitle->label : DString());
    if (!TercerDiseno() && host->btnTitleOk) {
        std::string caption = keptAside.empty() ? S(backCaption) : "< " + keptAside;
        // A skin that draws the back arrow as the button's picture keeps the "<" mark out of its text.
        if (!host->btnTitleOk->image.IsEmpty()) {
            // Strips the mark and the spaces before the name: "< Ruta 1" becomes "Ruta 1", and a
            // caption of nothing but marks becomes empty.
            const size_t inicio = caption.find_first_not_of("< ");
            caption = inicio == std::string::npos ? std::string() : caption.substr(inicio);
        }
        host->btnTitleOk->label = caption.c_str();
    }
    // The title bar's back caption goes back as the bottom bar's Back does, and only where that one shows.
    if (host->btnTitleOk) host->btnTitleOk->visible = btnBack && btnBack->visible ? 1 : 0;
}

void TUserControlProperties::StyleActionButton(const TDatosCampo& entry, TPDAUIEngineElement* button, int magnitude,
                                               int command) {
    // An entry with field number -1 names no field, and its button keeps the template's look.
    if (!button || int(entry.campo) == -1) return;
    int style = entry.mostrar;
    if (style == 1 && magnitude == kMagAccion) style = kEstiloBoton;
    if (style == 1 && magnitude == kMagMasItems) style = kEstiloMasItems;
    TColorIG colour = TColoresIG::F_White();
    // On a dark theme the white text follows the theme's own replacement for white. Only rules
    // without a page count, and if several match, the last one holds.
    if (engine && S(engine->skin.theme).find("dark") != std::string::npos) {
        const TPDAUIEngineTheme& rules = engine->skin.themeRules;
        for (int i = 0; i < rules.ColorRuleCount(); ++i) {
            const TPDAUIEngineTheme::TThemeRuleColor& rule = rules.ColorRule(i);
            if (rule.page.IsEmpty() && rule.color == TColoresIG::F_White()) colour = rule.replaceby;
        }
    }
    TPDAUIEngineResourceCache* cache = button->ResourceContext();
    if (style == kEstiloMasItems && !TercerDiseno()) {
        button->image = "commonMoreItems3";
        button->imageBitmap = cache ? cache->GetBitmap("commonMoreItems3") : nullptr;
        Atributo(button, "imageAlign", "End");
        Atributo(button, "mix", "true");
    }
    // The button pictures are for classic skins only. The third layout keeps the look of its
    // template.
    if (style == kEstiloBoton && !TercerDiseno()) {
        Atributo(button, "background", "commonButton");
        Atributo(button, "backgroundFocus", "commonButtonFocused");
        Atributo(button, "backgroundHover", "commonButtonFocused");
        Atributo(button, "backgroundPressed", "commonButtonPressed");
        Atributo(button, "backgroundDisabled", "commonButtonDisabled");
        Atributo(button, "marginRight", "0");
        for (TColorIG& c : button->foreground)
            c = colour;
    }
    if (command == COMANDA_DESCARGAR_RADARES || command == COMANDA_RECARGAR_MAPAS_VISTA ||
        int(entry.campo) == kCampoCentrado) {
        button->align = kAlignCenter;
        button->pack = kAlignCenter;
        // The padding goes to the parent, so the button must already be in its row; without a
        // parent there is none. At a skin scale of 1.5 it is int(22.5) = 22 on each side.
        if (button->parent) {
            const std::string pad = std::to_string(int(kRellenoCentrado * (engine ? engine->skin.scale : 1.0f)));
            for (const char* side : {"paddingLeft", "paddingRight", "paddingTop", "paddingBottom"})
                button->parent->SetAttribute(side, pad.c_str());
        }
    }
}

// ---- Layout, paint and keys

void TUserControlProperties::UpdateLayout() {
    // Lays out twice: the first pass gives the scroll bar its heights, from which the scroll
    // buttons get their state, and showing or hiding those buttons changes the space, which the
    // second pass settles.
    TPDAUIEngineElementPage* p = GetPage();
    if (p) p->Relayout();
    TPDAUIEngineScrollBarBase* bar = boxFields ? boxFields->scrollBar : nullptr;
    if (btnScrollUp && btnScrollDown) {
        const bool shown = bar && bar->visible;
        Ver(btnScrollUp, shown);
        Ver(btnScrollDown, shown);
        if (bar) {
            const float pos = bar->position;
            // The furthest position is the content less the view: 900 high in a view of 400 ends
            // at 500, and Down stays enabled below that.
            const float end = float(bar->contentHeight - bar->viewHeight);
            btnScrollUp->enabled = pos > 0 ? 1 : 0;
            btnScrollDown->enabled = pos < end ? 1 : 0;
        }
    }
    if (p) p->Relayout();
    // Only on skins wider than high: if the visible children of the command column are together
    // higher than the column, they are made equally low to fit.
    if (engine && engine->skin.width > engine->skin.height && boxButtons3) {
        int sum = 0, count = 0;
        for (int i = 0; i < boxButtons3->GetChildCount(); ++i) {
            TPDAUIEngineElement* c = boxButtons3->ChildAt(i);
            if (c && c->visible) {
                sum += c->height;
                ++count;
            }
        }
        if (count > 0 && sum > boxButtons3->height) {
            // The space left after margins and padding is shared out in whole pixels: 400 free for
            // eight children gives 50 each. Hidden children neither count nor change.
            const int h = (boxButtons3->height - boxButtons3->margin.topPixels - boxButtons3->margin.bottomPixels -
                           boxButtons3->padding.topPixels - boxButtons3->padding.bottomPixels -
                           boxButtons3->padding.innerPixels) /
                          count;
            for (int i = 0; i < boxButtons3->GetChildCount(); ++i) {
                TPDAUIEngineElement* c = boxButtons3->ChildAt(i);
                if (!c || !c->visible) continue;
                // The minimum is lowered along with the height, or it would hold the button at its
                // old size. A column smaller than its margins would give a negative share, which
                // becomes 0.
                c->height = c->heightWritten = c->minimumHeight = c->minimumHeightWritten = std::max(h, 0);
                c->heightUnit = c->minimumHeightUnit = 0;
            }
            boxButtons3->padding.innerPixels = 1;
            boxButtons3->padding.innerWritten = 1;
            if (p) p->Relayout();
        }
    }
}

// Brings the scroll buttons up to date at each paint, because the position can change without a
// new layout, and tells the scroll bar when scrolling has ended.
void TUserControlProperties::Paint(IDC& dc, int x, int y) {
    if (btnScrollUp && btnScrollDown && boxFields && boxFields->scrollBar) {
        TPDAUIEngineScrollBarBase* bar = boxFields->scrollBar;
        const float pos = bar->position;
        const float end = float(bar->contentHeight - bar->viewHeight);
        btnScrollUp->enabled = pos > 0 ? 1 : 0;
        btnScrollDown->enabled = pos < end ? 1 : 0;
        // A button that has reached its end is released too, so a press that is still held counts
        // as finished and the stop below is sent.
        if (!btnScrollUp->enabled) btnScrollUp->pressed = 0;
        if (!btnScrollDown->enabled) btnScrollDown->pressed = 0;
        if (btnScrollUp->pressed || btnScrollDown->pressed) {
            scrollStopSent = false;
        } else if (!scrollStopSent) {
            // Set before the stop goes out, so it is sent once per press. Without this mark each
            // paint would send it and ask for another paint, without end.
            scrollStopSent = true;
            TPDAUIEngineCommand stop(nullptr, "scroll");
            bar->OnCommand(stop);
            RequestRepaint();
        }
    }
    TRejillaPropiedades::Paint(dc, x, y);
}

// Up, Down and Tab move the page's focus. Keys not used here go on to the base grid.
void TUserControlProperties::OnKeyDown(int key, bool& handled, bool& suppressed) {
    TPDAUIEngineElementPage* p = GetPage();
    bool used = false;
    if (p) {
        if (key == kArriba) {
            p->FocusUp();
            used = true;
        } else if (key == kAbajo) {
            p->FocusDown();
            used = true;
        } else if (key == kTab) {
            // Right-to-left skins turn the direction of Tab around.
            if (engine && engine->skin.rtl)
                p->FocusPrevious();
            else
                p->FocusNext();
            used = true;
        }
    }
    // Left and Right do nothing here but count as used while their arrow is shown, so the base
    // grid does not get them.
    if ((key == kIzquierda && btnElementPrevious && btnElementPrevious->visible) ||
        (key == kDerecha && btnElementNext && btnElementNext->visible))
        used = true;
    if (used) {
        handled = true;
        suppressed = true;
        return;
    }
    TRejillaPropiedades::OnKeyDown(key, handled, suppressed);
}
