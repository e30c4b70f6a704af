// The live tracking service protocol (tracking_protocol.h): login, requests with their retries, the
// polling cycles of the plain and broadcast services, and the error lines and exchange log. Every line
// logged has the session id and the private channel's password replaced by "***".
#include "gps/protocols/tracking_protocol.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/file_backends.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/system_helpers.h"
#include "base/threads.h"
#include "facade/program_log_gps.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "model/dataset/device_id.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/config.h"

namespace {

// Text 35 of "Mapas": the connection to the service failed.
constexpr int kTextoSinConexion = 35;
constexpr int kPrioridadCiclo = 3;
constexpr const char* kOculto = "***";

// The exchange log: one file for every instance, opened on first use.
std::mutex g_cerrojo_intercambios;
// Guarded by g_cerrojo_intercambios, both for the opening and for each write, since instances on
// different reader threads share it.
std::unique_ptr<TRegistra> g_intercambios;

// Replaces the value after each occurrence of clave (up to "&", CR, LF, a blank or the end) by "***".
void OcultaValor(std::string& t, const char* clave) {
    const size_t n = std::strlen(clave);
    // The search resumes just past the key, not past the old value: the replacement changes the
    // text's length, so an end computed before it would no longer fit.
    for (size_t p = t.find(clave); p != std::string::npos; p = t.find(clave, p + n)) {
        const size_t inicio = p + n;
        size_t fin = inicio;
        while (fin < t.size() && t[fin] != '&' && t[fin] != '\r' && t[fin] != '\n' && t[fin] != ' ')
            ++fin;
        if (fin > inicio) t.replace(inicio, fin - inicio, kOculto);
    }
}

// Two upper-case digits per byte, so "/" gives "2F". The result holds no "&" or "=", which lets a
// whole URL travel as one query value.
std::string Hexadecimal(const std::string& s) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string h;
    h.reserve(s.size() * 2);
    // The unsigned type matters: a byte from 0x80 up held in a signed char would give a negative
    // index into kHex.
    for (unsigned char c : s) {
        h += kHex[c >> 4];
        h += kHex[c & 15];
    }
    return h;
}

// UTC seconds since 1970. The service's own times count from 2000, so they need kEpoca2000 added
// before they can be compared with this.
double Ahora() {
    TTempsUTC t;
    t.Set_Ahora();
    return t.Segs1970();
}

bool HayStop(TProgresoComm* monitor) {
    return TProgresoComm::Cancelado(monitor);
}

TMonitorProc* MonitorDe(TProgresoComm* monitor) {
    return monitor != nullptr ? monitor->monitor : nullptr;
}

} // namespace

std::atomic<uint32_t> TProtocolo_QWL::ciclos_{0};

TProtocolo_QWL::TProtocolo_QWL() : TProtocolo_QWL(kNombre, kNombreCorto) {}

TProtocolo_QWL::TProtocolo_QWL(const char* nombre, const char* nombre_corto) : TProtocolo(nombre, nombre_corto) {
    const int t = Config().GPRS_Sending_Timing.GetValor();
    // A configured interval of zero or less becomes 1 s. This is also the floor that a G record of
    // an answer cannot go below, so a setting of 30 keeps 30 even if the service asks for 10.
    intervaloMin_ = t > 0 ? uint32_t(t) : 1u;
    intervalo_ = intervaloMin_;
}

// Query 4 is answered yes here, 18 is left to the base class, and the rest are refused.
bool TProtocolo_QWL::Capacidad(int consulta) {
    if (consulta == 4) return true;
    if (consulta == 18) return TProtocolo::Capacidad(consulta);
    return false;
}

bool TProtocolo_QWL::Envia_Posicion(TPuertoCom*, const TDatosGPSActual&) {
    Lanza_ErrorPr(0, kErrorEnviaPunto, "");
}

void TProtocolo_QWL::Set_Canal(const char* texto) {
    std::lock_guard<std::mutex> l(cerrojo_);
    if (texto == nullptr || *texto == '\0') {
        canal_ = "";
        return;
    }
    canal_ = kPrefijoCanal;
    canal_ << texto;
}

// Returned by value under the lock, so a caller holds no reference to a member that Set_Canal may
// be changing on another thread.
DString TProtocolo_QWL::Canal() const {
    std::lock_guard<std::mutex> l(cerrojo_);
    return canal_;
}

