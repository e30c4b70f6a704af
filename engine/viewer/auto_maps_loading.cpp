// The automatic maps (viewer_auto_maps.h): the map index picks the map or elevation file for a place (the live
// position, the view centre, a tapped point, the view's corners, a country), the open path opens it, and the
// view is kept where it was or brought to the new map's scale. Also the order of the maps on screen as the user
// sets it. User-interface thread.
//
// A map that cannot be opened is excluded from the automatic choice and dropped from the index, so that the
// live position does not try it again at every fix.
#include <atomic>
#include <cstring>

#include "base/busy_indicator.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "maps/map.h"
#include "maps/map_index.h"
#include "maps/map_set.h"
#include "model/dataset/data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/dataset/file_types_table.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "viewer/viewer_auto_maps.h"

namespace {

// The options of an automatic opening: on this thread, without an error message.
constexpr const char* kOpcionesAutomapas = "/nothread/automaps";
constexpr const char* kOpcionAutomapas = "/automaps";
// Modes that, with the all flag, take the first qualifying entry not yet loaded.
constexpr int kModoTodos1 = 7;
constexpr int kModoTodos2 = 8;
// The resolution factor the live position keeps the view within in mode 1.
constexpr double kRatioMaximo = 2.0;
constexpr double kRatioMinimo = 0.5;

// Held by the automatic map selection for its whole run, whichever thread calls it.
std::atomic<bool> automapas_en_curso{false};

class TReentrada {
public:
    TReentrada() : tomada_(!automapas_en_curso.exchange(true)) {}
    ~TReentrada() {
        if (tomada_) automapas_en_curso = false;
    }
    TReentrada(const TReentrada&) = delete;
    TReentrada& operator=(const TReentrada&) = delete;
    bool Tomada() const { return tomada_; }

private:
    bool tomada_;
};

TCjtoCharts* ConjuntoMapas(TDatos_Orvandal* datos) {
    return datos ? dynamic_cast<TCjtoCharts*>(&datos->Mapas()) : nullptr;
}

TIndiceMapas* IndiceMapas(TDatos_Orvandal* datos) {
    return datos ? dynamic_cast<TIndiceMapas*>(&datos->Indice()) : nullptr;
}

// The current map when it is a real one (not the blank map the set keeps when nothing is loaded).
TMapa* MapaActualReal(TCjtoCharts& mapas) {
    if (mapas.SinMapas()) return nullptr;
    auto* m = dynamic_cast<TMapa*>(mapas.MapaActual());
    return m != nullptr && !m->mapa_blanco ? m : nullptr;
}

// The rule of the index's best map for a selection mode.
int ReglaModo(int modo) {
    switch (modo) {
    case TMapasAutomaticosVisor::kModoAutomapasEscalaVista:
        return TIndiceMapas::kReglaCercana;
    case TMapasAutomaticosVisor::kModoAutomapasMasDetalle:
        return TIndiceMapas::kReglaMasDetallada;
    case TMapasAutomaticosVisor::kModoAutomapasMenosDetalle:
        return TIndiceMapas::kReglaMenosDetallada;
    case TMapasAutomaticosVisor::kModoAutomapasDirecciones:
        return TIndiceMapas::kReglaSinDatos;
    default:
        return 0;
    }
}

// An entry of the index whose file gave no map: it is not chosen again.
void DescartaEntrada(TIndiceMapas& indice, const TStringNomFitx& fichero) {
    DString linea("Automatic maps: dropping from the index ");
    linea << fichero.c_str();
    RegistraComun(linea.c_str(), true);
    indice.MarcaExcluido(fichero);
    indice.QuitaFichero(fichero);
}

} // namespace

// ---- The view kept across a change of maps ----------------------------------------------------------

