// The GPS source behind a plug-in (plugin_protocol.h): construction from "name|key", the capability
// answers, the connection and its callbacks, the real-time cycle, downloads, uploads, deletions and the
// track list. Every record a plug-in hands back is checked (size word, texts bounded) before it is read.
#include "gps/protocols/plugin_protocol.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/terminal_protocol.h"
#include "maps/format_plugins.h"
#include "maps/map_plugins.h"
#include "model/interfaces/gps_transfers.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// A text the plug-in points to, read up to kMaxTexto bytes (a text without terminator is cut there).
std::string TextoPlugIn(const char* p) {
    // Null counts as an empty text, so optional fields can be passed straight in.
    if (p == nullptr) return std::string();
    const void* fin = std::memchr(p, '\0', TProtocolo_Externo::kMaxTexto);
    return std::string(p, fin ? static_cast<const char*>(fin) - p : TProtocolo_Externo::kMaxTexto);
}

// The empty braces zero every field not set below. tamanyo is what DescargaDe later compares, so a
// request must be made here, or stamped alike, for its items to be accepted.
TPeticionDatosGPSPlugIn NuevaPeticion(int32_t tipo, void* contexto, TRecibeGPSPlugIn recibe) {
    TPeticionDatosGPSPlugIn p{};
    p.tamanyo = int32_t(sizeof p);
    p.contexto = contexto;
    p.recibe = recibe;
    p.tipo = tipo;
    p.menos_uno = -1;
    return p;
}

// The real-time request's callback: no items are expected.
int32_t SinItems(TPeticionDatosGPSPlugIn*, const void*, const void*) {
    return 0;
}

// What a download collects: the caller's lists and the running text of a flight log.
struct TDescarga {
    // A transfer sets only the list it fills; each receiver refuses an item when its own list is
    // null.
    TProgresoComm* monitor = nullptr;
    TBalizas* balizas = nullptr;
    VectorP<TRuta>* rutas = nullptr;
    VectorP<TTrack>* tracks = nullptr;
    VectorP<TTracksDisp>* disponibles = nullptr;
    // Pieces from successive callbacks are joined here and parsed by Lee_Tracks once the download
    // has ended.
    std::string texto;
};

// The size word is compared before contexto is used, so a request of another layout gives null and
// its item is refused. The TDescarga is a local of the method that started the transfer, so the
// pointer is good only during that call.
TDescarga* DescargaDe(TPeticionDatosGPSPlugIn* p) {
    return p != nullptr && p->tamanyo == int32_t(sizeof *p) ? static_cast<TDescarga*>(p->contexto) : nullptr;
}

// The waypoint belongs to the returned pointer until the caller releases it into a list or route.
// A null item, or a record that Asigna_Datos refuses, gives null and leaves nothing to free.
std::unique_ptr<TBaliza> BalizaDe(const void* item, TElementoGPS* padre) {
    if (item == nullptr) return nullptr;
    auto b = std::make_unique<TBaliza>(padre);
    if (!b->Asigna_Datos(*static_cast<const TRegistroBaliza*>(item), 0)) return nullptr;
    return b;
}

// As in the other download receivers, 1 tells the plug-in that the item was taken and 0 that it
// was refused.
int32_t RecibeBaliza(TPeticionDatosGPSPlugIn* p, const void*, const void* item) {
    TDescarga* d = DescargaDe(p);
    if (d == nullptr || d->balizas == nullptr) return 0;
    std::unique_ptr<TBaliza> b = BalizaDe(item, d->balizas);
    if (!b) return 0;
    d->balizas->Inserta(b.release(), -1, true);
    return 1;
}

