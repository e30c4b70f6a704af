// TDatosMovilMovingMap: one mobile of the moving map (the own receiver, another receiver, a friend, a track
// replay). The fleet (fleet.h) creates, owns and feeds it.
//
// Files: mobile.cpp (construction, position and heading queries, names, properties and their settings,
// context menu), mobile_intake.cpp (taking a fix in: altitude, clock, jump check, repeats, weak-signal
// filter, course, turn), mobile_track_log.cpp (the live track: recorded points, saves, segments, file
// names), mobile_counters.cpp (trip counters, stopwatches, the stopped-position average),
// mobile_navigation.cpp (navigation towards a waypoint, route or track, point announcements),
// mobile_fields.cpp (the live data fields of the mobile).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/time_values.h"
#include "geodesy/point.h"
#include "gps/gps_state.h"
#include "gps/live/trip_counters.h"
#include "graphics/screen_types.h"
#include "model/dataset/loaded_elements.h"
#include "model/elements/element.h"
#include "tracks/track_point.h"
#include "tracks/track_recording_state.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"

class IDCcoord;
class TDatos_Orvandal;
class TDibIG;
class TObjeto3D;
class TRuta;
class TThreadPitidos;
class TAlarmaCampo;
class TListaAlarmas;

// One mobile. Owned by the fleet. The intake runs on the real-time thread of its source (and on the UI
// thread for the viewer's own records) under the mobile's write block "MMap:Anyade"; painting and data
// fields read it on the UI thread. Its recent-fixes track and the recording tracks have blocks of their own.
// The state the intake and the navigation step change together is changed and read under the mobile's own
// block: the navigation step, its reset and its start, the restart of a source (Reinicia), the shown
// position and heading. The recording track a restart sets is read by the fleet under the fleet's block
// (TControlFlota::IniciaMovil, MovilActual). Activo, Tiene_Posicion and procesado are single flags.
class TDatosMovilMovingMap : public TElementoGPS, public TPropietarioTrackLog, public TMovilNavegacion {
public:
    // The element type code of a mobile.
    static constexpr TTipoObjetoGPS kTipoObjeto = TTipoObjetoGPS(12);
    // Kinds.
    static constexpr int kPropio = 0; // fed by a GPS source
    static constexpr int kReplay = 3; // simulated or replayed position
    static constexpr int kAmigo = 4;  // a friend of the friends' position server
    // Fixes kept in the recent-fixes track.
    static constexpr int kPuntosRecientes = 8;
    // How long a position set by the viewer stands for the mobile's, ms.
    static constexpr uint32_t kMsPosicionVisor = 900;
    // Below this speed (m/s) the mobile counts as stopped.
    static constexpr float kVelocidadParado = 1.0f;
    // Jump check: farther than this from the reference (m), or faster than kVelocidadSalto (m/s).
    static constexpr double kDistanciaSalto = 100000.0;
    static constexpr double kVelocidadSalto = 500.0;
    // The device clock is set only when it is farther than this from GPS time, s.
    static constexpr double kDesfaseReloj = 20.0;
    // Two fixes closer in time than this (s) are the same fix.
    static constexpr double kTiempoRepeticion = 0.001;
    // Gap limit of the live track's segment link, s.
    static constexpr double kHuecoEnlace = 900.0;
    // Between two saves of the live track, s, by the clock or by the fixes' own times (a replay runs faster
    // than the clock): a program killed while recording loses at most the points of this last stretch.
    static constexpr double kSegundosEntreGuardados = 10.0;
    // Reason codes of the weak-signal filter.
    static constexpr int kRazonPocosSatelites = 1;
    static constexpr int kRazonHDOP = 4;

    TDatosMovilMovingMap(TDatos_Orvandal* datos, TElementoGPS* padre);
    ~TDatosMovilMovingMap() override;

