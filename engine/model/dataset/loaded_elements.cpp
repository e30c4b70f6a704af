// The loaded-elements node, the navigation preview and the relief-layer set.
#include "model/dataset/loaded_elements.h"

#include <algorithm>

#include "base/program_language.h"
#include "base/string_format.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/relief_layer.h"
#include "model/interfaces/system_numbers.h"
#include "geodesy/projection.h"
#include "graphics/vector_math.h"
#include "settings/config.h"

namespace {

// Fields of the navigation preview.
// Training modes of the navigation mobile that choose the middle field; -1 is no training at all.
constexpr int kModosNavegacion[] = {527, 528};
// This mode puts the final time in the middle of the preview, where the two modes above put the
// final distance.
constexpr int kModoEntrenamientoCampo = 529;
// In this mode the preview keeps only its first and last fields.
constexpr int kModoSinCampo = 530;
// Language text {H1082}, the preview's name.
constexpr int kTextoPreview = 1082;
// The context menu: 566 toggles the setting named by its argument "section|key" ({H926} its text); a
// submenu titled {B29} holds 509.
constexpr int kTextoRamas = 926;
// Names the same setting that ObtenHijos_Adv reads as Config().Tree_Open_Branched, so the menu
// entry switches the shape of the tree.
constexpr const char* kAjusteRamas = "Vistas|Tree_Open_Branched";
constexpr int kTextoSubmenu = 29;

} // namespace

// ---- TLoadedElements ----

TLoadedElements::TLoadedElements(TDatos_Orvandal* datos) : TElementoGPS(OBJ_SINGLETON, nullptr), datos_(datos) {
    SetNombre(TStringNomFitx("TLoadedElements"));
    SetBitExpanded(true);
}

// With the setting on, each container is one branch; with it off, each container adds its own
// children straight to the list. The fleet and the friends list are added as nodes in both cases.
// The answer is the length of the whole list, so entries already in it count too.
int TLoadedElements::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    TElementoGPS* contenedores[] = {&datos_->Mapas(), &datos_->Tracks(),    &datos_->Balizas(),
                                    &datos_->Rutas(), &datos_->Conjuntos(), datos_->Fotos()};
    const bool ramas = Config().Tree_Open_Branched;
    for (TElementoGPS* c : contenedores) {
        // The photo set comes as a pointer and may be null; the other five are references.
        if (c == nullptr) continue;
        if (ramas)
            hijos.Inserta(c);
        else
            c->ObtenHijos_Adv(hijos, params);
    }
    if (datos_->Flota().EsActivo()) hijos.Inserta(&datos_->Flota());
    if (datos_->Friends() != nullptr) hijos.Inserta(datos_->Friends());
    const int n = hijos.Count();
    // The node is opened once when its first children appear, and later calls leave the expanded
    // bit alone, so a node closed since then stays closed.
    if (n > 0 && !expandido_una_vez_) {
        expandido_una_vez_ = true;
        SetBitExpanded(true);
    } else if (n == 0) {
        // An empty tree arms the automatic opening again for the next data loaded.
        expandido_una_vez_ = false;
    }
    return n;
}

bool TLoadedElements::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS, int) {
    comandas.Anyade_Comanda(COMANDA_CONMUTA_AJUSTE, false, IdiomaGPS().menu[kTextoRamas].c_str(), kAjusteRamas);
    TVectorComandas sub;
    sub << COMANDA_FICHEROS_RECIENTES;
    comandas.Anyade_Popup(IdiomaGPS().windows[kTextoSubmenu].c_str(), sub);
    return true;
}

TDibIG* TLoadedElements::GetIcon(int& indice, TStringNomFitx& /*fichero*/) {
    indice = kIcono;
    return nullptr;
}

// Only in the flattened tree are maps direct children of this node, so only then is the move
// passed on to the map set. Other kinds of element are refused.
bool TLoadedElements::Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) {
    if (Config().Tree_Open_Branched || hijo == nullptr || hijo->Tipo_Obj() != OBJ_MAPA) return false;
    return datos_->Mapas().Desplaza_Orden_hijo(hijo, paso);
}

