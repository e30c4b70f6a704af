// The data set's waypoint collections; the makers of waypoints, waypoint lists and the collections are
// registered with the element factory and the data set here.
#include "waypoints/waypoints.h"

#include <string>

#include "base/program_language.h"
#include "base/string_format.h"
#include "model/data_set_neighbours.h"
#include "settings/config.h"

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