    // ---- Element operations ----
    bool Incre_Extremos(TRectCoord& rect) override;
    bool GetCoordsView(int a, TPuntoCoord& centro, float& escala, bool& b, float& angulo, EPreferedPosView& posicion,
                       int c, float& d) override;
    void SetViewedPos(const TPuntoCoord& punto) override;
    void Nom__Elemento(DString& texto) const override;
    int ObtenHijos_Adv(TVectorElementosGPS& /*hijos*/, TObtenHijosParams* /*params*/) override { return 0; }
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    bool IsFile() const override { return true; }
    bool IsVisible() override { return activo && tiene_posicion && TieneFlag(kFlagVisible); }
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    // The recording mode word the recording track's aberration check reads: the kind.
    int Modo_Registro() const override { return tipo; }

    // ---- New operations ----
    // The element a replay mobile replays; none here.
    virtual TElementoGPS* ElementoAnimado() const { return nullptr; }
    virtual void Nombre_Mostrado(DString& texto) const;
    // Makes the live track of a friend (the friend subclass); nothing here.
    virtual void Crea_Track_Vivo() {}
    // True while another object owns the mobile (a linked friend): the fleet then lets go of it
    // without deleting it.
    virtual bool Propiedad_Externa() const { return false; }

    // ---- Fix intake (mobile_intake.cpp) ----
    // Takes one GPS state record; true when it became a new position and its navigation step succeeded.
    bool Anyade(bool forzar, const TDatosGPSActual& datos, bool anyade_track);
    // False when the record has no usable altitude (it is then never recorded).
    bool Corrige_Altura(TDatosGPSActual& datos);
    void Ajusta_Reloj(const TDatosGPSActual& datos);
    // False for a jump (or a position out of range).
    bool Punto_Aceptable(const TPuntVol& punto);
    bool Filtro_Senyal_Debil(TPuntVol& punto, bool& repetido, const TDatosGPSActual& datos);
    float Calcula_Rumbo();
    void Calcula_Giro(const TDatosGPSActual& datos);
    void Iman_Carretera();
    // Stores the record and applies its property list and description.
    void Copia_Datos_GPS(const TDatosGPSActual& datos);
    // The process-wide start flag and count of dated records (tests put them back).
    static void ReiniciaEstadoProceso();
    static int RegistrosConFecha() { return registros_con_fecha_.load(); }

    // ---- Position queries (mobile.cpp) ----
    // flags: bit 0 route snap, bit 1 street snap.
    void Ultima_Posicion(TPuntoCoord& punto, int flags, bool usa_visor, bool usa_dem);
    TPuntVol Ultimo_Punto();
    void Posicion_Mostrada(TPuntoCoord& punto);
    float Rumbo_Mostrado() const;
    double Segundos_Desde_Ultimo_Fix() const;
    float Velocidad_Reciente(double segundos);
    TTrack* Track_Activo();
    static bool Grabando();
    bool Activo() const { return activo; }
    bool Tiene_Posicion() const { return tiene_posicion; }
    void Desactiva();
    // A restart for a new recording: speed 0 and a fresh start of what the fixes measure; the course is kept
    // once the mobile has had a fix.
    void Reinicia(int fuente, TTrack* track);
    void Asigna_Track(TTrack* track);
    // Starts the signature of a recording or backup track that has none, so that its saves append.
    static void Inicia_Firma_Grabacion(TTrack& track);
    bool Flota_Con_Varios() const;
    float Valor_Vertical() const;

    // ---- Properties (mobile.cpp) ----
    void Guarda_Propiedades();
    void Carga_Propiedades();
    // Applies "X<field>=<value>*" items; other items are skipped.
    void Aplica_Propiedades(const char* texto, bool desde_ajustes);

    // ---- Live track (mobile_track_log.cpp) ----
    bool Anyade_Track(const TPuntVol& punto, bool backup, bool aceptado, int& etapa);
    // Starts the pending segment at the recorded point `indice` of the recording track (block held).
    void Inicia_Tramo_Pendiente(TTrack& t, int indice);
    void Cambia_Modo_Grabacion(int modo);
    // Ends the recording's segment: the next recorded point starts the new one (Inicia_Tramo_Pendiente).
    // False when there is no recording track or it holds no point.
    bool Cambia_Ploteo();
    void Borra_Tramo_Track(int indice);
    void Borra_Ultimo_Tramo();
    void Nuevo_Color_Tramo();
    void Nuevo_Estilo_Tramo();
    void Marca_Ultimo_Punto();
    // The live track is saved and left in the data set; the recording goes on in a new track of the data
    // set (a free automatic name in the same folder) that starts with a copy of the last point. The segment
    // counters 13, 14 and 15 are reset. Null (nothing changed) without a live track holding points, without
    // a data set, or when the name found is already a track of the data set.
    TTrack* Corta_Track();
    bool Nombre_Fichero_Track(TStringNomFitx& nombre, DString& texto);

