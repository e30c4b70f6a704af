// The text input page (see page_input_box.h).
#include "app/pages/dialogs/page_input_box.h"

#include <cstdlib>
#include <string>

#include "app/application/sarvik_app.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

constexpr char kPaginaPageInputBox[] = "pageInputBox";
// Both restricted number modes start from this set in TeclasPermitidas; signs and separators are
// added to it case by case.
constexpr char kDigitos[] = "1234567890";
constexpr char kFuenteGrande[] = "42";
constexpr char kFuenteUnidadesGrande[] = "38";
constexpr char kPreguntaDescartar[] = "{E318}";
// The largest Unicode code point a "key" command may type.
constexpr long kMaxCodigoInputBox = 0x10FFFF;

// Calls f on every element of the tree under element, element included, in tree order.
template <class F> void Recorre(TPDAUIEngineElement* element, F&& f) {
    if (!element) return;
    f(element);
    // Children hang from boxes alone here, so an element of another type is a leaf and ends the
    // descent.
    if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(element))
        for (int i = 0; i < box->GetChildCount(); ++i)
            Recorre(box->ChildAt(i), f);
}

// False for a null c_str. Callers pass a real character: strchr with '\0' would match the
// terminator of a non-null string.
bool Contiene(const DString& text, char c) {
    const char* s = text.c_str();
    return s && std::strchr(s, c) != nullptr;
}

} // namespace

TPageInputBox::TPageInputBox(TSarvikApp& app, const DString& title, const DString& message, const DString& initial,
                             const DString& units, TPDAUIEngineElement* source, int flags, bool selectInitial,
                             bool closeAll, const TFuncEvent* next)
    : TPaginaDialogo(kPaginaPageInputBox), app(app), title(title), message(message), initialText(initial), units(units),
      flags(flags), selectInitial(selectInitial), closeAll(closeAll), source(source) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
    if (next) continuation.Copia(next);
    // The page, id and name are copied while the source is known to exist. Later calls may find it
    // destroyed, and Fuente then works from these copies without reading through the source
    // pointer.
    if (source) {
        sourcePage = source->page ? source->GetPage() : nullptr;
        sourceId = source->id;
        sourceName = source->name;
    }
}

TPageInputBox::~TPageInputBox() = default;

// Finds the box to write back to, at the moment of the call. The page must still be on the
// engine's stack before its tree is walked, and the stored source is compared by address alone, so
// a destroyed element is not dereferenced. If the source is not in the tree, the first element
// with its name stands in for it, provided that element is a text box. Callers must accept null
// and should not keep the result across page changes.
TPDAUIEngineElementTextBox* TPageInputBox::Fuente() {
    if (!source || !sourcePage || !engine || engine->pages.Busca(sourcePage) < 0) return nullptr;
    bool vivo = false;
    TPDAUIEngineElementTextBox* sucesor = nullptr;
    Recorre(sourcePage, [&](TPDAUIEngineElement* e) {
        vivo = vivo || e == source;
        if (!sucesor && !sourceName.IsEmpty() && e->name == sourceName)
            sucesor = dynamic_cast<TPDAUIEngineElementTextBox*>(e);
    });
    // Text typed for a row the page has rebuilt goes to the row's new text box rather than nowhere.
    return vivo ? dynamic_cast<TPDAUIEngineElementTextBox*>(source) : sucesor;
}

// Works from the position of the caret as well as the text, so RefrescaTeclas must ask again after
// a caret move. In kModoNumerosSimbolos, "12" with the caret at 2 gives the digits plus ".,"; with
// the caret at 0 it gives the digits plus "-"; "1.5" with the caret at 3 gives the digits alone.
DString TPageInputBox::TeclasPermitidas(int mode, const DString& text, int caret) {
    DString keys;
    if (mode == kModoNumerosSimbolos) {
        keys = kDigitos;
        // One separator per number: a point already present rules out the comma too, and neither
        // may open the text.
        if (caret > 0 && !Contiene(text, '.') && !Contiene(text, ',')) keys << ".,";
        // A minus can go in at the very start and once, so "-5" with the caret at 0 offers digits
        // alone.
        if (caret == 0 && !Contiene(text, '-')) keys << "-";
    } else if (mode == kModoNumericoGrande) {
        keys = kDigitos;
        keys << ".";
    }
    return keys;
}