bool TMapasAutomaticosVisor::GuardaEstadoVista(TEstadoVista& estado) {
    estado = TEstadoVista();
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (dc == nullptr || visor_.SinPosicionVista()) return false;
    float escala = 0.0f;
    if (!dc->GetCentreAndScale(estado.centro, escala) || !(escala > 0.0f)) return false;
    estado.escala = escala;
    estado.rumbo = dc->GetHeading();
    estado.inclinacion = dc->GetPitch();
    estado.valido = true;
    return true;
}

void TMapasAutomaticosVisor::RestauraEstadoVista(const TEstadoVista& estado) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!estado.valido || dc == nullptr || !dc->GetProyeccion()) return;
    dc->pitch = estado.inclinacion;
    dc->ClampPitch();
    dc->SetHeading(estado.rumbo);
    dc->CenterOn(estado.centro, estado.escala);
    visor_.Repinta_Visor();
}

// ---- Maps of the index at a place -------------------------------------------------------------------

bool TMapasAutomaticosVisor::Carga_Mapa_Automatico(const TPuntoCoord& lugar, bool marca, DString* nombre, int modo,
                                                   bool todos) {
    TReentrada reentrada;
    if (!reentrada.Tomada()) return false;
    TDatos_Orvandal* datos = visor_.Datos();
    TCjtoCharts* mapas = ConjuntoMapas(datos);
    TIndiceMapas* indice = IndiceMapas(datos);
    if (mapas == nullptr || indice == nullptr || !lugar.Rellenado()) return false;
    const std::vector<int32_t> tipos = TMapa::Tipos_Por_Fichero(modo);

    // The map of a file as the open path gives it: loaded already, or opened now.
    const auto abre = [&](const TStringNomFitx& fichero) -> TMapa* {
        TElementoGPS* e = mapas->BuscaMapaCargado(&fichero);
        if (e == nullptr) e = visor_.Abre_Archivo(fichero.c_str(), nullptr, kOpcionesAutomapas, 0, -1);
        auto* m = dynamic_cast<TMapa*>(e);
        if (m == nullptr || m->Tipo_Obj() != OBJ_MAPA) return nullptr;
        if (nombre) *nombre = fichero.c_str();
        mapas->Activa_Mapa(m);
        visor_.Actu_Rect_Datos(false, mapas, 0);
        if (marca) m->abierto_automatico = 1;
        return m;
    };

    if ((modo == kModoTodos1 || modo == kModoTodos2) && todos) {
        std::vector<std::shared_ptr<TChartIndex>> lista;
        indice->MapasEnPunto(lugar, lista, bool(Config().AutoLoad_RemoteMaps), "", false, tipos);
        for (const auto& entrada : lista) {
            if (entrada->excluido) continue;
            if (mapas->MapaPorNombre(entrada->Nombre().nom_fitx_ext()) != nullptr) continue;
            const TStringNomFitx fichero = entrada->Nombre();
            if (abre(fichero) != nullptr) return true;
            DescartaEntrada(*indice, fichero);
            return false;
        }
        return false;
    }

    TMapa* actual = MapaActualReal(*mapas);
    double escala = 0.0;
    if (modo == kModoAutomapasEscalaVista) {
        if (IDC_Orvandal* dc = visor_.ContextoMapa()) escala = dc->GetScale();
    } else if ((modo == kModoAutomapasMasDetalle || modo == kModoAutomapasMenosDetalle) && actual != nullptr) {
        escala = actual->Resolucion();
    }
    // Maps with address data are looked for only while no mobile gives the place.
    if (modo == kModoAutomapasDirecciones && datos->Flota().MovilActual() != nullptr) return false;
    const int i = indice->MejorMapaEnPunto(lugar, true, escala, ReglaModo(modo), tipos);
    const std::shared_ptr<TChartIndex> entrada = i >= 0 ? indice->EntradaMapa(i) : nullptr;
    if (!entrada) return false;
    const TStringNomFitx fichero = entrada->Nombre();
    if (actual != nullptr) {
        if (Dstrcmpi(actual->Nombre().c_str(), fichero.c_str()) == 0) return false;
        // A more detailed current map that serves here stays (but when a less detailed one is asked for).
        if (modo != kModoAutomapasMenosDetalle && actual->Resolucion() > entrada->Resolucion() && !actual->Es_Vacio() &&
            actual->EsDeTipo(tipos) && actual->Cubre_Punto(lugar, 0))
            return false;
    }
    if (abre(fichero) != nullptr) return true;
    DescartaEntrada(*indice, fichero);
    return false;
}

