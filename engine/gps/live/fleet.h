// TControlFlota: the fleet of mobiles of the moving map. The data set creates one (its maker is registered
// by gps_hooks.cpp); the viewer, the facade and the data set reach the mobiles only through it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gps/gps_state.h"
#include "gps/live/mobile.h"
#include "gps/live/real_time_links.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/fleet_trip_operations.h"

class IDCcoord;
class TAlarmaCampo;
class TBaliza;
class TDatosMovilMovingMapPlayTrack;
class TGeoCode;
class TListaAlarmas;
class TListaGeoCodes;
class TValCampo;
struct TPointIG;

// A geocode of kind 7 made from a waypoint: its position and name.
void GeocodeDeBaliza(const TBaliza& baliza, TGeoCode& geocode);

// Owns the mobiles (index 0 normally the own one), chooses the current mobile, starts and stops the
// real-time readers of ports 0 to 2 and takes what they read. The reader threads call SetDatosGPS and
// RecibePosicion (with BuscaMovil, Crea_Nuevo_Movil, IniciaMovil) on their own thread; everything else runs
// on the UI thread. The list of mobiles is guarded by the fleet's element block.
class TControlFlota : public TControlFlotaBase, public TOperacionesViajeFlota {
public:
    // Ports that carry a real-time reader.
    static constexpr int kNumPuertos = 3;
    // The port whose reader sends the own position to the friends' server.
    static constexpr int kPuertoServidor = 2;
    // A stopping reader is waited for this many times this long.
    static constexpr int kEsperasParada = 20;
    static constexpr uint32_t kMsEsperaParada = 100;
    // The short name of the friends' position server protocol: its records make friend mobiles.
    static constexpr const char* kProtocoloAmigos = "Friends-z";
    // The source kind of a replay mobile, as the live position path reads it.
    static constexpr int kFuenteReplay = 3;
    // GPS state codes.
    static constexpr int kSinFuente = 0, kConectando = 2, kNoConectado = 3, kSinFix = 4, kConFix = 5, kReplay = 6;

    TControlFlota(TElementoGPS* padre, TDatos_Orvandal* datos);
    ~TControlFlota() override;

    // ---- Element operations ----
    bool Incre_Extremos(TRectCoord& rect) override;
    void Vacia() override;
    TElementoGPS* ObtenHijoSelect() override { return MovilActual(false); }
    int TieneHijos() const override { return int(moviles_.size()); }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    // The fleet's own data fields, else the current mobile's with the alarm check (fleet_fields.cpp).
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // An element is being deleted: no mobile navigates towards it any longer.
    void Elemento_Destruido(const TElementoGPS* elemento) override;
    // True while the port-2 reader (the friends' server or the broadcast) runs.
    virtual bool FuenteServidorActiva() const;

    // ---- Mobiles and the current mobile ----
    int NumMoviles() const { return int(moviles_.size()); }
    // Null outside the list.
    TDatosMovilMovingMap* Movil(int indice) const;
    TDatosMovilMovingMap* MovilActual(bool con_propio) const;
    TElementoGPS* MovilActual() const override { return MovilActual(true); }
    int IndiceMovilActual() const override;
    TElementoGPS* MovilEnIndice(int indice) const override { return Movil(indice); }
    bool FixMovil(TElementoGPS* movil, TPuntoCoord& punto, float& rumbo, int& fuente) override;
    bool MarcaFixProcesado(TElementoGPS* movil) override;
    void DesmarcaFixProcesado(TElementoGPS* movil) override;
    void SetMovilActual(TElementoGPS* movil) override;
    bool SetIndiceMovilActual(int indice);
    TDatosMovilMovingMap* MovilPropio() const;
    // The replay mobile at the pending replay index when it replays what the own mobile navigates; else null.
    TDatosMovilMovingMap* MovilSimulacion() const override;
    int EligeMovil(bool propio_primero) const;
    void EligePrimeroActivo();
    int IndiceMovil(const char* identificador) const;
    int IndiceMovilGrabando(const TElementoGPS* elemento) const;
    int Localiza_Movil(IDCcoord& dc, int tolerancia, const TPointIG& punto);
    void EliminaMovil(TDatosMovilMovingMap* movil);
    bool HayMovilConPosicion() const;
    void PosicionMovilActual(TPuntoCoord& punto) const;
    bool PosicionMovilActualCorregida(TPuntoCoord& punto) const override;
    void CreaMovilPropio();

