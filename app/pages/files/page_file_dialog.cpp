// The file dialog page (see page_file_dialog.h).
#include "app/pages/files/page_file_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/application/sarvik_app.h"
#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "base/file_utils.h"
#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/volumes.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Lets the user browse folders and pick one file to open or a name to save. Load binds the skin's
// elements and the start state, and the "load" command makes the first listing. After that
// OnCommand is the hub: keys, taps and the page's own methods send it named commands. Refresca
// rebuilds the rows from currentFolder, atRootList and the chosen type, and must follow a change
// to any of them. A choice runs through Ok for the selected row, Ok2 for the name in the box, then
// Acepta and Responde, which answers once and closes the page.
constexpr char kPaginaPageFileDialog[] = "pageFileOpen";
// Virtual keys the page acts on.
constexpr int kTeclaRetrocesoFileDialog = 8, kTeclaIntro = 13, kTeclaArribaPageFileDialog = 0x26,
              kTeclaAbajoPageFileDialog = 0x28;
constexpr char kRaiz[] = "\\";

// The default answer to a request that did not wait for the page: it goes straight to the
// application's engine interface.
void EndFileOpenMotor(TSarvikApp& app, int accepted, const char* file, int type) {
    app.engineInterface.EndFileOpen(accepted, file, type);
}

// Never null: SetEndFileOpen puts the default back when given null, so Responde calls it
// unchecked.
TFuncEndFileOpen g_end_file_open = &EndFileOpenMotor;

// Splits at sep, keeping empty parts.
std::vector<DString> Parte(const DString& text, char sep) {
    std::vector<DString> out;
    const std::string s = text.c_str() ? text.c_str() : "";
    size_t from = 0;
    // Runs once more than there are separators, so the result always has at least one part: "a||b"
    // gives "a", "" and "b", and an empty or null text gives one empty part.
    for (;;) {
        const size_t at = s.find(sep, from);
        out.emplace_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from).c_str());
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

DString SinBarraFinal(const DString& path) {
    std::string s = path.c_str() ? path.c_str() : "";
    // The size test keeps a lone separator whole, so the device root "\" survives; "C:\Maps\"
    // becomes "C:\Maps". Only one separator is taken off.
    if (s.size() > 1 && TStringNomFitx::EsSeparador(s.back())) s.pop_back();
    return DString(s.c_str());
}

DString ConBarraFinal(const DString& path) {
    std::string s = path.c_str() ? path.c_str() : "";
    // An empty path becomes a lone separator; a path that already ends in one is left unchanged.
    if (s.empty() || !TStringNomFitx::EsSeparador(s.back())) s += TStringNomFitx::DirCarac();
    return DString(s.c_str());
}

// The text cut before its first ".".
DString SinPunto(const DString& text) {
    const std::string s = text.c_str() ? text.c_str() : "";
    // Without a point, find gives npos and the whole text is kept. "a.b.gpx" gives "a", and ".gpx"
    // gives an empty text.
    return DString(s.substr(0, s.find('.')).c_str());
}

// "{E50}"-style formats take one text in place of their "%s"; the text is never read as a format.
DString Formatea(const DString& format, const char* text) {
    std::string f = format.c_str() ? format.c_str() : "";
    const size_t at = f.find("%s");
    // A format without "%s" still shows the text, added after a space. With several, only the
    // first is replaced.
    if (at == std::string::npos) return DString((f + " " + (text ? text : "")).c_str());
    f.replace(at, 2, text ? text : "");
    return DString(f.c_str());
}

// Whether path lies inside folder or is it (folder followed by a separator begins it, case ignored).
bool Dentro(const DString& folder, const DString& path) {
    // The separator added to path makes the folder itself count as inside; without it "C:\Maps"
    // would not begin with "C:\Maps\".
    TStringNomFitx copia(ConBarraFinal(path).c_str());
    return copia.Resta_Path(folder.c_str());
}

} // namespace

void SetEndFileOpen(TFuncEndFileOpen funcion) {
    g_end_file_open = funcion ? funcion : &EndFileOpenMotor;
}