// ---- TDatosNavigationPreview ----

bool TDatosNavigationPreview::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                                        const TParamsRetValCampo& params) {
    TElementoGPS* padre = GetPadre();
    return padre != nullptr && padre->Retorna_Val_Campo_Global2(campo, valor, params);
}

// The name is set on each request for the fields, so it follows the language texts loaded at that
// moment.
void TDatosNavigationPreview::Obten_Campos_Props(TCampos& campos) {
    SetNombre(TStringNomFitx(IdiomaGPS().menu[kTextoPreview].c_str()));
    campos.Anyade(CAMPO_PREVIEW_PRIMERO);
    // Modes 527 and 528 show the final distance even when not navigating, and 529 shows the final
    // time. Modes 530 and -1 add nothing. Another mode, such as 0, shows the final distance only
    // while navigating.
    if (movil != nullptr) {
        const int modo = movil->ModoEntrenamiento();
        if (modo == kModosNavegacion[0] || modo == kModosNavegacion[1])
            campos.Anyade(CAMPO_DISTANCIA_FINAL);
        else if (modo == kModoEntrenamientoCampo)
            campos.Anyade(CAMPO_TIEMPO_FINAL);
        else if (modo != kModoSinCampo && modo != -1 && movil->Navegando())
            campos.Anyade(CAMPO_DISTANCIA_FINAL);
    }
    campos.Anyade(CAMPO_PREVIEW_ULTIMO);
}

// ---- TRelieves ----

TRelieves::TRelieves(TElementoGPS* padre) : TElementoGPS(OBJ_RELIEVES, padre) {
    SetNombre(TStringNomFitx("Relleus"));
}

// The two lists that own nothing are emptied first, so neither still points at the own layers when
// those are released.
TRelieves::~TRelieves() {
    todos_.Vacia(false);
    de_mapas_.Vacia(false);
    propios_.Vacia(true);
}

void TRelieves::Reune() {
    todos_.Vacia(false);
    for (int i = 0; i < propios_.Count(); ++i)
        todos_.Inserta(propios_[i]);
    for (int i = 0; i < de_mapas_.Count(); ++i)
        if (todos_.Busca(de_mapas_[i]) < 0) todos_.Inserta(de_mapas_[i]);
}

bool TRelieves::Anyade_Propio(TElementoGPS* relieve) {
    return AnyadeRelieve(relieve, -1);
}

namespace {

// Null for an element that is not a relief layer, so callers test the result before using it.
TCapaRelieve* Capa(TElementoGPS* e) {
    return dynamic_cast<TCapaRelieve*>(e);
}

// The cell size a layer is ordered by: 0 without elevation data.
float CeldaDe(TElementoGPS* e) {
    const TCapaRelieve* c = Capa(e);
    return c && c->TieneModelo() ? c->TamanyoCelda() : 0.0f;
}

} // namespace

// A layer already in the combined list is refused, even when it is there as a map's layer. A
// position out of range appends. The position does not fix the final place, since the own layers
// are sorted by cell size straight afterwards.
bool TRelieves::AnyadeRelieve(TElementoGPS* relieve, int posicion) {
    if (relieve == nullptr || relieve->Tipo_Obj() != OBJ_RELIEVE || todos_.Busca(relieve) >= 0) return false;
    if (posicion < 0 || posicion > propios_.Count()) posicion = -1;
    if (propios_.Inserta(relieve, posicion) < 0) return false;
    relieve->SetPadre(this);
    OrdenaPropios();
    Reune();
    return true;
}

// Cell sizes 30, 10, 20 become 10, 30, 20 and then 10, 20, 30. A layer without elevation data
// counts as 0 and goes to the front. The swap can change the order of layers with equal cells.
void TRelieves::OrdenaPropios() {
    // Selection: each place takes the finest of the layers left (the first of equals).
    for (int i = 0; i < propios_.Count(); ++i) {
        int mejor = i;
        for (int j = i + 1; j < propios_.Count(); ++j)
            if (CeldaDe(propios_[j]) < CeldaDe(propios_[mejor])) mejor = j;
        if (mejor != i) propios_.SwapItems(i, mejor);
    }
}