    // ---- Trip counters (mobile_counters.cpp) ----
    void Cuenta_Ultimo_Paso();
    void Actualiza_Contadores(float distancia, float subida, float velocidad, float energia);
    bool Actualiza_Contador(TContadorViaje& c, float distancia, float subida, float velocidad, float energia);
    void Reinicia_Contador(TContadorViaje& c, double paso_distancia, double paso_ms);
    void Inicializa_Contadores(bool carga);
    void Inicializa_Contador(TContadorViaje& c, int numero, bool carga);
    void Guarda_Contador(TContadorViaje& c);
    void Guarda_Contadores();
    void Para_Cronometros(bool solo_movimiento);
    float Valor_Contador(int n) const;
    float Tiempo_Parado(int n) const;
    float Tiempo_Total(int n) const;
    float Velocidad_Media_Contador(int n, bool solo_movimiento) const;
    bool Get_Contador(int n, float& valor, bool& cuenta_atras) const;
    bool Set_Contador(int n, float valor, bool cuenta_atras);
    void Acumula_Posicion_Parado(const TPuntVol& punto, float velocidad);
    bool Posicion_Media(TPuntoCoord& punto) const;
    // Whether counter 5 was reset in this run (tests put it back).
    static std::atomic<bool>& Contador5Reiniciado();

    // ---- Navigation towards a target (mobile_navigation.cpp) ----
    // Heads for a waypoint; along a target element it must be one of its points (else the element is dropped).
    void Ini_Navegacion(TBaliza* baliza);
    // Follows a route or track from a point index; null stops following an element.
    void Ini_Navegacion(TTrackRutaBase* elemento, int indice);
    // One navigation step after a fix or a skip; false only when the extrapolation failed or another step
    // runs at that moment (nothing is changed then).
    bool Calcula_Navegacion(int& etapa, int salto);
    void Salta_Destino(int paso);
    void Set_Itinerario(TRuta* ruta, int indice);
    bool Navegando() const override;
    bool Puede_Anterior() const;
    bool Puede_Siguiente() const;
    void Punto_Destino(TPuntoCoord& punto) const;
    void Repite_Aviso(bool inmediato);
    // Advances the place on a route by the speed over the elapsed ms (plus the look-ahead).
    bool Extrapola(uint32_t ms, int& etapa);
    bool TimerPlay();
    void Marca_Casa();
    void Reinicia_Navegacion();
    TEntradaTablaAux* Entrada_Tabla_Aux(int n);
    // An element is being deleted: every navigation reference to it is dropped.
    void Elemento_Destruido(const TElementoGPS* elemento);
    // Queues the announcement of a point: its sound or instruction, the distance words and "then".
    bool Suena_Punto(TBaliza& punto, bool inmediato, float distancia);
    // Sets the arrival alarm (field 527 for the own mobile, 531 otherwise).
    void Alarma_Llegada();
    // The process-wide navigation state (tests put it back).
    static void ReiniciaNavegacionProceso();
    static std::atomic<bool>& NavegacionOcupada() { return navegacion_ocupada_; }
    // The search radius of the locator that the last step used, metres.
    float Radio_Busqueda_Usado() const { return radio_usado_; }