DString TProtocolo_QWL::LoginId() const {
    std::lock_guard<std::mutex> l(cerrojo_);
    return loginId_;
}

DString TProtocolo_QWL::Texto_Login() const {
    DString t("?login=");
    t << Config().GPRS_User_Name.c_str();
    return t;
}

std::string TProtocolo_QWL::Base() const {
    DString valor;
    std::string host = kHostDefecto;
    if (Config().GetPrivateProfileString2(valor, kSeccionHost, kClaveHost) && !valor.IsEmpty()) host = valor.c_str();
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.find("://") == std::string::npos) host = "http://" + host;
    return host;
}

// Covers the three places where a secret appears: the sid of request URLs, the SESSION_ID of the
// login answer and the password after the channel prefix. It must run on plain text, because the
// keys cannot be found in a hexadecimal copy.
std::string TProtocolo_QWL::Oculta_Secretos(const std::string& texto) {
    std::string t = texto;
    OcultaValor(t, "sid=");
    OcultaValor(t, "SESSION_ID=");
    OcultaValor(t, kPrefijoCanal);
    return t;
}

// One attempt, without retries or logging, which are left to the callers. The answer is cleared
// first, so it is empty after any failure, and Pide_Posiciones then reports a length of 0.
bool TProtocolo_QWL::Get(const std::string& url, std::string& respuesta, DString& error, TMonitorProc* monitor) {
    respuesta.clear();
    const THttpRequestFn peticion = TFicheroZVK_http::Requester();
    if (peticion == nullptr) {
        error = kErrorSinHttp;
        return false;
    }
    DString rx;
    THttpPeticion p;
    p.url = url.c_str();
    p.response = &rx;
    if (!peticion(p, &error, monitor)) return false;
    // Checked once the client has delivered the answer, so it limits what is parsed, not what is
    // received. Exactly 4194304 bytes still pass.
    if (size_t(rx.strlen()) > kMaxRespuesta) {
        error = kErrorRespuestaGrande;
        return false;
    }
    respuesta = rx.c_str();
    return true;
}

void TProtocolo_QWL::Registra_Error(int codigo, const std::string& url, const std::string& rx, const char* texto) {
    std::string linea = "MLPErr:errcode=" + std::to_string(codigo) + " tx=" + url + "  rx=" + rx +
                        "  descr=" + (texto != nullptr ? texto : "");
    // Masking the finished line covers the URL, the answer and the description in one pass.
    RegistraComun(Oculta_Secretos(linea).c_str(), true);
}

void TProtocolo_QWL::Registra_Intercambio(const char* nombre, const std::string& url, const std::string& rx) {
    TTempsLocal ahora;
    ahora.Set_Ahora();
    DString fecha;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", ahora.anyo, ahora.mes, ahora.dia, ahora.hora,
                  ahora.minuto, int(ahora.segundos));
    // The entry is composed and masked before the lock is taken, so other instances wait just for
    // the opening and the write.
    const std::string entrada =
        std::string(nombre) + ": tx=" + Oculta_Secretos(url) + "\r\nrx=" + Oculta_Secretos(rx) + "\r\n" + buf + "\r\n";
    std::lock_guard<std::mutex> l(g_cerrojo_intercambios);
    if (!g_intercambios) {
        DString ruta = TCarpetasConocidas::Ret_Path_AppData();
        if (!ruta.IsEmpty() && ruta.Ultimo_Caracter() != '/') ruta << "/";
        ruta << kFicheroIntercambios;
        g_intercambios = std::make_unique<TRegistra>(ruta.c_str(), true);
        g_intercambios->Inicia();
    }
    g_intercambios->Escribe(entrada.c_str(), false);
}

