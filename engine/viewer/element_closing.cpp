// The common viewer's small questions, the closing of elements and the popup menus of the map and its
// elements (viewer.h). User-interface thread; ShowError and its deferred form are in viewer.cpp.
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "model/dataset/command_catalogue.h"
#include "model/dataset/commands.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/data_tree.h"
#include "viewer/viewer.h"

namespace {

// Language texts of section E: {E1} the caption, {E14} replace the file?, {E52} save the file?, {E8}
// its second sentence, {E317} restart the program; {H1155} the file is saved first.
constexpr int kTextoTitulo = 1;
constexpr int kTextoSobrescribir = 14;
constexpr int kTextoGuardarAlCerrar = 52;
constexpr int kTextoGuardarAlCerrar2 = 8;
constexpr int kTextoReinicio = 317;
constexpr int kTextoGuardandoPrimero = 1155;
// Message-box styles: system-modal, and yes/no/cancel with the question icon, system-modal.
constexpr uint32_t kEstiloSistema = 4096;
constexpr uint32_t kEstiloSiNoCancelar = 4131;
// The commands of the popup menus.
constexpr int kSubmenuEdicion = 3063;
constexpr int kComandaMarina = 450;
constexpr int kComanda868 = 868;
constexpr int kComanda2214 = 2214;
constexpr int kComanda1101 = 1101;
constexpr int kComandaMapa288 = 288;
constexpr int kComanda154 = 154;
constexpr int kComanda155 = 155;
constexpr int kComanda351 = 351;
constexpr int kSeparador = 10;
constexpr int kComanda805 = 805;
constexpr int kComandaMapaVacio = 329;
// The trip-log entries of SetMenuRaro: resume, stop, record.
constexpr const char* kOpcionTripLog = "+triplog";
constexpr int kTripLogPausa = 292;
constexpr int kTripLogParar = 291;
constexpr int kTripLogGrabar = 290;
constexpr const char* kTextoReanudar = "RESUME";
// The closing commands.
constexpr int kCierraMapa = 353;
constexpr int kCierraElemento = 403;

// The format's first "%s" replaced by the name.
std::string ConNombre(const char* formato, const char* nombre) {
    std::string t(formato ? formato : "");
    const size_t at = t.find("%s");
    if (at != std::string::npos) t.replace(at, 2, nombre ? nombre : "");
    return t;
}

bool ConMenuEdicion(TTipoObjetoGPS tipo) {
    return tipo == OBJ_BALIZA || tipo == OBJ_TRACK || tipo == OBJ_RUTA || tipo == OBJ_MAPA || tipo == OBJ_RELIEVE;
}

} // namespace

void TVisor_Orvandal_Comun::Aviso_Reinicio_Programa() {
    if (Datos())
        Datos()->MessageBox(IdiomaGPS().gps[kTextoReinicio].c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(),
                            kEstiloSistema);
}

bool TVisor_Orvandal_Comun::Confirma_Sobrescribir(const char* fichero) {
    if (!fichero || !*fichero) return false;
    TElementoGPS* usado = Datos() ? Datos()->Busca_Por_Fichero(TStringNomFitx(fichero)) : nullptr;
    if (!usado && !TFitxUtils::Existe_Fichero(TStringNomFitx(fichero))) return true;
    if (!Datos()) return false;
    const std::string texto = ConNombre(IdiomaGPS().gps[kTextoSobrescribir].c_str(), fichero);
    if (Datos()->MessageBox(texto.c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(), MENSAJE_SI_NO) != RESPUESTA_SI)
        return false;
    if (usado) Elimina_Objeto(usado, nullptr, false);
    return true;
}

bool TVisor_Orvandal_Comun::Asegura_Guardado(TElementoGPS* elemento) {
    if (!elemento) return false;
    if (elemento->SavedOk()) return true;
    if (!Datos()) return false;
    Datos()->MessageBox(IdiomaGPS().menu[kTextoGuardandoPrimero].c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(),
                        MENSAJE_INFORMACION);
    if (elemento->Es_Vacio()) return true;
    TVectorElementosGPS lista(1, 1, false);
    lista.Inserta(elemento);
    return Datos()->Guarda_Elementos(lista, true);
}

void TVisor_Orvandal_Comun::Pregunta_Guardar_Al_Cerrar(TElementoGPS* elemento) {
    if (!elemento) return;
    std::string texto = ConNombre(IdiomaGPS().gps[kTextoGuardarAlCerrar].c_str(), elemento->Nombre().c_str());
    texto += " ";
    texto += IdiomaGPS().gps[kTextoGuardarAlCerrar2].c_str();
    SetPeticionPendiente(kPeticionGuardarCerrar, elemento);
    if (!Datos()) return;
    const int boton = Datos()->MessageBox(texto.c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(), kEstiloSiNoCancelar);
    // The system's box answers at once; the program's page answers later through EndMessageBox.
    if (PeticionPendiente() == kPeticionGuardarCerrar && ElementoPeticion() == elemento &&
        (boton == RESPUESTA_SI || boton == RESPUESTA_NO || boton == RESPUESTA_CANCELAR))
        Respuesta_MessageBox_Comun(boton);
}

