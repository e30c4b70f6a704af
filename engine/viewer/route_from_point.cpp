// A new route from the tapped point and the point editing of an element (TVisorEdicion, element_editing.h):
// command 868 asks for the route's name, the answer (pending request 53, text_input.cpp) makes the route from
// the ground under the last tapped point and opens it for point editing. User-interface thread.
#include <cstring>
#include <memory>

#include "base/program_language.h"
#include "model/dataset/data_set.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "viewer/element_editing.h"
#include "viewer/viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Language texts of the name question: {E256} the caption, {E1} the prompt.
constexpr int kTextoTituloRuta = 256;
constexpr int kTextoPreguntaRouteFromPoint = 1;
constexpr const char* kExtensionRuta = "rte";
constexpr float kSinAlturaRouteFromPoint = -9999.0f;
constexpr const char* kErrorNombreRouteFromPoint = "Not a valid route file name: ";

// The nearest waypoint list holding the element (the element itself included).
TBalizas* ListaDe(TElementoGPS* elemento) {
    for (TElementoGPS* e = elemento; e; e = e->GetPadre())
        if (auto* lista = dynamic_cast<TBalizas*>(e)) return lista;
    return nullptr;
}

} // namespace

TElementoGPS* TVisorEdicion::Nueva_Ruta_Desde_Punto(TElementoGPS* elemento, const char* nombre) {
    if (!visor_.Datos()) return nullptr;
    const bool con_nombre = nombre && *nombre;
    TStringNomFitx fichero;
    if (con_nombre) {
        // The name stays inside the data folder: no folder part, no "." or "..".
        if (std::strpbrk(nombre, "/\\") || std::strcmp(nombre, ".") == 0 || std::strcmp(nombre, "..") == 0) {
            DString error(kErrorNombreRouteFromPoint);
            error << nombre;
            visor_.ShowError(error.c_str());
            return nullptr;
        }
        if (Config().Data.Numero() < 1) return nullptr;
        fichero.Set_Path_y_Fitx(Config().Data.Carpeta(0).c_str(), nombre);
        fichero.Cambia_Ext(kExtensionRuta);
        if (!visor_.Confirma_Sobrescribir(fichero.nom_total())) return nullptr;
    }
    TPuntoCoord suelo;
    if (!visor_.GetAltitudeAtScreenPoint(visor_.PuntoPulsado(), suelo)) return nullptr;

    auto ruta = std::make_unique<TRuta>();
    TBaliza* primero = nullptr;
    auto* baliza = dynamic_cast<TBaliza*>(elemento);
    auto* lista = baliza ? dynamic_cast<TBalizas*>(baliza->GetPadre()) : nullptr;
    if (baliza && lista && visor_.Datos()->LoadedElement(lista)) {
        primero = new TBaliza(ruta.get());
        primero->Copia(*baliza);
    } else {
        suelo.altitude = visor_.Datos()->Altura_DEM(suelo, false, kSinAlturaRouteFromPoint, 0.0f);
        primero = ruta->Nuevo_Punto(suelo, "");
    }
    if (con_nombre) {
        ruta->SetNombre(fichero);
        ruta->PonFlag(TElementoGPS::kFlagNuevo, false);
        ruta->PonFlag(TElementoGPS::kFlagGuardarAuto, true);
    }
    ruta->Anyade_Punto_Ruta(primero);
    ruta->RecalculateTodo();
    DString error;
    if (!visor_.Datos()->Anyade_Objeto(ruta.get(), error)) {
        if (!error.IsEmpty()) visor_.ShowError(error.c_str());
        return nullptr;
    }
    TElementoGPS* nueva = ruta.release();
    visor_.Actu_Rect_Datos(false, nullptr, 0);
    Edita_Puntos_Elemento(nueva);
    return nueva;
}

bool TVisorEdicion::Pide_Nueva_Ruta_Desde_Punto(TElementoGPS* elemento, bool directo) {
    if (directo) return Nueva_Ruta_Desde_Punto(elemento, nullptr) != nullptr;
    return visor_.PideTextoModo(
        TVisor_Orvandal_Comun::kPeticionRutaDesdePunto, elemento, IdiomaGPS().gps[kTextoTituloRuta].c_str(),
        IdiomaGPS().gps[kTextoPreguntaRouteFromPoint].c_str(), "", "", TVisor_Orvandal_Comun::kEntradaTexto);
}

bool TVisorEdicion::Edita_Puntos_Elemento(TElementoGPS* elemento) {
    if (!elemento || !visor_.Datos()) return false;
    TElementoGPS* editado = visor_.Datos()->RouteOfElement(elemento);
    int subindice = -1;
    if (auto* ruta = dynamic_cast<TTrackRutaBase*>(editado)) {
        subindice = ruta->NumPuntos() - 1;
    } else if (visor_.Datos()->LoadedElement(elemento)) {
        editado = elemento;
    } else {
        editado = ListaDe(elemento);
    }
    if (!editado) return false;
    visor_.SetObjetoSeleccionado(editado, subindice, true);
    visor_.SetEstado(TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
    visor_.Repinta_Visor();
    return true;
}
