// The save-files page (see page_input_save_files.h).
#include "app/pages/dialogs/page_input_save_files.h"

#include "app/application/sarvik_app.h"
#include "app/elements/check_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "model/dataset/data_set.h"
#include "model/elements/element.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Lets the user pick which unsaved objects to write before a follow-up command runs. The "load"
// command fills the list from the data set, and the answer buttons come back through OnCommand:
// "yes" writes the ticked entries, "no" writes none, and "cancel" closes with 0 and runs nothing.
// The vector objects links listing to saving, because it pairs each object with the name and check
// box shown for it. Both "yes" and "no" compare that vector with a fresh query before the
// follow-up may run, and build the list again if something new turned up.
constexpr char kPaginaPageInputSaveFiles[] = "pageInputSaveFiles";
// The notice of what a save wrote: {H328} takes the files' paths in its "%s", under the title {H1459}; a
// non-modal information box that goes by itself after a few seconds.
constexpr char kTextoGuardados[] = "{H328}";
constexpr char kTituloGuardados[] = "{H1459}";
constexpr int kSegundosAvisoGuardados = 4;

// The tests on c_str() turn a null pointer into an empty string, because building a std::string
// from null is undefined.
std::string NombreDe(const TElementoGPS* e) {
    DString nombre;
    e->Nom__Elemento(nombre);
    return nombre.c_str() ? nombre.c_str() : "";
}

} // namespace

TPageInputSaveFiles::TPageInputSaveFiles(TSarvikApp& app, int mode, const DString& title, const DString& message)
    : TPaginaDialogo(kPaginaPageInputSaveFiles), app(app), mode(mode), title(title), message(message) {
    objects.reserve(10);
}

TPageInputSaveFiles::~TPageInputSaveFiles() = default;