// Sorts a flat stream of points into routes. A new route starts when the list is empty or when the
// header gives a name other than the last route's; a point without a name joins the last route.
// Only that last route is compared, so points named A, A, B make two routes, and A, B, A make
// three.
int32_t RecibePuntoRuta(TPeticionDatosGPSPlugIn* p, const void* cabecera, const void* item) {
    TDescarga* d = DescargaDe(p);
    if (d == nullptr || d->rutas == nullptr) return 0;
    std::string nombre;
    bool con_nombre = false;
    if (cabecera != nullptr) {
        const auto* c = static_cast<const TCabeceraGPSPlugIn*>(cabecera);
        // A header is optional, but one with the wrong size refuses the point, since its name
        // pointer could not be relied on.
        if (c->tamanyo != int32_t(sizeof *c)) return 0;
        con_nombre = c->nombre_ruta != nullptr;
        nombre = TextoPlugIn(c->nombre_ruta);
    }
    TRuta* ultima = d->rutas->Count() > 0 ? d->rutas->Ultimo() : nullptr;
    if (ultima == nullptr || (con_nombre && nombre != ultima->Nombre().c_str())) {
        auto ruta = std::make_unique<TRuta>();
        if (con_nombre) ruta->SetNombre(TStringNomFitx(nombre.c_str()));
        // The plain pointer is taken before release() empties the owner; the point is added
        // through it below.
        ultima = ruta.get();
        d->rutas->Inserta(ruta.release());
    }
    std::unique_ptr<TBaliza> b = BalizaDe(item, ultima);
    if (!b) return 0;
    ultima->Anyade_Punto_Ruta(b.release());
    return 1;
}

// An item is either a piece of flight log text or one position. Positions go straight into the
// first track, which Lee_Tracks makes sure exists; text waits in the TDescarga until the download
// ends.
int32_t RecibePuntoTrack(TPeticionDatosGPSPlugIn* p, const void*, const void* item) {
    TDescarga* d = DescargaDe(p);
    if (d == nullptr || d->tracks == nullptr || d->tracks->Count() == 0 || item == nullptr) return 0;
    const auto* t = static_cast<const TPuntoTrackGPSPlugIn*>(item);
    if (t->tamanyo != int32_t(sizeof *t)) return 0;
    Comm_ProgresoPaso(d->monitor, 0, -1);
    // When there is text, the coordinates of the same item are not looked at.
    if (t->texto != nullptr) {
        d->texto += TextoPlugIn(t->texto);
        return 1;
    }
    // NaN needs its own test, because its comparisons are false and would let it through the range
    // checks. Longitudes up to 360 pass, so both the -180 to 180 and the 0 to 360 forms are
    // accepted.
    if (!std::isfinite(t->lon) || !std::isfinite(t->lat) || std::fabs(t->lat) > 90.0 || std::fabs(t->lon) > 360.0)
        return 0;
    TPuntVol punto;
    punto.punto.De_Doubles(t->lon, t->lat);
    // The position arrives in datum 0 and is taken to the configured one (-1).
    punto.punto.Cambia_Sistema(0, -1);
    if (!punto.punto.Rellenado()) return 0;
    // An altitude of -999 or less, or NaN, counts as absent and altitud2 is used: -1000 with
    // altitud2 at 250 gives 250. If the chosen value is not finite either, the point is marked as
    // having no altitude.
    const double altitud = t->altitud > -999.0 ? t->altitud : t->altitud2;
    punto.punto.altitude = std::isfinite(altitud) ? float(altitud) : TDatosGPSActual::kSinAltitud;
    punto.tiempo = std::isfinite(t->tiempo) ? t->tiempo : 0.0;
    (*d->tracks)[0]->Anyade_Punto(punto, -1);
    return 1;
}

// Makes one line of the track list: the start date and time, then the duration if there is one.
// The header is optional; without it the duration and the identifier are 0.
int32_t RecibeTrackDisponible(TPeticionDatosGPSPlugIn* p, const void* cabecera, const void* item) {
    TDescarga* d = DescargaDe(p);
    if (d == nullptr || d->disponibles == nullptr || item == nullptr) return 0;
    const auto* t = static_cast<const TPuntoTrackGPSPlugIn*>(item);
    if (t->tamanyo != int32_t(sizeof *t)) return 0;
    const auto* c = static_cast<const TCabeceraGPSPlugIn*>(cabecera);
    if (c != nullptr && c->tamanyo != int32_t(sizeof *c)) return 0;
    TTempsUTC inicio;
    inicio.SetSegs1970(std::isfinite(t->tiempo) ? t->tiempo : 0.0);
    // A date text, when present, is read over the start already set from tiempo.
    if (t->fecha_hora != nullptr) inicio.Lee_Fecha_Hora(TextoPlugIn(t->fecha_hora).c_str(), "-;:/");
    char texto[96];
    std::snprintf(texto, sizeof texto, "%d-%02d-%02d %02d:%02d:%02d", inicio.anyo, inicio.mes, inicio.dia, inicio.hora,
                  inicio.minuto, int(inicio.segundos));
    DString descripcion(texto);
    const int32_t duracion = c != nullptr ? c->duracion : 0;
    if (duracion > 0) {
        // 3900 seconds give 3900 / 3600 = 1, 65 % 60 = 5 and 3900 % 60 = 0, shown as "1:05:00".
        std::snprintf(texto, sizeof texto, "     %d:%02d:%02d", duracion / 3600, duracion / 60 % 60, duracion % 60);
        descripcion << texto;
    }
    d->disponibles->Inserta(new TTracksDisp(descripcion.c_str(), c != nullptr ? c->identificador : 0));
    return 1;
}

} // namespace

