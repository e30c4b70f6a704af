// The time input page and its duration reader (see page_time_input.h).
#include "app/pages/dialogs/page_time_input.h"

#include <cstring>
#include <vector>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"

namespace {

// Turns a starting duration into three box texts, lets the user edit them, and sends the composed
// value back once. Load splits the value and fills the boxes. Key commands then edit the focused
// box or move the caret through Tecla and Enfoca, and end in Refresh, which composes the value
// again, checks it and sets which keys and buttons are enabled. Responde sends whatever Refresh
// composed last, so Refresh has to run before it, as "ok" and "cancel" both do.
constexpr char kPaginaPageTimeInput[] = "pageTimeInputBox";
constexpr int kMaxMinutos = 59, kMaxSegundos = 59;
constexpr char kErrorMinutos[] = "error in minutes", kErrorSegundos[] = "error in seconds";
constexpr char kPrefijoTecla[] = "key";
constexpr int kTeclaRetrocesoTimeInput = 8, kTeclaIzquierdaTimeInput = 37;

// The leading decimal digits of a text as a number, saturating far above any valid value.
long Numero(const std::string& text) {
    // Reading stops at the first byte that is not a digit, so "12-5" gives 12 and an empty text
    // gives 0.
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Growth stops once n reaches a million, so the largest result is 9999999 and a long run
        // of digits cannot overflow.
        if (n < 1000000) n = n * 10 + (c - '0');
    }
    return n;
}

// Empty parts are dropped, so the number of parts can differ from the number of colons plus one:
// "1::30" gives two parts, ":1:02:03" gives three. A null value gives none.
std::vector<std::string> Partes(const char* value) {
    // Consecutive separators and a separator at the start make no empty part.
    std::vector<std::string> partes;
    std::string actual;
    for (const char* c = value ? value : ""; *c; ++c) {
        if (*c == ':') {
            if (!actual.empty()) partes.push_back(actual);
            actual.clear();
        } else {
            actual += *c;
        }
    }
    if (!actual.empty()) partes.push_back(actual);
    return partes;
}

} // namespace

// The parts are input as well as output: the caller fills them with fallback texts, which stay in
// place unless the value has exactly three parts.
void LeeDuracion(const char* value, const int maxLength[3], std::string parts[3]) {
    const std::vector<std::string> partes = Partes(value);
    if (partes.size() == 3)
        for (int i = 0; i < 3; ++i)
            parts[i] = partes[size_t(i)];
    // The cut keeps the left end: with a length of 2, "123" becomes "12".
    for (int i = 0; i < 3; ++i)
        if (maxLength[i] > 0 && parts[i].size() > size_t(maxLength[i])) parts[i].resize(size_t(maxLength[i]));
    std::string& h = parts[0];
    // Each "-" becomes a "0" and the first character then becomes the sign, so "--5" goes through
    // "005" to "-05". The length does not change, so the cut made above still holds.
    const bool negativo = h.find('-') != std::string::npos;
    for (char& c : h)
        if (c == '-') c = '0';
    if (h.empty()) h = "0";
    if (negativo) h[0] = '-';
    // The loop starts at 1 because the hours are not padded. With a length of 2, "5" becomes "05"
    // and an empty part becomes "00".
    for (int i = 1; i < 3; ++i)
        if (maxLength[i] > 0 && parts[i].size() < size_t(maxLength[i]))
            parts[i].insert(0, size_t(maxLength[i]) - parts[i].size(), '0');
}

// The order of the tests decides which error is reported: minutes "75" with seconds "80" give the
// seconds error. An empty part counts as 0 and passes.
std::string ErrorDuracion(const std::string& minutes, const std::string& seconds) {
    if (Numero(seconds) > kMaxSegundos) return kErrorSegundos;
    if (Numero(minutes) > kMaxMinutos) return kErrorMinutos;
    return std::string();
}

TPageTimeInputBox::TPageTimeInputBox(TSarvikApp& app, const DString&, const DString& title, const DString& value)
    : TPaginaDialogo(kPaginaPageTimeInput), app(app), title(title), value(value) {}

