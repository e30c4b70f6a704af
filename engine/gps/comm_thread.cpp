// One transfer with a GPS receiver (comm_thread.h): the connection, the operation of its code, the
// choice of the tracks to read and the search of the port and speed a receiver answers on.
#include "gps/comm_thread.h"

#include <algorithm>
#include <string>

#include "base/program_language.h"
#include "base/time_values.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/plugin_protocol.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/protocol_list.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_list.h"

namespace {

// "Comunicaciones" texts: the search's progress ("%s": the port and speed), the clock set / no valid
// position, the receiver is asked, the search found nothing, the receiver's tracks are listed.
constexpr int kTextoBuscando = 12;
constexpr int kTextoHoraPuesta = 48;
constexpr int kTextoSinPosicion = 49;
constexpr int kTextoPreguntaGPS = 50;
constexpr int kTextoNoEncontrado = 62;
constexpr int kTextoListaTracks = 68;
constexpr const char* kErrorIdentifica = "GPS Error!";

// What a search read must hold to count.
constexpr int kMinimoNMEA = 40;
// A few bytes with the high bit are tolerated as line noise, so a read with 10 of them can still
// count as text, while 11 rule NMEA out.
constexpr int kMaximoAltosNMEA = 10;
constexpr int kMinimoSirf = 20;
constexpr int kMinimoAltosSirf = 4;
constexpr unsigned char kSirfInicio1 = 0xA0; // the two start bytes of a SiRF binary message
constexpr unsigned char kSirfInicio2 = 0xA2;
// Must stay equal to kUltimoPuertoBusqueda - kPrimerPuertoBusqueda + 1, here 9 - (-1) + 1 = 11, or
// the progress bar no longer matches the ports tried.
constexpr int kPasosBusqueda = 11; // ports -1 and 0 to 9

const char* TextoCommCommThread(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

// A language format filled by hand: a text from the language file never drives printf.
std::string Rellena(const char* formato, const std::string& valor) {
    // Replaces the first "%s" and leaves any later one as it stands. A format without "%s" still
    // shows the value, appended after a space: "Searching" with "X  4800" becomes "Searching X
    // 4800".
    std::string t = formato != nullptr ? formato : "";
    const size_t lugar = t.find("%s");
    if (lugar != std::string::npos)
        t.replace(lugar, 2, valor);
    else
        t += " " + valor;
    return t;
}

// Ties an operation code to the language text of its window title. The codes in the rows are plain
// numbers that must be kept in step with the enum of TThreadComm; a code without a row, such as 25
// or 26, shows no title.
struct TTitulo {
    int operacion;
    const char* seccion; // null: no title
    int texto;
};
// clang-format off
constexpr TTitulo kTitulos[] = {
    {1, "Menu", 35},  {2, "Menu", 33},  {3, "Vuelos", 2}, {4, "Menu", 37},  {5, "Menu", 34},
    {6, "Rutas", 4},  {7, "Menu", 36},  {9, "Comunicaciones", 27}, {10, "Menu", 72}, {11, "Menu", 71},
    {12, "Menu", 73}, {14, "Comunicaciones", 42}, {15, "Menu", 35}, {20, "Menu", 33}, {21, "Menu", 122},
    {22, "Menu", 121},
};
// clang-format on

std::string Nombre_Elemento(TElementoGPS* e) {
    if (e == nullptr) return "";
    DString n;
    e->Nom__Elemento(n);
    return n.c_str();
}

} // namespace

// Judges a read by counting characters, without parsing messages or checking that the SiRF start
// bytes are adjacent, so a read that begins or ends in mid-message still counts. For example, 60
// bytes of plain text holding "$", commas and a line end give NMEA, but the first 39 of them give
// kNada.
TReconocimientoGPS Reconoce_Datos_GPS(const char* bytes, int longitud) {
    if (bytes == nullptr || longitud <= 0) return TReconocimientoGPS::kNada;
    int dolares = 0, comas = 0, finales = 0, altos = 0, a0 = 0, a2 = 0;
    for (int i = 0; i < longitud; ++i) {
        // The cast matters where char is signed: 0xA0 would then be negative and never equal the
        // start byte constants.
        const auto c = static_cast<unsigned char>(bytes[i]);
        dolares += c == '$';
        comas += c == ',';
        finales += c == '\r' || c == '\n';
        altos += (c & 0x80) != 0;
        a0 += c == kSirfInicio1;
        a2 += c == kSirfInicio2;
    }
    // NMEA is tested first, so it wins when a read meets both sets of conditions.
    if (longitud >= kMinimoNMEA && altos <= kMaximoAltosNMEA && dolares > 0 && comas > 0 && finales > 0)
        return TReconocimientoGPS::kNMEA;
    // The start bytes have the high bit themselves: one 0xA0 and one 0xA2 already supply 2 of the
    // 4 high bytes required.
    if (longitud >= kMinimoSirf && altos >= kMinimoAltosSirf && a0 > 0 && a2 > 0) return TReconocimientoGPS::kSirf;
    return TReconocimientoGPS::kNada;
}

// The title is the operation's text, followed by ": " and an element's name where the data has
// one. The data pointer is cast by operation code without a check, so it must be the type that
// operation takes; null just leaves the name out.
bool TituloOperacionComm(int operacion, void* datos, DString& titulo) {
    titulo = "";
    const TTitulo* fila = nullptr;
    for (const TTitulo& t : kTitulos)
        if (t.operacion == operacion) fila = &t;
    if (fila == nullptr) return false;
    const char* texto = Texto_Idioma_Seccion(fila->seccion, fila->texto);
    std::string t = texto != nullptr ? texto : "";
    if (datos != nullptr) {
        if (operacion == TThreadComm::kLeeTracks || operacion == TThreadComm::kLeeTracks2) {
            const auto* d = static_cast<TDatosLecturaTracks*>(datos);
            // Names the first track alone, however many the container holds; an empty or null
            // container adds nothing.
            if (d->tracks != nullptr && d->tracks->Count() > 0) t += ": " + Nombre_Elemento((*d->tracks)[0]);
        } else if (operacion == TThreadComm::kLeeBalizas) {
            t += ": " + Nombre_Elemento(static_cast<TBalizas*>(datos));
        }
    }
    // Menu texts carry "&" as the mark of the shortcut letter, which a window title would show
    // literally. This runs after the name was appended, so ampersands in an element's name go as
    // well.
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    titulo = t.c_str();
    return true;
}

TThreadComm::TThreadComm(TProgresoComm& progreso, int operacion, void* datos, int puerto)
    : TThreadZVK("TThreadComm"), progreso_(progreso), operacion_(operacion), datos_(datos), puerto_(puerto) {}

// Closes a link that Run left open after kSoloConecta. The data pointer is not freed here; it
// stays the caller's.
TThreadComm::~TThreadComm() {
    enlace_.Cierra();
}

TProtocolo* TThreadComm::Protocolo() {
    return ProtocoloConfigurado(ListaProtocolos(), puerto_);
}

// The protocol list is created before the connection because the slot's protocol is looked up in
// it. The receiver data handed over here is what Run, Ejecuta and LeeTracks read later for the
// receiver's name and serial number.
bool TThreadComm::Conecta(TErrorPr& error) {
    CreaListaProtocolos(ListaProtocolos());
    return ConectaPuertoConfigurado(ListaProtocolos(), &progreso_, &receptor_, operacion_, puerto_, &enlace_, error,
                                    nullptr) == 1;
}

// A port that cannot be opened is normal during a search, so a thrown TErrorPr becomes false and
// the search goes on with the next port.
bool TThreadComm::AbrePuertoBusqueda(TPuertoCom& enlace, int puerto, int velocidad) {
    TErrorPr error;
    try {
        return AbrePuertoConError(velocidad, puerto, &enlace, velocidad, error, nullptr) == 1;
    } catch (const TErrorPr&) {
        return false;
    }
}

// Connects, performs the operation through Ejecuta, then disconnects and reports. The exception
// types caught here become an error message and a false result, so callers learn the outcome from
// Exito() and Resultado(). A failed connection and kSoloConecta return early, without passing
// through the common ending.
void TThreadComm::Run() {
    TThreadZVK::SetCurrentThreadPriority(kHighest);
    DString mensaje;
    bool exito = true;
    TProtocolo* protocolo = nullptr;
    try {
        // The search skips the connection because it opens the ports one after another on links of
        // its own.
        if (operacion_ != kBuscaGPS) {
            TErrorPr error;
            conectando_ = true;
            const bool conectado = Conecta(error);
            conectando_ = false;
            if (!conectado) {
                exito_ = false;
                // Falls back to the error's detail so that a failure without a message still
                // leaves some text in Resultado().
                resultado_ = error.mensaje.IsEmpty() ? error.detalle : error.mensaje;
                Comm_Error(&progreso_, error.mensaje.c_str());
                enlace_.Cierra();
                return;
            }
            Comm_Mensaje(&progreso_, receptor_.textos[TDatosReceptor::kNombre].c_str());
            // Returns with the link still open, so the caller can go on using it through Enlace();
            // the destructor closes it.
            if (operacion_ == kSoloConecta) {
                exito_ = true;
                resultado_ = "";
                return;
            }
        }
        protocolo = Protocolo();
        // The search may run with no protocol configured, since its branch in Ejecuta never
        // touches the pointer. The other operations use it unchecked and so must stop here.
        if (protocolo == nullptr && operacion_ != kBuscaGPS)
            Lanza_ErrorPr(0, TProtocoloNoDisponible::kErrorNoDisponible, "");
        exito = Ejecuta(protocolo, mensaje);
    } catch (const TXErrorRScom& e) {
        DString texto;
        e.GetText(texto);
        DString linea("Error TXErrorRScom 1 in TThreadComm::Run () ");
        linea << texto.c_str();
        Comm_Error(&progreso_, linea.c_str());
        exito = false;
        mensaje = linea;
    } catch (const TErrorPr& e) {
        Comm_Error(&progreso_, e.mensaje.c_str());
        exito = false;
        mensaje = e.mensaje;
    } catch (const DString& texto) {
        DString linea("TThreadComm::Run () (1),=");
        linea << texto.c_str();
        Comm_Error(&progreso_, linea.c_str());
        exito = false;
        mensaje = linea;
    } catch (const char* texto) {
        DString linea("TThreadComm::Run () (1),=");
        linea << (texto != nullptr ? texto : "");
        Comm_Error(&progreso_, linea.c_str());
        exito = false;
        mensaje = linea;
    } catch (...) {
        const char* linea = "Undefined Error 1 (...) in TThreadComm::Run () ";
        Comm_Error(&progreso_, linea);
        exito = false;
        mensaje = linea;
    }
    // The protocol takes leave while the link is still open, so this must come before Cierra. The
    // pointer is null when the failure came before the protocol was obtained.
    if (protocolo != nullptr) protocolo->Desconecta(&enlace_);
    enlace_.Cierra();
    exito_ = exito;
    resultado_ = mensaje;
    Comm_Resultado(&progreso_, exito, mensaje.c_str());
}

// Casts the data pointer by operation code, so a wrong type is undefined behaviour: waypoints for
// 1 and 5, TDatosLecturaTracks for 2 and 20, a track vector for 3, TDatosReceptor for 4, one route
// for 6, a route vector for 7 and TResultadoBusquedaGPS for 25. Of these, 4 and 25 accept null.
// Errors thrown by the protocol pass through to Run.
bool TThreadComm::Ejecuta(TProtocolo* p, DString& mensaje) {
    switch (operacion_) {
    case kEnviaBalizas:
        p->Envia_Balizas(&progreso_, *static_cast<TBalizas*>(datos_), &enlace_);
        break;
    case kLeeTracks:
    case kLeeTracks2:
        LeeTracks(p, *static_cast<TDatosLecturaTracks*>(datos_));
        break;
    case kEnviaTracks:
        p->Envia_Tracks(&progreso_, *static_cast<VectorP<TTrack>*>(datos_), &enlace_);
        break;
    case kIdentifica: {
        auto* destino = static_cast<TDatosReceptor*>(datos_);
        TDatosReceptor r = receptor_;
        // The receiver is asked again only if connecting gave no name. Whatever is known is copied
        // to the caller even when identification fails.
        if (r.textos[TDatosReceptor::kNombre].IsEmpty()) {
            TErrorPr error;
            if (!p->Identifica(&progreso_, &r, &enlace_, false, operacion_, error)) {
                mensaje = error.mensaje;
                if (destino != nullptr) *destino = r;
                return false;
            }
        }
        if (destino != nullptr) *destino = r;
        break;
    }
    case kLeeBalizas:
        p->Lee_Balizas(&progreso_, *static_cast<TBalizas*>(datos_), &enlace_);
        break;
    case kEnviaRutas:
        p->Envia_Rutas(&progreso_, *static_cast<TRuta*>(datos_), &enlace_);
        break;
    case kLeeRutas:
        p->Lee_Rutas(&progreso_, *static_cast<VectorP<TRuta>*>(datos_), &enlace_);
        break;
    case kHoraDesdeGPS: {
        TListaDatosGPS lista;
        TErrorPr error;
        p->Pregunta_Datos_Actual(lista, &enlace_, 0, error, &progreso_);
        // Takes the last entry of the answer; an empty list counts as no position.
        const TDatosGPSActual* ultimo = lista.Count() > 0 ? lista[lista.Count() - 1] : nullptr;
        // The PC clock is changed only from a real fix with valid position and time, so a
        // simulated position never alters it.
        if (ultimo != nullptr && ultimo->fixValido && ultimo->horaValida && !ultimo->simulado) {
            ultimo->hora.Set_Hora_PC();
            mensaje = TextoCommCommThread(kTextoHoraPuesta);
        } else {
            mensaje = TextoCommCommThread(kTextoSinPosicion);
            return false;
        }
        break;
    }
    case kEnvioExtra:
    case kEnvioDatos:
    case kExtraContexto:
    case kExtraContexto2:
        p->Operacion_Extra2(&progreso_, &enlace_, datos_);
        break;
    case kBorraTracks:
        p->Borra_Tracks(&enlace_);
        break;
    case kOperacionExtra:
        p->Operacion_Extra(&progreso_, &enlace_);
        break;
    case kCompruebaGPS: {
        // The check asks the receiver once; what it answers does not change the result: the connection
        // was the check.
        DString error;
        if (!IdentificaGPS(p, &enlace_, error)) Lanza_ErrorPr(0, error.c_str(), "");
        break;
    }
    case kBorraBalizas:
        p->Borra_Balizas(&enlace_);
        break;
    case kBorraRutas:
        p->Borra_Rutas(&enlace_);
        break;
    case kBuscaGPS: {
        auto* r = static_cast<TResultadoBusquedaGPS*>(datos_);
        TResultadoBusquedaGPS local;
        // Without a result object from the caller, the search fills a local one, so its message
        // still reaches Run.
        BuscaGPS(r != nullptr ? *r : local, &progreso_);
        const TResultadoBusquedaGPS& hecho = r != nullptr ? *r : local;
        if (!hecho.encontrado) mensaje = hecho.mensaje;
        return hecho.encontrado;
    }
    default:
        break; // codes that name no operation: connected, disconnected, done
    }
    return true;
}

// Settles which track is wanted, reads into the caller's container and stamps the tracks with the
// receiver's and protocol's names. The index settled on is written back to the caller's data.
void TThreadComm::LeeTracks(TProtocolo* p, TDatosLecturaTracks& d) {
    if (d.tracks == nullptr) Lanza_ErrorPr(0, "No track container", "");
    VectorP<TTrack>& tracks = *d.tracks;
    int indice = d.indice;
    if (indice < 0) indice = EligeTracks(indice, tracks);
    d.indice = indice;
    // Guarantees that tracks[0] exists for the header set before the read.
    if (tracks.Count() == 0) tracks.Inserta(new TTrack());
    const DString nombre = p->GetNombre();
    const DString corto = p->GetNombreCorto();
    auto cabecera = [&](TTrack* t) {
        t->SetDatos_IGC(receptor_.textos[TDatosReceptor::kNombre].c_str(), nombre.c_str(), corto.c_str(), nullptr,
                        receptor_.textos[TDatosReceptor::kNumeroSerie].c_str());
    };
    cabecera(tracks[0]);
    // Skipped for kCreaTracks, where EligeTracks has already filled the container with named
    // tracks. The headers are set again afterwards because the read may have added tracks.
    if (indice != kCreaTracks) p->Lee_Tracks(&progreso_, tracks, &enlace_, d.cabeceras);
    for (int i = 0; i < tracks.Count(); ++i)
        cabecera(tracks[i]);
}

// Lists the receiver's tracks and settles a negative index. An empty list gives -1; kCreaTracks
// replaces the container's content with one track per listed entry, bearing its description; any
// other negative value is put to the user through the progress monitor.
int TThreadComm::EligeTracks(int indice, VectorP<TTrack>& tracks) {
    if (indice >= 0) return indice;
    Comm_TextoEstado(&progreso_, TextoCommCommThread(kTextoListaTracks));
    VectorP<TTracksDisp> lista(30, 30, true);
    if (TProtocolo* p = Protocolo()) p->Lista_Tracks(&progreso_, lista, &enlace_);
    if (lista.Count() == 0) return -1;
    if (indice == kCreaTracks) {
        tracks.Vacia();
        for (int i = 0; i < lista.Count(); ++i) {
            auto* t = new TTrack();
            t->nombre_track = lista[i]->descripcion;
            t->nombre_origen = lista[i]->descripcion;
            tracks.Inserta(t);
        }
        return kCreaTracks;
    }
    const int respuesta = Pregunta_Monitor(&progreso_, indice);
    // Cancelling, or an answer of kCreaTracks, ends the operation with the stop text instead of
    // reading a track.
    if (progreso_.Cancelado() || respuesta == kCreaTracks) Lanza_ErrorPr(0, TextoCommCommThread(kTextoParada), "");
    return respuesta;
}

// A refusal may come back as a return value or as a thrown TErrorPr; both end up in the same local
// error, whose text replaces the preset one if it is not empty. Other exception types go on to
// Run.
bool TThreadComm::IdentificaGPS(TProtocolo* protocolo, TPuertoCom* enlace, DString& error) {
    error = kErrorIdentifica;
    Comm_TextoEstado(&progreso_, TextoCommCommThread(kTextoPreguntaGPS));
    TListaDatosGPS lista;
    TErrorPr fallo;
    bool respondio = false;
    try {
        respondio = protocolo->Pregunta_Datos_Actual(lista, enlace, 1, fallo, &progreso_) != 0;
    } catch (const TErrorPr& e) {
        fallo = e;
    }
    if (!respondio && !fallo.mensaje.IsEmpty()) error = fallo.mensaje;
    protocolo->Desconecta(enlace);
    return true;
}

// Tries all ports with a short wait first, then again with a long one, so a receiver that sends
// often is found quickly and a slower one still gets a chance. If a port opens and its reads last
// the full wait, it costs 3 x 500 ms = 1.5 s in the first pass and 3 x 4 s = 12 s in the second.
bool TThreadComm::BuscaGPS(TResultadoBusquedaGPS& resultado, TProgresoComm* progreso) {
    for (int espera : kEsperaPasoMs) {
        Comm_ProgresoInicio(progreso, kPasosBusqueda);
        for (int puerto = kPrimerPuertoBusqueda; puerto <= kUltimoPuertoBusqueda; ++puerto) {
            // Leaves the port loop only; the second pass then stops at this same test, and a
            // cancelled search ends with the "nothing found" text.
            if (TProgresoComm::Cancelado(progreso)) break;
            auto texto_progreso = [&](int velocidad) {
                const std::string t = Rellena(TextoCommCommThread(kTextoBuscando),
                                              std::string(TTablaPuertosSerie::Texto_Puerto(puerto).c_str()) + "  " +
                                                  std::to_string(velocidad));
                Comm_TextoEstado(progreso, t.c_str());
            };
            Comm_ProgresoPaso(progreso, 0, puerto);
            texto_progreso(kVelocidadesBusqueda[0]);
            TPuertoCom enlace;
            if (!AbrePuertoBusqueda(enlace, puerto, kVelocidadesBusqueda[0])) continue;
            for (size_t v = 0; v < std::size(kVelocidadesBusqueda); ++v) {
                if (TProgresoComm::Cancelado(progreso)) break;
                DString leido;
                const int n = enlace.Read(espera, leido, kBytesBusqueda, false);
                if (n > 0) resultado.protocolo = "NMEA";
                // The count from the read is passed as the length, since binary data may contain
                // zero bytes; an error or empty read becomes 0 and is not recognised.
                const TReconocimientoGPS r = Reconoce_Datos_GPS(leido.c_str(), n > 0 ? n : 0);
                if (r != TReconocimientoGPS::kNada) {
                    resultado.puerto = puerto;
                    resultado.protocolo = r == TReconocimientoGPS::kSirf ? "Sirf" : "NMEA";
                    resultado.velocidad = kVelocidadesBusqueda[v];
                    resultado.encontrado = true;
                    enlace.Cierra();
                    return true;
                }
                if (v + 1 == std::size(kVelocidadesBusqueda)) break;
                texto_progreso(kVelocidadesBusqueda[v + 1]);
                // The port stays open while its speed changes from 4800 to 9600 and then 19200. If
                // it refuses a speed, the remaining ones are skipped and the search moves to the
                // next port.
                if (!enlace.Cambia_Velocidad(kVelocidadesBusqueda[v + 1], false)) break;
            }
            enlace.Cierra();
        }
    }
    resultado.mensaje = TextoCommCommThread(kTextoNoEncontrado);
    resultado.encontrado = false;
    return false;
}
