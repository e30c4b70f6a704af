// The layer sets' element operations and queries (see layer_set.h); their files are layer_files.cpp.
#include "layers/layer_set.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/program_language.h"
#include "graphics/symbol_cache.h"

namespace {

// Language texts naming a set: section "Menu" 136 (a reduced set), "Mapas" 157 (any other).
constexpr int kTextoConjuntoReducido = 136;
constexpr int kTextoConjunto = 157;
constexpr int kIconoConjunto = 6;
// The smallest answer of Escala_Maxima.
constexpr float kEscalaMaximaMinima = 0.0000001f;

} // namespace

TCapasPolilineas::TCapasPolilineas(TElementoGPS* padre, uint8_t reducida_)
    : TElementoGPS(OBJ_CAPAS, padre), reducida(reducida_) {}

TCapasPolilineas::~TCapasPolilineas() {
    capas.Vacia(true);
}

void TCapasPolilineas::Nom__Elemento(DString& texto) const {
    texto = reducida ? IdiomaGPS().menu[kTextoConjuntoReducido].c_str() : IdiomaGPS().mapas[kTextoConjunto].c_str();
}

void TCapasPolilineas::Vacia() {
    capas.Vacia(true);
}

// The sub-layers are gathered only when byte 7 of the params is set; each layer then adds its own
// right after itself, so the list keeps tree order. The answer is the length of the whole list,
// including anything the caller had already put in it.
int TCapasPolilineas::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const bool con_nietos = params != nullptr && params->bytes[7];
    for (int i = 0; i < capas.Count(); ++i) {
        TCapaPolilineas* c = capas[i];
        hijos.Inserta(c);
        if (con_nietos) c->ObtenHijos_Adv(hijos, params);
    }
    return hijos.Count();
}

TDibIG* TCapasPolilineas::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = kIconoConjunto;
    fichero = "";
    return nullptr;
}

bool TCapasPolilineas::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == this) return true;
    for (int i = 0; i < capas.Count(); ++i) {
        const TCapaPolilineas* c = capas[i];
        if (c == elemento) return true;
        if (c->Subcapas() && c->Subcapas()->Busca_Elemento_GPS(elemento)) return true;
    }
    return false;
}

unsigned TCapasPolilineas::MemoriaUsada() {
    size_t total = sizeof(*this);
    // In one block the layers lie in place, so spare capacity costs whole layers; otherwise a
    // spare slot costs only a pointer and each layer is an allocation of its own.
    if (capas.IsBlock())
        total += size_t(capas.Capacity()) * sizeof(TCapaPolilineas);
    else
        total += size_t(capas.Capacity()) * sizeof(TCapaPolilineas*) + size_t(capas.Count()) * sizeof(TCapaPolilineas);
    for (int i = 0; i < capas.Count(); ++i)
        total += capas[i]->MemoriaUsada();
    return unsigned(total);
}

// ---- Queries ----

TCapaPolilineas* TCapasPolilineas::Busca_Capa(int32_t id) const {
    // Depth first: a layer's sub-layers are searched before its next sibling, so with duplicate
    // ids the first in that order wins.
    for (int i = 0; i < capas.Count(); ++i) {
        TCapaPolilineas* c = capas[i];
        if (c->id == id) return c;
        if (c->Subcapas())
            if (TCapaPolilineas* s = c->Subcapas()->Busca_Capa(id)) return s;
    }
    return nullptr;
}

int32_t TCapasPolilineas::Busca_Id_Por_Nombre(const char* nombre, int32_t defecto) const {
    const char* buscado = nombre ? nombre : "";
    for (int i = 0; i < capas.Count(); ++i) {
        const TCapaPolilineas* c = capas[i];
        if (std::strcmp(c->Nombre().c_str(), buscado) == 0) return c->id;
        if (c->Subcapas()) {
            // The nested search gets 0 as its default, not the caller's, so that "not found" can
            // be told apart and the loop goes on to the next sibling.
            const int32_t s = c->Subcapas()->Busca_Id_Por_Nombre(buscado, 0);
            if (s != 0) return s;
        }
    }
    return defecto;
}

const TCapasPolilineas* TCapasPolilineas::Conjunto_Raiz() const {
    const TCapasPolilineas* raiz = this;
    // Layers on the way up are stepped over and each set found replaces the last; any other
    // parent, such as a map, ends the climb.
    for (const TElementoGPS* e = GetPadre(); e != nullptr; e = e->GetPadre()) {
        if (e->Tipo_Obj() == OBJ_CAPAS) {
            if (const auto* s = dynamic_cast<const TCapasPolilineas*>(e)) raiz = s;
        } else if (e->Tipo_Obj() != OBJ_CAPA_POLILINEAS) {
            break;
        }
    }
    return raiz;
}

