// The device viewer's answers to the program's pages (device_viewer.h: the End* completions of the engine
// interface). A continuation with a target takes the answer and the pending request is not looked at;
// otherwise the pending request's kind decides, and the kinds the device viewer did not ask go to the
// common viewer (text_input.cpp, ask_to_save.cpp). The pending element is cleared when its element dies
// (the viewer's Destroying), so an answer never reaches an element deleted meanwhile. UI thread only.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/deferred_calls.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/rich_text.h"
#include "base/string_format.h"
#include "geodesy/units.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_collection.h"
#include "model/dataset/geocode_results.h"
#include "model/forms/options_model.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "platform/desktop_open.h"
#include "platform/file_system.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/navigation_targets.h"
#include "viewer/viewer_services.h"
#include "waypoints/waypoint.h"

namespace {

// The four entries of the device popup with the map tool menu's switch.
constexpr int kComandasCuatro[] = {COMANDA_ZOOM_PERFIL_XY, COMANDA_ZOOM_PERFIL_X, COMANDA_ZOOM_PERFIL_Y,
                                   COMANDA_ZOOM_PERFIL_TOTAL};
// The kinds whose text answer ends in the device viewer without more.
constexpr int kSinMasTexto[] = {19, 17, 9, 1, 5, 72, 41, 3, 4, 47, 12, 35, 13};
// The kinds a properties answer leaves pending (choosers shown again).
constexpr int kQuedanPropiedades[] = {1, 5, 72};
// The waypoint chooser of a go-to (commands 227 and 2469) and a collection's list (177-179, 186).
constexpr int kPeticionSelectorBalizasAnswers = 1;
constexpr int kPeticionListaColeccionAnswers = 37;
// The awaited kinds of the friends service: 57-67 and its social-network page, 73.
constexpr int kPrimeraPeticionAmigos = 57;
constexpr int kUltimaPeticionAmigos = 67;
constexpr int kPeticionPaginaSocial = 73;
// The answers to a shown navigation element (kPeticionRutaMostrada, kPeticionVistaGeneral): "accept" and
// "go to the map".
constexpr int kRespuestaAcepta = 1;
constexpr int kRespuestaAlMapa = 2;

// The file name without its folder.
DString NombreSinCarpetaAnswers(const char* nombre) {
    const char* barra = std::strrchr(nombre, '/');
    const char* contra = std::strrchr(nombre, '\\');
    if (contra != nullptr && (barra == nullptr || contra > barra)) barra = contra;
    return DString(barra != nullptr ? barra + 1 : nombre);
}
// {E50}, a file that is not there; the picture view's kind for speed-camera pictures.
constexpr int kTextoFicheroNoEncontradoFoto = 50;
constexpr int kModoFotoRadar = 2;

// A continuation that has somewhere to go takes the answer and is fired; false when it has none.
bool DisparaContinuacion(TFuncEvent* continuacion, int codigo, const char* texto) {
    if (!continuacion || (!continuacion->callback && !continuacion->dispatcher)) return false;
    DString t(texto ? texto : "");
    continuacion->Ejecuta(codigo, &t);
    return true;
}

// An answer that nothing here handles: logged, so that a page that answers into nothing is seen.
void RespuestaSinManejador(const char* que, int peticion, int resultado) {
    DString linea(que);
    linea << ": no handler for pending request " << peticion << " (answer " << resultado << ")";
    RegistraComun(linea.c_str(), true);
}

// An answer awaited by the friends service (kinds 57-67 and its social-network page, 73) goes to it, the
// pending request cleared first; false for any other kind or without a service.
bool Respuesta_Servicio_Amigos(TVisor_OrvandalDuvari& visor, bool aceptada, const char* texto, int eleccion,
                               TElementoGPS* elegido) {
    const int tipo = visor.PeticionPendiente();
    TServicioAmigosVisor* servicio = ServicioAmigosRegistrado();
    if (!servicio ||
        !((tipo >= kPrimeraPeticionAmigos && tipo <= kUltimaPeticionAmigos) || tipo == kPeticionPaginaSocial))
        return false;
    visor.SetPeticionPendiente(0, nullptr);
    return servicio->Respuesta_Amigos(tipo, aceptada, texto, eleccion, elegido);
}

template <size_t N> bool En(const int (&lista)[N], int v) {
    for (int x : lista)
        if (x == v) return true;
    return false;
}

// {E50} with the file's name in its "%s".
void ErrorFicheroNoEncontrado(const TStringNomFitx& fichero, DString& error) {
    const char* formato = IdiomaGPS().gps[kTextoFicheroNoEncontradoFoto].c_str();
    error = "";
    if (formato != nullptr && FormatoConversiones(formato, "s"))
        error.Dsprintf(formato, fichero.c_str());
    else
        error << (formato != nullptr ? formato : "") << " " << fichero.c_str();
}

} // namespace