int TVisor_Orvandal_Comun::Cierra_Elemento(TElementoGPS* elemento, int modo) {
    if (!elemento) return 0;
    // An element that is not a file of its own closes the file that holds it.
    if (!elemento->IsFile()) {
        elemento = const_cast<TElementoGPS*>(elemento->GetPersistentElem());
        if (!elemento) return 0;
    }
    if (!elemento->Modificado()) return Elimina_Objeto(elemento, nullptr, modo != 0) ? 1 : 0;
    if (!elemento->TieneFlag(TElementoGPS::kFlagNuevo) && elemento->TieneFlag(TElementoGPS::kFlagGuardarAuto)) {
        DString error;
        const bool guardado = elemento->GravateI(error, nullptr);
        if (!guardado) {
            ShowError(error.IsEmpty() ? "The file could not be saved" : error.c_str());
            return 0;
        }
        elemento->TeGuarde();
        Elimina_Objeto(elemento, nullptr, false);
        return 1;
    }
    Pregunta_Guardar_Al_Cerrar(elemento);
    return 0;
}

bool TVisor_Orvandal_Comun::Es_Elemento_Vivo(const TElementoGPS* elemento, int /*indice*/) const {
    if (!elemento) return false;
    if (elemento == this || elemento == perfiles_.get() || perfiles_->Busca_Elemento_GPS(elemento)) return true;
    for (const auto& c : cargas_)
        if (static_cast<const TElementoGPS*>(c.get()) == elemento) return true;
    return datos_ && datos_->ContainsElement(elemento);
}

void TVisor_Orvandal_Comun::BuildPopupMenu(TVectorComandas& lista, int flags, TElementoGPS* elemento) {
    lista.Vacia();
    const bool restringido = (flags & kMenuRestringido) != 0;
    if (elemento && !Es_Elemento_Vivo(elemento, -1)) return;
    if (SinPosicionVista() && !restringido) return;
    const TTipoObjetoGPS tipo = elemento ? elemento->Tipo_Obj() : OBJ_NINGUNO;
    if (!restringido && (!elemento || ConMenuEdicion(tipo))) {
        const bool corto = (flags & kMenuCorto) != 0;
        if (EstadoWinMapa() != kEstadoSinSubmenu) {
            DString nombre;
            NomComanda(kSubmenuEdicion, nombre, nullptr);
            nombre << "..";
            auto sub = std::make_unique<TVectorComandas>();
            if (!corto) {
                // The marine entry is for charts' waypoints only, which this viewer does not load.
                if (tipo != OBJ_BALIZA) *sub << kComandaMarina;
                *sub << kComanda868 << kComanda2214;
            }
            *sub << kComanda1101;
            lista.Anyade_Popup(nombre.c_str(), sub.release(), kSubmenuEdicion);
        }
        if (!corto) {
            if (tipo == OBJ_MAPA || tipo == OBJ_RELIEVE) lista << kComandaMapa288;
            lista << kComanda154 << kComanda155;
            if (tipo != OBJ_MAPA) lista << kComanda351;
            lista << kSeparador << kComanda805 << kSeparador;
        }
    }
    if (elemento) {
        const int sub = elemento == ObjetoSeleccionado() ? int(SubSeleccionado()) : -1;
        elemento->SetMenuPopup(lista, EFlagsContextMenuElemGPS(flags), sub);
    } else if (!(flags & kMenuSinMapa) && !restringido) {
        lista << kComandaMapaVacio;
    }
}

bool TVisor_Orvandal_Comun::SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones,
                                        bool flag) const {
    if (!opciones || !std::strstr(opciones, kOpcionTripLog))
        return TElementoGPS::SetMenuRaro(comandas, menu, opciones, flag);
    TVectorComandas lista(menu ? menu : "");
    switch (int(Config().GravarTrack_MovingMap)) {
    case -1:
        lista.Anyade_Comanda(kTripLogPausa, false, kTextoReanudar);
        lista << kTripLogParar;
        break;
    case 0:
        lista << kTripLogGrabar;
        break;
    default:
        lista << kTripLogPausa << kTripLogParar;
        break;
    }
    comandas.Anyade(lista, flag);
    return true;
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Cierre(TCommandOrvandaladv& r) {
    TElementoGPS* e = r.elemento;
    switch (r.comanda) {
    case kCierraMapa: {
        if (!Datos() || !e) return true;
        TElementoGPS* mapa = e->Tipo_Obj() == OBJ_MAPA ? e : e->GetPadreTipo(OBJ_MAPA);
        if (!mapa) mapa = e->Tipo_Obj() == OBJ_RELIEVE ? e : e->GetPadreTipo(OBJ_RELIEVE);
        TElementoGPS* cargado = mapa ? Datos()->Busca_Elemento_O_Relieve(mapa) : nullptr;
        if (cargado) Cierra_Elemento(cargado, 1);
        return true;
    }
    case kCierraElemento: {
        TElementoGPS* cerrar = e && Datos() ? Datos()->LoadedElement(e) : nullptr;
        if (!cerrar && Datos()) {
            DString mensaje;
            cerrar = Datos()->Balizas().FicheroActual(mensaje);
        }
        if (cerrar) Cierra_Elemento(cerrar, 0);
        return true;
    }
    case 302:
        Cierra_Mapas(e);
        return true;
    case 414:
        Cierra_Listas_Waypoints(e);
        return true;
    case 709:
        Cierra_Tracks(e);
        return true;
    case 806:
        Cierra_Rutas(e);
        return true;
    case 904:
        Cierra_Capas(e);
        return true;
    case 786:
        Cierra_Otros_Tracks(e);
        return true;
    case 406:
        Guarda_Listas_Waypoints(e);
        return true;
    default:
        return false;
    }
}
