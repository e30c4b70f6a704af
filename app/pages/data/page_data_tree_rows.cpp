// The data tree's rows (see page_data_tree.h): one flat list of rows in tree order, each at its depth. The
// tree's shape lives in the elements' expanded bits, so a rebuild from the root restores every open branch;
// the finder text hides rows that do not contain it (upper-cased) and opens loaded branches while it is set,
// remembering their bits to put back when it is emptied; the selection is found again after a rebuild by the
// names of the selected row and its ancestors. The fly-in moves a newly loaded element from the row of its
// file to its place: its progress is EaseInOutQuad of the elapsed share of a duration proportional to the
// distance (|dy| / (0.23 × UI scale) ms, kept within 10..2999).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "app/application/sarvik_app.h"
#include "app/pages/data/data_tree_services.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/data/page_data_tree.h"
#include "app/uiengine/core/engine.h"
#include "base/string_format.h"
#include "graphics/idc.h"
#include "model/dataset/folder_managers.h"
#include "model/elements/field_painting.h"
#include "settings/config.h"

namespace {

// Type code of a waypoint: its children always show, and it opens only when its own text matches.
constexpr int kTipoBaliza = 2;
// Room asked for when the fly-in fetches the root's children again.
constexpr int kHijosFlyIn = 1000;
// The fly-in's pace (pixels per ms at scale 1) and its bounds in ms.
constexpr double kPixelesPorMs = 0.23;
constexpr int kDuracionMin = 10, kDuracionMax = 2999;
// Distance flown without a target row.
constexpr int kDistanciaSinDestino = 33;
// Notice flag: the new element goes one row lower, and the selection goes to row 0 at the end.
constexpr int kFlagFilaSiguiente = 0x20;

DString TrimBlanks(const DString& text) {
    std::string s = text.c_str();
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return DString();
    const size_t b = s.find_last_not_of(" \t");
    return DString(s.substr(a, b - a + 1).c_str());
}

std::string Upper(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The child request of a tree expansion.
TObtenHijosParams ParamsHijos(bool filtroMotor, bool sinTrack) {
    TObtenHijosParams p;
    p.bytes[0] = p.bytes[1] = p.bytes[2] = false;
    p.bytes[3] = true;
    p.bytes[4] = filtroMotor;
    p.bytes[5] = sinTrack;
    p.bytes[6] = true;
    p.bytes[7] = false;
    p.tipo = -1;
    p.monitor = nullptr;
    p.campo_orden = -1;
    p.ultima = -1;
    return p;
}

} // namespace

// ---- Rows ---------------------------------------------------------------------------------------------

TTreeItem::TTreeItem(TPageArbolDeDatos& page, TElementoGPS* elemento, TElementoGPS* padre)
    : page(page), elemento(elemento), padre(padre) {
    userData = elemento;
}

void TTreeItem::Prepare(bool force) {
    if (prepared && !force) return;
    prepared = true;
    if (!elemento) return;
    image = page.app.GetItemIcon(elemento);
    hasChildren = elemento->TieneHijos() != 0;
}

void TPageArbolDeDatos::FlyInAnimation::Reset() {
    running = false;
    source = target = nullptr;
    sourceDisappears = false;
    firstChild = lastChild = -1;
    selectAtEnd = -1;
    duration = kSinMedir;
    eased = 0.0;
    sourceScale = 1.0;
    scrollDistance = scrollAtStart = 0;
}

void TPageArbolDeDatos::Rebuild() {
    TPDAUIEngineElementListBox* l = List();
    if (!l) return;
    l->items.Vacia();
    if (filaRaiz && raiz) {
        auto* row = new TTreeItem(*this, raiz, nullptr);
        DString nombre;
        raiz->Nom__Elemento(nombre);
        row->label = TrimBlanks(nombre);
        l->items.Inserta(row);
    }
    flyIn.Reset();
    int mostradas = 0;
    if (raiz)
        ExpandElement(raiz, mostradas, true);
    else
        WriteCount();
}

bool TPageArbolDeDatos::LeaveOutRecordingTrack() const {
    if (listFlags & kFlagSinTrackGrabando) return true;
    return !Config().Show_Current_Track_In_Track_List && int(Config().GravarTrack_MovingMap) != 0;
}

int TPageArbolDeDatos::ExpandElement(TElementoGPS* elemento, int& mostradas, bool diferido, int fila) {
    TPDAUIEngineElementListBox* l = List();
    if (!l || !elemento) return 0;
    const bool filtrando = !finderText.IsEmpty();
    elemento->SetBitExpanded(true);
    // A branch opened from its parent's loop comes with its row: looking every row up again would make a
    // finder keystroke over a large tree quadratic.
    const int r = fila >= 0 && fila < l->items.Count() && Row(fila) && Row(fila)->elemento == elemento
                      ? fila
                      : RowOfElement(elemento);
    struct Profundidad {
        int& calls;
        explicit Profundidad(int& c) : calls(c) { ++calls; }
        ~Profundidad() { --calls; }
    } profundidad(expandDepth);
    int nivel = 0, insercion = l->items.Count();
    if (r >= 0 && !(r == 0 && filaRaiz && elemento == raiz)) {
        TTreeItem* row = Row(r);
        row->expanded = true;
        nivel = row->level + 1;
        insercion = r + 1;
    } else if (r == 0 && filaRaiz && elemento == raiz) {
        Row(0)->expanded = true;
        insercion = 1;
        // Past the rows already under the root row.
        while (insercion < l->items.Count() && Row(insercion)->level > 0)
            ++insercion;
    }
    TObtenHijosParams params = ParamsHijos(engineFilter, LeaveOutRecordingTrack());
    TVectorElementosGPS hijos(10, 10, false);
    // The vectors grow by a fixed step: room is made once for a large branch.
    if (elemento->TieneHijos() > 0) hijos.Reserve(elemento->TieneHijos());
    if (ServiciosArbol().hijos)
        ServiciosArbol().hijos(app, elemento, hijos, &params, diferido ? &TPageArbolDeDatos::OnChildrenLoaded : nullptr,
                               this);
    if (engine) engine->WakeTimer();
    if (nivel >= 0 && nivel < kNivelesDescripcion) descriptionFields[nivel] = params.campo_orden;

    std::string patron;
    if (!filtrando) {
        for (auto it = expandedState.rbegin(); it != expandedState.rend(); ++it)
            if (it->elemento) it->elemento->SetBitExpanded(it->expandido);
        expandedState.clear();
    } else {
        patron = Upper(finderText.c_str());
    }

    const int antes = l->items.Count();
    l->items.Reserve(antes + hijos.Count());
    for (int i = 0; i < hijos.Count(); ++i) {
        TElementoGPS* c = hijos[i];
        if (!c) continue;
        int fila = insercion;
        TTreeItem* row = AddRow(elemento, c, fila, nivel, insercion);
        bool coincide = true;
        if (filtrando) {
            coincide = Upper(row->label.c_str()).find(patron) != std::string::npos;
            if (!coincide) row->visible = false;
            if (c->IsLoadChecked()) {
                expandedState.push_back({c, c->TieneFlag(TElementoGPS::kFlagExpandido)});
                c->SetBitExpanded(true);
            }
            if (int(elemento->Tipo_Obj()) == kTipoBaliza) row->visible = !c->HideElement();
            if (int(c->Tipo_Obj()) == kTipoBaliza) c->SetBitExpanded(coincide);
        }
        if (c->TieneFlag(TElementoGPS::kFlagExpandido) && c != elemento) {
            int propias = 0;
            const int antesHijo = l->items.Count();
            ExpandElement(c, propias, diferido, fila);
            insercion += l->items.Count() - antesHijo;
            if (filtrando && !row->visible && propias > 0 && !c->HideElement()) row->visible = true;
        }
        if (row->visible) ++mostradas;
    }
    const int anyadidas = l->items.Count() - antes;

    if (!filtrando && !path.empty() && l->items.Count() > 0) {
        int pos = 0;
        bool alguna = false;
        for (size_t k = 0; k < path.size(); ++k) {
            // A name is looked for below the row of the one before it.
            for (int j = alguna ? pos + 1 : 0; j < l->items.Count(); ++j)
                if (Row(j)->label == path[k]) {
                    pos = j;
                    alguna = true;
                    if (k + 1 < path.size() && !Row(j)->expanded) {
                        // Expanding here reenters this step: the path is kept aside meanwhile.
                        std::vector<DString> guardado;
                        guardado.swap(path);
                        int n = 0;
                        ExpandElement(Row(j)->elemento, n, true);
                        path.swap(guardado);
                    }
                    break;
                }
        }
        if (!keepSelection) {
            l->selectedIndex = pos;
            l->EnsureItemVisible(pos);
        }
    }
    // The count of every expansion ends as the outermost one's: it is written once.
    if (expandDepth == 1) WriteCount();
    return anyadidas;
}

void TPageArbolDeDatos::WriteCount() {
    TPDAUIEngineElementListBox* l = List();
    if (lblInfo && l) {
        const DString formato = Traduce(*this, "{E224}");
        DString texto("(");
        const int n = l->CountVisibleItems();
        // The format comes from the language files: it is used only when it holds exactly one integer.
        if (FormatoConversiones(formato.c_str(), "d")) {
            char buffer[256];
            std::snprintf(buffer, sizeof buffer, formato.c_str(), n);
            texto << buffer;
        } else {
            texto << n;
        }
        texto << ")";
        lblInfo->label = texto;
    }
    RequestRelayout();
    RequestRepaint();
}

TTreeItem* TPageArbolDeDatos::AddRow(TElementoGPS* padre, TElementoGPS* elemento, int& fila, int nivel,
                                     int& insercion) {
    TPDAUIEngineElementListBox* l = List();
    auto* row = new TTreeItem(*this, elemento, padre);
    DString nombre;
    elemento->Nom__Elemento(nombre);
    row->label = TrimBlanks(nombre);
    row->level = nivel;
    row->hasDescription = elemento->Retorna_Descripcion_Listas(row->description, false);
    row->showDescription = row->hasDescription;
    if (modo != kElegirCualquiera && elemento->Load_Modificable()) {
        row->showCheckBox = true;
        row->checked = elemento->IsLoadChecked();
    }
    if (elemento->HideElement()) row->visible = false;
    if (fila < 0) {
        fila = l->items.Count();
        l->items.Inserta(row);
    } else {
        l->items.Inserta(row, insercion);
        fila = insercion;
    }
    ++insercion;
    return row;
}

int TPageArbolDeDatos::CollapseElement(TElementoGPS* elemento) {
    TPDAUIEngineElementListBox* l = List();
    if (!l || !elemento) return 0;
    elemento->SetBitExpanded(false);
    int quitadas = 0;
    const int r = RowOfElement(elemento);
    if (r >= 0) {
        TTreeItem* row = Row(r);
        row->expanded = false;
        int fin = r + 1;
        while (fin < l->items.Count() && Row(fin)->level > row->level)
            ++fin;
        // From the end, so that each removal moves only the rows after the range.
        for (int k = fin - 1; k > r; --k)
            l->items.Elimina(k);
        quitadas = fin - r - 1;
    } else if (elemento == raiz) {
        quitadas = l->items.Count();
        l->items.Vacia();
    }
    if (r == 0 && filaRaiz && elemento == raiz) {
        // The root row's children stand at its own level: everything after it goes.
        quitadas += l->items.Count() - 1;
        for (int k = l->items.Count() - 1; k > 0; --k)
            l->items.Elimina(k);
    }
    if (l->selectedIndex >= l->items.Count()) l->selectedIndex = l->items.Count() - 1;
    WriteCount();
    return quitadas;
}

int TPageArbolDeDatos::RowOfElement(const TElementoGPS* elemento) const {
    TPDAUIEngineElementListBox* l = List();
    for (int i = 0; l && i < l->items.Count(); ++i)
        if (Row(i)->elemento == elemento) return i;
    return -1;
}

TTreeItem* TPageArbolDeDatos::TreeItemOfElement(const TElementoGPS* elemento) const {
    if (elemento == raiz && !filaRaiz) return nullptr;
    return Row(RowOfElement(elemento));
}

TElementoGPS* TPageArbolDeDatos::SelectedElement() {
    TPDAUIEngineElementListBox* l = List();
    TTreeItem* row = l ? Row(l->selectedIndex) : nullptr;
    return row && Existe(row->elemento, row) ? row->elemento : nullptr;
}

void TPageArbolDeDatos::SelectElementRow(const TElementoGPS* elemento) {
    TPDAUIEngineElementListBox* l = List();
    if (!l || flyIn.running) return;
    for (int i = l->items.Count() - 1; i >= 0; --i)
        if (Row(i)->elemento == elemento) {
            l->selectedIndex = i;
            l->EnsureItemVisible(i);
            l->RequestRepaint();
            return;
        }
}

void TPageArbolDeDatos::OnChildrenLoaded(void* page, TElementoGPS* elemento, int) {
    auto* p = static_cast<TPageArbolDeDatos*>(page);
    if (!p || !elemento) return;
    p->CollapseElement(elemento);
    int n = 0;
    p->ExpandElement(elemento, n, false);
    if (p->engine) p->engine->WakeTimer();
}

void TPageArbolDeDatos::ToggleExpandSelected() {
    TPDAUIEngineElementListBox* l = List();
    const int i = l ? l->selectedIndex : -1;
    TTreeItem* row = Row(i);
    if (!row || !Existe(row->elemento, row)) return;
    row->Prepare(true);
    TElementoGPS* e = row->elemento;
    bool cargando = false;
    // A file of the listings (not a folder) that is not loaded loads first.
    auto* fichero = dynamic_cast<TManagerFiles*>(e);
    if (fichero && fichero->tipo_nodo == TManagerFiles::kFichero && !row->checked) {
        Raise("listBoxElementCheckedUnchecked");
        cargando = true;
    }
    row = Row(l->selectedIndex);
    if (!row) return;
    if (row->expanded) {
        CollapseElement(row->elemento);
        l->EnsureItemVisible(i);
        if (TTreeItem* s = Row(l->selectedIndex)) s->Prepare(true);
        return;
    }
    if (!cargando) {
        int n = 0;
        ExpandElement(row->elemento, n, true);
    }
    const TPDAUIEngineBorder& b = l->border[kStateNormal];
    const int interior = l->height - 2 * b.width - l->padding.topPixels - l->padding.bottomPixels;
    const int v = std::max(1, interior / std::max(1, l->RowHeight()));
    const int base = l->selectedIndex;
    TTreeItem* sel = Row(base);
    int ultima = -1;
    for (int k = base + 1; sel && k < base + v - 1 && k < l->items.Count() && Row(k)->level > sel->level; ++k)
        ultima = k;
    if (ultima >= 0) l->EnsureItemVisible(ultima);
    if (TTreeItem* s = Row(l->selectedIndex)) s->Prepare(true);
    RequestRepaint();
}

void TPageArbolDeDatos::RefreshPath() {
    path.clear();
    TPDAUIEngineElementListBox* l = List();
    const int i = l ? l->selectedIndex : -1;
    TTreeItem* row = Row(i);
    if (!row || !Existe(row->elemento, row)) return;
    int nivel = row->level;
    DString nombre;
    row->elemento->Nom__Elemento(nombre);
    path.push_back(TrimBlanks(nombre));
    for (int k = i - 1; k >= 0; --k) {
        TTreeItem* r = Row(k);
        if (r->level < nivel) {
            path.insert(path.begin(), r->label);
            nivel = r->level;
        }
    }
}

// ---- Drawing hooks ------------------------------------------------------------------------------------

int TPageArbolDeDatos::PaintItemHook(void* context, IDC&, const TRectIG&, int, int index, bool, bool, bool, bool,
                                     TFontIG*) {
    auto* p = static_cast<TPageArbolDeDatos*>(context);
    if (!p || !p->engine || p->engine->shutingDown) return 0;
    TTreeItem* row = p->Row(index);
    // The rows the fly-in draws itself are left blank here.
    return row && !row->paintedNormally ? 1 : 0;
}

int TPageArbolDeDatos::PaintDescriptionHook(void* context, IDC& dc, const TRectIG& rect, int, int index, bool selected,
                                            bool pressed, bool disabled, bool, TFontIG*) {
    auto* p = static_cast<TPageArbolDeDatos*>(context);
    if (!p || !p->engine || p->engine->shutingDown) return 0;
    TTreeItem* row = p->Row(index);
    TPDAUIEngineElementListBox* l = p->List();
    if (!row || !l || !row->elemento) return 0;
    using L = TPDAUIEngineElementListBox;
    const TColorIG color = selected   ? l->descriptionForeground[L::kDescFocus]
                           : disabled ? l->descriptionForeground[L::kDescDisabled]
                           : pressed  ? l->descriptionForeground[L::kDescPressed]
                                      : l->descriptionForeground[L::kDescNormal];
    dc.SetBkMode(1);
    TElementoGPS::TParamsPintaDescr params;
    params.campo_titulo = row->level >= 0 && row->level < kNivelesDescripcion ? p->descriptionFields[row->level] : -1;
    // Two fonts of the list's face at its font size, regular and bold: the element measures its texts by
    // the font it sets, and a font it does not get leaves it measuring by whatever the context held.
    TFontIG normal, negrita;
    normal.Create(l->font.faceName.c_str(), l->font.size, dc.screen_scale, false, 1.0f, false);
    negrita.Create(l->font.faceName.c_str(), l->font.size, dc.screen_scale, true, 1.0f, false);
    params.fuente = &normal;
    params.fuente_negrita = &negrita;
    params.color = color;
    params.abreviaciones = true;
    if (row->elemento->Pinta_Descripcion_Listas(dc, rect, params)) return 1;
    row->elemento->Retorna_Descripcion_Listas(row->description, true);
    return 0;
}

int TPageArbolDeDatos::OnListPainted(void* context, IDC& dc, const TRectIG&, int, int, bool, bool, bool, bool,
                                     TFontIG*) {
    auto* p = static_cast<TPageArbolDeDatos*>(context);
    if (!p || !p->engine || p->engine->shutingDown) return 0;
    p->PaintMovingRow(dc);
    if (p->flyIn.running) p->StepFlyIn();
    return 0;
}

// ---- Fly-in -------------------------------------------------------------------------------------------

double TPageArbolDeDatos::EaseInOutQuad(double t) {
    if (t < 0.5) return 2.0 * t * t;
    const double u = 1.0 - t;
    return 1.0 - 2.0 * u * u;
}

int TPageArbolDeDatos::FlyInDuration(int dy, float scale) {
    const double s = scale > 0.0f ? double(scale) : 1.0;
    const double ms = std::fabs(double(dy)) / (kPixelesPorMs * s);
    if (ms < kDuracionMin) return kDuracionMin;
    if (ms >= FlyInAnimation::kSinMedir) return kDuracionMax;
    return int(ms);
}

bool TPageArbolDeDatos::StartFlyIn(TElementoGPS* linked, TElementoGPS* elemento, int flags) {
    TPDAUIEngineElementListBox* l = List();
    if (!l || !linked || !elemento || !raiz || !linked->GetPadre() || !elemento->GetPadre()) return false;
    TObtenHijosParams params = ParamsHijos(false, LeaveOutRecordingTrack());
    TVectorElementosGPS hijos(kHijosFlyIn, 10, false);
    if (ServiciosArbol().hijos) ServiciosArbol().hijos(app, raiz, hijos, &params, nullptr, this);
    if (params.campo_orden != -1) return false;
    int p = hijos.Busca(elemento);
    if (p < 0) {
        const int padre = hijos.Busca(elemento->GetPadre());
        if (padre < 0) return false;
        p = padre + 1;
    }
    // The list position of the p-th top-level place.
    int destino = p, arriba = 0;
    const int primera = filaRaiz ? 1 : 0;
    for (int i = primera; i < l->items.Count(); ++i) {
        if (Row(i)->level <= 0) {
            if (++arriba > p) break;
        } else {
            ++destino;
        }
    }
    destino += primera;
    const int fuente = RowOfElement(linked);
    if (RowOfElement(elemento) >= 0 || fuente < 0) return false;
    if (flags & kFlagFilaSiguiente) ++destino;
    destino = std::min(destino, l->items.Count());
    TTreeItem* src = Row(fuente);
    flyIn.source = src;
    flyIn.sourceDisappears = true;
    flyIn.firstChild = flyIn.lastChild = -1;
    for (int k = fuente + 1; k < l->items.Count() && Row(k)->level > src->level; ++k) {
        if (flyIn.firstChild < 0) flyIn.firstChild = k;
        flyIn.lastChild = k;
    }
    l->selectedIndex = destino;
    int fila = destino, insercion = destino;
    TTreeItem* nuevo = AddRow(elemento->GetPadre(), elemento, fila, -1, insercion);
    // The source's descendants after the target moved down by the new row.
    if (flyIn.firstChild >= destino) {
        ++flyIn.firstChild;
        ++flyIn.lastChild;
    }
    flyIn.selectAtEnd = (flags & kFlagFilaSiguiente) ? 0 : destino;
    flyIn.target = nuevo;
    StartFlyInAnimation();
    if (engine) engine->WakeTimer();
    return flyIn.running;
}

void TPageArbolDeDatos::StartFlyInAnimation() {
    if (!flyIn.source) return;
    flyIn.duration = FlyInAnimation::kSinMedir;
    flyIn.running = true;
    flyIn.startTick = engine ? engine->GetTime() : 0;
    flyIn.scrollDistance = 0;
    flyIn.sourceScale = 1.0;
    flyIn.eased = 0.0;
    flyIn.start = flyIn.current = TPointIG(flyIn.source->itemRect.left, flyIn.source->itemRect.top);
    flyIn.source->paintedNormally = false;
    if (flyIn.target) {
        flyIn.target->paintedNormally = false;
        flyIn.target->height = 0;
    }
}

void TPageArbolDeDatos::PaintMovingRow(IDC& dc) {
    TPDAUIEngineElementListBox* l = List();
    if (!flyIn.running || !flyIn.target || !l) return;
    const int fila = l->items.Busca(flyIn.target);
    if (fila < 0) return;
    l->selectedIndex = -1;
    TTreeItem& t = *flyIn.target;
    const int alto = l->itemHeight;
    const int32_t guardado = t.height;
    const bool pintado = t.paintedNormally;
    // The row's cell stays where the list laid it out: the next step measures the flight to it.
    const TRectIG celda = t.itemRect;
    t.height = -1;
    t.paintedNormally = true;
    t.itemRect = TRectIG(t.itemRect.left, flyIn.current.y, t.itemRect.right, flyIn.current.y + alto);
    l->PaintItem(dc, 0, 0, t, fila, -1);
    t.height = guardado;
    t.paintedNormally = pintado;
    t.itemRect = celda;
}

bool TPageArbolDeDatos::StepFlyIn() {
    TPDAUIEngineElementListBox* l = List();
    if (!flyIn.running || !l) return false;
    const int64_t ahora = engine ? engine->GetTime() : flyIn.startTick;
    const TRectIG& s = flyIn.source ? flyIn.source->itemRect : TRectIG(0, 0, 0, 0);
    bool fin = s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0;
    flyIn.start = TPointIG(s.left, s.top);
    if (flyIn.target) flyIn.end = TPointIG(flyIn.target->itemRect.left, flyIn.target->itemRect.top);
    if (flyIn.duration == FlyInAnimation::kSinMedir) {
        const int dy = flyIn.target ? flyIn.end.y - flyIn.start.y : kDistanciaSinDestino;
        flyIn.duration = FlyInDuration(dy, engine ? engine->skin.scale : 1.0f);
        flyIn.scrollAtStart = int(l->scrollBar.position);
        if (flyIn.target) {
            const TRectIG lista = l->GetScreenRect();
            if (flyIn.target->itemRect.top < lista.top) flyIn.scrollDistance = flyIn.scrollAtStart;
            if (flyIn.target->itemRect.bottom > lista.bottom) flyIn.scrollDistance = 0;
        }
    }
    const int64_t pasado = ahora - flyIn.startTick;
    if (!fin && pasado >= flyIn.duration) fin = true;
    if (!fin) {
        const double t = double(pasado) / double(flyIn.duration);
        const double e = EaseInOutQuad(std::clamp(t, 0.0, 1.0));
        flyIn.eased = e;
        flyIn.sourceScale = flyIn.sourceDisappears ? 1.0 - e : 1.0;
        const int alto = l->itemHeight;
        if (flyIn.source) flyIn.source->height = int(alto * flyIn.sourceScale);
        if (flyIn.firstChild > 0)
            for (int k = flyIn.firstChild; k <= flyIn.lastChild && k < l->items.Count(); ++k)
                Row(k)->height = int(alto * flyIn.sourceScale);
        if (flyIn.target) flyIn.target->height = int(alto * e);
        flyIn.current = TPointIG(int(flyIn.start.x + (flyIn.end.x - flyIn.start.x) * e),
                                 int(flyIn.start.y + (flyIn.end.y - flyIn.start.y) * e));
        if (flyIn.scrollDistance)
            l->scrollBar.position = std::max(0.0f, float(flyIn.scrollAtStart - flyIn.scrollDistance * e));
        RequestRepaint();
        return true;
    }
    flyIn.running = false;
    flyIn.endTick = ahora;
    if (flyIn.source) {
        if (flyIn.sourceDisappears) flyIn.source->visible = false;
        if (flyIn.target) flyIn.target->height = -1;
        flyIn.source = nullptr;
        const int seleccion = flyIn.selectAtEnd;
        Rebuild();
        if (seleccion >= 0 && seleccion < l->items.Count()) {
            l->selectedIndex = seleccion;
            l->EnsureItemVisible(seleccion);
        }
    }
    RequestRepaint();
    return false;
}