// Tells the service about a failed positions request and logs the same report. It uses Get instead
// of Peticion, so a failing report is neither retried nor reported in turn; its result is ignored
// and the caller's error stays as it was.
void TProtocolo_QWL::Informa_Error(const std::string& url, const DString& error, size_t largo_rx,
                                   TMonitorProc* monitor) {
    const std::string sid = LoginId().c_str();
    const std::string cola =
        "&urlerr=" + Hexadecimal(url) + "&err=" + Hexadecimal(error.c_str()) + "&rxlen=" + std::to_string(largo_rx);
    std::string respuesta;
    DString fallo;
    Get(Base() + "/regerror.php?sid=" + sid + cola, respuesta, fallo, monitor);
    // The log gets the report without the secrets, in the URL and in its hexadecimal copy alike.
    const std::string registro = Base() + "/regerror.php?sid=" + kOculto +
                                 "&urlerr=" + Hexadecimal(Oculta_Secretos(url)) + "&err=" + Hexadecimal(error.c_str()) +
                                 "&rxlen=" + std::to_string(largo_rx);
    RegistraComun(("MLP error report: " + registro + " " + Oculta_Secretos(error.c_str())).c_str(), true);
}

// A failed request leaves the old login id in place, whereas once an answer arrives Lee_Login
// clears the id before reading it. The version is padded to three digits, so 7 is sent as "007".
bool TProtocolo_QWL::Login(DString& error, TMonitorProc* monitor) {
    char version[16];
    std::snprintf(version, sizeof version, "%03d", GetVersionNumberApp());
    const std::string url = Base() + "/login.php" + Texto_Login().c_str() + "&version=" + version;
    std::string respuesta;
    DString fallo;
    if (!Get(url, respuesta, fallo, monitor)) {
        Registra_Error(kErrorLoginPeticion, url, respuesta, fallo.c_str());
        // The user sees the translated text when there is one, else the client's own reason; the
        // error line above has the client's reason in both cases.
        const char* t = Texto_Idioma_Seccion("Mapas", kTextoSinConexion);
        error = t != nullptr && *t ? t : fallo.c_str();
        return false;
    }
    return Lee_Login(respuesta, url, error);
}

// Failed transfers and empty answers are tried again at once, up to kIntentos times, unless a stop
// is pending. An answer with text is judged by its first piece, and STATUS=OK is what accepts it
// on any attempt.
bool TProtocolo_QWL::Peticion(const std::string& url, std::string& respuesta, std::vector<std::string>& piezas,
                              TMonitorProc* monitor, DString& error) {
    for (int intento = 1; intento <= kIntentos; ++intento) {
        DString fallo;
        bool ok = Get(url, respuesta, fallo, monitor);
        if (ok && respuesta.empty()) {
            ok = false;
            fallo = kErrorRxVacio;
        }
        if (!ok) {
            if (intento < kIntentos && !TMonitorProc::HayStop(monitor)) continue;
            Registra_Error(kErrorPeticion, url, respuesta, fallo.c_str());
            error = kErrorConexion;
            error << fallo.c_str();
            return false;
        }
        piezas = Separa(respuesta, "&\r\n");
        // An answer made of separators alone is not empty but yields no pieces, hence the check
        // before taking the first.
        const std::string primera = piezas.empty() ? std::string() : piezas[0];
        size_t a = 0, b = primera.size();
        while (a < b && primera[a] == ' ')
            ++a;
        while (b > a && primera[b - 1] == ' ')
            --b;
        const std::string par = primera.substr(a, b - a);
        const size_t igual = par.find('=');
        const std::string nombre = igual == std::string::npos ? par : par.substr(0, igual);
        const std::string valor = igual == std::string::npos ? std::string() : par.substr(igual + 1);
        if (nombre == "ERROR") {
            // A value that is not a number gives 0, which Texto_Error turns into "Unknown error:
            // 0".
            const int codigo = std::atoi(valor.c_str());
            if (codigo == 420 && intento < kIntentos) {
                {
                    // The inner block releases the lock before Login is called: Lee_Login takes
                    // the same mutex, which is not recursive, and would otherwise block on it.
                    std::lock_guard<std::mutex> l(cerrojo_);
                    loginId_ = "";
                }
                return Login(error, monitor);
            }
            error = Texto_Error(codigo);
            return false;
        }
        if (nombre != "STATUS") {
            if (intento < kIntentos) return true;
            error = primera.c_str();
            return false;
        }
        if (valor == "OK") return true;
        error = primera.c_str();
        return false;
    }
    return false;
}