bool TPageInputBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                         const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A load from a node or a stream goes to the base class and returns, so none of the set-up
    // below runs for it.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageInputBox);
    // Fills the element members by their names in the page. The code below tests them before use,
    // and new code should do the same.
    Enlaza({
        {"imgIcon", imgIcon},
        {"lblTitle", lblTitle},
        {"lblMessage", lblMessage},
        {"lblUnits", lblUnits},
        {"kbbKeyboardBox", kbbKeyboardBox},
        {"txtValue", txtValue},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxContainer", boxContainer},
    });
    AnyadeHerramientas(
        {
            {&btnCancel, "{B1}", "cancel", "commonCancel"},
            {&btnOk, "{B0}", "ok", "commonOKgreen"},
            {&btnCopy, "", "copy", "commonCopy"},
            {&btnPaste, "", "paste", "commonPaste"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    // The setting hides the two buttons but not the function: OnCommand still carries out "copy"
    // and "paste" when they arrive.
    const bool copiaPega = bool(Config().UIKeyboardCopyPasteButtons);
    Muestra(btnCopy, copiaPega);
    Muestra(btnPaste, copiaPega);

    if (lblTitle) lblTitle->label = title.IsEmpty() ? Traduce(*this, "{E1}") : title;
    if (lblMessage) lblMessage->label = message;

    TPDAUIEngineElementTextBox* fuente = Fuente();
    if (txtValue) {
        // These names are the link to OnCommand: the box reports edits and caret moves through the
        // first two, and its own command is the same "ok" as the button's, so both end in Acepta.
        // Rename them in both places.
        txtValue->onCommandValueChanged = "textboxchanged";
        txtValue->onCommandCursorChanged = "textboxcursorchanged";
        txtValue->onCommand = "ok";
        txtValue->noCommitOnFocusLoss = 1;
        txtValue->showVirtualKeyboardOnlyOnClick = 0;
        // Text already typed wins over the initial text, so a further Load does not throw the
        // user's edit away.
        txtValue->value = edited ? editedText : initialText;
        const int largo = txtValue->value.c_str() ? int(std::strlen(txtValue->value.c_str())) : 0;
        txtValue->caret = largo;
        // An anchor of 0 with the caret at the end selects the whole initial text; -1 stands for
        // no selection. After an edit nothing is preselected.
        txtValue->anchor = selectInitial && !edited ? 0 : -1;
        if (fuente) {
            txtValue->onlyAllowAppend = fuente->onlyAllowAppend;
            txtValue->onlyAcceptKeyCharNumbers = fuente->onlyAcceptKeyCharNumbers;
            // Continues where the caret stood in the source, held within this text: a source caret
            // of 9 over 4 bytes becomes 4. With selectInitial the caret stays at the end, as the
            // selection needs it there.
            if (!edited && !selectInitial) txtValue->caret = fuente->caret < largo ? fuente->caret : largo;
        }
    }
    if (fuente && !fuente->id.IsEmpty() && sourcePage) {
        // The last label "for" the source names it; its colons read as blanks.
        Recorre(sourcePage, [&](TPDAUIEngineElement* e) {
            if (e->typeName != "label" || e->GetAttribute("for") != fuente->id) return;
            std::string t = Traduce(*this, e->label.c_str()).c_str();
            for (char& c : t)
                if (c == ':') c = ' ';
            if (lblTitle) lblTitle->label = t.c_str();
        });
    }
    const bool conMensaje = !message.IsEmpty();
    Muestra(imgIcon, conMensaje);
    Muestra(lblMessage, conMensaje);
    // The on-screen keyboard gives way when the engine reports a hardware one.
    if (kbbKeyboardBox) kbbKeyboardBox->visible = engine && engine->HasHardwareKeyboard() ? 0 : 1;

    const int modo = flags & kMascaraModo;
    if (kbbKeyboardBox) {
        if (modo == kModoLetras) {
            kbbKeyboardBox->ShowLetterKeys();
        } else if (modo == kModoNumerosSimbolos) {
            int elegido = -1;
            // This loop runs to the end, so the last layout starting with "!" wins. The fallback
            // below stops at the first one starting with "#". With "#1", "!a", "!b" the choice is
            // index 2; with "#1", "#2" it is index 0. If neither kind exists, the layout is left
            // alone.
            for (int i = 0; i < kbbKeyboardBox->layouts.Count(); ++i)
                if (kbbKeyboardBox->layouts[i]->StartsWith("!")) elegido = i;
            if (elegido < 0)
                for (int i = 0; i < kbbKeyboardBox->layouts.Count() && elegido < 0; ++i)
                    if (kbbKeyboardBox->layouts[i]->StartsWith("#")) elegido = i;
            if (elegido >= 0) kbbKeyboardBox->ShowLayout(elegido);
        } else if (modo == kModoNumerico || modo == kModoNumericoGrande) {
            kbbKeyboardBox->ShowNumericKeys();
        }
    }
    if (txtValue) {
        // Comes after the copy from the source box and can only add the restriction: in
        // kModoLetras the source's own setting stands.
        if (modo >= kModoNumerosSimbolos && modo <= kModoNumericoGrande) txtValue->onlyAcceptKeyCharNumbers = 1;
        if (modo == kModoNumericoGrande) {
            txtValue->SetExcludedCharacters("-");
            txtValue->SetAttribute("fontSize", kFuenteGrande);
            if (lblUnits) lblUnits->SetAttribute("fontSize", kFuenteUnidadesGrande);
        }
        // The option bits switch these properties on but do not clear them, so an append-only
        // source stays append-only without the flag.
        if (flags & kSoloAnyadir) txtValue->onlyAllowAppend = 1;
        if (flags & kAlFinal) txtValue->insertAtEnd = 1;
    }
    // In this mode the message takes the place of the title and its own label is hidden. It must
    // follow the label search above, which also writes the title.
    if (modo == kModoNumericoGrande) {
        if (lblTitle && conMensaje) lblTitle->label = message;
        Muestra(lblMessage, false);
    }
    // Has to be read before the next line, which cuts flags down to the mode. From then on this
    // option lives in askBeforeDiscard.
    if (flags & kNuncaPregunta) askBeforeDiscard = false;
    flags = modo;
    if (lblUnits && !units.IsEmpty()) {
        lblUnits->label = units;
        lblUnits->visible = 1;
    }
    return loaded;
}

// Without a text box, the last remembered edit or else the initial text is the answer, so Acepta
// and Cancela still have something to return.
DString TPageInputBox::TextoActual() const {
    if (txtValue) return txtValue->value;
    return edited ? editedText : initialText;
}

// Keeps text, caret and selection together in the page, from where Load and the "load" command put
// them back.
void TPageInputBox::Recuerda() {
    if (!txtValue) return;
    editedText = txtValue->value;
    caret = txtValue->caret;
    anchor = txtValue->anchor;
}

// Brings the keys in line with the text box. The three movement keys are first enabled and then
// switched off as the caret requires, so no state lingers from the previous position. In empty
// text both arrows and the back key end up disabled.
void TPageInputBox::RefrescaTeclas() {
    if (!kbbKeyboardBox || !txtValue) return;
    const int largo = txtValue->value.c_str() ? int(std::strlen(txtValue->value.c_str())) : 0;
    const bool rtl = engine && engine->skin.rtl;
    // Under a right-to-left skin the right key leads to the start of the text, so the limits are
    // tied to direction in the text and not to the side of the key.
    TPDAUIEngineElement* haciaInicio = rtl ? kbbKeyboardBox->rightKey : kbbKeyboardBox->leftKey;
    TPDAUIEngineElement* haciaFinal = rtl ? kbbKeyboardBox->leftKey : kbbKeyboardBox->rightKey;
    for (TPDAUIEngineElement* k : {static_cast<TPDAUIEngineElement*>(kbbKeyboardBox->backKey), haciaInicio, haciaFinal})
        if (k) k->enabled = 1;
    if (txtValue->caret <= 0) {
        if (kbbKeyboardBox->backKey) kbbKeyboardBox->backKey->enabled = 0;
        if (haciaInicio) haciaInicio->enabled = 0;
    }
    if (txtValue->caret >= largo && haciaFinal) haciaFinal->enabled = 0;
    if (btnCopy) btnCopy->enabled = txtValue->HasSelection() ? 1 : 0;
    if (btnPaste) btnPaste->enabled = 1;
    const DString keys = TeclasPermitidas(flags & kMascaraModo, txtValue->value, txtValue->caret);
    // An empty set means the mode has no restriction, and passing it on would change keys that
    // should stay as they are.
    if (!keys.IsEmpty()) kbbKeyboardBox->SetEnabledKeys(keys);
    RequestRepaint();
}

void TPageInputBox::Escribe(uint32_t code) {
    if (!txtValue) return;
    bool handled = false, suppressed = false;
    if (code > 0xFFFF) {
        // Beyond the basic plane the text box takes the character as its two UTF-16 halves.
        const uint32_t v = code - 0x10000;
        // The upper ten bits go first, then the lower ten. U+1F600 less 0x10000 is 0xF600, which
        // gives 0xD83D here and 0xDE00 below.
        txtValue->OnKeyChar(int(0xD800 + (v >> 10)), handled, suppressed);
        // Both flags are outputs of the first half and are cleared so that the second starts as a
        // fresh key.
        handled = suppressed = false;
        txtValue->OnKeyChar(int(0xDC00 + (v & 0x3FF)), handled, suppressed);
    } else {
        txtValue->OnKeyChar(int(code), handled, suppressed);
    }
}

// Sends the press and the release as a pair, so the text box sees a complete keystroke from one
// command.
void TPageInputBox::Tecla(int key) {
    if (!txtValue) return;
    bool handled = false, suppressed = false;
    txtValue->OnKeyDown(key, handled, suppressed);
    handled = suppressed = false;
    txtValue->OnKeyUp(key, handled, suppressed);
}

void TPageInputBox::Responde(int code, const DString& text) {
    // Editing another page's text box answers no engine request: an answer would end whatever request the
    // engine has waiting (an open file chooser's, for one) with this text.
    if (source) return;
    // The code is 1 from Acepta and 0 from both ways of cancelling; the current text goes along in
    // either case.
    ServiciosDialogos().endInputText(app, code, text.c_str(), &continuation);
}

void TPageInputBox::Acepta() {
    // Set before anything is answered, because an opener that receives the reply command may read
    // it from this page.
    resultText = TextoActual();
    Responde(1, resultText);
    // Looked up again now, since the source's page may have changed while this one was open. If
    // nothing is found for a given source, the text is not written back and the page still closes.
    if (TPDAUIEngineElementTextBox* fuente = Fuente()) {
        fuente->SetValue(resultText, txtValue ? txtValue->caret : 0, false);
        if (!fuente->onCommand.IsEmpty()) fuente->RaiseCommand(fuente->onCommand.c_str(), 0, 0, false, 0);
    } else if (!source && !closeCommand.name.IsEmpty() && closeCommand.sender) {
        TPDAUIEngineElement* opener = closeCommand.sender;
        // The opener must see this page as the sender to reach its result, so the opener's own
        // pointer is saved first. The reply is a copy, and changes the opener makes to it do not
        // reach closeCommand.
        closeCommand.sender = this;
        result = 1;
        TPDAUIEngineCommand reply = closeCommand;
        reply.result = 1;
        opener->OnCommand(reply);
    }
    // Replaces the normal close: the engine closes the pages above index 0 in one call instead of
    // this page alone.
    if (closeAll && engine) {
        engine->ClosePagesAbove(0, "");
    } else {
        Close(1);
    }
}

// Asks first if the text was edited, is not empty and the question is not switched off. Text the
// user has emptied is dropped without asking.
void TPageInputBox::Cancela() {
    const DString texto = TextoActual();
    if (edited && !texto.IsEmpty() && askBeforeDiscard) {
        TPDAUIEngineCommand pregunta(nullptr, "showCancelAdvice");
        OnCommand(pregunta);
        // The page stays open with nothing answered yet; the cancel is completed by
        // "showCancelAdviceEnd" if the user confirms.
        return;
    }
    Responde(0, texto);
    Close(0);
}

// Each case returns once it has handled its command, and names not matched here fall through to
// the common dialog handling at the end.
void TPageInputBox::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        if (txtValue) {
            txtValue->showKeyboardOnFocus = 1;
            SetFocus(txtValue, true);
            if (edited) {
                const int largo = txtValue->value.c_str() ? int(std::strlen(txtValue->value.c_str())) : 0;
                // The remembered positions are checked against the present length. Over 5 bytes, a
                // caret of 7 goes to 5, while an anchor of 7 drops the selection.
                txtValue->caret = caret >= 0 && caret <= largo ? caret : largo;
                txtValue->anchor = anchor >= -1 && anchor <= largo ? anchor : -1;
            }
        }
        RefrescaTeclas();
        return;
    }
    if (n == "textboxchanged") {
        edited = true;
        Recuerda();
        return;
    }
    // A caret move is not an edit, so edited stays as it was, but the permitted keys depend on the
    // position and are worked out again.
    if (n == "textboxcursorchanged") {
        if (txtValue) {
            caret = txtValue->caret;
            anchor = txtValue->anchor;
        }
        RefrescaTeclas();
        return;
    }
    // This pair goes through the keyboard box, press and release separately, whereas "back" below
    // sends a whole keystroke straight to the text box.
    if (n == "btnBackPressed") {
        if (kbbKeyboardBox) {
            TPDAUIEngineCommand back(nullptr, "back");
            kbbKeyboardBox->OnCommand(back);
        }
        edited = true;
        Recuerda();
        return;
    }
    if (n == "btnBackUnpressed") {
        if (kbbKeyboardBox) {
            TPDAUIEngineCommand unkey(nullptr, "unkey");
            kbbKeyboardBox->OnCommand(unkey);
        }
        return;
    }
    // The prefix test takes every command name beginning with "key" that reaches it, so a new
    // command with such a name must be handled above.
    if (n == "space" || n == "back" || n.StartsWith("key")) {
        if (n == "space") {
            Escribe(' ');
        } else if (n == "back") {
            Tecla(TPDAUIEngineElementTextBox::kKeyBackspace);
        } else {
            // The decimal code after "key"; anything but a whole number from 1 to the last code point types
            // nothing.
            const char* digits = n.c_str() + 3;
            char* end = nullptr;
            // strtol reports overflow through errno but does not clear it on success, so an old
            // error would make a good code fail.
            errno = 0;
            // Requiring a digit first shuts out the blanks and signs strtol would skip, and leaves
            // end null for them. "key65" types 'A'; "key+65" stops here, and "key65x" fails below
            // because end points at the 'x'.
            const long code = *digits >= '0' && *digits <= '9' ? std::strtol(digits, &end, 10) : 0;
            if (errno == 0 && end && *end == '\0' && code > 0 && code <= kMaxCodigoInputBox) Escribe(uint32_t(code));
        }
        RefrescaTeclas();
        edited = true;
        Recuerda();
        return;
    }
    if (n == "left" || n == "right") {
        Tecla(n == "left" ? TPDAUIEngineElementTextBox::kKeyLeft : TPDAUIEngineElementTextBox::kKeyRight);
        RefrescaTeclas();
        return;
    }
    if (n == "copy") {
        if (txtValue) txtValue->Copy();
        return;
    }
    if (n == "paste") {
        if (txtValue) txtValue->Paste();
        return;
    }
    if (n == "refreshkeys") {
        RefrescaTeclas();
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        if (kbbKeyboardBox) kbbKeyboardBox->RebuildKeys();
        return;
    }
    if (n == "ok") {
        Acepta();
        return;
    }
    if (n == "cancel") {
        Cancela();
        return;
    }
    // The question does not give its answer here: it comes back later as "showCancelAdviceEnd",
    // with the message box as sender.
    if (n == "showCancelAdvice") {
        const DString pregunta = Traduce(*this, kPreguntaDescartar);
        app.ShowMessageBox(pregunta.c_str(), "", CAJA_EMPUJADA_SI_NO, 0, nullptr, "showCancelAdviceEnd");
        return;
    }
    if (n == "showCancelAdviceEnd") {
        auto* caja = dynamic_cast<TPageMessageBox*>(command.sender);
        // Discards on a clear yes. Another button, or a sender that is not a message box, leaves
        // the page open with its text.
        if (caja && caja->button == TPageMessageBox::kSi) {
            Responde(0, TextoActual());
            Close(0);
        }
        return;
    }
    // Receives boxContainer along with the command, for what the dialogs handle in common.
    OnCommandDialogo(*this, boxContainer, command);
}
