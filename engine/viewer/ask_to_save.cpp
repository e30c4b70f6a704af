// The common viewer's setting writes with their immediate effects, the close-all commands, the saving of
// waypoint lists and the ask-to-save chain: the dialog step stack and the quit that asks (the questions part,
// TPreguntasVisor in viewer_questions.h) and the answers of its message boxes (the viewer's
// Respuesta_MessageBox_Comun). User-interface thread.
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
#include "viewer/viewer_questions.h"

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

void TPreguntasVisor::Sale_Preguntando_Guardar() {
    TVectorElementosGPS lista(10, 10, false);
    if (visor_.Datos()) {
        visor_.Datos()->Guarda_Elementos_autoguardar();
        visor_.Datos()->GetElemParaGuardar(lista);
    }
    std::vector<TElemPilaDlgStats> pasos;
    pasos.push_back(TElemPilaDlgStats{TVisor_Orvandal_Comun::kPasoCierraSalir, nullptr, DString("")});
    // The stack runs from its top: pushed from the last, the first listed is asked first.
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (lista[i] && lista[i]->Modificado())
            pasos.push_back(TElemPilaDlgStats{TVisor_Orvandal_Comun::kPeticionGuardarPregunta, lista[i], DString("")});
    const int abierta = PeticionPendiente();
    if (abierta == TVisor_Orvandal_Comun::kPeticionGuardar ||
        abierta == TVisor_Orvandal_Comun::kPeticionGuardarQuitar ||
        abierta == TVisor_Orvandal_Comun::kPeticionGuardarCerrar) {
        // A save question of a chain is open: that chain runs first, the quit after it.
        pila_.insert(pila_.begin(), pasos.begin(), pasos.end());
        return;
    }
    pila_.insert(pila_.end(), pasos.begin(), pasos.end());
    Continua_Pila_Dialogos();
}

// ---- The dialog chain -----------------------------------------------------------------------------

void TPreguntasVisor::Empuja_Paso_Dialogo(int tipo, TElementoGPS* elemento, const char* texto) {
    pila_.push_back(TElemPilaDlgStats{tipo, elemento, DString(texto ? texto : "")});
}

// Closing everything after a failed save would throw the unsaved data away: the close-all steps go, and so
// does the opening of a workspace (which closes everything first).
void TPreguntasVisor::Quita_Pasos_Cierre() {
    std::erase_if(pila_, [](const TElemPilaDlgStats& p) {
        return p.tipo == TVisor_Orvandal_Comun::kPasoCierraSalir || p.tipo == TVisor_Orvandal_Comun::kPasoCierraTodo ||
               p.tipo == TVisor_Orvandal_Comun::kPasoAbreFichero;
    });
}

TElementoGPS* TPreguntasVisor::Continua_Pila_Dialogos() {
    while (!pila_.empty()) {
        TElemPilaDlgStats paso = pila_.back();
        pila_.pop_back();
        // A step whose element died meanwhile has nothing left to ask; the closing and opening steps have none.
        const bool sin_elemento = paso.tipo == TVisor_Orvandal_Comun::kPasoCierraSalir ||
                                  paso.tipo == TVisor_Orvandal_Comun::kPasoCierraTodo ||
                                  paso.tipo == TVisor_Orvandal_Comun::kPasoAbreFichero;
        if (!paso.elemento && !sin_elemento) continue;
        SetPeticionPendiente(paso.tipo, paso.elemento);
        SetTextoPeticion(paso.texto.c_str());
        switch (paso.tipo) {
        case TVisor_Orvandal_Comun::kPeticionGuardar:
            visor_.Guarda_Elemento(paso.elemento, false);
            break;
        case TVisor_Orvandal_Comun::kPeticionGuardarPregunta:
        case TVisor_Orvandal_Comun::kPeticionGuardarCerrar:
            visor_.Pregunta_Guardar_Al_Cerrar(paso.elemento);
            break;
        case TVisor_Orvandal_Comun::kPasoCierraSalir:
            SetPeticionPendiente(0, nullptr);
            visor_.Clear_All_2(true);
            if (visor_.Callbacks().quit) visor_.Callbacks().quit.funcion(visor_.Callbacks().quit.app);
            break;
        case TVisor_Orvandal_Comun::kPasoCierraTodo:
            SetPeticionPendiente(0, nullptr);
            if (TVisor_Orvandal_Comun::Paso_Cierre_Completo(paso.texto))
                visor_.Cierra_Todo_Final();
            else
                visor_.Clear_All_2(false);
            break;
        case TVisor_Orvandal_Comun::kPasoAbreFichero:
            SetPeticionPendiente(0, nullptr);
            // The files were asked about before this step: the open path does not ask again.
            visor_.Abre_Archivo(paso.texto.c_str(), nullptr, kOpcionGuardadoPreguntado, 0, -1);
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
            preguntas_.Vacia_Pila_Dialogos();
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
    preguntas_.Vacia_Pila_Dialogos();
    SetPeticionPendiente(0, nullptr);
}
