// The registries of element makers and of the data set's neighbours, and the bases that answer while
// the higher subsystems have not registered their own.
#include "model/dataset/data_set_neighbours.h"

#include <array>
#include <mutex>

#include "base/string_format.h"

namespace {

// Keeps two tables under one mutex, makers by element type code and creators by neighbour, and
// gives the map and photo sets their default behaviour. Registering writes a slot and looking up
// returns what it holds; nothing here calls a creator. The photo set keeps folders and photos in
// separate lists, and its searches and listings walk the folders first.
constexpr int kTiposElemento = 256;

struct TRegistros {
    std::mutex cerrojo;
    // Value-initialised, so a slot nobody has registered reads as null.
    std::array<TCreadorElemento, kTiposElemento> elementos{};
    std::array<TCreadorVecino, size_t(TVecinoDatos::Cuantos)> vecinos{};
};

// Registrars run during the library's static initialisation, in no fixed order: the table is made on
// first use.
TRegistros& Registros() {
    static TRegistros r;
    return r;
}

} // namespace

bool RegistraCreadorElemento(int tipo, TCreadorElemento creador) {
    // Valid codes run from 0 to 255; -1 and 256 are refused before they can index the array.
    if (tipo < 0 || tipo >= kTiposElemento) return false;
    TRegistros& r = Registros();
    std::lock_guard<std::mutex> g(r.cerrojo);
    // A second registration for the same type replaces the first, and a null maker empties the
    // slot.
    r.elementos[size_t(tipo)] = creador;
    return true;
}

TCreadorElemento CreadorElemento(int tipo) {
    if (tipo < 0 || tipo >= kTiposElemento) return nullptr;
    TRegistros& r = Registros();
    std::lock_guard<std::mutex> g(r.cerrojo);
    return r.elementos[size_t(tipo)];
}

void RegistraCreadorVecino(TVecinoDatos vecino, TCreadorVecino creador) {
    // A negative value converted to size_t becomes huge, so the single upper-bound test below
    // rejects it too.
    const auto i = size_t(vecino);
    if (i >= size_t(TVecinoDatos::Cuantos)) return;
    TRegistros& r = Registros();
    std::lock_guard<std::mutex> g(r.cerrojo);
    r.vecinos[i] = creador;
}

TCreadorVecino CreadorVecino(TVecinoDatos vecino) {
    const auto i = size_t(vecino);
    if (i >= size_t(TVecinoDatos::Cuantos)) return nullptr;
    TRegistros& r = Registros();
    std::lock_guard<std::mutex> g(r.cerrojo);
    return r.vecinos[i];
}

// ---- Map set without map support ----

bool TCjtoChartsBase::Anyade_Mapa(TElementoGPS* mapa, DString& error) {
    error = "Maps cannot be opened: no map reader is installed";
    if (mapa != nullptr) {
        error << ": ";
        error << mapa->Nombre().c_str();
    }
    return false;
}

// ---- Photo set ----

TCjtoFotosBase::~TCjtoFotosBase() {
    fotos_.Vacia(true);
    carpetas_.Vacia(true);
}

bool TCjtoFotosBase::Anyade_Foto(TElementoGPS* foto) {
    // The type test comes first because it also refuses null. A photo already in the list gives
    // false, with list and parent unchanged.
    if (!EsFoto(foto) || fotos_.Busca(foto) >= 0) return false;
    fotos_.Inserta(foto);
    foto->SetPadre(this);
    return true;
}

bool TCjtoFotosBase::Anyade_Carpeta(TElementoGPS* carpeta) {
    if (!EsCarpeta(carpeta) || carpetas_.Busca(carpeta) >= 0) return false;
    carpetas_.Inserta(carpeta);
    carpeta->SetPadre(this);
    return true;
}

// Looks only at direct children, not inside folders. When a folder and a photo share the name, the
// folder is returned.
TElementoGPS* TCjtoFotosBase::Busca_Por_Nombre(const TStringNomFitx& fichero) const {
    for (const TVectorElementosGPS* v : {&carpetas_, &fotos_})
        for (int i = 0; i < v->Count(); ++i)
            if (Dstrcmpi((*v)[i]->Nombre().c_str(), fichero.c_str()) == 0) return (*v)[i];
    return nullptr;
}

bool TCjtoFotosBase::Saca_Hijo(TElementoGPS* hijo) {
    for (TVectorElementosGPS* v : {&carpetas_, &fotos_}) {
        const int i = v->Busca(hijo);
        if (i < 0) continue;
        v->Extrae(i);
        return true;
    }
    return false;
}

// Appends to hijos without clearing it, and the result counts what was already there: 2 earlier
// entries plus 3 matches give 5. Null params or a negative type selects every child.
int TCjtoFotosBase::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const int tipo = params ? params->tipo : -1;
    for (const TVectorElementosGPS* v : {&carpetas_, &fotos_})
        for (int i = 0; i < v->Count(); ++i)
            if (tipo < 0 || (*v)[i]->Tipo_Obj() == tipo) hijos.Inserta((*v)[i]);
    return hijos.Count();
}

bool TCjtoFotosBase::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == nullptr) return false;
    if (elemento == this) return true;
    for (const TVectorElementosGPS* v : {&carpetas_, &fotos_})
        for (int i = 0; i < v->Count(); ++i)
            if ((*v)[i] == elemento || (*v)[i]->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

bool TCjtoFotosBase::Incre_Extremos(TRectCoord& rect) {
    bool alguno = false;
    for (const TVectorElementosGPS* v : {&carpetas_, &fotos_})
        for (int i = 0; i < v->Count(); ++i)
            if ((*v)[i]->Incre_Extremos(rect)) alguno = true;
    return alguno;
}