bool TMapasAutomaticosVisor::Carga_Mapa_Indice(const TPuntoCoord& a, const TPuntoCoord& b) {
    TDatos_Orvandal* datos = visor_.Datos();
    TCjtoCharts* mapas = ConjuntoMapas(datos);
    TIndiceMapas* indice = IndiceMapas(datos);
    if (mapas == nullptr || indice == nullptr) return false;
    const int i = indice->MejorMapaEntre(a, b, true);
    const std::shared_ptr<TChartIndex> entrada = i >= 0 ? indice->EntradaMapa(i) : nullptr;
    if (!entrada) return Carga_Mapa_Automatico(a, true, nullptr, kModoAutomapasImagen, false);
    const TStringNomFitx fichero = entrada->Nombre();
    if (TMapa* actual = MapaActualReal(*mapas); actual && Dstrcmpi(actual->Nombre().c_str(), fichero.c_str()) == 0)
        return false;
    TRelojTierra reloj;
    return visor_.Abre_Archivo(fichero.c_str(), nullptr, "", 0, -1) != nullptr;
}

bool TMapasAutomaticosVisor::Carga_Mapa_Vista() {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (dc == nullptr || visor_.SinPosicionVista()) return false;
    const TRectIG r = dc->GetDrawRect();
    TPuntoCoord a, b;
    if (!dc->ScreenToGeo(TPointIG(r.left, r.top), a) || !dc->ScreenToGeo(TPointIG(r.right, r.bottom), b)) return false;
    return Carga_Mapa_Indice(a, b);
}

bool TMapasAutomaticosVisor::Carga_Relieve_Automatico(const TPuntoCoord& lugar, bool marca) {
    TDatos_Orvandal* datos = visor_.Datos();
    TIndiceMapas* indice = IndiceMapas(datos);
    if (indice == nullptr || !lugar.Rellenado()) return false;
    if (datos->Relieves().RelieveEnPunto(lugar, true) >= 0) return false;
    const int i = indice->MejorDemEnPunto(lugar, true);
    if (i < 0) return false;
    const TStringNomFitx fichero = indice->FicheroDem(i);
    if (fichero.strlen() == 0) return false;
    TElementoGPS* e = marca ? visor_.Abre_Archivo_SinThread(fichero.c_str(), kOpcionAutomapas)
                            : visor_.Abre_Archivo(fichero.c_str(), nullptr, "", 0, -1);
    if (e == nullptr) {
        // Not chosen again: the entry stays in the file for the next scan to judge.
        indice->MarcaExcluido(fichero);
        return false;
    }
    Anyade_Reciente(fichero.c_str(), "");
    if (marca)
        if (auto* m = dynamic_cast<TMapa*>(e)) m->abierto_automatico = 1;
    return true;
}

bool TMapasAutomaticosVisor::Carga_Mapa_Punto(const TPointIG& punto) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    TPuntoCoord lugar;
    if (dc == nullptr || visor_.SinPosicionVista() || !dc->ScreenToGeo(punto, lugar)) return false;
    DString nombre;
    if (!Carga_Mapa_Automatico(lugar, false, &nombre, kModoAutomapasImagen, false)) return false;
    if (!nombre.IsEmpty()) Anyade_Reciente(nombre.c_str(), "");
    return true;
}