TPageTimeInputBox::~TPageTimeInputBox() = default;

bool TPageTimeInputBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                             const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class does the loading and none of the set-up below runs,
    // so the other methods cannot count on that set-up.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageTimeInput);
    Enlaza({
        {"lblTitle", lblTitle},
        {"txtValue1", txtValue[0]},
        {"txtValue2", txtValue[1]},
        {"txtValue3", txtValue[2]},
        {"lblUnit1", lblUnit1},
        {"lblUnit2", lblUnit2},
        {"lblUnit3", lblUnit3},
        {"lblMessage", lblMessage},
        {"kbbKeyboardBox", kbbKeyboardBox},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "{B1}", "cancel", "commonCancel"},
            {&btnOk, "{B0}", "ok", "commonOKgreen"},
        },
        usercontrolBottomBar);
    // These two tools are inert: they have no id, send no command and are disabled.
    for (int i = 0; i < 2; ++i) {
        TPDAUIEngineElement* hueco = AnyadeHerramienta(*this, usercontrolBottomBar, "", "", nullptr);
        if (!hueco) continue;
        hueco->id = "";
        hueco->onCommand = "";
        // A blank, not an empty text: a button without text or image shows the missing-image mark.
        hueco->label = " ";
        hueco->enabled = 0;
    }
    // The boxes' own texts and lengths must be read before LeeDuracion, which falls back on them,
    // and before the loop that overwrites them. A missing box keeps length 0, so its part is
    // neither cut nor padded.
    std::string partes[3];
    int largos[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!txtValue[i]) continue;
        partes[i] = txtValue[i]->value.c_str();
        largos[i] = txtValue[i]->maxLength;
    }
    LeeDuracion(value.c_str(), largos, partes);
    for (int i = 0; i < 3; ++i) {
        if (!txtValue[i]) continue;
        txtValue[i]->value = partes[i].c_str();
        txtValue[i]->caret = 0;
        txtValue[i]->showVirtualKeyboardOnlyOnClick = 0;
    }
    if (kbbKeyboardBox) {
        kbbKeyboardBox->ShowNumericKeys();
        // OnCommand tests typed codes against this same string, so the enabled keys and the
        // accepted characters stay in step.
        kbbKeyboardBox->SetEnabledKeys(kTeclas);
        kbbKeyboardBox->visible = engine && engine->HasHardwareKeyboard() ? 0 : 1;
    }
    if (lblMessage) lblMessage->label = "";
    return loaded;
}

// An index outside 0 to 2 gives false, so callers can pass f - 1 or f + 1 without a range test of
// their own.
bool TPageTimeInputBox::Visible(int box) const {
    return box >= 0 && box < 3 && txtValue[box] && txtValue[box]->visible;
}

// The null test matters: without it, a page with no focus would match a missing box, since both
// pointers are null.
int TPageTimeInputBox::Enfocada() const {
    for (int i = 0; i < 3; ++i)
        if (txtValue[i] && focused == txtValue[i]) return i;
    return -1;
}

// A hidden or missing box leaves focus and caret as they were. The caret is held between 0 and the
// text's length, so a caller may ask for the last position of a box that holds fewer characters.
void TPageTimeInputBox::Enfoca(int box, int caret) {
    if (!Visible(box)) return;
    SetFocus(txtValue[box], true);
    const int largo = int(std::strlen(txtValue[box]->value.c_str()));
    txtValue[box]->caret = caret < 0 ? 0 : caret > largo ? largo : caret;
    txtValue[box]->RequestRepaint();
}

