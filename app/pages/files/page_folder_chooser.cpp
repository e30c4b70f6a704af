// The folder chooser page (see page_folder_chooser.h).
#include "app/pages/files/page_folder_chooser.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/volumes.h"
#include "settings/config.h"

namespace {

// Lets the user pick a folder from a tree that is open along the path to the current one. Fill
// does the work: it sets currentFolder, empties the rows and builds them again, either from the
// volumes or through the recursive ListaArbol, then scrolls and lays out the page. Taps, the
// parent button and drops all end in a call to Fill, so currentFolder is always the present
// choice. rowPaths runs parallel to the list rows and gives the full path behind each.
constexpr char kPaginaPageFolderChooser[] = "pageFolderOpen";
// The GPS object type whose icon marks a folder row.
constexpr int kTipoIconoCarpeta = 9;

DString ConBarraFinalPageFolderChooser(const DString& path) {
    std::string s = path.c_str() ? path.c_str() : "";
    // Paths are kept with a last separator, so that they can be compared as text and extended by a
    // name.
    if (s.empty() || !TStringNomFitx::EsSeparador(s.back())) s += TStringNomFitx::DirCarac();
    return DString(s.c_str());
}

// Whether path lies inside folder or is it.
bool DentroOIgual(const DString& folder, const DString& path) {
    const TStringNomFitx f(folder.c_str()), p(path.c_str());
    int len = 0;
    return f == p || f.Es_Archivo_Hijo(p, len);
}

// Splits a dropped file list: one path per line.
std::vector<std::string> Lineas(const char* text) {
    std::vector<std::string> out;
    std::string s = text ? text : "";
    size_t from = 0;
    // The last pass sets from to one past the size, which ends the loop. Line ends may be "\n" or
    // "\r\n", and blank lines are dropped: "a\r\n\r\nb" gives "a" and "b".
    while (from <= s.size()) {
        size_t at = s.find('\n', from);
        if (at == std::string::npos) at = s.size();
        std::string l = s.substr(from, at - from);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) out.push_back(l);
        from = at + 1;
    }
    return out;
}

} // namespace

TPageFolderOpen::TPageFolderOpen(TSarvikApp& app, const DString& startFolder, const DString& visible)
    : TPaginaDialogo(nullptr), app(app) {
    TStringNomFitx inicio(startFolder.c_str());
    TCarpetasConocidas::ExpandePathUser(inicio, false);
    // An empty start folder means the program's own folder.
    currentFolder = inicio.strlen() > 0 ? DString(inicio.c_str()) : TCarpetasConocidas::Busca_Path_Exe();
    const std::string s = visible.c_str() ? visible.c_str() : "";
    size_t from = 0;
    while (!s.empty() && from <= s.size()) {
        size_t at = s.find(';', from);
        if (at == std::string::npos) at = s.size();
        TStringNomFitx parte(s.substr(from, at - from).c_str());
        // Moved on before the test for an empty part, so that skipping one cannot repeat it
        // forever.
        from = at + 1;
        if (parte.strlen() == 0) continue;
        Config().Decodifica_MacrosOrvandal(parte);
        // Fill compares these with currentFolder, which ends in a separator too.
        parte.Set_Final_Slash();
        visibleFolders.push_back(parte);
    }
}

TPageFolderOpen::~TPageFolderOpen() = default;