    // ---- Position sources ----
    void IniciaFuente(int puerto, TEventoGPSb* sink);
    bool ActivaFuente(int tipo, TEventoGPSb* evento, int opciones, bool inicia) override;
    void ParaTiempoReal(int tipo, int bandera) override;
    void ParaTiempoReal(int tipo) { ParaTiempoReal(tipo, 0); }
    void ParaFuente(int tipo) override;
    using TControlFlotaBase::ParaFuente;
    void ParaTodo();
    bool FuenteActiva(int tipo) const override;
    bool EsActivo() const override;
    bool EsActivoNormal() const;
    int EstadoGPS() const;
    int EstadoEnvioPosiciones(DString* texto) const;
    static int ModoGrabacion();
    bool GuardaParametrosGPS() { return false; }
    int TipoFuenteActiva() const { return tipo_fuente_activa_; }
    int IndiceReplayPendiente() const { return replay_pendiente_; }

    // ---- From the real-time readers ----
    void SetDatosGPS(const TDatosGPSActual& datos);
    // A copy of the fleet's GPS state record, taken under its lock.
    TDatosGPSActual DatosGPS() const;
    void RecibePosicion(int puerto, const TDatosGPSActual& datos, bool& cambiado);
    int BuscaMovil(int puerto, const TDatosGPSActual& datos);
    int Crea_Nuevo_Movil(int puerto, const TDatosGPSActual& datos);
    void IniciaMovil(int puerto, TDatosMovilMovingMap* movil, const TTempsUTC& tiempo);

    // ---- Recording timer and trip totals ----
    void ActualizaCronometro();
    void ReiniciaCronometro() override;
    uint32_t CronometroGrabacion() const { return crono_transcurrido_; }
    void GuardaTotales() override;

    // ---- Hooks the data set and viewer call ----
    TElementoGPS* MovilDeElemento(const TElementoGPS* elemento) const override;
    TElementoGPS* TrackDeMovil(const TElementoGPS* movil) const override;
    TElementoGPS* MovilPorNombre(const char* nombre) const override;
    // Writes the fix's GGA sentence into the simulated serial input.
    bool EnviaNMEASimulado(const TPosicionTrack& fix) override;
    float VelocidadMovil(const TElementoGPS* movil) const override;
    bool ParadoDesde(int indice, double& desde) const override;

    // ---- Painting, replays, navigation, training and queries (fleet_commands.cpp) ----
    // Paints every mobile; the current one with the big label when several are shown.
    void PintaMoviles(IDCcoord& dc) override;
    // Replays an element with its replay mobile (made when missing), the current mobile when actual.
    TDatosMovilMovingMap* AnimaElemento(TElementoGPS* elemento, bool actual);
    // Puts the element into the main replay slot (0 with the simulated port, else 1).
    TDatosMovilMovingMap* SimulaElemento(TElementoGPS* elemento);
    void ParaAnimaciones() override;
    bool AnimacionActiva() const override;
    TElementoGPS* MovilReplay(TElementoGPS* elemento, bool crear) override;
    TEstadoMovilReplay* EstadoReplay(TElementoGPS* movil) override;
    void ActualizaReplay(TElementoGPS* movil, const TPosicionTrack& posicion) override;
    // Starts navigation of the current mobile (own as fallback) and writes the resume record.
    void IniciaNavegacionWaypoint(TBaliza* baliza) override;
    void IniciaNavegacion(TElementoGPS* elemento, int indice) override;
    void IniciaNavegacion(TElementoGPS* elemento, int indice, bool historico);
    void CancelaNavegaciones();
    void ParaNavegacion() override;
    TElementoGPS* BalizaGotoAjena() const override;
    void SueltaBalizaGoto() override;
    int ReiniciaNavegacion() override;
    // A deleted element: no mobile refers to it any more, and its replay mobile goes.
    void ElementoEliminado(const TElementoGPS* elemento) override;
    // The route point the current mobile has reached or is about to reach; null.
    TBaliza* BalizaAlcanzada();
    void IniciaEntrenamiento() override;
    void EntrenamientoTiempo(float segundos) override;
    void EntrenamientoDistancia(int metros) override;
    void EntrenamientoRitmo(int valor) override;
    void ParaEntrenamiento() override;
    bool HayEntrenamiento() const override;
    // Trip counters, maxima and the live track of the current mobile (fleet_commands.cpp).
    void ReiniciaAcumulador(int contador, double paso_distancia, double paso_ms) override;
    bool EntradaMovilActual(int contador, float& valor, bool& cuenta_atras) const override;
    bool SetEntradaMovilActual(int contador, float valor, bool cuenta_atras) override;
    void BorraAlturaMaxima() override;
    void BorraVelocidadMaxima() override;
    void BorraTercerMaximo() override;
    bool Cambia_Ploteo() override;
    bool Cambia_Ploteo_Mismo_Color() override;
    void BorraUltimoSegmento() override;
    TElementoGPS* CortaTrackVivo() override;
    TElementoGPS* CierraUltimoTramo() override;
    bool Entrenando() const { return entrenamiento_ != 0; }
    // Queries "2", "3,<index>" and "8"; anything else answers "Error: command unknown:" and the query.
    bool ApiQuery(const char* consulta, DString& respuesta) override;