bool TPageInputSaveFiles::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class does the loading, and neither the element pointers
    // nor the bottom-bar buttons are set up here.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageInputSaveFiles);
    Enlaza({
        {"imgIcon", imgIcon},
        {"lblTitle", lblTitle},
        {"lblMessage", lblMessage},
        {"boxOptions", boxOptions},
        {"chkTemplate", chkTemplate},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxBody", boxBody},
    });
    // Enlaza has to run first: usercontrolBottomBar is read for this call, and on a first load it
    // would still be null. The third text of each row is the command name that comes back to
    // OnCommand.
    AnyadeHerramientas(
        {
            {&btnCancel, "{B1}", "cancel", "commonGoBack"},
            {&btnNo, "{B8}", "no", "commonCancel"},
            {&btnYes, "{K212}", "yes", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    return loaded;
}

// Builds the entries and their check boxes from nothing, so it can run again whenever the list is
// out of date. A second run ticks every box anew, so earlier unticking is lost.
void TPageInputSaveFiles::Lista() {
    objects.clear();
    Muestra(chkTemplate, false);
    if (lblTitle && !title.IsEmpty()) lblTitle->label = title;
    if (lblMessage && !message.IsEmpty()) lblMessage->label = message;
    Muestra(btnCancel, mode == kGuardarYSalir);
    auto* opciones = dynamic_cast<TPDAUIEngineElementBox*>(boxOptions);
    // The entries were cleared above, so none still points at a check box removed here.
    if (opciones) opciones->RemoveAllChildren();
    TDatos_Orvandal* datos = ServiciosDialogos().datos(app);
    if (datos) {
        // Must come before the query, otherwise the user would be asked about objects that the
        // data set saves by itself.
        datos->Guarda_Elementos_autoguardar();
        TVectorElementosGPS v(10, 10, false);
        datos->GetElemParaGuardar(v);
        for (int i = 0; i < v.Count(); ++i)
            if (v[i]) objects.push_back({v[i], NombreDe(v[i])});
    }
    for (TObjeto& o : objects) {
        TPDAUIEngineElement* chk = chkTemplate ? chkTemplate->Clone() : nullptr;
        // Without a template or an options box the entry keeps a null casilla. Deleting a null
        // pointer does nothing, so one branch serves both cases.
        if (!chk || !opciones) {
            delete chk;
            continue;
        }
        chk->id = "";
        chk->SetAttribute("label", o.nombre.c_str());
        chk->onCommand = "optionChecked";
        chk->visible = 1;
        opciones->AddChild(chk);
        if (auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(chk)) c->checked = 1;
        o.casilla = chk;
    }
    if (focusToFirstVisibleElementOnLoad && !objects.empty() && objects.front().casilla)
        SetFocus(objects.front().casilla, true);
    // With nothing to ask, the page answers "no" for the user. That path queries the data set once
    // more and, if it still reports nothing, runs the follow-up and closes, so no layout is done
    // after it.
    if (objects.empty()) {
        TPDAUIEngineCommand no(nullptr, "no");
        OnCommand(no);
        return;
    }
    Relayout();
}

void TPageInputSaveFiles::Relayout() {
    ReglaPopup(*this, btnScrollUp, btnScrollDown);
}

void TPageInputSaveFiles::Sigue() {
    switch (mode) {
    case kSoloGuardar:
        break;
    case kGuardarYCerrar:
        app.ExecuteCommandById(COMANDA_PARAR_TIEMPO_REAL, nullptr, -1.0);
        break;
    case kGuardarYSalir:
        app.ExecuteCommandById(COMANDA_SALIR_YA, nullptr, -1.0);
        break;
    default:
        return;
    }
    Close(1);
}

// Address and name must both match, so a listed object that has since been renamed counts as not
// shown. If A and B were listed and the data set now reports A and C, the result is true because
// of C; if it reports only A, the result is false, since entries that no longer need saving do not
// matter.
bool TPageInputSaveFiles::HayObjetosSinMostrar() const {
    TDatos_Orvandal* datos = ServiciosDialogos().datos(app);
    if (!datos) return false;
    TVectorElementosGPS ahora(10, 10, false);
    datos->GetElemParaGuardar(ahora);
    for (int j = 0; j < ahora.Count(); ++j) {
        if (!ahora[j]) continue;
        const std::string nombre = NombreDe(ahora[j]);
        bool mostrado = false;
        for (const TObjeto& o : objects)
            if (o.elemento == ahora[j] && o.nombre == nombre) {
                mostrado = true;
                break;
            }
        if (!mostrado) return true;
    }
    return false;
}

// Works in a fixed order: collect the ticked entries, look for unseen objects, save, then either
// list again or run the follow-up.
void TPageInputSaveFiles::Guarda() {
    std::vector<TObjeto> marcados;
    for (const TObjeto& o : objects) {
        auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(o.casilla);
        if (!o.casilla || (c && c->checked)) marcados.push_back(o);
    }
    TDatos_Orvandal* datos = ServiciosDialogos().datos(app);
    saveFailed = false;
    written.clear();
    // Taken before the save, because saving can give a new object another name. Checked
    // afterwards, that object would no longer match its entry and would look like one never shown.
    const bool sinMostrar = HayObjetosSinMostrar();
    // With nothing ticked no save is tried, written stays empty and "yes" ends like "no", without
    // a notice.
    if (datos && !marcados.empty()) {
        // Only objects the data set still holds, under the name the user saw, are saved: one deleted since
        // the list was made is skipped (its address may belong to another object by now).
        TVectorElementosGPS ahora(10, 10, false);
        datos->GetElemParaGuardar(ahora);
        TVectorElementosGPS v(10, 10, false);
        for (const TObjeto& o : marcados)
            for (int j = 0; j < ahora.Count(); ++j)
                if (ahora[j] == o.elemento && NombreDe(ahora[j]) == o.nombre) {
                    v.Inserta(ahora[j]);
                    break;
                }
        // A failed save keeps the page open and runs nothing, so quitting never drops what was not saved;
        // the data set has told the user why.
        if (v.Count() > 0 && !datos->Guarda_Elementos(v, false)) {
            saveFailed = true;
            return;
        }
        // The files as written (a new object has just got its file's name), with folder and extension,
        // so that the user sees where each went and in which format.
        for (int i = 0; i < v.Count(); ++i) {
            if (!written.empty()) written += ", ";
            written += v[i]->Nombre().c_str() ? v[i]->Nombre().c_str() : "";
        }
    }
    if (sinMostrar) {
        Lista();
        return;
    }
    // Sigue closes the page, so what the notice needs is copied to locals first and no member is
    // read after that call.
    TSarvikApp& a = app;
    const bool avisar = !written.empty() && mode != kGuardarYSalir;
    const std::string escritos = written;
    TPDAUIEngine* const e = engine;
    Sigue();
    // Quitting needs no notice; otherwise the user is told what the save wrote.
    if (!avisar) return;
    DString texto = e ? e->TranslateText(DString(kTextoGuardados)) : DString(kTextoGuardados);
    const std::string t = texto.c_str() ? texto.c_str() : "";
    // The paths are joined in by hand, so a percent sign inside a path stays plain text. With
    // "Saved: %s." and "a.gpx", at is 7 and the result is "Saved: a.gpx."; a text without "%s"
    // gets the paths after a blank.
    const size_t at = t.find("%s");
    texto = at == std::string::npos ? DString((t + " " + escritos).c_str())
                                    : DString((t.substr(0, at) + escritos + t.substr(at + 2)).c_str());
    const DString titulo = e ? e->TranslateText(DString(kTituloGuardados)) : DString(kTituloGuardados);
    a.ShowMessageBox(texto.c_str(), titulo.c_str(), CAJA_EMPUJADA, kSegundosAvisoGuardados, nullptr);
}

void TPageInputSaveFiles::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Lista();
        return;
    }
    // Nothing to do on a tick: Guarda reads the state of the boxes when the user answers.
    if (n == "optionChecked") return;
    if (n == "yes") {
        Guarda();
        return;
    }
    if (n == "no") {
        if (HayObjetosSinMostrar())
            Lista();
        else
            Sigue();
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    OnCommandDialogo(*this, boxBody, command);
}