// ---- Menus and the alive test ------------------------------------------------------------------------

void TVisor_OrvandalDuvari::BuildPopupMenu(TVectorComandas& lista, int flags, TElementoGPS* elemento) {
    lista.Vacia();
    if (elemento && !Es_Elemento_Vivo(elemento, -1)) return;
    if (flags & MENU_NINGUNO) return;
    if (flags & MENU_UNICO) {
        lista << COMANDA_MENU_UNICO;
        return;
    }
    if (flags & MENU_CENTRADO) {
        for (int c : kComandasCuatro)
            lista << c;
        return;
    }
    TVisor_Orvandal_Comun::BuildPopupMenu(lista, flags, elemento);
    if (!(flags & MENU_EN_LISTA)) Menu_Edicion_Puntos(lista);
}

bool TVisor_OrvandalDuvari::Es_Elemento_Vivo(const TElementoGPS* elemento, int indice) const {
    if (!elemento) return false;
    if (opciones_ && (elemento == opciones_.get() || opciones_->Busca_Elemento_GPS(elemento))) return true;
    return TVisor_Orvandal_Comun::Es_Elemento_Vivo(elemento, indice);
}

bool TVisor_OrvandalDuvari::Muestra_Foto(TElementoGPS* elemento, TStringNomFitx& fichero, DString& error,
                                         const char* titulo, int modo) {
    if (!orvan_platform::EsDireccionWeb(fichero.c_str()) && !orvan_platform::IsRegularFile(fichero.c_str())) {
        ErrorFicheroNoEncontrado(fichero, error);
        return false;
    }
    auto& muestra = CallbacksDevice().foto_views;
    if (muestra) {
        if (elemento != nullptr && elemento->IsRadar()) modo = kModoFotoRadar;
        muestra.funcion(muestra.app, fichero, titulo ? titulo : "", modo);
    }
    return true;
}

bool TVisor_OrvandalDuvari::Muestra_Texto(TElementoGPS* /*elemento*/, TStringNomFitx& fichero, DString& error,
                                          const char* titulo, int modo) {
    if (!orvan_platform::IsRegularFile(fichero.c_str())) {
        ErrorFicheroNoEncontrado(fichero, error);
        return false;
    }
    auto& muestra = CallbacksDevice().text_views;
    if (!muestra) return true;
    TConversorTextoEnriquecido texto(fichero);
    muestra.funcion(muestra.app, texto.Texto(), titulo ? titulo : "", modo);
    return true;
}

bool TVisor_OrvandalDuvari::Post_Mensaje_Ventana(uint32_t mensaje, uint64_t wparam, intptr_t lparam) {
    orvan_platform::ColaMensajesUI* ventana = DatosDevice() != nullptr ? DatosDevice()->Ventana() : nullptr;
    return ventana != nullptr && ventana->Post(mensaje, wparam, lparam);
}

bool TVisor_OrvandalDuvari::Ejecuta_Comanda_Programa(TCommandOrvandaladv& comanda) {
    if (Ejecuta_Comanda_UI(comanda, true)) return true;
    return TVisor_Orvandal_Comun::Ejecuta_Comanda_Programa(comanda);
}