// Takes the first two non-empty pieces as name and key. "a||b" therefore gives a and b, and
// further pieces are ignored. With fewer than two, the name from the base constructor stays and no
// plug-in is looked up, which is why the methods below test plugin_ before calling it.
TProtocolo_Externo::TProtocolo_Externo(const char* texto) : TProtocolo(kNombreBase, nullptr) {
    std::vector<std::string> piezas;
    const std::string t = texto != nullptr ? texto : "";
    size_t inicio = 0;
    // The index runs one past the last character, so the end of the text closes the last piece
    // like a separator.
    for (size_t i = 0; i <= t.size(); ++i)
        if (i == t.size() || t[i] == '|') {
            if (i > inicio) piezas.push_back(t.substr(inicio, i - inicio));
            inicio = i + 1;
        }
    if (piezas.size() < 2) return;
    nombre_ = piezas[0].c_str();
    clave_ = piezas[1].c_str();
    plugin_ = TListaMapasPlugIn::Inst().BuscaProtocolo(clave_.c_str());
}

// Asks the plug-in on the first call and keeps the answer for the later ones. The record is zeroed
// and stamped with its size beforehand, so with no plug-in, or one without this function, every
// flag reads as no and every text as empty.
TCapacidadesGPSPlugIn& TProtocolo_Externo::Capacidades() {
    if (!capacidades_) {
        capacidades_ = std::make_unique<TCapacidadesGPSPlugIn>();
        std::memset(capacidades_.get(), 0, sizeof *capacidades_);
        capacidades_->tamanyo = int32_t(sizeof *capacidades_);
        if (plugin_ != nullptr && plugin_->gps_getprotocoldata != nullptr) {
            plugin_->gps_getprotocoldata(clave_.c_str(), capacidades_.get());
            if (capacidades_->tamanyo != int32_t(sizeof *capacidades_)) {
                // A plug-in that wrote another size gets nothing of what it wrote believed.
                std::memset(capacidades_.get(), 0, sizeof *capacidades_);
                capacidades_->tamanyo = int32_t(sizeof *capacidades_);
            }
        }
    }
    return *capacidades_;
}

bool TProtocolo_Externo::Stream_Continuo() {
    return Capacidades().banderas[0] != 0;
}

bool TProtocolo_Externo::Capacidad(int consulta) {
    // The byte of the capabilities each query reads (offsets into the record), 0 for a fixed answer.
    static constexpr int kByte[20] = {0, 4, 0, 5, 15, 6, 9, 11, 8, 12, 14, 13, 0, 0, 10, 7, 0, 0, 0, 0};
    // Answered before the table is read, where both queries have 0 and would come out as no.
    if (consulta == 2 || consulta == 19) return true;
    // The range test must come before the table access, which has entries 0 to 19 only.
    if (consulta < 1 || consulta > 19 || kByte[consulta] == 0) return false;
    // The flags start 4 bytes into the record, after the size word. Query 3 has offset 5 and so
    // reads banderas[1].
    return Capacidades().banderas[kByte[consulta] - 4] != 0;
}