bool TProtocolo_QWL::Pide_Estado(VectorP<TDatosGPSActual>& lista, TMonitorProc* monitor, DString& error) {
    // Copied once, so the page and the channel item agree even if Set_Canal runs meanwhile.
    const DString canal = Canal();
    std::string url =
        Base() + "/" + (canal.IsEmpty() ? "getstatee.php" : "getstatebroad.php") + "?sid=" + LoginId().c_str();
    if (!canal.IsEmpty()) url += std::string("&channel=") + canal.c_str();
    std::string respuesta;
    std::vector<std::string> piezas;
    if (!Peticion(url, respuesta, piezas, monitor, error)) return false;
    Registra_Intercambio("getstatee", url, respuesta);
    return Lee_Respuesta(piezas, lista, error);
}

// On success the F record of the answer has moved servidorTiempo_ forward, so the next request
// starts where this one ended. A failure of the request or of the reading goes to Informa_Error
// with the URL that caused it.
bool TProtocolo_QWL::Pide_Posiciones(VectorP<TDatosGPSActual>& lista, TMonitorProc* monitor, DString& error,
                                     int64_t inicio, int64_t fin, const char* dispositivo, bool posiciones) {
    const DString canal = Canal();
    std::string url = Base() + "/" + (canal.IsEmpty() ? "gete.php" : "getbroad.php") + "?sid=" + LoginId().c_str() +
                      "&fecha=" + std::to_string(inicio < 0 ? int64_t(servidorTiempo_.load()) : inicio);
    if (fin > 0) url += "&fechaf=" + std::to_string(fin);
    if (dispositivo != nullptr && *dispositivo) url += std::string("&imei=") + dispositivo;
    if (!canal.IsEmpty()) url += std::string("&channel=") + canal.c_str();
    if (posiciones) url += "&fgps=1";
    std::string respuesta;
    std::vector<std::string> piezas;
    bool ok = Peticion(url, respuesta, piezas, monitor, error);
    if (ok) {
        Registra_Intercambio("gete", url, respuesta);
        ok = Lee_Respuesta(piezas, lista, error);
    }
    if (!ok) Informa_Error(url, error, respuesta.size(), monitor);
    return ok;
}

bool TProtocolo_QWL::ConectaP(TProgresoComm* monitor, TPuertoCom*, TDatosReceptor* receptor, int, bool,
                              TErrorPr& error) {
    // Zero makes the next cycle ask for the state first and skips its wait, also when the login
    // below is kept. A login 45 s old is reused; at 60 s a new one is made.
    servidorTiempo_ = 0;
    if (!LoginId().IsEmpty() && tiempoLogin_.Es_Valido() && Ahora() - tiempoLogin_.Segs1970() < kValidezLogin)
        return true;
    ultimaPeticion_.Vacia();
    DString fallo;
    if (!Login(fallo, MonitorDe(monitor))) {
        error = TErrorPr(1, fallo.c_str(), "");
        return false;
    }
    TMonitorProc::Sleep(MonitorDe(monitor), kPausaLoginMs);
    if (receptor != nullptr) receptor->textos[TDatosReceptor::kNombre] = "Orvandal QWL";
    // Set after a successful login, so a failed attempt does not count as a recent one.
    tiempoLogin_.Set_Ahora();
    return true;
}