bool TMapasAutomaticosVisor::Carga_Mapas_Centro() {
    TPuntoCoord centro;
    if (!visor_.Centro_Vista(centro)) return false;
    return Carga_Mapa_Automatico(centro, false, nullptr, kModoAutomapasMasDetalle, false);
}

bool TMapasAutomaticosVisor::Carga_Mapas_Centro_Todas() {
    TPuntoCoord centro;
    if (!visor_.Centro_Vista(centro)) return false;
    return Carga_Mapa_Automatico(centro, false, nullptr, kModoAutomapasMenosDetalle, false);
}

// ---- The live position ------------------------------------------------------------------------------

int TMapasAutomaticosVisor::Automapas_Posicion(const TPuntoCoord& posicion, TElementoGPS* /*movil*/,
                                               bool sin_verificar_visible) {
    TDatos_Orvandal* datos = visor_.Datos();
    TCjtoCharts* mapas = ConjuntoMapas(datos);
    if (mapas == nullptr || !posicion.Rellenado()) return 0;
    // A list of files being opened is the slow work that automatic loading must not run into.
    const bool ocupado = visor_.AbriendoFicheros();
    if (!sin_verificar_visible) {
        auto& visible = visor_.Callbacks().main_map_visible;
        if (visible && !visible.funcion(visible.app)) return 0;
    }
    if (int(Config().Autorelieves_MovingMap) != 0 && !ocupado) Carga_Relieve_Automatico(posicion, true);
    IDC_Orvandal* dc = visor_.ContextoMapa();
    const double radio = dc != nullptr && dc->GetScale() > 1e-9f ? 1.0 / dc->GetScale() : 0.0;
    if (mapas->MapaEnPunto(posicion, radio, TCjtoCharts::kFiltroSinBlanco | TCjtoCharts::kFiltroSinRelieves) ||
        !bool(Config().AutomapasON) || ocupado)
        return 0;

    const bool sin_mapas = mapas->SinMapas();
    int preferencia = int(Config().AutomapasPreference);
    if (sin_mapas && visor_.SinPosicionVista()) preferencia = kModoAutomapasCualquiera;
    bool cargado = Carga_Mapa_Automatico(posicion, true, nullptr, preferencia, true);
    if (!cargado && preferencia != kModoAutomapasCualquiera)
        cargado = Carga_Mapa_Automatico(posicion, true, nullptr, kModoAutomapasCualquiera, true);
    if (!cargado || dc == nullptr || (dc->userChanges & IDC_Orvandal::kCambioPan) != 0) return 0;
    dc->SetHeading(0.0f);
    if (sin_mapas) {
        const double r = mapas->ResolucionMapaActual();
        if (r > 1e-8) dc->CenterOn(posicion, float(r));
    } else if (preferencia == kModoAutomapasImagen) {
        const double ratio = visor_.Ratio_Escala_Mapa();
        if (ratio > kRatioMaximo)
            visor_.EscalaAlMapa(kRatioMaximo);
        else if (ratio > 0.0 && ratio < kRatioMinimo)
            visor_.EscalaAlMapa(kRatioMinimo);
    }
    visor_.Repinta_Visor();
    return 0;
}

// ---- Countries, the current map and the order on screen ---------------------------------------------