    // ---- Painting and icons (mobile_paint.cpp) ----
    // Pen and sizes of the drawing.
    static constexpr int kLadoIcono = 32;               // icons are drawn at most this wide (times Cursor_Size)
    static constexpr int kMedioCruz = 25;               // the cross drawn without an icon
    static constexpr int kMedioCruzInterior = 20;       // its white inner cross
    static constexpr double kSegundosSinFix = 600.0;    // a remote mobile silent this long counts as no fix
    static constexpr double kHorasOcultoAmigo = 9600.0; // a friend silent this long is not drawn
    static constexpr const char* kIconoPorDefecto = "arrow.bmp";
    static constexpr const char* kImagenError = "error.png";
    // Warnings.
    static constexpr int kWarningModelo3D = 28001;
    static constexpr int kWarningIcono = 28002;
    // Draws the mobile (icon or model, label, target line, auxiliary drawings); false when it is not drawn.
    bool Pinta(IDCcoord& dc, bool etiqueta_grande, bool con_etiqueta);
    void Pinta_Navegacion(IDCcoord& dc);
    void Pinta_Icono(IDCcoord& dc, bool etiqueta_grande, bool con_etiqueta);
    // In a 3D context drawn by OpenGL: the 3D model (read once, warning 28001 when it cannot be) at the
    // screen point, turned by the heading on screen, "error.png" over it without a fix. False when there
    // is no OpenGL or no model (the icon is drawn instead); true also when the camera is too near.
    bool Pinta_Modelo3D(IDCcoord& dc, bool sin_fix);
    // Draws the bitmap centred on the screen point, turned by the angle (radians, clockwise on screen);
    // answers the rectangle it covered.
    TRectIG Pinta_Bitmap(IDCcoord& dc, TDibIG& bmp, float angulo);
    // A picture of the program's "symbols/internal" drawn over the mobile.
    void Pinta_BMP_Extra(IDCcoord& dc, const char* nombre);
    // The auxiliary drawings; escala is the context's pixels per metre.
    void Pinta_Anillos(IDCcoord& dc, float escala);
    void Pinta_Anillo_Fijo(IDCcoord& dc, float escala);
    void Pinta_Linea_Proa(IDCcoord& dc, float escala);
    void Pinta_Radio_Giro(IDCcoord& dc, float escala);
    void Pinta_Vectores(IDCcoord& dc);
    void Pinta_Linea_Elastica(IDCcoord& dc);
    // The icon file name and the 3D model file name.
    virtual void Nombre_Icono(DString& nombre) const;
    virtual void Nombre_Modelo3D(TStringNomFitx& nombre) const;
    // Loads the icon named by Nombre_Icono (falling back to the default, then warning 28002).
    virtual void Carga_Icono();
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // The angle on screen, clockwise from up, that north points to at the point (0 for a north-up map).
    static float Rotacion_Mapa(IDCcoord& dc, const TPuntoCoord& punto);

    // ---- Sounds and training alarms (mobile_sounds.cpp) ----
    // The speed alert sound, played at most once in kMsEntreAvisosVelocidad.
    static constexpr uint32_t kMsEntreAvisosVelocidad = 30000;
    static constexpr float kKmhAMs = 0.27777779f;
    // Plays the speed alert when the speed passes the user's or the street's limit (from every moving fix).
    void Aviso_Velocidad();
    // The same at a given tick (ms).
    void Aviso_Velocidad(uint32_t ahora);
    TAlarmaCampo* Prepara_Alarma(int campo, int comanda, bool segundo_on, float segundo, bool primero_on, float primero,
                                 int repeticion);
    TAlarmaCampo* Nueva_Alarma(int campo, int comanda, bool segundo_on, float segundo, bool primero_on, float primero,
                               int repeticion);
    void Alarma_Distancia(float metros);
    void Alarma_Tiempo(float segundos);
    void Alarma_Ritmo(float valor);
    void Selecciona_Entrenamiento();
    int ModoEntrenamiento() const override;
    bool Hay_Entrenamiento() const { return alarma_entrenamiento != nullptr; }
    void Reinicia_Alarmas_Entrenamiento();

    // ---- Data fields (mobile_fields.cpp) ----
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;

    // ---- State (the fleet and the other parts of the live position read and set these) ----
    TDatos_Orvandal* datos; // not owned
    int32_t tipo = kPropio;
    int32_t fuente = 0;    // port index of the source
    DString identificador; // empty for the own mobile
    DString descripcion;
    DString etiqueta; // property 904
    DString icono;    // property 903
    DString texto905, texto907, texto611, texto612;
    DString imagen;       // property 87
    int32_t valor906 = 0; // property 906, the recording's own value
    DString fichero170;   // property 170, a file the recording refers to