// Edits the text at the caret but checks nothing, so the caller has to refresh afterwards. In "12"
// with the caret at 0, typing 5 gives "52" with the caret at 1; backspace at 1 gives "2" with the
// caret at 0.
void TPageTimeInputBox::Tecla(TPDAUIEngineElementTextBox* box, int key) {
    if (!box) return;
    std::string texto = box->value.c_str();
    int caret = box->caret < 0 ? 0 : box->caret > int(texto.size()) ? int(texto.size()) : box->caret;
    if (key == kTeclaRetrocesoTimeInput) {
        if (caret > 0) {
            texto.erase(size_t(caret - 1), 1);
            --caret;
        }
    } else if (caret < int(texto.size())) {
        // The boxes are fixed-width fields: typing replaces the character under the caret.
        texto[size_t(caret)] = char(key);
        // Past the end of the text a character is appended while the box has room; a full box
        // ignores it. A maxLength of 0 or less means no limit.
        ++caret;
    } else if (box->maxLength <= 0 || int(texto.size()) < box->maxLength) {
        texto += char(key);
        ++caret;
    }
    box->value = texto.c_str();
    box->caret = caret;
    box->RequestRepaint();
}

void TPageTimeInputBox::Refresh() {
    std::string partes[3];
    for (int i = 0; i < 3; ++i)
        if (txtValue[i]) partes[i] = txtValue[i]->value.c_str();
    composedValue = (partes[0] + ":" + partes[1] + ":" + partes[2]).c_str();
    error = ErrorDuracion(partes[1], partes[2]).c_str();
    if (lblTitle) {
        // The label is rebuilt from the stored title, so an earlier error text does not pile up or
        // linger.
        DString t = title;
        if (!error.IsEmpty()) t << " (" << error.c_str() << ")";
        lblTitle->label = t;
        lblTitle->RequestRelayout();
    }
    if (btnOk) btnOk->enabled = error.IsEmpty() ? 1 : 0;
    if (kbbKeyboardBox) {
        TPDAUIEngineElement* izquierda = kbbKeyboardBox->leftKey;
        TPDAUIEngineElement* derecha = kbbKeyboardBox->rightKey;
        TPDAUIEngineElement* atras = kbbKeyboardBox->backKey;
        // Both arrows are enabled first because the tests below can only disable them.
        if (izquierda) izquierda->enabled = 1;
        if (derecha) derecha->enabled = 1;
        const int f = Enfocada();
        // The last visible box, not box 2, marks the end of the field, so hiding the seconds moves
        // the right arrow's limit to the minutes.
        int ultima = -1;
        for (int i = 0; i < 3; ++i)
            if (Visible(i)) ultima = i;
        if (f == 0 && txtValue[0]->caret == 0 && izquierda) izquierda->enabled = 0;
        if (f >= 0 && f == ultima && txtValue[f]->caret >= txtValue[f]->maxLength - 1 && derecha) derecha->enabled = 0;
        if (f >= 0) {
            TPDAUIEngineElementTextBox* t = txtValue[f];
            const int largo = int(std::strlen(t->value.c_str()));
            // At caret 0 the back key still works in an empty box after the first, because "back"
            // then moves to the box before it.
            if (atras) atras->enabled = t->caret > 0 || (f > 0 && largo == 0) ? 1 : 0;
            if (t->caret <= 0 && f == 0 && izquierda) izquierda->enabled = 0;
            if (t->caret >= largo && f == ultima && derecha) derecha->enabled = 0;
        }
    }
    RequestRepaint();
}

// The flag is set before the call, so a second "ok" or "cancel", even one arriving from inside
// endInputText, sends nothing more.
void TPageTimeInputBox::Responde(int accepted) {
    if (answered) return;
    answered = true;
    ServiciosDialogos().endInputText(app, accepted, composedValue.c_str(), nullptr);
}