// Reads a comma-separated list; empty pieces are skipped, so "4800,,9600" adds two speeds. An
// empty text leaves both outputs as the caller set them.
void TProtocolo_Externo::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    TCapacidadesGPSPlugIn& c = Capacidades();
    const std::string texto = TextoPlugIn(c.velocidades);
    if (texto.empty()) return;
    size_t inicio = 0;
    for (size_t i = 0; i <= texto.size(); ++i)
        if (i == texto.size() || texto[i] == ',') {
            if (i > inicio) {
                const int v = std::atoi(texto.substr(inicio, i - inicio).c_str());
                velocidades.Inserta(&v);
            }
            inicio = i + 1;
        }
    // The default comes from its own field, not from the position of a speed in the list.
    defecto = c.velocidad_defecto;
}

DString TProtocolo_Externo::Texto_Velocidades() {
    return DString(TextoPlugIn(Capacidades().texto_velocidades).c_str());
}

// ---- Connection and callbacks ----

TConexionGPSPlugIn* TProtocolo_Externo::Conexion(TPuertoCom* enlace) {
    // Null before ConectaP has stored a connection and after Desconecta has dropped it. The cast
    // relies on ConectaP being the one that fills conexionExterna.
    return enlace != nullptr ? static_cast<TConexionGPSPlugIn*>(enlace->conexionExterna.get()) : nullptr;
}

