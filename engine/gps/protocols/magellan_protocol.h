// TProtocoloMagellan, the protocol of Magellan receivers: NMEA sentences and the proprietary "PMGN"
// sentences for identification, waypoint, route and track transfers and the delete commands; current
// data come from the receiver's ordinary NMEA sentences. The sentence readers and builders are free
// functions here so that files and tests use them too. Owned by the protocol list; driven by a transfer job
// or the real-time reader of its slot (protocol.h).
#pragma once

#include "gps/protocols/terminal_protocol.h"

class NmeaParserState;
class TBaliza;
class TBalizasBase;
class TPuntVol;
class TRuta;

// Texts of the Magellan protocol.
constexpr const char* kErrorMagWPL = "NMEA-Mag: Error en el mensaje WPL";
constexpr const char* kErrorMagPosicion = "NMEA-Mag: Position syntax Error";
constexpr const char* kErrorMagTRK = "NMEA-Mag: Error en el mensaje NMEA PMGNTRK";
constexpr const char* kErrorMagRTE = "NMEA-Mag: Error en el mensaje NMEA GGA";
constexpr const char* kErrorMagRutaSinBaliza = "NMEA-Mag: Baliza de ruta no encontrada";
constexpr const char* kErrorMagUnable = "PMGNCMD,UNABLE";
constexpr const char* kErrorMagSinWPL = "Error reading waypoints, there are no messages of type PMGNWPL";
constexpr const char* kErrorMagSinRTE = "Error reading tracks, no PMGNRTE are arriving";
constexpr const char* kErrorMagSinTRK = "Error reading tracks, there are no PMGNTRK messages";

// PMGNWPL: 1-4 position, 5 altitude, 6 unit ("F" feet), 7 name, 8 comment, 9 symbol code. The readers
// throw TErrorPr (retry 1; route waypoint not found retry 0) with the raw sentence as detail.
void Lee_PMGNWPL(const NmeaParserState& s, TBaliza& baliza);
void Escribe_PMGNWPL(NmeaParserState& s, const TBaliza& baliza);
// PMGNTRK: 1-4 position, 5 altitude, 6 unit, 7 time hhmmss.ss, 8 "A", 9 track name, 10 date ddmmyy.
void Lee_PMGNTRK(const NmeaParserState& s, TPuntVol& punto);
void Escribe_PMGNTRK(NmeaParserState& s, const TPuntVol& punto);
// PMGNRTE: 1 sentences, 2 this sentence, 3 "c", 4 route number, then (newer receivers, and what is
// written) the route's name, then waypoint names each followed by its symbol code. The route's waypoints
// are copies of the list's.
void Lee_PMGNRTE(const NmeaParserState& s, TRuta& ruta, const TBalizasBase& balizas, int& total, int& numero);
void Escribe_PMGNRTE(NmeaParserState& s, const TRuta& ruta);

// Shared by the reader and the transfer jobs of its slot, one operation at a time.
class TProtocoloMagellan : public TProtocolo_Terminal {
public:
    static constexpr int kTimeoutLecturaMs = 500;
    static constexpr int kMaxVacias = 8;
    static constexpr int kMaxOtrasBalizas = 18;
    static constexpr int kMaxOtrasRutas = 8;
    static constexpr int kMaxOtrasTrack = 20;
    // Track points further apart than this begin a new segment.
    static constexpr double kSaltoSegmento = 600.0;

    TProtocoloMagellan();

    bool ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion, bool insistir,
                  TErrorPr& error) override;
    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int operacion,
                    TErrorPr& error) override;
    void Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) override;
    void Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace) override;
    void Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) override;
    void Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) override;
    void Borra_Tracks(TPuertoCom* enlace) override;
    void Borra_Balizas(TPuertoCom* enlace) override;
    void Borra_Rutas(TPuertoCom* enlace) override;
    void Vacia_Lista(VectorI<TElementoGPS>&) override {}
    bool Capacidad(int consulta) override;
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    bool Consulta_Velocidades() override { return true; }

private:
    // Sends PMGNCMD with the command and its argument (none when null).
    void Orden(TPuertoCom* enlace, const char* orden, const char* argumento = nullptr);
    void Envia(TPuertoCom* enlace, NmeaParserState& s);
    // Reads and parses one sentence; throws the reader's or the parser's error.
    void Lee(TPuertoCom* enlace, NmeaParserState& s, int max_vacias);
    // PMGNCSM with the sentence's checksum text.
    void Acusa(TPuertoCom* enlace, const NmeaParserState& s);
};
