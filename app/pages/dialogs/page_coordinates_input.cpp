// The coordinates input page (see page_coordinates_input.h).
#include "app/pages/dialogs/page_coordinates_input.h"

#include <cstdlib>
#include <cstring>

#include "app/application/sarvik_app.h"
#include "app/elements/combo_box.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Edits a coordinate text as separate digit fields. Load picks a format from the marks in the
// text, splits it into words and spreads them over fields 1 to 4 as kFormatos says; a text of no
// known format goes into field 0 alone. Keyboard commands then edit the focused field and move
// between fields, and "refreshButtons" runs Compone, which rebuilds resultText and errorText from
// the fields. "ok" closes the page while errorText is empty, and the opener can read the result
// through GetAttribute.
constexpr char kPaginaPageCoordinatesInput[] = "pageCoordinatesInputBox";
constexpr unsigned char kGrado = 0xBA; // the degree sign of the engine's texts (also the last byte of its UTF-8 form)
constexpr int kTeclaRetroceso = 8;
constexpr int kTeclaIzquierda = 0x25;
// The largest character code a "key" command may type.
constexpr long kMaxCodigo = 0x10FFFF;

// What the load sets up in one field of a form.
struct TCampo {
    int word;         // the word it takes; -1 hidden and emptied
    int width;        // maxLength
    int minimumWidth; // pixels before the skin's scale; 0 none
    // Decimals are filled with zeros on the right, up to the field's maxLength; the other fields
    // get theirs on the left in AjustaCajas.
    bool padRight;
};

struct TFormato {
    // Counts the hemisphere letter too, which comes last and goes to the combo, not to a field.
    int words;
    TCampo campos[4]; // txtValue1 to txtValue4
};

// Indexed by the result of Formato, 0 to 3, so the rows must keep that order. In format 1, "40º
// 26.770' N" splits into 40, 26, 770 and N: four words, the first three for fields 1 to 3.
const TFormato kFormatos[4] = {
    {3, {{0, 3, 0, false}, {1, 7, 90, true}, {-1, 0, 0, false}, {-1, 0, 0, false}}},
    {4, {{0, 3, 0, false}, {1, 2, 0, false}, {2, 3, 50, true}, {-1, 0, 0, false}}},
    {5, {{0, 3, 40, false}, {1, 2, 35, false}, {2, 2, 35, false}, {3, 1, 25, true}}},
    {3, {{0, 3, 40, false}, {1, 7, 70, false}, {-1, 0, 0, false}, {-1, 0, 0, false}}},
};

std::string Str(const DString& d) {
    return d.c_str() ? d.c_str() : "";
}

void Pon(TPDAUIEngineElementTextBox* t, const std::string& text) {
    if (!t) return;
    t->value = text.c_str();
    t->anchor = -1;
}

// Adds to the text the label has from the page file, whereas PonEtiqueta below replaces it.
void Anyade(TPDAUIEngineElement* label, const DString& text) {
    if (label) label->label << text;
}

void PonEtiqueta(TPDAUIEngineElement* label, const char* text) {
    if (label) label->label = text;
}

} // namespace

// Tells the format by its marks alone. "40.5º N" gives 0, "40º 26.770' N" gives 1, "40º 26' 46.5''
// N" gives 2, "45.5gr N" gives 3, and a plain number gives 4. Componer must keep writing these
// marks for its results to be read back in the same format.
int TPageCoordinatesInputBox::Formato(const std::string& v) {
    // The page writes seconds with two apostrophes: its own texts read back as they were written.
    const bool comillas = v.find('"') != std::string::npos || v.find("''") != std::string::npos;
    const bool apostrofo = v.find('\'') != std::string::npos;
    const bool grado = v.find(char(kGrado)) != std::string::npos;
    if (comillas && apostrofo) return 2;
    if (grado && !apostrofo && !comillas) return 0;
    if (grado && !comillas) return 1;
    if (v.find("gr") != std::string::npos) return 3;
    return 4;
}