// Returns 1 with records in the list, or 0 with the reason in error. It blocks, polling at the
// service's interval, until an answer brings a record, a request fails or a stop arrives. With
// reservado nonzero it makes no request and just marks the last record as valid.
int TProtocolo_QWL::Ciclo(VectorP<TDatosGPSActual>& lista, int reservado, DString& error, TProgresoComm* monitor) {
    TThreadZVK::SetCurrentThreadPriority(kPrioridadCiclo);
    if (lista.Count() == 0) lista.Inserta(new TDatosGPSActual());
    lista.Ultimo()->protocolo = GetNombreCorto();
    if (reservado != 0) {
        lista.Ultimo()->fixValido = true;
        return 1;
    }
    if (LoginId().IsEmpty()) {
        error = kErrorSinLogin;
        return 0;
    }
    lista.Deja_Primero();
    // Lee_Respuesta replaces a lone record with the first one it adds, so finding this mark again
    // after the requests means that nothing was added.
    lista[0]->identificador = kMarca;
    TMonitorProc* progreso = MonitorDe(monitor);
    for (;;) {
        // Sleeps in steps of kPasoEsperaMs so that a stop is noticed within about a second instead
        // of after the whole interval. The interval is read anew at each step.
        while (servidorTiempo_ >= 2 && ultimaPeticion_.Es_Valido() &&
               Ahora() - ultimaPeticion_.Segs1970() < double(intervalo_.load())) {
            TMonitorProc::Sleep(progreso, kPasoEsperaMs);
            if (HayStop(monitor)) {
                error = kErrorStop;
                return 0;
            }
        }
        // The count is shared by every instance, so with several sources running, the tenth cycle
        // that repeats the state request may fall to any of them.
        const uint32_t ciclo = ++ciclos_;
        if (servidorTiempo_ == 0 || ciclo % kCiclosEstado == 0) {
            if (!Pide_Estado(lista, progreso, error)) return 0;
            int64_t ultimo = Config().GPRS_Last_Time.GetValor();
            const int64_t servidor = servidorTiempo_;
            // Keeps the start within the last hour of server time: with the server at 800000000, a
            // saved 799990000 is raised to 799996400, 799999000 stays, and a later value drops to
            // 800000000. The signed 64-bit type matters, as an unsigned subtraction would wrap for
            // a server time below 3600.
            if (ultimo < servidor - int64_t(kRetrocesoMaximo)) ultimo = servidor - int64_t(kRetrocesoMaximo);
            if (ultimo > servidor) ultimo = servidor;
            if (ultimo < 0) ultimo = 0;
            servidorTiempo_ = uint32_t(ultimo);
        }
        if (!Pide_Posiciones(lista, progreso, error, servidorTiempo_, 0, nullptr, false)) return 0;
        // Saved after a successful request alone, so after a failure the next run still starts
        // from the earlier time.
        Config().GPRS_Last_Time = int(servidorTiempo_.load());
        ultimaPeticion_.Set_Ahora();
        // An answer with just the time or interval leaves the marked record alone in the list, and
        // the loop waits and asks again.
        if (lista.Count() > 1 || lista[0]->identificador != kMarca) break;
        if (HayStop(monitor)) break;
    }
    // A stop wins over records already received: the call reports 0 even if the list was filled.
    if (HayStop(monitor)) {
        error = kErrorStop;
        return 0;
    }
    ultimaPeticion_.Set_Ahora();
    return 1;
}

int TProtocolo_QWL::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom*, int reservado, TErrorPr& error,
                                          TProgresoComm* monitor) {
    DString texto;
    int r = 0;
    // Keeps exceptions from reaching the reader thread. An exception leaves r at 0, so it is
    // reported like any other failed cycle, though the list may already hold some records.
    try {
        r = Ciclo(lista, reservado, texto, monitor);
    } catch (...) {
        texto = kErrorExcepcion;
    }
    if (r == 0) error = TErrorPr(1, texto.c_str(), "");
    return r;
}

// ---- Broadcast ---------------------------------------------------------------------------------------

TProtocolo_QWL_Broadcast::TProtocolo_QWL_Broadcast() : TProtocolo_QWL(kNombre, kNombreCorto) {}

// Login calls this virtual method, so the broadcast source shares the whole login path and differs
// in the query: a fixed login name and the encoded device id in place of the configured user.
DString TProtocolo_QWL_Broadcast::Texto_Login() const {
    DString id;
    GetDeviceId(id);
    DString codigo;
    Codifica_Texto32(reinterpret_cast<const unsigned char*>(id.c_str()), codigo);
    DString t("?login=BROADCAST&register=");
    t << codigo.c_str();
    return t;
}

int TProtocolo_QWL_Broadcast::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado,
                                                    TErrorPr& error, TProgresoComm* monitor) {
    const int r = TProtocolo_QWL::Pregunta_Datos_Actual(lista, enlace, reservado, error, monitor);
    if (reservado != 0 || r != 1) return r;
    try {
        // Runs after successful real cycles. With the clock at 1700003600 the limit is 1700000000,
        // and records with an earlier time are candidates for removal.
        Recorta(lista, Ahora() - kEdadMaxima);
    } catch (...) {
        error = TErrorPr(1, kErrorExcepcionBroadcast, "");
        return 0;
    }
    return HayStop(monitor) ? 0 : 1;
}