    TTrack* track_grabacion = nullptr; // the live track, of the data set (not owned)
    TTrack* track_backup = nullptr;    // the backup recording, of the data set (not owned)
    TTrack recientes;                  // the last kPuntosRecientes fixes; owned, not in the data set
    TTempsUTC ultimo_guardado;         // when the recording track was last written
    double tiempo_guardado = 0.0;      // the fix time of the newest point at that save (0: none yet)

    // Set by the intake on the reader's thread, read everywhere (IsVisible, the fleet's choice of mobile).
    std::atomic<bool> activo{false};
    std::atomic<bool> tiene_posicion{false};
    // The live position path has processed the latest fix: cleared by the intake, set by the user-interface
    // thread (TControlFlota::MarcaFixProcesado).
    std::atomic<bool> procesado{false};
    bool parado = false;
    float velocidad = 0.0f;
    float rumbo = 0.0f;
    float rumbo_compas = -1.0f;
    float rumbo_ruta = -1.0f;
    float rumbo_calle = -1.0f;
    float radio_giro = 0.0f;
    float radios_previos[2] = {0.0f, 0.0f};
    int32_t sentido_giro = 0;
    float aceleracion_longitudinal = 0.0f;
    float aceleracion_lateral = 0.0f;
    float g_maxima = 0.0f;
    bool quiere_aceleracion = false;
    bool mantiene_rumbo = false;
    uint32_t tick_extrapolacion = 0;
    TDatosGPSActual gps;
    // The altitude of the last record taken in, which a record without one (RMC) takes over. Kept apart
    // from gps, which the fleet also overwrites with every record of a lone mobile's reader.
    float altitud_previa = TDatosGPSActual::kSinAltitud;
    uint32_t tick_ultima_entrada = 0;
    int32_t minuto_ultima_posicion = -1;
    TTempsUTC ultimo_movimiento;
    // A new segment was asked for (Cambia_Ploteo) and starts at the next point recorded.
    bool tramo_pendiente = false;
    // The pending segment takes the colour of the segment it follows instead of a new one.
    bool tramo_mismo_color = false;
    double suma_lon_parado = 0.0, suma_lat_parado = 0.0;
    int32_t muestras_parado = 0;
    TPuntVol sospechoso;
    bool sospechoso_pendiente = false;
    TPuntVolPromedio promediador;
    std::unique_ptr<TElementoGPS> iman; // the on-road magnet's last result
    bool calle_encontrada = false;
    float limite_velocidad_calle = -1.0f; // the street's speed limit, m/s; negative unknown
    bool calle_carretera = false;         // the street found is flagged as a road by the vector map
    TPuntoCoord posicion_calle;           // unset when none
    TPuntoCoord posicion_visor;
    uint32_t tick_visor = 0;
    bool visor_fijado = false;
    float velocidad_maxima = 0.0f, altitud_maxima = 0.0f, tercer_maximo = 0.0f;
    bool ultimo_recibido = false;

    // Navigation values the position and heading queries read (the navigation fills them).
    TTrackRutaBase* objetivo = nullptr; // not owned
    float distancia_fuera = -1.0f;      // off the navigated line, m

    TContadorViaje contadores[TContadorViaje::kNumContadores];
    TUltimosIncrementos ultimos;