// Called by the plug-in through the pointer stored in the connection. The catch turns any
// exception into a 0, because none may cross into the plug-in's code.
int32_t TProtocolo_Externo::Escribe(TConexionGPSPlugIn* conexion, const char* bytes, int32_t largo) {
    if (conexion == nullptr || conexion->enlace == nullptr || bytes == nullptr) return 0;
    // The cast must name TRscombase, the type ConectaP converted to before storing; another class
    // of the hierarchy could give a wrong address.
    auto* enlace = static_cast<TRscombase*>(conexion->enlace);
    try {
        return enlace->Write(bytes, largo, false) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Two ways of reading, chosen by fin_frase. With zero, one read with the caller's timeout;
// otherwise pieces are gathered until one contains that character, the time is over or the buffer
// is full. The answer is the number of bytes copied, or a negative value on failure.
int32_t TProtocolo_Externo::Lee(TConexionGPSPlugIn* conexion, int32_t timeout_ms, char* buffer, int32_t capacidad) {
    if (conexion == nullptr || conexion->enlace == nullptr || buffer == nullptr || capacidad <= 0) return -1;
    auto* enlace = static_cast<TRscombase*>(conexion->enlace);
    const char fin = char(conexion->fin_frase);
    try {
        DString trozo;
        if (fin == '\0') {
            const int n = enlace->Read(timeout_ms, trozo, capacidad, false);
            if (n < 0) return n;
            // No terminating zero is added in this mode; the length returned is what bounds the
            // data.
            const int copia = std::min(n, capacidad);
            std::memcpy(buffer, trozo.c_str(), size_t(copia));
            return copia;
        }
        std::string texto;
        const uint32_t inicio = GetTickCountAdv();
        // The subtraction is unsigned, so a tick counter that wraps during the wait still gives
        // the right time: from 0xFFFFFFF0 to 0x10 is 32.
        while (int32_t(GetTickCountAdv() - inicio) < timeout_ms && int32_t(texto.size()) < capacidad) {
            // Short reads let the total time be checked between them, and each asks only for the
            // room that is left.
            const int n = enlace->Read(kPasoLecturaMs, trozo, capacidad - int32_t(texto.size()), false);
            // A read failure ends the wait, but text gathered before it is still delivered.
            if (n < 0) break;
            if (n == 0) continue;
            const std::string pieza(trozo.c_str(), size_t(n));
            texto += pieza;
            // Only the new piece needs searching. Bytes after the end character in that piece are
            // delivered too, not held back for the next call.
            if (pieza.find(fin) != std::string::npos) break;
        }
        const size_t copia = std::min(texto.size(), size_t(capacidad));
        std::memcpy(buffer, texto.data(), copia);
        // The zero is added only if there is room, so a full buffer arrives without one.
        if (copia < size_t(capacidad)) buffer[copia] = '\0';
        return int32_t(copia);
    } catch (...) {
        return -1;
    }
}

// Fills the connection record, opens the plug-in with it, and only then stores it in the port.
// Later calls find it there through Conexion.
bool TProtocolo_Externo::ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int, bool,
                                  TErrorPr& error) {
    if (plugin_ == nullptr || enlace == nullptr) return false;
    TCapacidadesGPSPlugIn& caps = Capacidades();
    auto conexion = std::make_shared<TConexionGPSPlugIn>();
    std::memset(conexion.get(), 0, sizeof *conexion);
    conexion->tamanyo = int32_t(sizeof *conexion);
    // Converted to the base class first, because Escribe and Lee cast back to exactly that type.
    conexion->enlace = static_cast<TRscombase*>(enlace);
    conexion->puerto = enlace->codigoPuerto;
    conexion->velocidad = TConexionGPSPlugIn::kVelocidad;
    conexion->fin_frase = caps.fin_frase;
    conexion->escribe = &Escribe;
    conexion->lee = &Lee;
    enlace->SetTimeOuts(kTimeoutEnlaceMs);
    DString fallo;
    // On failure the record was not yet stored, so the port's conexionExterna stays as it was and
    // the record is freed on return.
    if (plugin_->GPS_Open(clave_.c_str(), conexion.get(), fallo) == 0) {
        error = TErrorPr(0, fallo.c_str(), "");
        return false;
    }
    // Must come before Identifica, which fetches the connection from the port. The shared pointer
    // keeps the record alive while the plug-in uses it.
    enlace->conexionExterna = conexion;
    // A plug-in with this flag is asked for its version, and the connection succeeds only if that
    // does; for the others the configured name serves as the receiver's.
    if (caps.banderas[1] != 0) return Identifica(monitor, receptor, enlace, false, 0, error);
    if (receptor != nullptr) receptor->textos[TDatosReceptor::kNombre] = nombre_;
    return true;
}

void TProtocolo_Externo::Desconecta(TPuertoCom* enlace) {
    TConexionGPSPlugIn* c = Conexion(enlace);
    if (c == nullptr) return;
    // Closing comes before the reset, since the plug-in is still handed the record. A second call
    // finds no connection and does nothing.
    if (plugin_ != nullptr) plugin_->GPS_Close(c);
    enlace->conexionExterna.reset();
}

// The version text holds lines of "key=value": "version=X1", CR LF, "SN=42" gives the name X1 and
// the serial number 42. Lines without "=" and unknown keys are passed over, and a null receptor
// makes this a plain test that the plug-in answers.
bool TProtocolo_Externo::Identifica(TProgresoComm*, TDatosReceptor* receptor, TPuertoCom* enlace, bool, int,
                                    TErrorPr& error) {
    DString version, fallo;
    if (plugin_ == nullptr || plugin_->GPS_GetVersion(Conexion(enlace), version, fallo) == 0) {
        if (fallo.IsEmpty()) fallo = kErrorVersion;
        error = TErrorPr(0, fallo.c_str(), "");
        return false;
    }
    const std::string texto = TextoPlugIn(version.c_str());
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fin = texto.find("\r\n", inicio);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(inicio, fin - inicio);
        // Steps over the CR LF; after the last line this lands past the end and stops the loop.
        inicio = fin + 2;
        const size_t igual = linea.find('=');
        if (igual == std::string::npos || receptor == nullptr) continue;
        const std::string nombre = linea.substr(0, igual), valor = linea.substr(igual + 1);
        if (nombre == "version") receptor->textos[TDatosReceptor::kNombre] = valor.c_str();
        if (nombre == "SN") receptor->textos[TDatosReceptor::kNumeroSerie] = valor.c_str();
        if (nombre == "user") receptor->textos[TDatosReceptor::kDetalle] = valor.c_str();
    }
    return true;
}

// ---- Real time ----