int32_t TCapasPolilineas::Id_Libre() const {
    const TCapasPolilineas* raiz = Conjunto_Raiz();
    int32_t id = 1;
    // Searching from the root keeps the id free across sibling branches too: with 1, 2 and 4 taken
    // anywhere in the tree the answer is 3. Each try walks the whole tree.
    while (raiz->Busca_Capa(id) != nullptr)
        ++id;
    return id;
}

int32_t TCapasPolilineas::Anyade_Capa(const char* nombre, bool visible, float escala_maxima,
                                      const TColorIG* color_linea, const TColorIG* color_relleno, float opacidad,
                                      int32_t id) {
    const int32_t existente = Busca_Id_Por_Nombre(nombre, 0);
    if (existente != 0) return existente;
    TCapaPolilineas* c = capas.AppendNew();
    c->SetPadre(this);
    c->reducida = 0;
    // An id given by the caller is stored unchecked, so it must be one the tree does not hold yet,
    // or Busca_Capa will answer whichever layer comes first.
    c->id = id < 0 ? Id_Libre() : id;
    c->SetNombre(TStringNomFitx(nombre ? nombre : ""));
    if (color_linea) c->estilo_dia.color_linea = *color_linea;
    if (color_relleno) c->estilo_dia.color_relleno = *color_relleno;
    c->escala_maxima = escala_maxima;
    c->PonFlag(kFlagVisible, visible);
    // The fraction is cut, not rounded: 0.5 gives 127 and 1.0 gives 255. Nothing clamps it here,
    // so it is expected within 0..1.
    c->estilo_dia.alfa = int16_t(int32_t(opacidad * 255.0f));
    // The copy must follow the colours and opacity above, or the night style would keep its former
    // values.
    c->Copia_Estilo_Noche();
    c->Prepara_Escalas();
    return c->id;
}

bool TCapasPolilineas::Elimina_Capa(TCapaPolilineas* capa) {
    // Layers built in one block move to allocations of their own first, so the others stay put.
    const int antes = capas.Busca(capa);
    // Only this set's own layers are looked at, not sub-layers; a miss returns before the storage
    // is changed.
    if (antes < 0) return false;
    capas.A_Punteros();
    // The index found earlier is used because the move can give layers new addresses, which also
    // makes pointers taken before this call stale.
    capas.Elimina(antes, true, true);
    return true;
}

// The mark is cleared on every other layer on the way, so a null or foreign layer leaves the tree
// with none current. Visibility is only ever switched on, and only for the layer itself, not for
// those enclosing it.
void TCapasPolilineas::Selecciona_Capa(const TCapaPolilineas* capa) {
    for (int i = 0; i < capas.Count(); ++i) {
        TCapaPolilineas* c = capas[i];
        c->actual = c == capa ? 1 : 0;
        if (c == capa) c->PonFlag(kFlagVisible, true);
        if (c->Subcapas()) c->Subcapas()->Selecciona_Capa(capa);
    }
}

int32_t TCapasPolilineas::Id_Capa_Actual(bool fallback, bool recurse) const {
    for (int i = 0; i < capas.Count(); ++i)
        if (capas[i]->actual) return capas[i]->id;
    if (recurse) {
        for (int i = 0; i < capas.Count(); ++i) {
            if (!capas[i]->Subcapas()) continue;
            // Fallback is off for nested sets, so one without a current layer answers -1 instead
            // of its first id and the search continues.
            const int32_t s = capas[i]->Subcapas()->Id_Capa_Actual(false, true);
            if (s > 0) return s;
        }
    }
    if (fallback) return capas.Count() > 0 ? capas[0]->id : 0;
    return -1;
}

void TCapasPolilineas::Recarga_Iconos() {
    for (int i = 0; i < capas.Count(); ++i) {
        capas[i]->Carga_Icono();
        if (capas[i]->Subcapas()) capas[i]->Subcapas()->Recarga_Iconos();
    }
}

void TCapasPolilineas::Habilita_Todas() {
    for (int i = 0; i < capas.Count(); ++i) {
        capas[i]->habilitada = 1;
        if (capas[i]->Subcapas()) capas[i]->Subcapas()->Habilita_Todas();
    }
}

bool TCapasPolilineas::Ids_En_Rango(int32_t bajo, int32_t alto) const {
    for (int i = 0; i < capas.Count(); ++i) {
        const TCapaPolilineas* c = capas[i];
        if (c->id < bajo || c->id > alto) return false;
        if (c->Subcapas() && !c->Subcapas()->Ids_En_Rango(bajo, alto)) return false;
    }
    return true;
}

