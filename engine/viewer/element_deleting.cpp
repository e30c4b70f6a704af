// The viewer's delete command (viewer.h, "Deleting elements and waypoints"): waypoints of loaded lists and the
// selected point of a loaded route, file elements (their file from the disk), other elements after a question,
// and an element's own request to be deleted. User-interface thread; DeleteElement re-posts itself there.
#include <cstring>
#include <memory>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/threads.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr const char* kOpcionForzar = "/force=1";
constexpr const char* kPreguntaBorrar = "Do you really want to delete %s?";
// Language text {L3}: delete the waypoint %s?
constexpr int kTextoBorrarBaliza = 3;
constexpr const char* kAvisoTextoBorrarBaliza = "Error, idioma L3 without %%s mantis12181";
// Object types: the track segment element.
constexpr int kTipoTramoTrack = 17;

bool Forzado(const char* opciones) {
    return opciones && std::strstr(opciones, kOpcionForzar);
}

// The first "%s" of a text filled with a name (the name never acts as a format); a text without one gets the
// name after it, so a question never leaves out what it is about.
DString ConNombreElementDeleting(const char* formato, const char* nombre) {
    std::string t(formato ? formato : "");
    const size_t at = t.find("%s");
    if (at != std::string::npos)
        t.replace(at, 2, nombre ? nombre : "");
    else
        t += std::string(t.empty() ? "" : " ") + (nombre ? nombre : "");
    return DString(t.c_str());
}

// The deferred DeleteElement of another thread.
struct TBorradoDiferido {
    TElementoGPS* elemento;
    int modo;
};

} // namespace

bool TVisor_Orvandal_Comun::Borra_Elemento(TElementoGPS* e, const char* opciones) {
    if (e == nullptr) return false;
    if (e->Tipo_Obj() == OBJ_BALIZA) return Borra_Baliza(e, opciones);
    if (int(e->Tipo_Obj()) == kTipoTramoTrack) {
        // The segment deletion belongs to the track editing commands.
        TCommandOrvandaladv r(COMANDA_BORRAR_TRAMO, opciones ? opciones : "");
        r.elemento = e;
        return Ejecuta_Comanda_Elemento(r);
    }
    if (e->IsFile()) return Borra_Fichero_Disco(e, opciones);
    if (!Forzado(opciones)) {
        if (!Datos()) return false;
        DString nombre;
        e->Nom__Elemento(nombre);
        const DString pregunta = ConNombreElementDeleting(kPreguntaBorrar, nombre.c_str());
        if (Datos()->MessageBox(pregunta.c_str(), IdiomaGPS().gps[kTextoTituloEstado].c_str(), MENSAJE_SI_NO) !=
            RESPUESTA_SI)
            return false;
    }
    return Elimina_Objeto(e, nullptr, false);
}

bool TVisor_Orvandal_Comun::Borra_Baliza(TElementoGPS* e, const char* opciones) {
    if (e == nullptr || !Datos()) return false;
    TElementoGPS* baliza = nullptr;
    if (e->Tipo_Obj() == OBJ_BALIZA && Datos()->WaypointListOfElement(e)) {
        baliza = e;
    } else if (TElementoGPS* ruta = Datos()->RouteOfElement(e)) {
        // A route point picked on the map: the route is the element, the point is the selected index.
        auto* puntos = dynamic_cast<TBalizasBase*>(ruta);
        const int64_t indice = SubSeleccionado();
        if (puntos && indice >= 0 && indice < puntos->Count()) baliza = puntos->At(int(indice));
    }
    if (baliza == nullptr) return false;
    if (!Forzado(opciones)) {
        const DString& formato = IdiomaGPS().balizas[kTextoBorrarBaliza];
        if (!std::strstr(formato.c_str(), "%s"))
            Warning_Orvandal(kWarningTextoBorrarBaliza, kAvisoTextoBorrarBaliza, 1);
        const auto* b = dynamic_cast<const TBaliza*>(baliza);
        const DString nombre = b ? b->GetSubString(TBaliza::kNombre) : DString(baliza->Nombre().c_str());
        const DString pregunta = ConNombreElementDeleting(formato.c_str(), nombre.c_str());
        if (Datos()->MessageBox(pregunta.c_str(), IdiomaGPS().gps[kTextoTituloEstado].c_str(), MENSAJE_SI_NO) !=
            RESPUESTA_SI)
            return false;
    }
    if (Config().InfoCurrentMultiple)
        for (int i = int(lista_proximidad_.size()) - 1; i >= 0; --i)
            if (lista_proximidad_[size_t(i)] == baliza) lista_proximidad_.erase(lista_proximidad_.begin() + i);
    if (ElementoProximidad() == baliza) SetElementoProximidad(nullptr);
    return Elimina_Objeto(baliza, nullptr, false);
}

void TVisor_Orvandal_Comun::Borra_Diferido(void* valor) {
    const std::unique_ptr<TBorradoDiferido> b(static_cast<TBorradoDiferido*>(valor));
    DeleteElement(b->elemento, b->modo);
}

bool TVisor_Orvandal_Comun::DeleteElement(TElementoGPS* e, int modo) {
    if (!Es_Elemento_Vivo(e, -1)) return true;
    if (!TThreadZVK::InMainThreadNow()) {
        PostExecuteF(&TVisor_Orvandal_Comun::Borra_Diferido, new TBorradoDiferido{e, modo}, 0);
        return false;
    }
    TDatos_Orvandal* datos = Datos();
    if (modo == 1 && datos) {
        if (e->Tipo_Obj() == OBJ_MAPA && datos->Busca_Elemento(e)) {
            TCommandOrvandaladv r(COMANDA_CERRAR_MAPA, "");
            r.elemento = e;
            return Ejecuta_Comanda_Cierre(r);
        }
        if (datos->ReliefOfElement(e)) return Cierra_Elemento(e, 1) != 0;
        if (e->Tipo_Obj() == OBJ_LISTA_BALIZAS && datos->Busca_Elemento(e)) {
            // Closing the list of a navigation target stops that navigation first.
            TVectorElementosGPS objetivos(4, 4, false);
            datos->Flota().ObjetivosMoviles(objetivos);
            for (int i = 0; i < objetivos.Count(); ++i)
                if (objetivos[i] && objetivos[i]->GetPadre() == e) {
                    Para_Navegacion(false, false);
                    break;
                }
        }
    }
    return Cierra_Elemento(e, 0) != 0;
}