// Counts the own layers only, whereas NumRelieves and TieneHijos count the combined list.
bool TRelieves::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) {
    if (int(campo) != CAMPO_NUM_RELIEVES) return false;
    valor.SetInteger(propios_.Count());
    valor.texto.Dsprintf("%d", propios_.Count());
    return true;
}

void TRelieves::Obten_Campos_Props(TCampos& campos) {
    campos.Anyade(TEnumCampo(CAMPO_NUM_RELIEVES));
}

bool TRelieves::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS, int) {
    // The command catalogue's numbers of the relief set's entries.
    for (int32_t c : {601, 602, 605, 151})
        comandas << c;
    return true;
}

void TRelieves::LiberaDatos() {
    for (int i = 0; i < propios_.Count(); ++i)
        if (TCapaRelieve* c = Capa(propios_[i])) c->RefrescaRelieve();
}

int TRelieves::RelieveEnPunto(const TPuntoCoord& lugar, bool todas) const {
    const bool varias = todos_.Count() > 1;
    for (int modo = 0; modo <= 1; ++modo)
        for (int i = 0; i < todos_.Count(); ++i) {
            TElementoGPS* e = todos_[i];
            TCapaRelieve* c = Capa(e);
            if (c == nullptr || (!todas && !e->TieneFlag(TElementoGPS::kFlagVisible))) continue;
            if (c->TieneDatosEn(lugar, modo, varias)) return i;
        }
    return -1;
}

float TRelieves::AlturaEn(const TPuntoCoord& lugar, bool /*bandera*/, float defecto, int* niveles) const {
    if (todos_.Count() == 0) return defecto;
    // A single layer is asked directly, without the search by place; it gives the default itself
    // where it has no altitude.
    if (todos_.Count() == 1) {
        TCapaRelieve* c = Capa(todos_[0]);
        return c ? c->AlturaEn(lugar, defecto, 0, niveles) : defecto;
    }
    // Hidden layers answer too. The search returns only elements that are relief layers, so the
    // cast below cannot give null.
    const int i = RelieveEnPunto(lugar, true);
    if (i < 0) return defecto;
    return Capa(todos_[i])->AlturaEn(lugar, defecto, 0, niveles);
}

// The default of -9999 marks a missing altitude and lies below the limit of -9000, so a real
// altitude of -400 still counts as present.
bool TRelieves::HayAlturaEn(const TPuntoCoord& lugar) const {
    return todos_.Count() > 0 && AlturaEn(lugar, false, -9999.0f) > -9000.0f;
}

bool TRelieves::RangoAlturas(float& minimo, float& maximo, const TRectCoord& zona) const {
    for (int i = 0; i < todos_.Count(); ++i) {
        TCapaRelieve* c = Capa(todos_[i]);
        float mn = 0.0f, mx = 0.0f;
        if (c == nullptr || !c->RangoAlturas(mn, mx, zona)) continue;
        if (i == 0) {
            minimo = mn;
            maximo = mx;
        } else {
            minimo = std::min(minimo, mn);
            maximo = std::max(maximo, mx);
        }
    }
    return todos_.Count() > 0;
}

// The value -1 means no layer counted yet, so the first one with elevation data always replaces
// it; cells of 30 and 10 give 10.
double TRelieves::CeldaMinima() const {
    double minima = -1.0;
    for (int i = 0; i < todos_.Count(); ++i) {
        const TCapaRelieve* c = Capa(todos_[i]);
        if (c == nullptr || !c->TieneModelo()) continue;
        const double t = c->TamanyoCelda();
        if (minima < 0.0 || t < minima) minima = t;
    }
    return minima;
}