int TProtocolo_Externo::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int, TErrorPr& error,
                                              TProgresoComm* monitor) {
    if (plugin_ == nullptr) {
        error = TErrorPr(0, "", "");
        return 0;
    }
    // The data goes into the last record of the list, so an empty list is given one first.
    if (lista.Count() == 0) lista.Inserta(new TDatosGPSActual());
    DString texto, fallo;
    int32_t r = 0;
    // An answer of 2 asks for the call to be repeated, up to kMaxRepeticiones times. 0 is a
    // failure, and any other value ends the loop with data.
    for (int i = 0; i < kMaxRepeticiones; ++i) {
        TPeticionDatosGPSPlugIn peticion = NuevaPeticion(TPeticionDatosGPSPlugIn::kTracks, nullptr, &SinItems);
        peticion.contexto = &peticion;
        fallo = "";
        r = plugin_->GPS_GetRealTimeData(Conexion(enlace), texto, &peticion, fallo);
        // Cancelling is looked at before the answer, so data that arrives together with it is
        // dropped.
        if (TProgresoComm::Cancelado(monitor)) {
            error = TErrorPr(0, fallo.c_str(), "");
            return 0;
        }
        if (r != 2) break;
    }
    // Still 2 here means that every repetition was used up, which gets its own message; for 0 the
    // plug-in's text is reported.
    if (r == 0 || r == 2) {
        error = TErrorPr(0, r == 2 ? kErrorRepeticiones : fallo.c_str(), "");
        return 0;
    }
    const std::string nmea = TextoPlugIn(texto.c_str());
    if (nmea.empty()) {
        error = TErrorPr(0, kErrorSinTexto, "");
        return 0;
    }
    // Decodes the text with the ordinary NMEA reader. It lives for this call only, so it carries
    // nothing over to the next cycle.
    TProtocoloNMEA lector;
    TDatosGPSActual& datos = *lista.Ultimo();
    int no_posicion = 0;
    bool leido = false;
    TErrorPr fallo_nmea;
    size_t inicio = 0;
    while (inicio < nmea.size()) {
        // Cuts at either character, so a CR LF pair leaves an empty piece, skipped below.
        size_t fin = nmea.find_first_of("\r\n", inicio);
        if (fin == std::string::npos) fin = nmea.size();
        const std::string frase = nmea.substr(inicio, fin - inicio);
        inicio = fin + 1;
        if (frase.empty()) continue;
        DString ultimo;
        // One sentence read is enough for success. Sentences add to the same record, and an error
        // in one is reported only if none could be read.
        if (lector.Trata_Sentencia_NMEA(frase.c_str(), datos, no_posicion, ultimo,
                                        enlace != nullptr ? &enlace->ajustes : nullptr, fallo_nmea))
            leido = true;
    }
    if (!leido) {
        error = fallo_nmea.mensaje.IsEmpty() ? TErrorPr(1, kErrorNmea, "") : fallo_nmea;
        return 0;
    }
    return 1;
}

// ---- Transfers ----

void TProtocolo_Externo::Descarga(TPuertoCom* enlace, TPeticionDatosGPSPlugIn& peticion, int32_t selector,
                                  TProgresoComm* monitor) {
    if (plugin_ == nullptr) Lanza_ErrorPr(0, kErrorDescarga, "");
    // Stands in when the caller has no monitor, so the plug-in gets a valid one in either case.
    TMonitorProc propio;
    TMonitorProc* progreso = monitor != nullptr && monitor->monitor != nullptr ? monitor->monitor : &propio;
    DString fallo;
    if (plugin_->GPS_Download_Data(Conexion(enlace), selector, &peticion, progreso, fallo) == 0)
        Lanza_ErrorPr(0, fallo.c_str(), "");
}

void TProtocolo_Externo::Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    TDescarga d;
    d.monitor = monitor;
    d.balizas = &balizas;
    TPeticionDatosGPSPlugIn p = NuevaPeticion(TPeticionDatosGPSPlugIn::kBalizas, &d, &RecibeBaliza);
    Descarga(enlace, p, 0, monitor);
}

void TProtocolo_Externo::Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) {
    TDescarga d;
    d.monitor = monitor;
    d.rutas = &rutas;
    TPeticionDatosGPSPlugIn p = NuevaPeticion(TPeticionDatosGPSPlugIn::kRutas, &d, &RecibePuntoRuta);
    Descarga(enlace, p, 0, monitor);
}