// A request with tipo 0 leaves typeIndex at -1 here; Load then starts with the first type.
TOpcionesFileOpen::TOpcionesFileOpen(const TOpenFileNameOrvan& r)
    : modal(r.sincrono), accepted(r.aceptado), mode(r.modo), file(r.nombre), title(r.titulo), folders(r.carpeta),
      filter(r.filtro), typeFolders(r.carpetas_tipo), typeIndex(r.tipo - 1), listFilter(r.filtro_lista),
      listContext(r.contexto_filtro), neverShowOtherFolders(r.solo_carpeta) {}

std::vector<DString> TPageFileOpen::Descripciones(const DString& filter) {
    std::vector<DString> out;
    const std::vector<DString> parts = Parte(filter, '|');
    // Descriptions are at the even positions, so "Text|*.txt|Tracks|*.gpx;*.trk" gives "Text" and
    // "Tracks". A last description without patterns is kept too, so the positions in the combo box
    // stay equal to the type numbers Patrones takes.
    for (size_t i = 0; i < parts.size(); i += 2)
        out.push_back(parts[i]);
    // An empty filter has no type at all.
    if (out.size() == 1 && parts.size() == 1 && out[0].IsEmpty()) out.clear();
    return out;
}

std::vector<DString> TPageFileOpen::Patrones(const DString& filter, int type) {
    std::vector<DString> out;
    if (type < 0) return out;
    const std::vector<DString> parts = Parte(filter, '|');
    // Each type takes two parts, description then patterns: in "Text|*.txt|Tracks|*.gpx;*.trk",
    // type 1 reads part 3 and returns "*.gpx" and "*.trk".
    const size_t at = size_t(type) * 2 + 1;
    // A description without its pattern part lists no files.
    if (at >= parts.size()) return out;
    for (const DString& p : Parte(parts[at], ';'))
        if (!p.IsEmpty()) out.push_back(p);
    return out;
}

TPageFileOpen::TPageFileOpen(TSarvikApp& app, const TOpcionesFileOpen& options)
    : TPaginaDialogo(nullptr), app(app), options(options) {}

TPageFileOpen::~TPageFileOpen() = default;