// Marches along the line in steps of about one cell and compares its height with the ground at
// each stop. The target gives only the direction, so the walk may go on beyond it. The place
// returned is the stop itself, not interpolated, so it can lie up to about a step past the true
// crossing.
bool TRelieves::CortaTerreno(const vector3D& ojo, const vector3D& objetivo, const TProyeccion& proyeccion,
                             TPuntoCoord& lugar) const {
    vector3D d = objetivo - ojo;
    if (!d.Normalize()) return false;
    vector3D p = ojo;
    // A line coming down from above the ceiling starts where it crosses it.
    if (d.z < 0.0 && ojo.z > kTechoVisual) p = ojo + d * ((kTechoVisual - ojo.z) / d.z);
    double paso = kPasoVisualInicial, recorrido = 0.0;
    while (true) {
        TPuntoCoord aqui;
        if (!proyeccion.Desproyecta(p, aqui)) return false;
        const int i = RelieveEnPunto(aqui, true);
        TCapaRelieve* c = i >= 0 ? Capa(todos_[i]) : nullptr;
        // Where no layer answers, the ground is taken as -1, so the line stops there once it is at
        // 4 or lower.
        const double suelo = c ? c->AlturaEn(aqui, -1.0f) : -1.0;
        if (p.z - suelo <= kAlturaSuelo) {
            lugar = aqui;
            return true;
        }
        // Away from the layers the last step length is kept, at first 100.
        if (c && c->TieneModelo()) paso = c->TamanyoCelda();
        // A cell size of 0 (or none at all) must still move the walk on.
        if (!(paso >= kPasoVisualMinimo)) paso = kPasoVisualMinimo;
        p = p + d * paso;
        recorrido += paso;
        // A line that rises above the ceiling, or starts above it without descending, ends here.
        // Since each step is at least 1, the distance limit also bounds the number of steps.
        if (p.z > kTechoVisual || recorrido > kDistanciaVisualMaxima) return false;
    }
}

// Null entries are skipped. The combined list is rebuilt at once so that it keeps no pointer to a
// map layer that has been replaced.
void TRelieves::Pon_Relieves_Mapas(const TVectorElementosGPS& relieves) {
    de_mapas_.Vacia(false);
    for (int i = 0; i < relieves.Count(); ++i)
        if (relieves[i] != nullptr) de_mapas_.Inserta(relieves[i]);
    Reune();
}

// Own layers are compared first, so an own layer wins over a map's layer of the same name.
TElementoGPS* TRelieves::Busca_Por_Fichero(const TStringNomFitx& fichero) const {
    for (int i = 0; i < todos_.Count(); ++i)
        if (Dstrcmpi(todos_[i]->Nombre().c_str(), fichero.c_str()) == 0) return todos_[i];
    return nullptr;
}

void TRelieves::Vacia() {
    todos_.Vacia(false);
    de_mapas_.Vacia(false);
    propios_.Vacia(true);
}

// A negative type, or no parameters, takes all layers. The answer counts the whole list, including
// what the caller had already put in it.
int TRelieves::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const int tipo = params ? params->tipo : -1;
    for (int i = 0; i < todos_.Count(); ++i)
        if (tipo < 0 || todos_[i]->Tipo_Obj() == tipo) hijos.Inserta(todos_[i]);
    return hijos.Count();
}

bool TRelieves::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == nullptr) return false;
    if (elemento == this) return true;
    for (int i = 0; i < todos_.Count(); ++i)
        if (todos_[i] == elemento || todos_[i]->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

// Both removals run before the test because a layer may be in both lists. The rebuild then takes
// it out of the combined list.
bool TRelieves::Saca_Hijo(TElementoGPS* hijo) {
    const bool propio = propios_.Elimina_Ptr(hijo);
    const bool de_mapa = de_mapas_.Elimina_Ptr(hijo);
    if (!propio && !de_mapa) return false;
    Reune();
    return true;
}

// No early exit, because each layer may widen the rectangle further.
bool TRelieves::Incre_Extremos(TRectCoord& rect) {
    bool alguno = false;
    for (int i = 0; i < todos_.Count(); ++i)
        if (todos_[i]->Incre_Extremos(rect)) alguno = true;
    return alguno;
}

void TRelieves::Cambia_Datums_Todo(int desde, int hasta) {
    for (int i = 0; i < todos_.Count(); ++i)
        todos_[i]->Cambia_Datums_Todo(desde, hasta);
}