    // ---- Destinations (fleet_destinations.cpp) ----
    static constexpr int kMaxHistorico = 15;
    static constexpr int kWarningGuardaHistorico = 49001;
    static constexpr int kWarningLeeDestinos = 49002;
    // A list on the file of that name in the application data folder (empty without the file).
    static TListaGeoCodes* CargaListaGeoCodes(const char* nombre);
    TListaGeoCodes* ListaHistorico() override;
    void AnyadeHistorico(const TGeoCode& geocode) override;
    TGeoCode* GeocodeHistorico() override;
    TBaliza* UltimoHistorico() override;
    TListaGeoCodes* GetListaFavoritos(int tipo) override;
    TGeoCode* GetHome() override;
    void SetHome(const TGeoCode& geocode) override;
    bool GuardaMisDestinos(DString& error) override;
    bool GeocodeDestino(TGeoCode& geocode) override;
    void PreparaItinerario() override;
    void RefrescaItinerario(int tipo, DString& texto) override;
    bool ModoEntrenamiento(int& modo) const override;
    void ReiniciaAlarmasEntrenamiento() override;
    TElementoGPS* MovilPropioPerfil(TPuntoCoord& posicion) const override;
    void GuardaContadoresPerfil() override;
    void AplicaPerfilNuevo() override;

    // ---- Field alarms (fleet_alarms.cpp) ----
    TListaAlarmas* Alarmas();
    void CargaAlarmas();
    void GuardaAlarmas();
    TAlarmaCampo* BuscaAlarma(int campo);
    TAlarmaCampo* AlarmaCampo(int campo);
    void CompruebaAlarma(int campo, TValCampo& valor, bool metrico, bool dispara);
    void ComprobarAlarmas();

    TListaAlarmas* alarmas = nullptr;   // the field alarms checked on the mobiles' fields; null: the engine's
    bool navegacion_reiniciada = false; // set when the device viewer's list answers restart the navigation

private:
    int IndiceDe(const TElementoGPS* movil) const;
    // The mobile's recording track, while the data set holds it, stops pointing back to it.
    void SueltaTrack(TDatosMovilMovingMap& movil);
    // Empties the list, deleting its mobiles only once they have left it.
    void SueltaMoviles();
    // Deletes a mobile that has left the list, unless another object owns it.
    static void Suelta(std::unique_ptr<TDatosMovilMovingMap>& movil);
    TDatosMovilMovingMapPlayTrack* ReplayDe(const TElementoGPS* elemento) const;
    TDatosMovilMovingMapPlayTrack* NuevoReplay(TElementoGPS* elemento, int indice);
    TListaGeoCodes* MisDestinos();

    std::vector<std::unique_ptr<TDatosMovilMovingMap>> moviles_;
    TTempsUTC ultima_recepcion_;
    mutable std::mutex cerrojo_gps_; // the GPS state record is written by reader threads, read by the UI
    TDatosGPSActual gps_;
    int entrenamiento_ = 0;
    mutable int indice_actual_ = -1;
    int replay_pendiente_ = -1;
    uint32_t crono_pausa_ = 0, crono_inicio_ = 0, crono_transcurrido_ = 0;
    TEventoGPSb* sink_ = nullptr;
    int tipo_fuente_activa_ = -1;
    std::unique_ptr<TLectorTiempoReal> lectores_[kNumPuertos];
    std::unique_ptr<TListaGeoCodes> historico_, mis_destinos_, itinerario_;
    TBaliza ultimo_destino_; // the last destination UltimoHistorico answers
    bool alarmas_cargadas_ = false;
};
