// TProtocolo_Externo, a GPS source that a format plug-in declares (file type 10): it serves the real-time
// reader with the NMEA text the plug-in produces and the transfer jobs with the waypoints, tracks and
// routes the plug-in downloads, uploads or deletes. The plug-in reaches the port only through the two
// callbacks of the connection record (maps/plugin_records.h). TTracksDisp is one track the source offers.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/vectors.h"
#include "gps/protocols/protocol.h"
#include "maps/plugin_records.h"

class TFormatMapaPlugIn;
class TRscombase;

// One track a plug-in source offers for download.
class TTracksDisp {
public:
    TTracksDisp(const char* descripcion, int32_t identificador)
        : descripcion(descripcion), identificador(identificador) {}
    virtual ~TTracksDisp() = default;

    DString descripcion;
    int32_t identificador;
};

// Built by the protocol list from "name|key" and owned by it. The real-time cycle runs on the reader
// thread and the transfers on the transfer job's; both call into the plug-in on their own thread, one
// connection at a time (the connection record lives in the link).
class TProtocolo_Externo : public TProtocolo {
public:
    static constexpr const char* kNombreBase = "Extern Source";
    static constexpr const char* kErrorSinTexto =
        "nmea-string = NULL. (OrvanPlugIn_GPS_GetRealTimeData only works with nmea string...)";
    static constexpr const char* kErrorNmea = "Error en Prot.Trata_Sentencia_NMEA";
    static constexpr const char* kErrorVersion = "Unknow plug-in error reading GPS version data";
    static constexpr const char* kErrorDescarga = "OrvanPlugIn_GPS_Download_Data function not found in the DLL plugin";
    static constexpr const char* kErrorRepeticiones = "The GPS plug-in kept asking to be called again";
    // The link's time-outs while a plug-in is connected, ms.
    static constexpr int kTimeoutEnlaceMs = 150;
    // The read callback's slice while it waits for the end character, ms.
    static constexpr int kPasoLecturaMs = 10;
    // Texts a plug-in hands over are read up to this many bytes.
    static constexpr size_t kMaxTexto = 64 * 1024;
    // The most calls answered "call again" in one real-time cycle.
    static constexpr int kMaxRepeticiones = 10000;

    // texto: the source name, "|" and the source key.
    explicit TProtocolo_Externo(const char* texto);
    ~TProtocolo_Externo() override = default;

    bool ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion, bool insistir,
                  TErrorPr& error) override;
    void Desconecta(TPuertoCom* enlace) override;
    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int operacion,
                    TErrorPr& error) override;
    void Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) override;
    void Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Tracks(TProgresoComm*, VectorP<TTrack>&, TPuertoCom*) override {}
    void Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) override;
    void Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) override;
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    void Borra_Tracks(TPuertoCom* enlace) override { Borra(enlace, TPeticionDatosGPSPlugIn::kTracks); }
    void Borra_Balizas(TPuertoCom* enlace) override { Borra(enlace, TPeticionDatosGPSPlugIn::kBalizas); }
    void Borra_Rutas(TPuertoCom* enlace) override { Borra(enlace, TPeticionDatosGPSPlugIn::kRutas); }
    bool Stream_Continuo() override;
    bool Capacidad(int consulta) override;
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    bool Consulta_Velocidades() override { return true; }

    // The tracks the source offers, appended to the list.
    void Lista_Tracks(TProgresoComm* monitor, VectorP<TTracksDisp>& lista, TPuertoCom* enlace) override;
    // The text returned with the baud-rate list (the capabilities' own), empty when none.
    DString Texto_Velocidades();

    TFormatMapaPlugIn* PlugIn() const { return plugin_; }
    const DString& Clave() const { return clave_; }
    // The caller's track selection for the next track download.
    int32_t seleccionTrack = 0;

    // The callbacks the connection record carries.
    static int32_t Escribe(TConexionGPSPlugIn* conexion, const char* bytes, int32_t largo);
    static int32_t Lee(TConexionGPSPlugIn* conexion, int32_t timeout_ms, char* buffer, int32_t capacidad);

private:
    TCapacidadesGPSPlugIn& Capacidades();
    // The connection record the link holds, null when none.
    static TConexionGPSPlugIn* Conexion(TPuertoCom* enlace);
    void Borra(TPuertoCom* enlace, int32_t tipo);
    // "OrvanPlugIn_GPS_Download_Data" with the request's callback; raises the plug-in's text on failure.
    void Descarga(TPuertoCom* enlace, TPeticionDatosGPSPlugIn& peticion, int32_t selector, TProgresoComm* monitor);
    void Sube(TPuertoCom* enlace, const char* nombre, int32_t tipo, TBalizasBase& puntos);

    DString clave_;
    TFormatMapaPlugIn* plugin_ = nullptr;
    std::unique_ptr<TCapacidadesGPSPlugIn> capacidades_;
};