// ---- Properties ------------------------------------------------------------------------------------

void TVisor_OrvandalDuvari::Respuesta_Propiedades_UI(TElementoGPS* elemento, int resultado, TFuncEvent* continuacion) {
    Notifica(elemento);
    Config().Flush();
    if (DisparaContinuacion(continuacion, resultado, nullptr)) return;
    if (!Respuesta_Propiedades_Kind(elemento, resultado)) return;
    if (RespuestaEsperada() != kSinRespuesta) Respuesta_Propiedades(resultado > 0);
    const int tipo = PeticionPendiente();
    if (En(kQuedanPropiedades, tipo)) return;
    if (tipo == kPeticionTrackDerivado && Datos())
        if (auto* t = dynamic_cast<TTrack*>(Datos()->TrackOfElement(ElementoPeticion())))
            t->Recalculate(true, true, true, nullptr);
    if (vehiculo_cambiado_) {
        vehiculo_cambiado_ = false;
        TCommandOrvandaladv r(COMANDA_RECALCULAR_SI_OPCIONES);
        Ejecuta_Comanda_UI(r, true);
    }
    if (tipo != kPeticionDemo) SetPeticionPendiente(0, nullptr);
}

// The kinds' own steps; false when the answer ends there.
bool TVisor_OrvandalDuvari::Respuesta_Propiedades_Kind(TElementoGPS* elemento, int resultado) {
    const int tipo = PeticionPendiente();
    const bool del_modelo =
        opciones_ && elemento && (elemento == opciones_.get() || opciones_->Busca_Elemento_GPS(elemento));
    if (opciones_) {
        if (tipo == kPeticionOpciones && (del_modelo || !elemento)) Cambios_Opciones();
        if (tipo == kPeticionIdioma && int(copias_opciones_.size()) > 1) {
            // The recorded language is the second watched setting.
            DString actual;
            Config().GetValorStr("General", "num_idioma", actual);
            if (!(actual == copias_opciones_[1])) Cambia_Idioma(int(Config().num_idioma));
        }
        if (tipo == kPeticionPerfilNuevo && del_modelo && resultado <= 0) Borra_Perfil("", false);
    }
    if (tipo == kPeticionBaliza || tipo == kPeticionBalizaRespuesta) {
        TElementoGPS* baliza = ElementoPeticion();
        if (!baliza) {
            SetPeticionPendiente(0, nullptr);
            return false;
        }
        if (resultado > 0) {
            baliza->PonFlag(TElementoGPS::kFlagMarcado, false);
            baliza->Predeterminar();
            if (tipo == kPeticionBaliza) {
                TElementoGPS* fichero = const_cast<TElementoGPS*>(baliza->GetPersistentElem());
                SetPeticionPendiente(0, nullptr);
                if (fichero) {
                    fichero->PonFlag(TElementoGPS::kFlagGuardarAuto, true);
                    Guarda_Elemento(fichero, false);
                }
                return false;
            }
            Actu_Rect_Datos(false, baliza, 0);
        } else {
            if (ElementoProximidad() == baliza) SetElementoProximidad(nullptr);
            Elimina_Objeto(baliza, nullptr, false);
        }
    }
    if (tipo == kPeticionAlarmaCampo) {
        Actu_Rect_Datos(false, nullptr, 0);
    }
    if (tipo == kPeticionRutaMostrada || tipo == kPeticionVistaGeneral) Respuesta_Elemento_Navegacion(resultado);
    return true;
}

