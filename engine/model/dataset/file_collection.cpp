// The file collections of the data set: the two lists and what walks them.
#include "model/dataset/file_collection.h"

#include "base/string_format.h"

TListaFicheros::TListaFicheros(TTipoObjetoGPS tipo, TTipoObjetoGPS tipo_hijo, TElementoGPS* padre)
    : TElementoGPS(tipo, padre), tipo_hijo_(tipo_hijo) {}

// The file list is emptied first and without deleting, so it holds no pointer to a file that the
// owned list then destroys.
TListaFicheros::~TListaFicheros() {
    ficheros_.Vacia(false);
    propios_.Vacia(true);
}

bool TListaFicheros::Acepta(const TElementoGPS* elemento) const {
    return elemento != nullptr && elemento->Tipo_Obj() == tipo_hijo_;
}

int TListaFicheros::Anyade(TElementoGPS* fichero, int posicion, bool propio) {
    // A file already listed is refused too, so adding it again with propio set does not make the
    // collection its owner.
    if (!Acepta(fichero) || ficheros_.Busca(fichero) >= 0) return -1;
    // With 3 files, positions -1 and 7 both become 3, the end of the list.
    if (posicion < 0 || posicion > ficheros_.Count()) posicion = ficheros_.Count();
    ficheros_.Inserta(fichero, posicion);
    if (propio) {
        // Only an owned file changes parent; one that belongs to an element set keeps its own.
        fichero->SetPadre(this);
        if (propios_.Busca(fichero) < 0) propios_.Inserta(fichero);
    }
    return posicion;
}

void TListaFicheros::Elimina(int indice) {
    if (!ficheros_.Existe(indice)) return;
    // The pointer is taken before the extraction, since afterwards the index means the next file
    // or none, and the owned list is searched by pointer.
    TElementoGPS* f = ficheros_[indice];
    ficheros_.Extrae(indice);
    propios_.Remove(f);
}

bool TListaFicheros::Quita(const TElementoGPS* fichero) {
    const int i = ficheros_.Busca(fichero);
    if (i < 0) return false;
    ficheros_.Extrae(i);
    // Elimina_Ptr drops the entry without destroying the file, unlike the Remove in Elimina, so
    // ownership passes to the caller.
    propios_.Elimina_Ptr(fichero);
    return true;
}

bool TListaFicheros::HayDatos() const {
    for (int i = 0; i < ficheros_.Count(); ++i) {
        TElementoGPS* f = ficheros_[i];
        if (f->Nombre().strlen() > 0 || f->TieneHijos() > 0) return true;
    }
    return false;
}

TElementoGPS* TListaFicheros::FicheroActual(DString& /*mensaje*/) {
    return nullptr;
}

TElementoGPS* TListaFicheros::Busca_Por_Fichero(const TStringNomFitx& fichero) const {
    // An empty name finds nothing, even when the collection has unnamed files.
    if (fichero.strlen() == 0) return nullptr;
    for (int i = 0; i < ficheros_.Count(); ++i)
        if (Dstrcmpi(ficheros_[i]->Nombre().c_str(), fichero.c_str()) == 0) return ficheros_[i];
    return nullptr;
}

void TListaFicheros::Vacia() {
    ficheros_.Vacia(false);
    propios_.Vacia(true);
}

int TListaFicheros::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const int tipo = params ? params->tipo : -1;
    for (int i = 0; i < ficheros_.Count(); ++i)
        if (tipo < 0 || ficheros_[i]->Tipo_Obj() == tipo) hijos.Inserta(ficheros_[i]);
    // The count covers what the vector already held: 2 elements on entry and 3 files added answer
    // 5.
    return hijos.Count();
}

bool TListaFicheros::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == nullptr) return false;
    if (elemento == this) return true;
    for (int i = 0; i < ficheros_.Count(); ++i)
        if (ficheros_[i] == elemento || ficheros_[i]->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

void TListaFicheros::Cambia_Datums_Todo(int desde, int hasta) {
    for (int i = 0; i < ficheros_.Count(); ++i)
        ficheros_[i]->Cambia_Datums_Todo(desde, hasta);
}

unsigned TListaFicheros::MemoriaUsada() {
    unsigned total = sizeof(*this);
    // Walks the owned list, not the file list, so files that an element set owns are not counted
    // here.
    for (int i = 0; i < propios_.Count(); ++i)
        total += propios_[i]->MemoriaUsada();
    return total;
}
