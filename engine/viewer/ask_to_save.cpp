// The common viewer's setting writes with their immediate effects, the close-all commands, the saving of
// waypoint lists and the ask-to-save chain: the dialog step stack and the answers of its message boxes
// (viewer.h). User-interface thread.
#include <cstring>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_collection.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/viewer.h"

namespace {

// The keys whose change recalculates the loaded tracks.
constexpr const char* kClavesTracks[] = {"Minumum_Altitude_Acumulation", "MinSpeed_Moving2", "TrackLegDistanceInterval",
                                         "TrackLegTimeInterval",         "TrackLegMode2",    "Metodo_Energia_Estimada"};
// The open path's option of a file opened after the unsaved files were asked about (viewer_files_open.cpp).
constexpr const char* kOpcionGuardadoPreguntado = "/saveAsked";
// The data-modified flags of a profile and graph view change.
constexpr int kFlagsPerfiles = 4;

bool Es(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// The files of a collection, but the one left out.
void Anyade_Coleccion(TVectorElementosGPS& lista, const TListaFicheros& c, const TElementoGPS* excepto = nullptr) {
    for (int i = 0; i < c.Count(); ++i)
        if (c[i] && c[i] != excepto) lista.Inserta(c[i]);
}

} // namespace

// ---- Setting writes -----------------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::SetValorConfig(const char* seccion, const char* clave, const char* valor) {
    if (!seccion || !clave) return false;
    TConfig& c = Config();
    if (!c.SetValorStr(seccion, clave, valor ? valor : "")) return false;
    for (const char* k : kClavesTracks)
        if (Es(clave, k)) {
            Recalcula_Tracks();
            return true;
        }
    if (Es(clave, "WindowsScreenRotation")) {
        TCommandOrvandaladv comanda(COMANDA_GIRAR_PANTALLA, valor);
        Ejecuta_Comanda_Programa(comanda);
    } else if (Es(clave, "ProfileDefinition") || Es(clave, "ProfileActivity")) {
        c.Flush();
        Recarga_Perfiles();
        Datos_Modificados(nullptr, kFlagsPerfiles);
    } else if (Es(clave, "UIDatabarGraphView")) {
        Datos_Modificados(nullptr, kFlagsPerfiles);
    } else if (Es(clave, "Preferred_3Dmode")) {
        DString modo;
        modo << int(c.Preferred_3Dmode);
        Aplica_Modo_3D(modo.c_str(), true);
    }
    return true;
}