void TProtocolo_Externo::Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool) {
    // RecibePuntoTrack adds to the first track and refuses points when the list is empty, so one
    // must exist before the download starts.
    if (tracks.Count() == 0) tracks.Inserta(new TTrack());
    TDescarga d;
    d.monitor = monitor;
    d.tracks = &tracks;
    TPeticionDatosGPSPlugIn p = NuevaPeticion(TPeticionDatosGPSPlugIn::kTracks, &d, &RecibePuntoTrack);
    Descarga(enlace, p, seleccionTrack, monitor);
    // Parsed once and whole, because the pieces need not end at line ends.
    if (!d.texto.empty()) {
        DString fallo;
        if (!tracks[0]->Lee_IGC_Memoria(d.texto.c_str(), fallo, monitor != nullptr ? monitor->monitor : nullptr))
            Lanza_ErrorPr(0, fallo.c_str(), "");
    }
    // Points were added one at a time, so the tracks are recalculated after the last. This runs
    // over the whole list, including tracks the caller already had.
    for (int i = 0; i < tracks.Count(); ++i)
        if (tracks.Existe(i)) tracks[i]->Recalculate(true, false, true, nullptr);
}

void TProtocolo_Externo::Lista_Tracks(TProgresoComm* monitor, VectorP<TTracksDisp>& lista, TPuertoCom* enlace) {
    // Without a plug-in the list stays as it is, where Descarga would throw.
    if (plugin_ == nullptr) return;
    TDescarga d;
    d.monitor = monitor;
    d.disponibles = &lista;
    TPeticionDatosGPSPlugIn p = NuevaPeticion(TPeticionDatosGPSPlugIn::kTracks, &d, &RecibeTrackDisponible);
    DString fallo;
    plugin_->GPS_GetTrackList(Conexion(enlace), &p, monitor != nullptr ? monitor->monitor : nullptr, fallo);
}

// Uploads waypoints and routes alike: open with the name and type, one call per point, then close.
// Any refusal by the plug-in is thrown with its text.
void TProtocolo_Externo::Sube(TPuertoCom* enlace, const char* nombre, int32_t tipo, TBalizasBase& puntos) {
    if (plugin_ == nullptr) Lanza_ErrorPr(0, "", "");
    TConexionGPSPlugIn* c = Conexion(enlace);
    // No callback is needed, since data only goes out; the request just tells the plug-in the
    // type.
    TPeticionDatosGPSPlugIn p = NuevaPeticion(tipo, nullptr, nullptr);
    DString fallo;
    if (plugin_->GPS_Save_Data_Open(c, nombre, &p, fallo) == 0) Lanza_ErrorPr(0, fallo.c_str(), "");
    TRegistroBaliza registro;
    for (int i = 0; i < puntos.Count(); ++i) {
        const TBaliza* b = puntos.At(i);
        if (b == nullptr) continue;
        // One record serves the whole loop and is filled again for each point before it is handed
        // over.
        b->Llena_Registro(registro);
        // Only the size is set, so the name of a route reaches the plug-in through the open call
        // and not with its points.
        TCabeceraGPSPlugIn cabecera{};
        cabecera.tamanyo = int32_t(sizeof cabecera);
        if (plugin_->GPS_Save_Data_NewPoint(c, &p, &cabecera, &registro, fallo) == 0)
            Lanza_ErrorPr(0, fallo.c_str(), "");
    }
    plugin_->GPS_Save_Data_Close(c, 0);
}

void TProtocolo_Externo::Envia_Balizas(TProgresoComm*, TBalizas& balizas, TPuertoCom* enlace) {
    Sube(enlace, balizas.Nombre().nom_fitx_sinext().c_str(), TPeticionDatosGPSPlugIn::kBalizas, balizas);
}

void TProtocolo_Externo::Envia_Rutas(TProgresoComm*, TRuta& ruta, TPuertoCom* enlace) {
    // The route is itself passed as the list of points to send.
    Sube(enlace, ruta.Nombre().nom_fitx_sinext().c_str(), TPeticionDatosGPSPlugIn::kRutas, ruta);
}

// The type in the request tells the plug-in which kind of data to delete. Without a plug-in
// nothing happens; a failed deletion throws.
void TProtocolo_Externo::Borra(TPuertoCom* enlace, int32_t tipo) {
    if (plugin_ == nullptr) return;
    TPeticionDatosGPSPlugIn p = NuevaPeticion(tipo, nullptr, nullptr);
    DString fallo;
    if (plugin_->GPS_Delete_Data(Conexion(enlace), -1, &p, fallo) == 0) Lanza_ErrorPr(0, fallo.c_str(), "");
}