// Cuts at spaces, points, apostrophes and quotes, and a run of separators yields no empty words:
// "40º 26' 46.5'' N" gives 40, 26, 46, 5 and N. A minus sign is no separator and stays in its
// word.
std::vector<std::string> TPageCoordinatesInputBox::Palabras(const std::string& value) {
    std::vector<std::string> out;
    std::string palabra;
    for (char c : value) {
        if (c == '"') c = '@';
        // Turns each byte of a degree sign into a separator, whether it is written in one byte or
        // two. The cast is needed because char may be signed.
        if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
        if (c == ' ' || c == '\'' || c == '.' || c == '@') {
            if (!palabra.empty()) out.push_back(palabra);
            palabra.clear();
        } else {
            palabra += c;
        }
    }
    // The last word has no separator after it to push it out.
    if (!palabra.empty()) out.push_back(palabra);
    return out;
}

TPageCoordinatesInputBox::TPageCoordinatesInputBox(TSarvikApp& app, const DString& title, const DString& value)
    : TPaginaDialogo(nullptr), app(app), title(title), valueText(value) {
    // Keeps the addresses of members that Load binds later, with the default rule for a page with
    // a scrolling container.
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageCoordinatesInputBox::~TPageCoordinatesInputBox() = default;

bool TPageCoordinatesInputBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                    TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageCoordinatesInput);
    Enlaza({
        {"lblTitle", lblTitle},
        {"boxValue0", boxValue0},
        {"lblUnit0", lblUnit0},
        {"lblUnit1", lblUnit1},
        {"lblUnit2", lblUnit2},
        {"lblUnit2gr", lblUnit2gr},
        {"lblUnit3", lblUnit3},
        {"lblUnit4", lblUnit4},
    });
    for (int i = 0; i < 5; ++i) {
        // The digit in the id is the field number used in the rest of this code: 0 for the single
        // field, 1 to 4 for the parts of a coordinate.
        const std::string id = "txtValue" + std::to_string(i);
        txtValue[i] = dynamic_cast<TPDAUIEngineElementTextBox*>(FindElementById(id.c_str(), true));
    }
    Enlaza({
        {"cbbDirection", cbbDirection},
        {"kbbKeyboardBox", kbbKeyboardBox},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxContainer", boxContainer},
        {"lblError", lblError},
    });
    AnyadeHerramientas(
        {
            {&btnCancel, "{B1}", "cancel", "commonCancel"},
            {&btnOk, "{B0}", "ok", "commonOKgreen"},
            {&btnScrollUp, "{L19}", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "{L20}", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);

    const std::string v = Str(valueText);
    format = Formato(v);
    std::vector<std::string> palabras = Palabras(v);
    // A text with neither N nor S is taken as a longitude, so the combo then offers E and W.
    const bool latitud = v.find('N') != std::string::npos || v.find('S') != std::string::npos;
    if (cbbDirection) {
        cbbDirection->list->items.Vacia();
        const char* const norteSur[] = {"N", "S"};
        const char* const esteOeste[] = {"E", "W"};
        // The order matters: position 0 is N or E and position 1 is S or W, which the selection by
        // the last word relies on.
        for (const char* h : latitud ? norteSur : esteOeste)
            cbbDirection->list->items.Inserta(new TPDAUIEngineElementListBox::TListBoxItem(h, nullptr, nullptr));
        cbbDirection->SetAttribute("mode", "Window");
    }
    const DString grado = Traduce(*this, "{E97}");
    if (format < 4) {
        const TFormato& f = kFormatos[format];
        if (txtValue[1]) SetFocus(txtValue[1], true);
        // With another number of words, as in "40º N", the fields and labels stay as the page file
        // has them and only the zero filling further down still applies.
        if (int(palabras.size()) == f.words) {
            if (lblTitle) lblTitle->label = title;
            // The decimals of grads carry their unit in the same word.
            if (format == 3) {
                std::string& d = palabras[1];
                // "5000gr" becomes "5000". With nothing but digits the search finds no end and the
                // whole word stays.
                d = d.substr(0, d.find_first_not_of("0123456789"));
            }
            for (int c = 0; c < 4; ++c) {
                TPDAUIEngineElementTextBox* t = txtValue[c + 1];
                if (!t) continue;
                const TCampo& campo = f.campos[c];
                if (campo.word < 0) {
                    Pon(t, "");
                    t->visible = 0;
                    continue;
                }
                t->visible = 1;
                Pon(t, palabras[size_t(campo.word)]);
                // The text may be longer than this; AjustaCajas cuts it at the end of the load.
                t->maxLength = campo.width;
                // Read as the page file's sizes are: scaled by the skin.
                if (campo.minimumWidth > 0) t->SetAttribute("minimumWidth", std::to_string(campo.minimumWidth).c_str());
            }
            // Each label gets what Componer writes after the field of the same number, so the
            // screen and the result text read alike. Change both together.
            switch (format) {
            case 0:
                Anyade(lblUnit1, ".");
                Anyade(lblUnit2, grado);
                Muestra(lblUnit3, false);
                Muestra(lblUnit4, false);
                break;
            case 1:
                Anyade(lblUnit1, grado);
                PonEtiqueta(lblUnit2, ".");
                PonEtiqueta(lblUnit3, "'");
                Muestra(lblUnit4, false);
                break;
            case 2:
                Anyade(lblUnit1, grado);
                PonEtiqueta(lblUnit2, "'");
                PonEtiqueta(lblUnit3, ".");
                PonEtiqueta(lblUnit4, "''");
                break;
            default:
                Anyade(lblUnit1, ".");
                Muestra(lblUnit2, false);
                Muestra(lblUnit2gr, true);
                Muestra(lblUnit3, false);
                Muestra(lblUnit4, false);
                break;
            }
            const std::string& h = palabras.back();
            if (cbbDirection) cbbDirection->SetSelectedIndex(h == "S" || h == "W" ? 1 : 0);
            // Latitude degrees reach 90 at most, so two digits do; longitude keeps the three
            // digits of the table.
            if ((h == "N" || h == "S") && txtValue[1]) txtValue[1]->maxLength = 2;
        }
        // Must run before AjustaCajas, which fills on the left. Decimals "77" in a field of 3 have
        // to become "770"; filled on the left they would read "077", another value.
        for (int c = 0; c < 4; ++c) {
            TPDAUIEngineElementTextBox* t = txtValue[c + 1];
            if (!f.campos[c].padRight || !t || t->maxLength <= 0) continue;
            std::string s = Str(t->value);
            if (int(s.size()) < t->maxLength) s.append(size_t(t->maxLength) - s.size(), '0');
            Pon(t, s);
        }
    } else {
        // Format 4: a single field of 7 characters takes the first word, and the parts, their
        // labels and the hemisphere are hidden.
        Muestra(boxValue0, true);
        for (int c = 1; c < 5; ++c)
            Muestra(txtValue[c], false);
        for (TPDAUIEngineElement* e :
             {lblUnit1, lblUnit2, lblUnit2gr, lblUnit3, lblUnit4, static_cast<TPDAUIEngineElement*>(cbbDirection)})
            Muestra(e, false);
        if (txtValue[0]) {
            SetFocus(txtValue[0], true);
            Pon(txtValue[0], palabras.empty() ? std::string() : palabras[0]);
            txtValue[0]->maxLength = 7;
        }
        if (lblTitle) lblTitle->label = title;
    }
    AjustaCajas();
    return loaded;
}

// Brings each text to exactly its maxLength, cutting first and then filling with zeros. The caret
// moves digit by digit over a fixed width, and Inicio and Final take the ends of a field from
// maxLength, not from the text.
void TPageCoordinatesInputBox::AjustaCajas() {
    for (TPDAUIEngineElementTextBox* t : txtValue) {
        if (!t) continue;
        std::string s = Str(t->value);
        if (t->maxLength > 0 && int(s.size()) > t->maxLength) Pon(t, s.substr(0, size_t(t->maxLength)));
    }
    if (TPDAUIEngineElementTextBox* t = txtValue[0]) {
        std::string s = Str(t->value);
        const bool negativo = s.find('-') != std::string::npos;
        // The sign has to end up in front of the zeros. "-12" in a width of 7 becomes "012", then
        // "0000012", and finally "-000012".
        for (char& c : s)
            if (c == '-') c = '0';
        if (int(s.size()) < t->maxLength) s.insert(0, size_t(t->maxLength) - s.size(), '0');
        if (negativo && !s.empty()) s[0] = '-';
        Pon(t, s);
    }
    for (int c = 1; c < 5; ++c) {
        TPDAUIEngineElementTextBox* t = txtValue[c];
        if (!t) continue;
        std::string s = Str(t->value);
        // "5" in a field of 2 becomes "05". Hidden fields are filled as well, which does no harm
        // because Componer does not read them for their format.
        if (int(s.size()) < t->maxLength) s.insert(0, size_t(t->maxLength) - s.size(), '0');
        Pon(t, s);
    }
    for (TPDAUIEngineElementTextBox* t : txtValue) {
        if (!t) continue;
        t->caret = 0;
        t->showVirtualKeyboardOnlyOnClick = 0;
    }
    if (kbbKeyboardBox) {
        kbbKeyboardBox->ShowNumericKeys();
        kbbKeyboardBox->SetEnabledKeys("1234567890-+");
        // The on-screen keys give way to a hardware keyboard; without an engine they are shown.
        kbbKeyboardBox->visible = engine && engine->HasHardwareKeyboard() ? 0 : 1;
    }
}

int TPageCoordinatesInputBox::CampoConFoco() const {
    for (int i = 0; i < 5; ++i)
        if (txtValue[i] && focused == txtValue[i]) return i;
    return -1;
}

// Checks the range itself, so callers may ask for the field before or after theirs without testing
// the ends.
bool TPageCoordinatesInputBox::Visible(int field) const {
    return field >= 0 && field < 5 && txtValue[field] && txtValue[field]->visible;
}

// The first caret place in reading order. For a width of 3 this is 0 and Final is 2; a
// right-to-left skin swaps them. The far end lies on the last digit, not behind it.
int TPageCoordinatesInputBox::Inicio(int field) const {
    const bool rtl = engine && engine->skin.rtl;
    const int ancho = txtValue[field] ? txtValue[field]->maxLength : 0;
    return rtl ? std::max(0, ancho - 1) : 0;
}

int TPageCoordinatesInputBox::Final(int field) const {
    const bool rtl = engine && engine->skin.rtl;
    const int ancho = txtValue[field] ? txtValue[field]->maxLength : 0;
    return rtl ? 0 : std::max(0, ancho - 1);
}

// Expects a field number from 0 to 4. The caret is set after the focus, so the place asked for
// wins over any that focusing might set.
void TPageCoordinatesInputBox::Enfoca(int field, int caret) {
    TPDAUIEngineElementTextBox* t = txtValue[field];
    if (!t) return;
    SetFocus(t, true);
    t->caret = caret;
    t->anchor = -1;
    t->RequestRepaint();
}

// Field 1 is the answer even when no part is visible, so the result is a valid field number.
int TPageCoordinatesInputBox::UltimoVisible() const {
    for (int f = 4; f > 1; --f)
        if (Visible(f)) return f;
    return 1;
}

// Moves one digit on, or at the end of a field to the start of the next visible one: from the last
// digit of field 1 to the first of field 2. Field 0 stands alone and does not lead into field 1.
void TPageCoordinatesInputBox::Adelante() {
    const int f = CampoConFoco();
    if (f < 0) return;
    TPDAUIEngineElementTextBox* t = txtValue[f];
    const int paso = engine && engine->skin.rtl ? -1 : 1;
    if (t->caret != Final(f)) {
        t->caret += paso;
        t->RequestRepaint();
    } else if (f >= 1 && f <= 3 && Visible(f + 1)) {
        Enfoca(f + 1, Inicio(f + 1));
    }
}

// The mirror of Adelante: it enters the previous field at its last digit and stops at the start of
// field 1.
void TPageCoordinatesInputBox::Atras() {
    const int f = CampoConFoco();
    if (f < 0) return;
    TPDAUIEngineElementTextBox* t = txtValue[f];
    const int paso = engine && engine->skin.rtl ? -1 : 1;
    if (t->caret != Inicio(f)) {
        t->caret -= paso;
        t->RequestRepaint();
    } else if (f >= 2 && Visible(f - 1)) {
        Enfoca(f - 1, Final(f - 1));
    }
}

// Joins the field texts with the marks that Formato looks for. In format 2 the values 40, 26, 46
// and 5 with N give "40º 26' 46.5'' N". The parts keep their filling zeros, and format 4 returns
// field 0 as it is.
std::string TPageCoordinatesInputBox::Componer(int format, const std::string (&v)[5], const std::string& h,
                                               const std::string& g) {
    switch (format) {
    case 0:
        return v[1] + "." + v[2] + g + " " + h;
    case 1:
        return v[1] + g + " " + v[2] + "." + v[3] + "' " + h;
    case 2:
        return v[1] + g + " " + v[2] + "' " + v[3] + "." + v[4] + "'' " + h;
    case 3:
        return v[1] + "." + v[2] + "gr " + h;
    default:
        return v[0];
    }
}

std::string TPageCoordinatesInputBox::Comprueba(int format, const std::string (&v)[5], const std::string& h) {
    std::string error;
    // An empty or non-numeric text counts as 0 here and passes the ranges.
    const long grados = std::strtol(v[1].c_str(), nullptr, 10), minutos = std::strtol(v[2].c_str(), nullptr, 10),
               segundos = std::strtol(v[3].c_str(), nullptr, 10);
    if ((format == 1 || format == 2) && (minutos < 0 || minutos > 59)) error = "error in minutes";
    if (format == 2 && (segundos < 0 || segundos > 59)) error = "error in seconds";
    // Later tests overwrite earlier ones, so wrong degrees are reported ahead of wrong minutes or
    // seconds. With an empty hemisphere the degrees go unchecked.
    if ((h == "N" || h == "S") && (grados < 0 || grados > 90)) error = "error in coordinates (latitud)";
    if ((h == "W" || h == "E") && (grados < 0 || grados > 180)) error = "error in coordinates (longitud)";
    return error;
}

// Derives all that depends on the fields: result, error text, OK button and arrow keys. Any change
// to a field or to the caret has to be followed by this, usually through "refreshButtons". The
// result is stored even when there is an error; OK is what holds it back.
void TPageCoordinatesInputBox::Compone() {
    const std::string h = cbbDirection ? Str(cbbDirection->value) : std::string();
    std::string v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = txtValue[i] ? Str(txtValue[i]->value) : std::string();
    const std::string r = Componer(format, v, h, Str(Traduce(*this, "{E97}")));
    errorText = Comprueba(format, v, h).c_str();
    resultText = r.c_str();
    if (lblTitle) lblTitle->label = title;
    if (lblError) {
        lblError->label = errorText;
        Muestra(lblError, !errorText.IsEmpty());
    }
    if (btnOk) btnOk->enabled = errorText.IsEmpty() ? 1 : 0;
    if (kbbKeyboardBox) {
        const int f = CampoConFoco();
        const int caret = f >= 0 ? txtValue[f]->caret : -1;
        // An arrow key is disabled where its command could not move the caret. Without a focused
        // field f is -1 and both stay enabled; the tests on f come first so that Inicio and Final
        // do not index the fields with -1.
        if (kbbKeyboardBox->leftKey) kbbKeyboardBox->leftKey->enabled = !((f == 1 || f == 0) && caret == Inicio(f));
        if (kbbKeyboardBox->rightKey)
            kbbKeyboardBox->rightKey->enabled = !((f == UltimoVisible() || f == 0) && f >= 0 && caret == Final(f));
    }
    RequestRepaint();
}

void TPageCoordinatesInputBox::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    auto refresca = [&] {
        TPDAUIEngineCommand c(this, "refreshButtons");
        OnCommand(c);
    };
    if (n == "load") {
        TPDAUIEngineElementPage::Relayout();
        if (kbbKeyboardBox && kbbKeyboardBox->backKey) kbbKeyboardBox->backKey->enabled = 0;
        refresca();
        return;
    }
    if (n == "back") {
        const int f = CampoConFoco();
        // Backspace in an empty field goes to the previous one and deletes nothing there; its
        // caret stays where it was.
        if (f >= 2 && f <= 4 && txtValue[f]->value.IsEmpty() && Visible(f - 1)) {
            Enfoca(f - 1, txtValue[f - 1]->caret);
            return;
        }
        if (f >= 0) {
            // Plays a full press and release on the text box. The flags are cleared in between so
            // that the release does not start with the results of the press.
            bool handled = false, suppressed = false;
            txtValue[f]->OnKeyDown(kTeclaRetroceso, handled, suppressed);
            handled = suppressed = false;
            txtValue[f]->OnKeyUp(kTeclaRetroceso, handled, suppressed);
        }
        refresca();
        return;
    }
    if (n == "left" || n == "right") {
        if (n == "left")
            Atras();
        else
            Adelante();
        refresca();
        return;
    }
    if (n.StartsWith("key") && n.strlen() > 3) {
        const char* digitos = n.c_str() + 3;
        char* fin = nullptr;
        const long codigo = std::strtol(digitos, &fin, 10);
        const int f = CampoConFoco();
        // The rest of the name is a decimal character code: "key49" types "1". Testing the first
        // digit rejects the signs and spaces that strtol would accept, and a number too long for a
        // long comes back above kMaxCodigo.
        if (fin && *fin == 0 && digitos[0] >= '0' && digitos[0] <= '9' && codigo > 0 && codigo <= kMaxCodigo &&
            f >= 0) {
            // Read before typing, because the key may move the caret. After a digit typed in the
            // last place the focus goes on to the next visible field.
            const bool alFinal = f >= 1 && f <= 3 && txtValue[f]->caret == Final(f);
            bool handled = false, suppressed = false;
            txtValue[f]->OnKeyChar(int(codigo), handled, suppressed);
            if (alFinal && Visible(f + 1)) Enfoca(f + 1, Inicio(f + 1));
        }
        refresca();
        return;
    }
    if (n == "refreshButtons") {
        Compone();
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        if (kbbKeyboardBox) kbbKeyboardBox->RebuildKeys();
        return;
    }
    if (n == "directionChanged") {
        // Applied again because Compone reads the combo's value, not its index.
        if (cbbDirection) cbbDirection->SetSelectedIndex(cbbDirection->GetSelectedIndex());
        refresca();
        return;
    }
    if (n == "ok") {
        // Checked here as well as through the disabled button, since the command may come by
        // another way.
        if (!errorText.IsEmpty()) {
            app.ShowMessageBox(errorText.c_str(), "", CAJA_EMPUJADA, 0, nullptr);
            return;
        }
        Close(1);
        return;
    }
    if (EsComandaScroll(n)) {
        PasaABarra(boxContainer, command);
        return;
    }
    if (n == "pageSizeChanged") {
        Relayout();
        return;
    }
    if (n == "cancel") {
        // The last composed resultText is not cleared, so the opener has to tell a cancel by the
        // 0.
        Close(0);
        return;
    }
    command.handled = 0;
}

void TPageCoordinatesInputBox::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (key == kTeclaIzquierda) {
        const int f = CampoConFoco();
        // Goes back a whole field wherever the caret stands, unlike the "left" command, which
        // first walks through the digits.
        if (f >= 2 && f <= 4 && Visible(f - 1)) {
            Enfoca(f - 1, std::max(0, txtValue[f - 1]->maxLength - 1));
            handled = true;
        }
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

DString TPageCoordinatesInputBox::GetAttribute(const char* name) {
    // Gives the result by name to an opener that knows the page just by its base class. The null
    // test must come before strcmp.
    if (name && !std::strcmp(name, "resultText")) return resultText;
    return TPDAUIEngineElementPage::GetAttribute(name);
}
