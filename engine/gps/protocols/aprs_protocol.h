// TProtocolo_APRS, the protocol of APRS terminal node controllers and radios on a serial port: every
// packet line they print is decoded and the first that carries a position becomes the slot's fix. Real
// time only, no transfers. Owned by the protocol list; driven by the real-time reader of its slot.
#pragma once

#include "gps/protocols/terminal_protocol.h"

class TConfigPuerto;
class TDatosGPSActual;

// Decodes one monitor line ("SOURCE>DEST,PATH:information") into the record: the identifier and time for
// every line with ">", the position, fix flag, last sentence and description for a position. True when
// it held a position. An NMEA sentence that fails its check leaves its error in `error` (message set).
// ajustes: the slot's settings (its datum); null for the configured datum.
bool Decodifica_Linea_APRS(const char* linea, TDatosGPSActual& datos, const TConfigPuerto* ajustes, TErrorPr& error);

// One object serves one slot; the texts of the base (last line, last unrecognised line) belong to the
// reader thread that drives it.
class TProtocolo_APRS : public TProtocolo_Terminal {
public:
    // Lines of this length or shorter are noise of the controller, not packets.
    static constexpr int kLongitudMinima = 6;
    static constexpr int kTimeoutIntervaloMs = 300;
    static constexpr int kMaxVacias = 8;

    TProtocolo_APRS();

    bool ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion, bool insistir,
                  TErrorPr& error) override;
    bool Identifica(TProgresoComm*, TDatosReceptor*, TPuertoCom*, bool, int, TErrorPr&) override { return true; }
    void Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) override;
    void Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) override;
    void Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) override;
    void Operacion_Extra(TProgresoComm* monitor, TPuertoCom* enlace) override;
    void Envia_Tracks(TProgresoComm*, VectorP<TTrack>&, TPuertoCom*) override {}
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    int Velocidad_Defecto(TPuertoCom*, int) override { return -1; }
    // The track-point total of a transfer.
    static constexpr int kTotalPuntos = 32000;
};