bool TPageFolderOpen::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Given a node or a stream, only the base class loads: no elements are bound and no rows are
    // made.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageFolderChooser);
    Enlaza({
        {"lblFolder", lblFolder},
        {"lstItems", lstItems},
        {"boxContainer", boxContainer},
        {"btnOpenFolderParent", btnOpenFolderParent},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "", "cancel", "commonCancel"},
            {nullptr, "", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    // The rows are made here, after the list has been bound, so the "load" command has nothing
    // left to do.
    Fill(currentFolder);
    return loaded;
}

// Lists the subfolders of the path made of the first depth + 1 components of start, and goes down
// into the one that leads to currentFolder. For components "C:", "A", "B" and depth 0 it lists
// "C:\", then below A the contents of "C:\A\" at level 1, then below B those of "C:\A\B\" at level
// 2.
void TPageFolderOpen::ListaArbol(const DString& start, int level, int depth) {
    const std::vector<DString> partes = ComponentesVolumen(TStringNomFitx(start.c_str()));
    if (partes.empty()) return;
    std::string junta;
    // Capped at the components there are, so a depth beyond the end of start lists start itself.
    const size_t n = std::min(partes.size(), size_t(depth) + 1);
    for (size_t i = 0; i < n; ++i)
        junta = ConBarraFinalPageFolderChooser(DString((junta + partes[i].c_str()).c_str())).c_str();
    const DString listada(junta.c_str());
    TStringNomFitx patron(listada.c_str());
    patron << "*";
    VectorO<TStringNomFitx> carpetas(16, 64);
    TIteradorFitx it(patron);
    while (it.Siguiente()) {
        if (!it.is_folder) continue;
        const char* nombre = it.actual.nom_fitx_ext();
        if (!std::strcmp(nombre, ".") || !std::strcmp(nombre, "..")) continue;
        carpetas.Inserta(&it.actual);
    }
    TDibIG* icono = app.GetElementTypeIcon(kTipoIconoCarpeta);
    for (int i = 0; i < carpetas.Count(); ++i) {
        const TStringNomFitx& c = *carpetas[i];
        auto* row = new TPDAUIEngineElementListBox::TListBoxItem(c.nom_fitx_ext(), icono, nullptr);
        row->level = level;
        const DString ruta = ConBarraFinalPageFolderChooser(DString(c.c_str()));
        // The list takes the row over; without a list it has to be deleted here.
        if (lstItems)
            lstItems->items.Inserta(row);
        else
            delete row;
        rowPaths.push_back(ruta);
        if (DentroOIgual(ruta, currentFolder)) {
            // Set before the recursion, so that a deeper match replaces it: the selection ends on
            // the deepest row that holds currentFolder. The children are inserted right after
            // their parent, which keeps the rows in tree order.
            if (lstItems) lstItems->selectedIndex = int(rowPaths.size()) - 1;
            ListaArbol(ruta, level + 1, depth + 1);
        }
    }
}

void TPageFolderOpen::Fill(const DString& destino) {
    // A copy: the caller may pass a member that the fill changes.
    const DString folder = destino;
    // Emptied together with the list, as a row number must mean the same entry in both.
    rowPaths.clear();
    if (lstItems) {
        lstItems->items.Vacia();
        lstItems->selectedIndex = -1;
    }
    if (EsRaizDispositivo(TStringNomFitx(folder.c_str()))) {
        // The device root has no parent: the volumes are its rows, the label is empty and the
        // parent button is disabled.
        currentFolder = "\\";
        if (lblFolder) lblFolder->label = "";
        TDibIG* icono = resources.GetBitmap("commonDrive");
        for (const TVolumen& v : Volumenes()) {
            auto* row = new TPDAUIEngineElementListBox::TListBoxItem(v.nombre.c_str(), icono, nullptr);
            if (lstItems)
                lstItems->items.Inserta(row);
            else
                delete row;
            rowPaths.push_back(ConBarraFinalPageFolderChooser(v.ruta));
        }
        if (lstItems && lstItems->items.Count() > 0) lstItems->selectedIndex = 0;
        if (btnOpenFolderParent) btnOpenFolderParent->enabled = 0;
    } else {
        // Set before the rows are built, because ListaArbol reads it to decide which branch to
        // open.
        currentFolder = ConBarraFinalPageFolderChooser(folder);
        if (lblFolder) {
            TStringNomFitx corto(currentFolder.c_str());
            TCarpetasConocidas::ReducePathUser(corto, false);
            lblFolder->label = corto.c_str();
        }
        if (!visibleFolders.empty()) {
            const TStringNomFitx* ultima = nullptr;
            for (const TStringNomFitx& v : visibleFolders) {
                const int depth = int(ComponentesVolumen(v).size());
                if (DentroOIgual(DString(v.c_str()), currentFolder)) {
                    ultima = &v;
                    ListaArbol(currentFolder, 0, depth);
                } else {
                    // A visible folder away from the current path lists just its own subfolders:
                    // with 2 components the depth is 2, which asks for 3 and is capped at 2, the
                    // folder itself.
                    ListaArbol(DString(v.c_str()), 0, depth);
                }
            }
            // The way up ends at the last visible folder in the list that holds the current one.
            // The texts can be compared directly since both end in a separator.
            if (btnOpenFolderParent) btnOpenFolderParent->enabled = !(ultima && currentFolder == ultima->c_str());
        } else {
            ListaArbol(currentFolder, 0, 0);
            if (btnOpenFolderParent) btnOpenFolderParent->enabled = 1;
        }
    }
    Desplaza();
    TPDAUIEngineElementPage::Relayout();
    RequestRepaint();
}

// Scrolls so that the selected folder shows together with as many of the rows below it as fit.
void TPageFolderOpen::Desplaza() {
    if (!lstItems) return;
    const int sel = lstItems->selectedIndex;
    if (sel < 0 || sel >= lstItems->items.Count()) return;
    const int visibles = std::max(0, lstItems->height / std::max(1, lstItems->RowHeight()));
    const int nivel = lstItems->items[sel]->level;
    int ultima = sel;
    // With a height of 100 and rows of 20, 5 rows are visible and the loop looks at most 3 rows
    // past the selection, so both ends fit in view. The max calls guard against a row height of 0.
    for (int i = sel + 1; i < lstItems->items.Count() && i - sel <= visibles - 2; ++i) {
        // A row at the same level or higher up ends the selected folder's branch.
        if (lstItems->items[i]->level <= nivel) break;
        ultima = i;
    }
    lstItems->EnsureItemVisible(sel);
    lstItems->EnsureItemVisible(ultima);
}

bool TPageFolderOpen::OnDrop(int, int, const char* files, const char* text, bool queryOnly) {
    // While the drag is only asking, anything is welcome; the contents are looked at on the real
    // drop.
    if (queryOnly) return true;
    DString destino(text ? text : "");
    if (destino.IsEmpty()) {
        // Dropped text comes first, and files count only without it. Just one path is taken: none
        // or several refuse the drop and leave the page as it was.
        const std::vector<std::string> lista = Lineas(files);
        if (lista.size() != 1) return false;
        destino = lista[0].c_str();
    }
    Fill(destino);
    return true;
}

void TPageFolderOpen::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "listBoxElementSelected") {
        if (lstItems && lstItems->selectedIndex >= 0 && lstItems->selectedIndex < int(rowPaths.size())) {
            // A copy: the fill empties the row paths.
            const DString ruta = rowPaths[size_t(lstItems->selectedIndex)];
            Fill(ruta);
        }
        return;
    }
    if (n == "openFolderParent") {
        // Fill handles both outcomes, a normal folder or the device root with its volumes.
        const DString arriba = CarpetaSuperior(TStringNomFitx(ConBarraFinalPageFolderChooser(currentFolder).c_str()));
        Fill(arriba);
        return;
    }
    if (n == "ok" || n == "cancel") {
        // Only the result differs: currentFolder keeps its value on cancel too, so the caller has
        // to look at the result before using the folder.
        Close(n == "ok" ? 1 : 0);
        return;
    }
    if (EsComandaScroll(n)) {
        if (lstItems) lstItems->scrollBar.OnCommand(command);
        return;
    }
    if (n == "pageSizeChanged") {
        Relayout();
        return;
    }
    // Any name not taken above is marked as not handled.
    command.handled = 0;
}

void TPageFolderOpen::Paint(IDC& dc, int x, int y) {
    if (btnScrollUp && btnScrollUp->visible && lstItems)
        UpdateScrollButtons(btnScrollUp, btnScrollDown, &lstItems->scrollBar);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageFolderOpen::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    // Whether the scroll bar shows is known only after a first layout; the buttons then change the
    // space taken, so the page is laid out again.
    const bool overflow = lstItems && lstItems->scrollBar.visible;
    Muestra(btnScrollUp, overflow);
    Muestra(btnScrollDown, overflow);
    TPDAUIEngineElementPage::Relayout();
}

DString TPageFolderOpen::GetAttribute(const char* name) {
    // After a fill this ends in a separator, or is "\" alone for the device root.
    if (name && !std::strcmp(name, "currentFolder")) return currentFolder;
    return TPDAUIEngineElementPage::GetAttribute(name);
}
