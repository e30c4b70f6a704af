// Waypoints, waypoint lists and the data set's waypoint collections; their makers are registered with the
// element factory and the data set here.
#include "waypoints/waypoints.h"

#include <string>

#include "base/program_language.h"
#include "base/string_format.h"
#include "model/data_set_neighbours.h"
#include "settings/config.h"
#include "waypoints/gps_exchange.h"

namespace {

// {H327}: the working list was replaced by a new one (its file name follows).
constexpr int kTextoNuevaLista = 327;

// Registers the makers while the engine library loads.
struct TRegistro {
    TRegistro() {
        RegistraCreadorElemento(OBJ_BALIZA, [](TElementoGPS* padre) -> TElementoGPS* { return new TBaliza(padre); });
        RegistraCreadorElemento(OBJ_LISTA_BALIZAS,
                                [](TElementoGPS* padre) -> TElementoGPS* { return new TBalizas(padre, 0); });
        RegistraCreadorVecino(TVecinoDatos::Balizas, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
            return new TVecBalizas(padre);
        });
        RegistraCreadorVecino(TVecinoDatos::POIs, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
            return new TVecBalizasPOIs(padre);
        });
        RegistraCreadorVecino(TVecinoDatos::ListaPOIs, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
            return new TBalizas(padre, 0);
        });
    }
} g_registro;

} // namespace

// ---- TBaliza ----

bool TBaliza::CreateContenedor(TElementoGPS* /*elemento*/) {
    if (!contenedor_) contenedor_ = std::make_unique<TContenedor>(this);
    return true;
}

DString TBaliza::GetSubString(int n) const {
    return n >= 0 && n < kSubTextos ? textos_[n] : DString();
}

void TBaliza::SetSubString(int n, const char* texto) {
    if (n >= 0 && n < kSubTextos) textos_[n] = texto ? texto : "";
}

// ---- TBalizasBase ----

TBalizasBase::~TBalizasBase() {
    puntos_.Vacia(true);
}

int TBalizasBase::Inserta(TBaliza* baliza, int indice, bool modifica) {
    if (baliza == nullptr) return -1;
    if (indice < 0 || indice > puntos_.Count()) indice = puntos_.Count();
    puntos_.Inserta(baliza, indice);
    baliza->SetPadre(this);
    if (modifica) TeModifique(static_cast<TeModifiqueParam>(0));
    return indice;
}

void TBalizasBase::Suelta(int indice) {
    if (!puntos_.Existe(indice)) return;
    puntos_[indice]->SetPadre(nullptr);
    puntos_.Extrae(indice);
}

int TBalizasBase::Busca_Nombre(const char* nombre) const {
    for (int i = 0; i < puntos_.Count(); ++i)
        if (Dstrcmpi(puntos_[i]->GetSubString(TBaliza::kNombre).c_str(), nombre ? nombre : "") == 0) return i;
    return -1;
}

int TBalizasBase::ObtenHijos_Adv(TElementoGPSvec& hijos, TObtenHijosParams* params) {
    const int tipo = params ? params->tipo : -1;
    for (int i = 0; i < puntos_.Count(); ++i)
        if (tipo < 0 || tipo == OBJ_BALIZA) hijos.Inserta(puntos_[i]);
    return hijos.Count();
}

bool TBalizasBase::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    return elemento != nullptr && (elemento == this || Indice_Subobjeto(elemento) >= 0);
}

int TBalizasBase::Indice_Subobjeto(const TElementoGPS* hijo) const {
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i] == hijo) return i;
    return -1;
}

bool TBalizasBase::Incre_Extremos(TRectCoord& rect) {
    bool alguno = false;
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]->Incre_Extremos(rect)) alguno = true;
    return alguno;
}

void TBalizasBase::Vacia() {
    puntos_.Vacia(true);
    TElementoGPS::Vacia();
}

bool TBalizasBase::LeeBaliza(int indice, TDatosBaliza& baliza) const {
    const TBaliza* b = At(indice);
    if (b == nullptr) return false;
    baliza.punto = b->punto;
    baliza.altitud = b->altitud;
    baliza.nombre = b->GetSubString(TBaliza::kNombre);
    baliza.descripcion = b->GetSubString(TBaliza::kDescripcion);
    baliza.simbolo = b->GetSubString(TBaliza::kSimbolo);
    baliza.radio_alarma = b->radio_alarma;
    return true;
}

void TBalizasBase::AnyadeBaliza(const TDatosBaliza& baliza) {
    auto* b = new TBaliza;
    b->punto = baliza.punto;
    b->altitud = baliza.altitud;
    b->SetSubString(TBaliza::kNombre, baliza.nombre.c_str());
    b->SetSubString(TBaliza::kDescripcion, baliza.descripcion.c_str());
    b->SetSimbolo(baliza.simbolo.c_str());
    b->radio_alarma = baliza.radio_alarma;
    Inserta(b, -1, true);
}