bool TPageFileOpen::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                         const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Given a node or a stream, the page loads as a plain element: nothing below runs, so no
    // elements are bound and no roots are set.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageFileDialog);
    // The members stay null for elements the skin lacks, which is why the rest of the page tests
    // them before use.
    Enlaza({
        {"lblTitle", lblTitle},
        {"boxFile", boxFile},
        {"txtFolder", txtFolder},
        {"txtFile", txtFile},
        {"cbbFileType", cbbFileType},
        {"lstElements", lstElements},
        {"boxContainer", boxContainer},
        {"btnCancel", btnCancel},
        {"btnOk", btnOk},
        {"btnOpenFolderParent", btnOpenFolderParent},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    if (cbbFileType) cbbFileType->SetAttribute("mode", "Window");
    AnyadeHerramientas(
        {
            {&barCancel, "", "cancel", "commonCancel"},
            {&barOk, "", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);

    const std::vector<DString> tipos = Descripciones(options.filter);
    if (cbbFileType) {
        cbbFileType->list->items.Vacia();
        for (const DString& d : tipos)
            cbbFileType->list->items.Inserta(new TPDAUIEngineElementListBox::TListBoxItem(d.c_str(), nullptr, nullptr));
    }
    // Only the name of the proposed file is kept; the start folder comes from options.folders
    // alone.
    options.file = TStringNomFitx(options.file.c_str()).nom_fitx_ext();
    // An index outside the filter's types falls back to the first type, and a filter without types
    // selects nothing (-1).
    const int tipo = options.typeIndex >= 0 && options.typeIndex < int(tipos.size()) ? options.typeIndex : 0;
    if (cbbFileType) cbbFileType->SetSelectedIndex(tipos.empty() ? -1 : tipo);
    if (lblTitle) lblTitle->label = options.title;
    DString carpetas = options.folders;
    // A request without folders starts in the program's own folder.
    if (carpetas.IsEmpty()) carpetas = TCarpetasConocidas::Busca_Path_Exe();
    PonRaices(carpetas);
    // PonRaices drops empty entries, so a list such as ";" leaves no roots and the page starts at
    // the device root.
    currentFolder = roots.empty() ? DString(kRaiz) : roots[0];
    // The name is proposed without its extension; Ok2 adds one from the chosen type when the name
    // has none.
    PonFichero(options.file.strchr('.') >= 0 ? SinPunto(options.file) : options.file);
    // The list takes the focus, except when saving with a name already proposed.
    if (!(options.mode == kModoGuardar && txtFile && !txtFile->value.IsEmpty()) && lstElements)
        SetFocus(lstElements, true);
    if (options.mode == kModoAbrir) {
        Muestra(boxFile, false);
    } else if (options.mode == kModoGuardar) {
        if (lstElements) lstElements->raiseCommandOnMouseDown = 1;
        // Both check marks save: the bottom bar's one entering the selected row ("..", at first) instead
        // would leave a save dialog whose confirm button does not save. Rows are entered by a tap.
        if (btnOk) btnOk->onCommand = "ok2";
        if (barOk) barOk->onCommand = "ok2";
    }
    // No rows exist yet: the "load" command lists the first folder.
    return loaded;
}

void TPageFileOpen::PonRaices(const DString& list) {
    // Replaces the whole list of roots. Entries lose their last separator, which Dentro and Ok put
    // back where they need it.
    roots.clear();
    for (const DString& r : Parte(list, ';'))
        if (!r.IsEmpty()) roots.push_back(SinBarraFinal(r));
}

void TPageFileOpen::PonFichero(const DString& text) {
    // The single place that writes the name box: it moves the caret to the end along with the
    // text, so the two stay consistent.
    if (!txtFile) return;
    txtFile->value = text;
    txtFile->caret = text.strlen();
    txtFile->anchor = -1;
    txtFile->RequestRepaint();
}

// The combo box holds the type while the page is open; options.typeIndex takes it only in Acepta.
// With an empty filter this is -1, for which Patrones gives no patterns, so only folders are
// listed.
int TPageFileOpen::TipoElegido() const {
    return cbbFileType ? cbbFileType->GetSelectedIndex() : 0;
}

// Fills the list rows and shownNames together, one name per row in the same order, because Ok and
// the selection command turn a row number into a name through shownNames.
void TPageFileOpen::ConstruyeLista(bool parent) {
    shownNames.clear();
    if (lstElements) {
        lstElements->items.Vacia();
        lstElements->selectedIndex = -1;
    }
    std::vector<TStringNomFitx> ordenadas;
    VectorS<TStringNomFitx> entradas(64, 256);
    // ".." goes first whatever the names: blanks and "-" sort before the point.
    if (parent && !atRootList) {
        // The root list gets no "..", and Refresca asks for none at the device root: in both, Ok
        // uses the row number directly as an index into the roots or the volumes.
        const TStringNomFitx arriba("..");
        entradas.Inserta(&arriba);
    }
    const std::vector<DString> patrones = Patrones(options.filter, TipoElegido());
    bool todos = false;
    std::vector<DString> extensiones;
    // Three forms of pattern count: "*" and "*.*" list every file, and "*.gpx" lists by the
    // extension "gpx". Any other form adds nothing to the list.
    for (const DString& p : patrones) {
        if (p == "*.*" || p == "*")
            todos = true;
        else if (p.StartsWith("*."))
            extensiones.emplace_back(p.c_str() + 2);
    }
    const TStringNomFitx actual(currentFolder.c_str());
    if (atRootList) {
        for (const DString& r : roots) {
            const TStringNomFitx e(r.c_str());
            entradas.Inserta(&e);
        }
    } else if (EsRaizDispositivo(actual)) {
        if (txtFolder) txtFolder->value = kRaiz;
        for (const TVolumen& v : Volumenes()) {
            const TStringNomFitx e(v.ruta.c_str());
            entradas.Inserta(&e);
        }
    } else {
        // The box shows the shortened form of the user's folders, while currentFolder keeps the
        // full path that the iterator and Ok need. The "folderNameChanged" command expands the
        // short form again.
        if (txtFolder) {
            TStringNomFitx corto(currentFolder.c_str());
            TCarpetasConocidas::ReducePathUser(corto, false);
            txtFolder->value = corto.c_str();
        }
        TStringNomFitx patron(ConBarraFinal(currentFolder).c_str());
        patron << "*.*";
        TIteradorFitx it(patron);
        // Every entry as the folder holds it, those that begin with a point too.
        it.todas = true;
        while (it.Siguiente()) {
            const char* nombre = it.actual.nom_fitx_ext();
            if (!std::strcmp(nombre, ".") || !std::strcmp(nombre, "..")) continue;
            // Folders are listed whatever the type, since they are the way to reach files further
            // down.
            bool listar = it.is_folder || todos;
            for (size_t i = 0; !listar && i < extensiones.size(); ++i)
                listar = it.actual.es_extension(extensiones[i].c_str());
            if (listar) ordenadas.push_back(it.actual);
        }
        // One sort of the whole folder, case-insensitive as the names compare, and names equal but for case
        // in byte order, as "sort -f" gives them; inserting one by one in order took quadratic time.
        std::sort(ordenadas.begin(), ordenadas.end(), [](const TStringNomFitx& a, const TStringNomFitx& b) {
            // Both directions are tried first; when neither name is less, they differ at most in
            // case and the byte comparison decides. This gives the consistent order that std::sort
            // requires.
            if (a < b) return true;
            if (b < a) return false;
            return std::strcmp(a.nom_total(), b.nom_total()) < 0;
        });
        for (const TStringNomFitx& e : ordenadas)
            entradas.Inserta(&e);
    }
    // The request's filter sees the finished list, ".." included, before any row is made from it.
    if (options.listFilter) options.listFilter(options.listContext, entradas);
    if (!lstElements) return;
    for (int i = 0; i < entradas.Count(); ++i) {
        const TStringNomFitx& e = *entradas[i];
        auto* row = new TPDAUIEngineElementListBox::TListBoxItem();
        const DString nombre(e.nom_fitx_ext());
        DString texto;
        const bool esPadre = nombre == "..";
        if (!esPadre && e.Verifica_Existencia_Carpeta(false)) {
            row->image = resources.GetBitmap("commonFolder");
            TVolumen v;
            // A folder that has a volume but is not the volume's own root shows the volume's name
            // before its own, as in "[Card] Maps". Only the label gets this; shownNames takes the
            // bare name, from which paths are built.
            if (VolumenDe(e, v) && !(TStringNomFitx(v.ruta.c_str()) == e)) texto << "[" << v.nombre << "] ";
        } else {
            row->image = resources.GetBitmap(esPadre ? "commonOpenFolderParent" : "commonFile");
        }
        texto << nombre;
        row->label = texto;
        lstElements->items.Inserta(row);
        shownNames.push_back(nombre);
    }
    // Starts on the first row, so Enter has a row to act on at once.
    if (lstElements->items.Count() > 0) lstElements->selectedIndex = 0;
}

void TPageFileOpen::Refresca() {
    const bool raiz = EsRaizDispositivo(TStringNomFitx(currentFolder.c_str()));
    ConstruyeLista(!raiz);
    if (btnOpenFolderParent) btnOpenFolderParent->enabled = raiz ? 0 : 1;
    if (lstElements) lstElements->EnsureItemVisible(lstElements->selectedIndex);
    // Outside save mode the new selection is treated like a tap, so a file in the first row fills
    // the name box. When saving, the name already in the box is left alone as the user moves
    // between folders.
    if (options.mode != kModoGuardar) {
        TPDAUIEngineCommand c(lstElements, "listBoxElementSelectedChanged");
        OnCommand(c);
    }
    RequestRelayout();
    RequestRepaint();
}

// Goes one folder up. When the request is limited to its folders, a step out of all of them shows
// the list of roots instead: from the root "C:\Maps" the parent "C:\" is outside, so the roots are
// listed.
void TPageFileOpen::SubeCarpeta() {
    const DString antes = currentFolder;
    currentFolder = CarpetaSuperior(TStringNomFitx(currentFolder.c_str()));
    if (options.neverShowOtherFolders) {
        bool dentro = false;
        for (const DString& r : roots)
            dentro = dentro || Dentro(r, currentFolder);
        if (!dentro) {
            atRootList = true;
            // The folder is put back, so another step up from the root list computes the same
            // parent and stays in the list.
            currentFolder = antes;
        } else {
            atRootList = false;
        }
    }
    Refresca();
}

void TPageFileOpen::Responde(bool accepted) {
    // One answer per request: a second "ok" or "cancel" arriving while the page closes changes nothing.
    if (answered) return;
    answered = true;
    // A modal caller gets no call: it reads the result from the page's attributes after the run.
    // The others are answered before Close, with the type counted from 1, or 0 and an empty name
    // when cancelled.
    if (!options.modal) {
        if (accepted)
            g_end_file_open(app, 1, options.file.c_str(), options.typeIndex + 1);
        else
            g_end_file_open(app, 0, "", 0);
    }
    Close(accepted ? 1 : 0);
}

// Stores the result before Responde, which reads options to build the answer. GetAttribute gives
// the path only once accepted is set.
void TPageFileOpen::Acepta() {
    options.file = chosenPath;
    options.typeIndex = TipoElegido();
    options.accepted = true;
    Responde(true);
}

// Acts on the selected row: ".." goes up, a folder is entered, and a file goes to the name box,
// which in open mode also confirms it. Without a selected row it only repaints.
void TPageFileOpen::Ok() {
    if (lstElements && lstElements->selectedIndex >= 0 && lstElements->selectedIndex < int(shownNames.size())) {
        const int fila = lstElements->selectedIndex;
        // A copy: the refreshes reached from here clear shownNames.
        const DString nombre = shownNames[size_t(fila)];
        if (nombre == "..") {
            TPDAUIEngineCommand c(this, "openFolderParent");
            OnCommand(c);
            return;
        }
        TStringNomFitx ruta;
        // Each kind of listing turns the row into a path in its own way: a root by its number, a
        // volume by its number in a fresh list of volumes, and anything else by its name under
        // currentFolder. The bounds tests give an empty path if the row has no counterpart.
        if (atRootList) {
            ruta = fila < int(roots.size()) ? ConBarraFinal(roots[size_t(fila)]).c_str() : "";
            // Cleared before Refresca, which would otherwise list the roots again instead of the
            // folder entered.
            atRootList = false;
        } else if (EsRaizDispositivo(TStringNomFitx(currentFolder.c_str()))) {
            const std::vector<TVolumen> v = Volumenes();
            ruta = fila < int(v.size()) ? ConBarraFinal(v[size_t(fila)].ruta).c_str() : "";
        } else {
            ruta.Set_Path_y_Fitx(currentFolder.c_str(), nombre.c_str());
        }
        if (ruta.strlen() > 0 && ruta.Verifica_Existencia_Carpeta(false)) {
            // Entering a folder clears the name box only if the request proposed no file; a
            // proposed name is carried along.
            if (options.file.IsEmpty()) PonFichero("");
            currentFolder = SinBarraFinal(DString(ruta.c_str()));
            Refresca();
        } else {
            // Must come before "ok2", because Ok2 takes the name from the box and not from the
            // row.
            PonFichero(nombre);
            if (options.mode == kModoAbrir) {
                TPDAUIEngineCommand c(this, "ok2");
                OnCommand(c);
                return;
            }
            if (options.mode == kModoGuardar) PonFichero(SinPunto(nombre));
        }
    }
    RequestRepaint();
}

// Confirms the name in the box. A folder is entered instead of accepted, a file to open must
// exist, a missing extension is added, and saving over an existing file asks first; what passes
// all this goes to Acepta.
void TPageFileOpen::Ok2() {
    const DString typed = txtFile ? txtFile->value : DString();
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(currentFolder.c_str(), typed.c_str());
    // Kept in a member because the overwrite answer arrives later as a separate command, and
    // Acepta then takes the path from here.
    chosenPath = ruta.c_str();
    // Only the box loses the extension: ruta was built from the text as typed.
    if (options.mode == kModoGuardar) PonFichero(SinPunto(typed));
    if (ruta.Verifica_Existencia_Carpeta(false)) {
        currentFolder = SinBarraFinal(DString(ruta.c_str()));
        Refresca();
        return;
    }
    // A missing file is reported and the page stays open for another choice. The other modes skip
    // this test, since their file may be new.
    if (options.mode == kModoAbrir && !TFitxUtils::Verifica_Existencia_Archivo(ruta)) {
        app.ShowMessageBox(Formatea(Traduce(*this, "{E50}"), ruta.nom_fitx_ext()).c_str(),
                           lblTitle ? lblTitle->label.c_str() : "", CAJA_EMPUJADA, 0, nullptr);
        return;
    }
    const char* ext = ruta.extension();
    // "route" with a type whose extension is "gpx" becomes "route.gpx". chosenPath was set before
    // this step, so it is written again; a filter that gives no extension leaves the name as it
    // is.
    if (!ext || !*ext) {
        DString nueva;
        TFitxUtils::GetExtensionFromFilter(options.filter.c_str(), TipoElegido(), nueva);
        if (!nueva.IsEmpty()) ruta.Cambia_Ext(nueva.c_str());
        chosenPath = ruta.c_str();
    }
    if (options.mode == kModoGuardar && TFitxUtils::Verifica_Existencia_Archivo_Sin_Extension(ruta)) {
        app.ShowMessageBox(Formatea(Traduce(*this, "{E14}"), ruta.nom_fitx_ext()).c_str(),
                           engine ? engine->skin.productName.c_str() : "", CAJA_EMPUJADA_SI_NO, 0, nullptr,
                           "ok2Overwrite");
        // Nothing is accepted yet: the answer comes back as "ok2Overwrite".
        return;
    }
    Acepta();
}

void TPageFileOpen::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        TPDAUIEngineElementPage::Relayout();
        Refresca();
        return;
    }
    if (n == "fileTypeChanged") {
        if (cbbFileType) cbbFileType->SetSelectedIndex(cbbFileType->GetSelectedIndex());
        // typeFolders has one folder list per type, split at "|", and each list is split again at
        // ";" by PonRaices. With "C:\A;C:\B|C:\C", type 1 gives the single root "C:\C". A type
        // without its part keeps the present roots.
        const std::vector<DString> partes = Parte(options.typeFolders, '|');
        const int tipo = TipoElegido();
        if (!options.typeFolders.IsEmpty() && tipo >= 0 && tipo < int(partes.size())) {
            PonRaices(partes[size_t(tipo)]);
            bool dentro = false;
            for (const DString& r : roots)
                dentro = dentro || Dentro(r, currentFolder);
            // The folder on show is kept if the new roots contain it; otherwise the page moves to
            // the first of them.
            if (!dentro && !roots.empty()) {
                currentFolder = roots[0];
                atRootList = false;
            }
        }
        Refresca();
        return;
    }
    if (n == "openFolderParent") {
        SubeCarpeta();
        return;
    }
    if (n == "listBoxElementSelectedChanged") {
        // Once the user has edited the name, moving the selection no longer overwrites it. Ok
        // still does, as it acts on an explicit confirmation.
        if (!nameEdited && lstElements && lstElements->selectedIndex >= 0 &&
            lstElements->selectedIndex < int(shownNames.size())) {
            const DString nombre = shownNames[size_t(lstElements->selectedIndex)];
            TStringNomFitx ruta;
            ruta.Set_Path_y_Fitx(currentFolder.c_str(), nombre.c_str());
            // Rows of the root list and of the device root are places to enter, so they count as
            // folders without a look at the disk.
            const bool carpeta = atRootList || EsRaizDispositivo(TStringNomFitx(currentFolder.c_str())) ||
                                 ruta.Verifica_Existencia_Carpeta(false);
            const std::string s = nombre.c_str();
            // Matches a bare drive name such as "C:\", which must not land in the name box.
            const bool unidad = s.size() == 3 && s[1] == ':' && s[2] == '\\';
            if (nombre != ".." && !unidad && !carpeta)
                PonFichero(options.mode == kModoGuardar ? SinPunto(nombre) : nombre);
        }
        RequestRepaint();
        return;
    }
    if (n == "refreshButtons" || n == "fileNameChanged") {
        RequestRepaint();
        return;
    }
    if (n == "folderNameChanged") {
        if (txtFolder) {
            TStringNomFitx f(txtFolder->value.c_str());
            TCarpetasConocidas::ExpandePathUser(f, false);
            // A folder that does not exist is ignored: the page keeps its present folder and list.
            if (f.strlen() > 0 && f.Verifica_Existencia_Carpeta(false)) {
                currentFolder = SinBarraFinal(DString(f.c_str()));
                chosenPath = ConBarraFinal(currentFolder);
                // A typed folder leaves the root list, otherwise Refresca would show the roots
                // again.
                atRootList = false;
                if (txtFile) SetFocus(txtFile, true);
                Refresca();
            }
        }
        return;
    }
    if (n == "fileNameChangedAndLeaved") {
        // Stays set for as long as the page lives.
        nameEdited = true;
        return;
    }
    if (n == "ok") {
        Ok();
        return;
    }
    if (n == "ok2") {
        Ok2();
        return;
    }
    if (n == "ok2Overwrite") {
        const DString answer = command.sender ? command.sender->GetAttribute("button") : DString();
        // Any answer but yes leaves the page open, so another name can be given. A message without
        // a sender reads as 0.
        if (std::atoi(answer.c_str() ? answer.c_str() : "") == RESPUESTA_SI) Acepta();
        return;
    }
    if (n == "cancel") {
        Responde(false);
        return;
    }
    if (EsComandaScroll(n)) {
        if (lstElements) lstElements->scrollBar.OnCommand(command);
        return;
    }
    if (n == "pageSizeChanged") {
        Relayout();
        return;
    }
    // Reached only by names that no branch above took, so every branch has to return.
    command.handled = 0;
}

void TPageFileOpen::OnKeyDown(int key, bool& handled, bool& suppressed) {
    // Both keys go through OnCommand and so do just what the buttons do; Enter sends "ok", which
    // acts on the selected row.
    if (key == kTeclaRetrocesoFileDialog || key == kTeclaIntro) {
        TPDAUIEngineCommand c(this, key == kTeclaRetrocesoFileDialog ? "openFolderParent" : "ok");
        OnCommand(c);
        handled = true;
        return;
    }
    if ((key == kTeclaAbajoPageFileDialog || key == kTeclaArribaPageFileDialog) && lstElements &&
        lstElements->items.Count() > 0) {
        const int n = lstElements->items.Count();
        int i = lstElements->selectedIndex;
        // The selection wraps. With 5 rows, down from row 4 goes to 0 and up from row 0 goes to 4;
        // with nothing selected (-1), down gives the first row and up the last.
        i = key == kTeclaAbajoPageFileDialog ? (i + 1 >= n || i < 0 ? 0 : i + 1) : (i <= 0 ? n - 1 : i - 1);
        lstElements->selectedIndex = i;
        lstElements->EnsureItemVisible(i);
        SetFocus(lstElements, true);
        RequestRepaint();
        handled = true;
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

void TPageFileOpen::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (handled) return;
    TPDAUIEngineElementPage::OnKeyUp(key, handled, suppressed);
}

void TPageFileOpen::Paint(IDC& dc, int x, int y) {
    // The buttons are brought in line with the scroll position before the base class draws them.
    if (btnScrollUp && btnScrollUp->visible && lstElements)
        UpdateScrollButtons(btnScrollUp, btnScrollDown, &lstElements->scrollBar);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageFileOpen::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    // The first layout decides whether the list needs its scroll bar. The scroll buttons follow
    // that, and showing or hiding them changes the bottom bar, hence the second layout.
    const bool overflow = lstElements && lstElements->scrollBar.visible;
    Muestra(btnScrollUp, overflow);
    Muestra(btnScrollDown, overflow);
    TPDAUIEngineElementPage::Relayout();
}

DString TPageFileOpen::GetAttribute(const char* name) {
    if (name && !std::strcmp(name, "chosenPath")) return options.accepted ? options.file : DString();
    if (name && !std::strcmp(name, "chosenType")) {
        DString t;
        // The addition binds tighter than <<, so an index of 2 is written as "3".
        t << options.typeIndex + 1;
        return t;
    }
    return TPDAUIEngineElementPage::GetAttribute(name);
}