void TPageTimeInputBox::OnKeyDown(int key, bool& handled, bool& suppressed) {
    const int f = Enfocada();
    if (key == kTeclaIzquierdaTimeInput && (f == 1 || f == 2)) {
        Enfoca(f - 1, txtValue[f - 1]->maxLength - 1);
        TPDAUIEngineCommand refresca(this, "refreshButtons");
        OnCommand(refresca);
        handled = true;
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

void TPageTimeInputBox::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    const int f = Enfocada();
    // The focused box is read once, before any command moves the focus. After Enfoca, f and caja
    // still mean the old box.
    TPDAUIEngineElementTextBox* caja = f >= 0 ? txtValue[f] : nullptr;
    auto refresca = [&] {
        TPDAUIEngineCommand r(this, "refreshButtons");
        OnCommand(r);
    };
    if (n == "load") {
        // Refresh sets the back key only when a box has the focus, so it is disabled here in case
        // the hours box cannot take it.
        if (kbbKeyboardBox && kbbKeyboardBox->backKey) kbbKeyboardBox->backKey->enabled = 0;
        Enfoca(0, 0);
        refresca();
        return;
    }
    if (n == "back") {
        // Leaving an empty box deletes nothing: the caret goes to the end of the previous box, and
        // the next "back" erases there.
        const bool vacia = caja && caja->value.IsEmpty();
        if (vacia && f > 0 && Visible(f - 1)) {
            Enfoca(f - 1, int(std::strlen(txtValue[f - 1]->value.c_str())));
        } else {
            Tecla(caja, kTeclaRetrocesoTimeInput);
        }
        refresca();
        return;
    }
    if (n == "left") {
        if (caja) {
            if (caja->caret > 0)
                Enfoca(f, caja->caret - 1);
            else if (f > 0)
                Enfoca(f - 1, txtValue[f - 1]->maxLength - 1);
        }
        refresca();
        return;
    }
    if (n == "right") {
        if (caja) {
            // The caret normally stops on the last character, not after it, because typing
            // overwrites. With a length of 2, "right" at position 1 goes to the start of the next
            // box.
            const int ultimaPos = caja->maxLength - 1;
            if (caja->caret >= ultimaPos && f < 2 && Visible(f + 1))
                Enfoca(f + 1, 0);
            else if (caja->caret < ultimaPos)
                Enfoca(f, caja->caret + 1);
        }
        refresca();
        return;
    }
    if (n == "refreshButtons") {
        Refresh();
        return;
    }
    if (n.StartsWith(kPrefijoTecla) && size_t(n.strlen()) > std::strlen(kPrefijoTecla)) {
        // Only the keyboard's own characters are typed; any other code is nothing.
        const char* digitos = n.c_str() + std::strlen(kPrefijoTecla);
        long codigo = 0;
        bool valido = *digitos != '\0';
        for (const char* d = digitos; *d && valido; ++d) {
            // The bound is tested before multiplying, so a long code ends the loop before it can
            // overflow.
            valido = *d >= '0' && *d <= '9' && codigo < 1000;
            codigo = codigo * 10 + (*d - '0');
        }
        // Code 0 has to be ruled out because strchr would find the string's terminating zero.
        // "key53" types a 5.
        if (valido && codigo > 0 && codigo < 128 && std::strchr(kTeclas, int(codigo)) && caja) {
            // The position is tested before Tecla moves the caret. Typing over the second digit of
            // "00" in the hours then continues at the start of the minutes.
            const bool enUltima = caja->caret >= caja->maxLength - 1 && caja->maxLength > 0;
            Tecla(caja, int(codigo));
            if (enUltima && f < 2 && Visible(f + 1)) Enfoca(f + 1, 0);
        }
        refresca();
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        if (kbbKeyboardBox) kbbKeyboardBox->RebuildKeys();
        return;
    }
    if (n == "ok") {
        // The value is checked again here rather than relying on the button being disabled. On an
        // error the page stays open and the question stays unanswered.
        Refresh();
        if (!error.IsEmpty()) {
            app.MuestraPagina(CreaPagina(app, "TPageMessageBox", ArgsCajaMensaje(0, error.c_str())), nullptr, nullptr,
                              false, false);
            return;
        }
        Responde(1);
        Close(1);
        return;
    }
    if (n == "cancel") {
        // The engine's question does not stay pending: it hears the value as it stands, not accepted.
        Refresh();
        Responde(0);
        Close(0);
        return;
    }
    command.handled = 0;
}