void TVisor_OrvandalDuvari::Respuesta_Elemento_Navegacion(int resultado) {
    TElementoGPS* linea = Datos() != nullptr ? Datos()->TrackOrRouteOfElement(ElementoPeticion()) : nullptr;
    if (linea == nullptr) return;
    if (resultado == kRespuestaAlMapa) {
        Click_Command_MovingMap_CenterGPS_Recenter();
        return;
    }
    // What is driven: the current mobile navigates along it, or it is replayed.
    TNavegacionMoviles* nav = NavegacionMoviles();
    TElementoGPS* movil = Datos()->Flota().MovilActual();
    const bool conducido = Datos()->replay.elemento == linea ||
                           (nav != nullptr && movil != nullptr && nav->ElementoNavegado(movil) == linea);
    const auto* base = dynamic_cast<const TTrackRutaBase*>(linea);
    if (resultado == kRespuestaAcepta && base != nullptr && base->Es_Ruta() && conducido) {
        Reproduce_Elemento(linea);
        return;
    }
    vista_cancelada_ = true;
    Click_Command_MovingMap_CenterGPS_Recenter();
    // A route the program calculated goes with the navigation; a file of the user's stays loaded, whatever
    // it holds that is not saved, and only its navigation ends.
    const DString nombre = NombreSinCarpetaAnswers(linea->Nombre().c_str());
    const bool calculada = nombre == NombreRutaNavegacion() || nombre == kRutaSimulador;
    if (conducido && calculada)
        Elimina_Objeto(linea, nullptr, false);
    else
        Para_Navegacion(false, false);
}

// ---- Lists -----------------------------------------------------------------------------------------

void TVisor_OrvandalDuvari::Respuesta_Listas(TElementoGPS* /*raiz*/, int resultado, TElementoGPS* elegido,
                                             bool& cerrar_pagina, TFuncEvent* continuacion) {
    cerrar_pagina = false;
    if (DisparaContinuacion(continuacion, resultado, nullptr)) return;
    if (Respuesta_Servicio_Amigos(*this, resultado > 0, "", 0, elegido)) return;
    if (resultado == 0) {
        modo_lista_balizas = 0;
        SetPeticionPendiente(0, nullptr);
    }
    const int tipo = PeticionPendiente();
    // The waypoint chooser of a go-to: the chosen waypoint becomes the destination.
    if (tipo == kPeticionSelectorBalizasAnswers) {
        if (int(Config().OffRoadOnRoadMode2) == 0) cerrar_pagina = true;
        if (auto* baliza = dynamic_cast<TBaliza*>(elegido)) Moving_Map_Goto_Waypoint(baliza, nullptr, false, 0, false);
        return;
    }
    // A collection shown for itself: nothing follows its answer.
    if (tipo == kPeticionListaColeccionAnswers) return;
    if (tipo == kPeticionListaFicheros && elegido) {
        if (TElementoGPS* padre = elegido->GetPadre()) SetObjetoSeleccionado(padre, -1, true);
        return;
    }
    if (tipo != 0) RespuestaSinManejador("EndLists", tipo, resultado);
}

void TVisor_OrvandalDuvari::Respuesta_Fichero(int resultado, const char* fichero, int tipo) {
    // The chooser of Abre_Dialogo_Fichero answers here: the chosen file opens.
    if (PeticionPendiente() == kPeticionAbrir) {
        if (resultado > 0 && tipo > 0) Config().Last_Open_Format = tipo;
        Respuesta_Abre_Dialogo(resultado, fichero);
        return;
    }
    // The save-as page of Guarda_Como.
    if (PeticionPendiente() == kPeticionGuardar || PeticionPendiente() == kPeticionGuardarQuitar) {
        Respuesta_Guarda_Como(resultado, fichero, tipo);
        return;
    }
    if (PeticionPendiente()) RespuestaSinManejador("EndFileOpen", PeticionPendiente(), resultado);
}

// ---- Text input ------------------------------------------------------------------------------------

void TVisor_OrvandalDuvari::Respuesta_Texto(int resultado, const char* texto, TFuncEvent* continuacion) {
    if (DisparaContinuacion(continuacion, resultado, texto)) return;
    Respuesta_Texto_Kind(resultado, texto);
}