bool TBalizasBase::MueveBaliza(int indice, const TPuntoCoord& punto, float altitud) {
    TBaliza* b = At(indice);
    if (b == nullptr) return false;
    b->punto = punto;
    b->altitud = altitud;
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

TElementoGPS* TBalizasBase::SueltaBaliza(int indice) {
    TBaliza* b = At(indice);
    if (b == nullptr) return nullptr;
    Suelta(indice);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return b;
}

// ---- TBalizas ----

void TBalizas::Set_Default_New_Name() {
    SetNewNameAutoNumeric(kNombreNuevo);
    PonFlag(kFlagNuevo, true);
}

bool TBalizas::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/, bool /*probe*/,
                     const char* /*opciones*/) {
    if (!(fichero.es_extension("GPX") || fichero.es_extension("KML") || fichero.es_extension("KMZ") ||
          fichero.es_extension("TCX") || fichero.es_extension("CRS"))) {
        error = "This waypoint format cannot be read yet: ";
        error << fichero.c_str();
        return false;
    }
    TDatosXMLGPS estado;
    TElementoGPSvec leidos(4, 4, true);
    if (!Lee_Fichero_XML_GPS(estado, fichero, fichero.c_str(), "", leidos, error)) return false;
    TBalizas* fuente = nullptr;
    for (int i = 0; i < leidos.Count() && fuente == nullptr; ++i)
        fuente = dynamic_cast<TBalizas*>(leidos[i]);
    if (fuente == nullptr) {
        error = "The file holds no waypoints: ";
        error << fichero.c_str();
        return false;
    }
    Vacia();
    while (fuente->Count() > 0) {
        TBaliza* b = fuente->At(0);
        fuente->Suelta(0);
        Inserta(b, -1, false);
    }
    SetNombre(fichero);
    PonFlag(kFlagModificado, false);
    PonFlag(kFlagNuevo, false);
    return true;
}

bool TBalizas::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                           const char* /*opciones*/) {
    if (!fichero.es_extension("GPX")) {
        error = "This waypoint format cannot be written yet: ";
        error << fichero.c_str();
        return false;
    }
    TElementoGPSvec uno(1, 1, false);
    uno.Inserta(this);
    return Guarda_Fichero_XML_GPS(fichero, uno, error, monitor);
}

// ---- TVecBalizas ----

bool TVecBalizas::Acepta(const TElementoGPS* elemento) const {
    return dynamic_cast<const TBalizas*>(elemento) != nullptr;
}

void TVecBalizas::Elimina(int indice) {
    if (indice >= 0 && indice < Count() && (*this)[indice] == actual_) actual_ = nullptr;
    TListaFicheros::Elimina(indice);
}

void TVecBalizas::Vacia() {
    actual_ = nullptr;
    TListaFicheros::Vacia();
}

TBalizas* TVecBalizas::NuevaActual() {
    auto* lista = new TBalizas(nullptr, 0);
    Anyade(lista, -1, true);
    actual_ = lista;
    return lista;
}

TElementoGPS* TVecBalizas::FicheroActual(DString& mensaje) {
    if (Count() == 0) return NuevaActual();
    if (actual_ != nullptr && Contiene(actual_)) return actual_;
    for (int i = 0; i < Count() && !Config().Use_Active_WPT_File; ++i)
        if (!(*this)[i]->EsSoloLectura()) {
            actual_ = (*this)[i];
            if (!actual_->TieneFlag(kFlagNuevo)) actual_->PonFlag(kFlagGuardarAuto, true);
            return actual_;
        }
    TBalizas* lista = NuevaActual();
    lista->Set_Default_New_Name();
    std::string texto = IdiomaGPS().menu[kTextoNuevaLista].c_str();
    const size_t at = texto.find("%s");
    const std::string nombre = lista->Nombre().nom_fitx_ext();
    // Only the first "%s" is filled, so that a file name cannot act as a format.
    if (at != std::string::npos)
        texto.replace(at, 2, nombre);
    else
        texto += " " + nombre;
    mensaje = texto.c_str();
    return lista;
}

TElementoGPS* TVecBalizas::GetBalizasActual() {
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i]->TieneFlag(kFlagVisible)) return (*this)[i];
    if (Count() > 0) return (*this)[0];
    return NuevaActual();
}

// ---- TVecBalizasPOIs ----

bool TVecBalizasPOIs::Acepta(const TElementoGPS* elemento) const {
    return dynamic_cast<const TBalizas*>(elemento) != nullptr;
}