bool TMapasAutomaticosVisor::Abre_Pais(const char* nombre) {
    TDatos_Orvandal* datos = visor_.Datos();
    TCjtoCharts* mapas = ConjuntoMapas(datos);
    if (mapas == nullptr || nombre == nullptr || nombre[0] == 0) return false;
    const auto pon_pais = [&](const char* pais) {
        if (std::strcmp(Config().DefaultCountry.d_str().c_str(), pais) == 0) return;
        Config().DefaultCountry = pais;
        visor_.Datos_Modificados(nullptr, 0);
    };
    if (TMapa* actual = MapaActualReal(*mapas); actual && actual->vectorial) {
        std::vector<DString> nombres, nombres2;
        int32_t claves[2] = {0, 0};
        if (actual->vectorial->ListaPaises(nombres, nombres2, claves)) {
            for (size_t j = 0; j < nombres.size(); ++j) {
                const bool segundo = j < nombres2.size() && Dstrcmpi(nombres2[j].c_str(), nombre) == 0;
                if (Dstrcmpi(nombres[j].c_str(), nombre) == 0 || segundo) {
                    pon_pais(nombres[j].c_str());
                    return true;
                }
            }
        }
    }
    TIndiceMapas* indice = IndiceMapas(datos);
    TStringNomFitx fichero;
    if (indice == nullptr || !indice->FicheroDePais(nombre, fichero)) return false;
    if (visor_.Abre_Archivo(fichero.c_str(), nullptr, "", 0, -1) == nullptr) return false;
    DString pais(nombre);
    for (const TPaisIndice& p : indice->Paises())
        if (Dstrcmpi(p.nombre.c_str(), nombre) == 0 || Dstrcmpi(p.nombre2.c_str(), nombre) == 0) {
            pais = p.nombre;
            break;
        }
    pon_pais(pais.c_str());
    return true;
}

void TMapasAutomaticosVisor::Activa_Mapa_Vista(TElementoGPS* mapa) {
    TCjtoCharts* mapas = ConjuntoMapas(visor_.Datos());
    if (mapas == nullptr || mapa == nullptr || !mapas->HayMapas()) return;
    TEstadoVista vista;
    const bool guardada = GuardaEstadoVista(vista);
    mapas->Activa_Mapa(mapa);
    visor_.Restaura_Vista_Mapas(guardada, true);
    RestauraEstadoVista(vista);
}

void TMapasAutomaticosVisor::Mapa_Al_Frente(TElementoGPS* elemento) {
    TDatos_Orvandal* datos = visor_.Datos();
    TCjtoCharts* mapas = ConjuntoMapas(datos);
    auto* mapa = mapas && elemento ? dynamic_cast<TMapa*>(mapas->Busca_Mapa(elemento)) : nullptr;
    if (mapa == nullptr) return;
    mapas->SubeMapa(mapa, true);
    mapa->elegido_usuario = 1;
    if (TIndiceMapas* indice = IndiceMapas(datos)) indice->MarcaExcluido(mapa->Nombre());
    visor_.Datos_Modificados(nullptr, 0);
}

void TMapasAutomaticosVisor::Mapa_Al_Fondo(TElementoGPS* elemento) {
    TDatos_Orvandal* datos = visor_.Datos();
    TCjtoCharts* mapas = ConjuntoMapas(datos);
    auto* mapa = mapas && elemento ? dynamic_cast<TMapa*>(mapas->Busca_Mapa(elemento)) : nullptr;
    if (mapa == nullptr) return;
    mapas->BajaMapa(mapa);
    if (TElementoGPS* primero = mapas->MapaSuperior()) visor_.SetObjetoSeleccionado(primero, -1);
    mapa->elegido_usuario = 1;
    if (TIndiceMapas* indice = IndiceMapas(datos)) indice->MarcaExcluido(mapa->Nombre());
    visor_.Datos_Modificados(nullptr, 0);
}

// ---- Commands ---------------------------------------------------------------------------------------

bool TMapasAutomaticosVisor::Ejecuta_Comanda_Automapas(TCommandOrvandaladv& comanda) {
    switch (comanda.comanda) {
    case COMANDA_ABRIR_MAPA_INDICE:
        Carga_Mapa_Vista();
        return true;
    case COMANDA_MAPA_AUTOMATICO:
        Carga_Mapas_Centro();
        return true;
    case COMANDA_TODOS_MAPAS_AQUI:
        Carga_Mapas_Centro_Todas();
        return true;
    case COMANDA_MAPA_EN_PUNTO:
        Carga_Mapa_Punto(visor_.PuntoPulsado());
        visor_.Actu_Checks();
        return true;
    default:
        return false;
    }
}