    // Navigation (mobile_navigation.cpp). Written by the navigation step, read by fields and painting.
    TBaliza* baliza_objetivo = nullptr; // the waypoint headed for: the user's, baliza_actual or casa (not owned)
    TBaliza* ultimo_objetivo = nullptr; // the last waypoint handed to the navigation (not owned)
    TBaliza baliza_actual;              // mirrors the target element's next point
    std::unique_ptr<TBaliza> casa;      // the home waypoint
    int32_t simbolo_siguiente = 0;
    uint16_t codigo_siguiente = 0, codigo2_siguiente = 0;
    TRuta* itinerario = nullptr; // not owned
    int32_t indice_itinerario = -1;
    bool destino_alcanzado = false;
    bool objetivo_terminado = false; // a followed track was run to its end
    float parametro_posicion = -1.0f;
    float distancia_recorrida = -1.0f;
    uint32_t registro_posicion = 0; // the locator's state between calls
    float distancia_siguiente = -1.0f, distancia_final = -1.0f;
    double tiempo_siguiente = -1.0, tiempo_final = -1.0;
    double tiempo_crucero_siguiente = -1.0, tiempo_crucero_final = -1.0;
    float llegada[6] = {-10.0f, -10.0f, -10.0f, -10.0f, -10.0f, -10.0f};
    float rumbo_objetivo = -1.0f;
    int32_t fuera_ruta = 0; // fixes off the line in a row
    TTempsUTC tiempo_fuera_ruta;
    uint32_t mantener_hasta = 0; // tick before which points are not passed by themselves
    float ultima_distancia_navegada = -1.0f;
    float distancia_restante = -1.0f;
    TAlarmaCampo* alarma_entrenamiento = nullptr; // the training alarm, of the fleet's list (not owned)
    TElementoGPS* perfil_entrenamiento = nullptr; // answers unknown fields first (not owned)
    TThreadPitidos* pitidos = nullptr;            // the announcements' sound queue; null: the engine's
    TListaAlarmas* alarmas = nullptr;             // the field alarms; null: the engine's
    bool navegacion_historico = false;            // the navigation was started from the history
    int32_t t_proceso = 0;                        // field 73: ms the last navigation step took
    TPuntoCoord posicion_puntero;                 // the point under the pointer, kept by the viewer

    // Painting (mobile_paint.cpp), on the user-interface thread.
    TDibIG* icono_bmp = nullptr;         // the loaded icon: the symbol cache's or icono_copia
    std::unique_ptr<TDibIG> icono_copia; // an icon of the mobile's own (a friend's picture)
    bool icono_rotable = true;           // drawn turned by the heading
    DString icono_cargado;               // the name the icon was loaded for
    std::unique_ptr<TObjeto3D> modelo3d; // the 3D model, loaded once
    bool modelo3d_leido = false;
    TPointIG punto_pantalla; // where the mobile was last drawn
    double proyectada[3] = {-1.0, -1.0, -1.0};
    TPointIG ancla_elastica;           // the far end of the elastic line
    TPuntoCoord fin_linea_proa;        // the geographic end of the heading line
    double tiempo_pintado = 0.0;       // the time of the fix last painted, seconds since 1970
    uint32_t tick_aviso_velocidad = 0; // the last speed alert; 0 never
    bool hay_aviso_velocidad = false;  // a speed alert was played

private:
    float rumbo_pantalla_ = 0.0f; // the painted heading on screen, clockwise from up
    float rotacion_ = 0.0f;       // where north points on screen, clockwise from up

public:
private:
    // Offering a point to a track, split in its two outcomes.
    int Inserta_Registrado(TTrack& t, const TPuntVol& punto, bool backup, double hueco);
    void Guarda_Track(TTrack& t, bool backup);
    // The stage number the intake's guard reports.
    void Avanza_Fuera_Ruta();
    // The steps of Calcula_Navegacion along a line.
    float Radio_Localizador(float fuera_previa, int& ventana);
    void Paso_Hacia_Punto(TTrackRutaBase& ruta, int l, const TPuntoCoord& p, const TPuntoCoord& cercano, bool en_linea,
                          bool toma_cercano);
    void Toma_Punto_Siguiente(TBaliza& siguiente, const TPuntoCoord& cercano, bool toma_posicion);
    bool Paso_Tras_Final(TTrackRutaBase& ruta, int j, bool pasado, const TPuntoCoord& cercano, bool toma_cercano,
                         bool con_itinerario);
    void Avisos_Paso(TTrackRutaBase& ruta, int j, bool pasado);
    void Valores_Tramo(const TPuntoCoord& p, bool en_linea, const TPuntoCoord& cercano, float rumbo_linea);
    static std::atomic<bool> navegacion_ocupada_;
    static std::atomic<uint32_t> contador_radio_;
    float radio_usado_ = 0.0f;
    static std::atomic<bool> arranque_;
    static std::atomic<int> registros_con_fecha_;
};