void TVisor_OrvandalDuvari::Respuesta_Texto_Kind(int resultado, const char* texto) {
    const int tipo = PeticionPendiente();
    const char* t = texto ? texto : "";
    if (Respuesta_Servicio_Amigos(*this, resultado == 1, t, 0, nullptr)) return;
    if (tipo == kPeticionRenombrar) {
        TElementoGPS* e = ElementoPeticion();
        SetPeticionPendiente(0, nullptr);
        if (resultado == 1 && e && Datos() && *t) {
            if (Datos()->Renombra_Fichero(e, t)) Datos_Modificados(e, 0);
        }
        return;
    }
    if (tipo == kPeticionTrackEnPunto) {
        TElementoGPS* e = ElementoPeticion();
        SetPeticionPendiente(0, nullptr);
        if (resultado == 1) Nuevo_Track_En_Punto(e, t);
        return;
    }
    if (En(kSinMasTexto, tipo)) return;
    if (tipo >= kPeticionDistanciaFlota && tipo < kPeticionDistanciaFlota + 3) {
        // The kind's answer is taken whatever the page's code; a value that is no number or is below
        // a metre changes nothing.
        SetPeticionPendiente(0, nullptr);
        char* fin = nullptr;
        errno = 0;
        const double v = std::strtod(t, &fin);
        while (fin && *fin == ' ')
            ++fin;
        if (fin == t || !fin || *fin || errno == ERANGE || !std::isfinite(v)) {
            ShowError("Not a valid distance");
            return;
        }
        const double metros = Unidades().Convierte_a_Metrico(v, MAG_DISTANCIA);
        if (!std::isfinite(metros) || metros < kDistanciaFlotaMinima) return;
        TDistanciaFlota& d = distancias_flota[tipo - kPeticionDistanciaFlota];
        d.metros = metros;
        d.fijada = true;
        return;
    }
    Fin_Pide_Texto(resultado, t);
}

// ---- Option questions, message boxes, geocoding ------------------------------------------------------

void TVisor_OrvandalDuvari::Respuesta_Opcion(int resultado, int elegida, TFuncEvent* continuacion) {
    // The chosen index travels as the continuation's text, in decimal.
    DString indice;
    indice << elegida;
    if (DisparaContinuacion(continuacion, resultado, indice.c_str())) return;
    if (Respuesta_Servicio_Amigos(*this, resultado > 0, indice.c_str(), elegida, nullptr)) return;
    const int tipo = PeticionPendiente();
    if (tipo == kPeticionCanal) {
        Respuesta_Canal(resultado, elegida);
        return;
    }
    if (tipo == kPeticionDatosDemo) {
        Respuesta_Datos_Demo(resultado, elegida);
        return;
    }
    SetPeticionPendiente(0, nullptr);
    if (tipo) RespuestaSinManejador("EndAskRadio", tipo, resultado);
}

void TVisor_OrvandalDuvari::Respuesta_GeoCode(int resultado, TGeoCode& geocode) {
    const int tipo = PeticionPendiente();
    TElementoGPS* elemento = ElementoPeticion();
    // Cleared first: the new waypoint's properties page records its own request (4), which must stay.
    SetPeticionPendiente(0, nullptr);
    if (tipo == kPeticionBalizaGeocode) {
        if (resultado == 1) Nueva_Baliza_Respuesta(elemento, &geocode, &geocode.coord);
        return;
    }
    if (tipo) RespuestaSinManejador("EndAskGeoCode", tipo, resultado);
}

void TVisor_OrvandalDuvari::Respuesta_MessageBox(int boton) {
    if (PeticionPendiente() == kPeticionDemoCarretera || PeticionPendiente() == kPeticionDemoTodoterreno) {
        Continua_Demo(PeticionPendiente());
        return;
    }
    if (PeticionPendiente() != kPeticionCarpetasDatos) {
        Respuesta_MessageBox_Comun(boton);
        return;
    }
    SetPeticionPendiente(0, nullptr);
    if (boton == RESPUESTA_SI) {
        Comprueba_Carpetas_Datos(true);
        return;
    }
    if (Datos())
        Datos()->MessageBox(IdiomaGPS().menu[kTextoCarpetasNoCreadas].c_str(), IdiomaGPS().gps[kTextoNombre].c_str(),
                            MENSAJE_SIMPLE);
}