float TCapasPolilineas::Escala_Maxima() const {
    // Starting above zero keeps the answer positive even for an empty set, so a negative result
    // can only come from a negative maximum.
    float maxima = kEscalaMaximaMinima;
    for (int i = 0; i < capas.Count(); ++i) {
        const TCapaPolilineas* c = capas[i];
        // One negative maximum outranks every other: 0.5, 2.0 and a sub-layer at -1 give -1, not
        // 2.0.
        if (c->escala_maxima < 0.0f) return -1.0f;
        if (c->escala_maxima > maxima) maxima = c->escala_maxima;
        if (c->Subcapas()) {
            const float s = c->Subcapas()->Escala_Maxima();
            if (s < 0.0f) return -1.0f;
            if (s > maxima) maxima = s;
        }
    }
    return maxima;
}

bool TCapasPolilineas::Usa_Transparencia() {
    for (int i = 0; i < capas.Count(); ++i) {
        TCapaPolilineas* c = capas[i];
        // Both styles are tested, so the answer holds whichever is in use; 0 and 255 do not count.
        for (int16_t a : {c->estilo_dia.alfa, c->estilo_noche.alfa})
            if (a >= 1 && a <= 254) return true;
        if (c->Subcapas() && c->Subcapas()->Usa_Transparencia()) return true;
    }
    return false;
}

void TCapasPolilineas::Obten_Capas_POIs(TVectorElementosGPS& lista, bool solo_capa_pois) {
    if (!solo_capa_pois) {
        Capas_POI_Seleccionables(lista);
        return;
    }
    for (int i = 0; i < capas.Count(); ++i) {
        if (capas[i]->Nombre_Visible() == kNombreCapaPOIs) {
            lista.Inserta(capas[i]);
            return;
        }
    }
}

void TCapasPolilineas::Capas_POI_Seleccionables(TVectorElementosGPS& lista) {
    const TElementoGPS* padre = GetPadre();
    // The test covers this set's own layers only; nested sets are visited either way and decide by
    // their own name and parent.
    const bool seleccionables = std::strcmp(Nombre().c_str(), kNombreNoSeleccionable) != 0 && padre != nullptr &&
                                std::strcmp(padre->Nombre().c_str(), kNombreCapaPOIs) == 0;
    for (int i = 0; i < capas.Count(); ++i) {
        if (seleccionables) lista.Inserta(capas[i]);
        if (capas[i]->Subcapas()) capas[i]->Subcapas()->Capas_POI_Seleccionables(lista);
    }
}

// ---- The main set ----

void TCapasPolilineasMain::Set_Carpeta_Imagenes(const char* carpeta) {
    TStringNomFitx f(carpeta ? carpeta : "");
    if (f.strlen() > 0 && !f.Path_Absoluto()) {
        TStringNomFitx base;
        base.Set_Path_ExeD(CacheBMP::kCarpetaSimbolos);
        base.cd(carpeta, false);
        f = base;
    }
    // The resolved path is stored, not the name given. An empty or null folder clears it and loads
    // no pack.
    carpeta_imagenes = f.c_str();
    if (f.strlen() == 0) return;
    TStringNomFitx pack = f;
    pack.Cambia_Ext("qbmp");
    CacheBMP::LoadSymbolPack(pack);
}

bool TCapasPolilineasMain::Usa_Transparencia() {
    // The qualified call runs the tree walk instead of this override. Later opacity changes go
    // unnoticed until transparencia is put back to -1.
    if (transparencia < 0) transparencia = TCapasPolilineas::Usa_Transparencia() ? 1 : 0;
    return transparencia != 0;
}

// ---- The engine-wide set

namespace {

std::mutex g_global_lock;
std::unique_ptr<TCapasPolilineasGlobal> g_global;

} // namespace

TCapasPolilineasGlobal& TCapasPolilineasGlobal::Instancia() {
    std::lock_guard<std::mutex> guard(g_global_lock);
    if (!g_global) g_global = std::make_unique<TCapasPolilineasGlobal>();
    // The reference outlives the lock but not the set: it must not be kept across a call to
    // Destruye.
    return *g_global;
}

bool TCapasPolilineasGlobal::Existe() {
    std::lock_guard<std::mutex> guard(g_global_lock);
    return g_global != nullptr;
}

void TCapasPolilineasGlobal::Destruye() {
    // The set is moved out under the lock and destroyed after its release, so its destructor never
    // runs while the mutex is held.
    std::unique_ptr<TCapasPolilineasGlobal> borrar;
    {
        std::lock_guard<std::mutex> guard(g_global_lock);
        borrar = std::move(g_global);
    }
}