void TVisor_Orvandal_Comun::Recalcula_Tracks() {
    if (!Datos()) return;
    TListaFicheros& tracks = Datos()->Tracks();
    for (int i = 0; i < tracks.Count(); ++i)
        if (auto* t = dynamic_cast<TTrack*>(tracks[i])) t->Recalculate(true, true, true, nullptr);
    ++recalculos_tracks_;
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::Aplica_Modo_3D(const char* texto, bool animado) {
    Cambia_Modo_3D(texto, animado);
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Programa(TCommandOrvandaladv& comanda) {
    DString linea("command ");
    linea << int(comanda.comanda) << " for the program: no program executor";
    RegistraComun(linea.c_str(), true);
    return false;
}

// ---- Closing lists of elements ---------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Comanda_Elementos_Cerrar(TVectorElementosGPS& lista) {
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (!lista[i]->IsFile()) lista.Extrae(i);
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (!lista[i]->Modificado()) {
            TElementoGPS* e = lista[i];
            lista.Extrae(i);
            Elimina_Objeto(e, nullptr, false);
        }
    if (lista.Count() == 0) return true;
    if (lista.Count() == 1) return Cierra_Elemento(lista[0], 0) != 0;
    // The first of the list is asked first: the stack is filled from the last.
    for (int i = lista.Count() - 1; i >= 0; --i)
        Empuja_Paso_Dialogo(kPeticionGuardarCerrar, lista[i], "");
    Continua_Pila_Dialogos();
    return false;
}

bool TVisor_Orvandal_Comun::Cierra_Mapas(TElementoGPS* /*elemento*/) {
    TVectorElementosGPS lista(10, 10, false);
    if (Datos())
        for (int i = 0; i < Datos()->Mapas().NumMapas(); ++i)
            if (TElementoGPS* m = Datos()->Mapas().Mapa(i)) lista.Inserta(m);
    return Comanda_Elementos_Cerrar(lista);
}

bool TVisor_Orvandal_Comun::Cierra_Listas_Waypoints(TElementoGPS* /*elemento*/) {
    TVectorElementosGPS lista(10, 10, false);
    if (Datos()) Anyade_Coleccion(lista, Datos()->Balizas());
    return Comanda_Elementos_Cerrar(lista);
}

bool TVisor_Orvandal_Comun::Cierra_Tracks(TElementoGPS* /*elemento*/) {
    TVectorElementosGPS lista(10, 10, false);
    if (Datos()) Anyade_Coleccion(lista, Datos()->Tracks());
    return Comanda_Elementos_Cerrar(lista);
}

bool TVisor_Orvandal_Comun::Cierra_Rutas(TElementoGPS* /*elemento*/) {
    TVectorElementosGPS lista(10, 10, false);
    if (Datos()) Anyade_Coleccion(lista, Datos()->Rutas());
    return Comanda_Elementos_Cerrar(lista);
}

bool TVisor_Orvandal_Comun::Cierra_Capas(TElementoGPS* /*elemento*/) {
    TVectorElementosGPS lista(10, 10, false);
    if (Datos()) Anyade_Coleccion(lista, Datos()->POIs());
    return Comanda_Elementos_Cerrar(lista);
}

bool TVisor_Orvandal_Comun::Cierra_Otros_Tracks(TElementoGPS* elemento) {
    TVectorElementosGPS lista(10, 10, false);
    if (Datos()) Anyade_Coleccion(lista, Datos()->Tracks(), Datos()->TrackOfElement(elemento));
    return Comanda_Elementos_Cerrar(lista);
}

void TVisor_Orvandal_Comun::Guarda_Listas_Waypoints(TElementoGPS* elemento) {
    if (!Datos()) return;
    if (TElementoGPS* cargado = elemento ? Datos()->LoadedElement(elemento) : nullptr) {
        Guarda_Elemento(cargado, false);
        return;
    }
    TListaFicheros& listas = Datos()->Balizas();
    if (listas.Count() == 1) {
        Guarda_Elemento(listas[0], false);
        return;
    }
    for (int i = listas.Count() - 1; i >= 0; --i)
        if (listas[i]->Modificado() && !listas[i]->TieneFlag(TElementoGPS::kFlagGuardarAuto))
            Empuja_Paso_Dialogo(kPeticionGuardar, listas[i], "");
    Continua_Pila_Dialogos();
}

// ---- Quitting --------------------------------------------------------------------------------------

void TVisor_Orvandal_Comun::Sale_Preguntando_Guardar() {
    TVectorElementosGPS lista(10, 10, false);
    if (Datos()) {
        Datos()->Guarda_Elementos_autoguardar();
        Datos()->GetElemParaGuardar(lista);
    }
    std::vector<TElemPilaDlgStats> pasos;
    pasos.push_back(TElemPilaDlgStats{kPasoCierraSalir, nullptr, DString("")});
    // The stack runs from its top: pushed from the last, the first listed is asked first.
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (lista[i] && lista[i]->Modificado())
            pasos.push_back(TElemPilaDlgStats{kPeticionGuardarPregunta, lista[i], DString("")});
    const int abierta = PeticionPendiente();
    if (abierta == kPeticionGuardar || abierta == kPeticionGuardarQuitar || abierta == kPeticionGuardarCerrar) {
        // A save question of a chain is open: that chain runs first, the quit after it.
        pila_dialogos_.insert(pila_dialogos_.begin(), pasos.begin(), pasos.end());
        return;
    }
    pila_dialogos_.insert(pila_dialogos_.end(), pasos.begin(), pasos.end());
    Continua_Pila_Dialogos();
}

// ---- The dialog chain -----------------------------------------------------------------------------

void TVisor_Orvandal_Comun::Empuja_Paso_Dialogo(int tipo, TElementoGPS* elemento, const char* texto) {
    pila_dialogos_.push_back(TElemPilaDlgStats{tipo, elemento, DString(texto ? texto : "")});
}

TElementoGPS* TVisor_Orvandal_Comun::Continua_Pila_Dialogos() {
    while (!pila_dialogos_.empty()) {
        TElemPilaDlgStats paso = pila_dialogos_.back();
        pila_dialogos_.pop_back();
        // A step whose element died meanwhile has nothing left to ask; the closing and opening steps have none.
        const bool sin_elemento =
            paso.tipo == kPasoCierraSalir || paso.tipo == kPasoCierraTodo || paso.tipo == kPasoAbreFichero;
        if (!paso.elemento && !sin_elemento) continue;
        SetPeticionPendiente(paso.tipo, paso.elemento);
        SetTextoPeticion(paso.texto.c_str());
        switch (paso.tipo) {
        case kPeticionGuardar:
            Guarda_Elemento(paso.elemento, false);
            break;
        case kPeticionGuardarPregunta:
        case kPeticionGuardarCerrar:
            Pregunta_Guardar_Al_Cerrar(paso.elemento);
            break;
        case kPasoCierraSalir:
            SetPeticionPendiente(0, nullptr);
            Clear_All_2(true);
            if (Callbacks().quit) Callbacks().quit.funcion(Callbacks().quit.app);
            break;
        case kPasoCierraTodo:
            SetPeticionPendiente(0, nullptr);
            if (Paso_Cierre_Completo(paso.texto))
                Cierra_Todo_Final();
            else
                Clear_All_2(false);
            break;
        case kPasoAbreFichero:
            SetPeticionPendiente(0, nullptr);
            // The files were asked about before this step: the open path does not ask again.
            Abre_Archivo(paso.texto.c_str(), nullptr, kOpcionGuardadoPreguntado, 0, -1);
            break;
        default:
            break;
        }
        return paso.elemento;
    }
    SetPeticionPendiente(0, nullptr);
    return nullptr;
}

void TVisor_Orvandal_Comun::Respuesta_MessageBox_Comun(int boton) {
    const int tipo = PeticionPendiente();
    if (tipo == kPeticionGuardarPregunta || tipo == kPeticionGuardarCerrar) {
        TElementoGPS* elemento = ElementoPeticion();
        switch (boton) {
        case RESPUESTA_CANCELAR:
            pila_dialogos_.clear();
            SetPeticionPendiente(0, nullptr);
            return;
        case RESPUESTA_NO:
            SetPeticionPendiente(0, nullptr);
            Elimina_Objeto(elemento, nullptr, false);
            Continua_Pila_Dialogos();
            return;
        case RESPUESTA_SI:
            SetPeticionPendiente(0, nullptr);
            if (elemento)
                Guarda_Elemento(elemento, tipo == kPeticionGuardarCerrar);
            else
                Continua_Pila_Dialogos();
            return;
        default:
            break;
        }
    }
    if (tipo == kPeticionAmigosA || tipo == kPeticionAlarmaCampo) return;
    pila_dialogos_.clear();
    SetPeticionPendiente(0, nullptr);
}
