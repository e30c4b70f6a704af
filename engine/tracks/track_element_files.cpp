// The track's own file operations: the flight-log save through a temporary file, the refused binary
// save, flight logs read from memory or a file, the track-level elements of exchange documents, and the
// names a track gets: suffixed, new while editing, and the name of a recording track's file.
#include <atomic>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "base/buffered_file.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/xml.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/igc_reader.h"
#include "tracks/tracks.h"

namespace {

// Recording-track files named in this run; the recording thread and the user-interface thread both
// name files.
std::atomic<int> g_grabaciones{0};

constexpr const char* kErrorRenombrar = "Error renaming the tmp file to igc";
// The name a device gives its own live log; such a name says nothing about the track.
constexpr const char* kActiveLog = "ACTIVE LOG";
// Language text (section "Vuelos") that names a recording file: counter, time and date.
constexpr int kTextoNombreGrabacion = 34;
// "Default_Naming_Track": 1 the language text, 2 the short flight-log name, else the long one.
constexpr int kNombreTextoTrackElementFiles = 1;
constexpr int kNombreIGCCortoTrackElementFiles = 2;
// "DefaultTrackFormat": 1 TRK, 2 IGC, 3 GPX.
constexpr int kFormatoIGC = 2;
constexpr int kFormatoGPX = 3;

// One character for 0-9, then A, B, C ... (month, day and flight number of the short name).
char Caracter_Base36(int n) {
    if (n < 0) n = 0;
    n %= 36;
    return char(n < 10 ? '0' + n : 'A' + (n - 10));
}

// The language text with its directives filled in order: %d by the counter, each %s by the next text.
// Other characters pass unchanged, so the text cannot act as a format.
DString Rellena_Texto(const char* formato, int contador, const char* const* textos, int n) {
    std::string salida;
    int usados = 0;
    for (const char* c = formato ? formato : ""; *c; ++c) {
        if (c[0] == '%' && c[1] == 'd') {
            salida += std::to_string(contador);
            ++c;
        } else if (c[0] == '%' && c[1] == 's') {
            if (usados < n) salida += textos[usados++];
            ++c;
        } else {
            salida += *c;
        }
    }
    return DString(salida.c_str());
}

// A name given by a device, made fit to be one file name: no folder separators, no "..", no control
// characters.
std::string Nombre_Seguro(const char* nombre) {
    std::string s;
    for (const char* c = nombre; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        s += (u < 0x20 || u == 0x7F || *c == '/' || *c == '\\') ? '_' : *c;
    }
    for (size_t at; (at = s.find("..")) != std::string::npos;)
        s.replace(at, 2, "_");
    return s;
}

} // namespace

// ---- Flight-log and binary saves ----

bool TTrack::Guarda_IGC_Temporal(DString& error, bool /*fin*/, TMonitorProc* monitor) {
    // The track's saved state changes only when the new log has taken the name.
    const bool modificado = TieneFlag(kFlagModificado);
    const bool nuevo = TieneFlag(kFlagNuevo);
    auto falla = [&]() {
        PonFlag(kFlagModificado, modificado);
        PonFlag(kFlagNuevo, nuevo);
        return false;
    };
    TStringNomFitx destino = Nombre();
    destino.Cambia_Ext("IGC");
    // The new log goes to a fresh name of its own beside the target, made exclusively.
    std::string copia;
    orvan_platform::RemoveStaleTempsBeside(destino.c_str());
    if (!orvan_platform::CreateTempBeside(destino.c_str(), false, copia)) {
        TFicheroZVK::ComposeStringError(&error, true, destino.c_str());
        return false;
    }
    const TStringNomFitx temporal(copia.c_str());
    bool escrito = false;
    {
        TFicheroZVK f;
        if (!f.Abre(temporal, TFicheroZVK::kEscribe | TFicheroZVK::kTexto | TFicheroZVK::kSinBOM, &error, monitor)) {
            orvan_platform::RemoveFile(copia.c_str());
            return false;
        }
        escrito = Guarda_IGC(f, error, true);
        DString error_cierre;
        if (!f.CierraEx(true, &error_cierre) && escrito) {
            escrito = false;
            error = error_cierre;
        }
    }
    if (!escrito) {
        orvan_platform::RemoveFile(temporal.c_str());
        return falla();
    }
    // One atomic step: the previous file stays whole until the new one has taken its name.
    if (!orvan_platform::ReplaceFile(temporal.c_str(), destino.c_str())) {
        error = kErrorRenombrar;
        RegistraComun(kErrorRenombrar, true);
        return falla();
    }
    SetNombre(destino);
    return true;
}

// ---- Flight logs read ----

void TTrack::Adopta_Leido(TTrack& leido) {
    puntos_.swap(leido.puntos_);
    nombres_puntos_.clear();
    contenedor_ = std::move(leido.contenedor_);
    if (contenedor_) contenedor_->SetPadre(this);
    for (TPuntVol& p : puntos_)
        if (p.baliza) p.baliza->SetPadre(this);
    PonFlag(kFlagModificado, false);
    PonFlag(kFlagNuevo, false);
}

void TTrack::Toma_Datos_Vuelo(TTrack& leido) {
    nombre_track = std::move(leido.nombre_track);
    descripcion = std::move(leido.descripcion);
    nombre_piloto = std::move(leido.nombre_piloto);
    despegue = std::move(leido.despegue);
    aterrizaje = std::move(leido.aterrizaje);
    segundo_tripulante = std::move(leido.segundo_tripulante);
    producto_logger = std::move(leido.producto_logger);
    id_logger = std::move(leido.id_logger);
    extension_logger = std::move(leido.extension_logger);
    sensor_presion = std::move(leido.sensor_presion);
    tipo_planeador = std::move(leido.tipo_planeador);
    id_planeador = std::move(leido.id_planeador);
    id_competicion = std::move(leido.id_competicion);
    clase_competicion = std::move(leido.clase_competicion);
    for (size_t i = 0; i < std::size(cabeceras_igc); ++i)
        cabeceras_igc[i] = std::move(leido.cabeceras_igc[i]);
    icono = leido.icono;
    icono_3d = leido.icono_3d;
    email = std::move(leido.email);
    id_usuario = std::move(leido.id_usuario);
    nombre_polar = std::move(leido.nombre_polar);
    enlace = std::move(leido.enlace);
    dif_temps = leido.dif_temps;
    con_dif_temps = leido.con_dif_temps;
    texto_igc = std::move(leido.texto_igc);
    registro_g = std::move(leido.registro_g);
    estado_firma[0] = leido.estado_firma[0];
    estado_firma[1] = leido.estado_firma[1];
    color = leido.color;
    ancho = leido.ancho;
    ancho_real = leido.ancho_real;
    tipo_linea = leido.tipo_linea;
    inicio_guardado = leido.inicio_guardado;
    tipo_track_plt = leido.tipo_track_plt;
    estilo_relleno_plt = leido.estilo_relleno_plt;
    color_relleno_plt = leido.color_relleno_plt;
    vuelo = std::move(leido.vuelo);
    tarea_declarada = std::move(leido.tarea_declarada);
    if (tarea_declarada) tarea_declarada->SetPadre(this);
}

bool TTrack::Lee_IGC_Memoria(const char* texto, DString& error, TMonitorProc* monitor) {
    if (texto == nullptr) {
        error = "No IGC text";
        return false;
    }
    TTrack leido(nullptr, TSoloLectura{});
    leido.color = color;
    TOpcionesLeeIGC op;
    op.monitor = monitor;
    if (!Lee_IGC_Texto(texto, std::strlen(texto), leido, error, nullptr, op)) return false;
    if (leido.NumPuntos() == 0) {
        error = "No valid fix (B record) in the IGC file";
        return false;
    }
    Toma_Datos_Vuelo(leido);
    Adopta_Leido(leido);
    texto_igc = texto;
    return true;
}

bool TTrack::Lee_IGC_Fichero(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_primero) {
    SetNombre(fichero);
    TTrack leido(nullptr, TSoloLectura{});
    leido.color = color;
    if (!::Lee_IGC(fichero, leido, error, nullptr, monitor, solo_primero)) return false;
    Toma_Datos_Vuelo(leido);
    Adopta_Leido(leido);
    return true;
}

bool TTrack::Lee_Elemento_XML(const char* nombre, const TItemXML* elemento, bool solo_copia) {
    if (solo_copia || nombre == nullptr || elemento == nullptr) return false;
    if (std::strcmp(nombre, "name") == 0) {
        if (nombre_track.IsEmpty()) nombre_track = elemento->valor;
        return true;
    }
    if (std::strcmp(nombre, "desc") == 0) {
        descripcion = elemento->valor;
        return true;
    }
    if (std::strcmp(nombre, "link") == 0) enlace = elemento->Atributo("href").c_str();
    return false;
}

// ---- Names ----

void TTrack::Anyade_Sufijo_Nombre(int numero) {
    TStringNomFitx f = Nombre();
    DString base = f.nom_fitx_sinext();
    base << "-" << numero;
    const char* extension = f.extension();
    if (extension == nullptr || extension[0] == 0)
        f.Set_nom_fitx_ext(base.c_str());
    else
        f.Set_nom_fitx_sinext(base.c_str());
    SetNombre(f);
}

void TTrack::Nombre_Nuevo_Editando() {
    TStringNomFitx patron(Config().ListEntryText(false).c_str());
    patron.Set_Final_Slash();
    patron << "NewTrackEditing%d.trk";
    SetNewNameAutoNumeric(patron.c_str());
    PonFlag(kFlagNuevo, true);
}

int TTrack::Contador_Grabaciones() {
    return g_grabaciones.load();
}

// The start of the track, or now for a track without a time yet.
static TTempsUTC Inicio_O_Ahora(const TTrack& t) {
    TTempsUTC inicio;
    t.Tiempo_Inicio(inicio);
    if (inicio.Es_Vacio()) inicio.Set_Ahora();
    return inicio;
}

DString TTrack::Nombre_IGC_Corto(int vuelo) const {
    const TTempsUTC inicio = Inicio_O_Ahora(*this);
    std::string n;
    n += char('0' + (inicio.anyo % 10 + 10) % 10);
    n += Caracter_Base36(inicio.mes);
    n += Caracter_Base36(inicio.dia);
    std::string propio = DString(Config().Default_IGC_Name).c_str();
    if (propio.size() < 4) propio = "x" + propio;
    n = (n + propio).substr(0, 7);
    n += Caracter_Base36(vuelo);
    return DString(n.c_str());
}

DString TTrack::Nombre_IGC_Largo(int vuelo) const {
    const TTempsLocal inicio(Inicio_O_Ahora(*this), GetDifTemps());
    DString n;
    n.Dsprintf("%04d-%02d-%02d-OVP-%s-%02d", int(inicio.anyo), int(inicio.mes), int(inicio.dia),
               DString(Config().Default_IGC_Name).c_str(), vuelo);
    return n;
}

void TTrack::Nombre_Fichero_Grabacion(const char* sufijo) {
    if (Nombre().strlen() > 0 && orvan_platform::IsRegularFile(Nombre().c_str())) return;
    const TTempsUTC inicio = Inicio_O_Ahora(*this);
    const TTempsLocal local(inicio, Get_Diferencia_Horaria());
    DString fecha, hora;
    local.A_str_dd_mm_aaaa(fecha);
    local.A_str_Hora(hora, true, true, true);
    const int contador = ++g_grabaciones;

    TStringNomFitx f = Nombre();
    if (f.strlen() == 0) {
        DString carpeta;
        f = Config().TracksFolder(carpeta);
        f.Set_Final_Slash();
    }
    const bool origen_propio = nombre_origen.IsEmpty() || nombre_origen == kActiveLog;
    const int modo = Config().Default_Naming_Track;
    DString base = f.nom_fitx_sinext();
    if (modo == kNombreTextoTrackElementFiles) {
        const char* textos[] = {hora.c_str(), fecha.c_str()};
        DString texto = Rellena_Texto(IdiomaGPS().vuelos[kTextoNombreGrabacion].c_str(), contador, textos, 2);
        if (!origen_propio) texto << " " << nombre_origen.c_str();
        if (!base.IsEmpty()) base << " ";
        base << texto.c_str();
    } else {
        base = modo == kNombreIGCCortoTrackElementFiles ? Nombre_IGC_Corto(contador) : Nombre_IGC_Largo(contador);
    }
    if (!origen_propio) base = Nombre_Seguro(nombre_origen.c_str()).c_str();
    if (sufijo && sufijo[0]) base << "-" << Nombre_Seguro(sufijo).c_str();
    const int formato = Config().DefaultTrackFormat;
    const char* extension = !texto_igc.IsEmpty() || formato == kFormatoIGC ? "IGC"
                            : formato == kFormatoGPX                       ? "GPX"
                                                                           : "TRK";
    base << "." << extension;
    f.Set_nom_fitx_ext(base.c_str());
    SetNombre(f);
    PonFlag(kFlagNuevo, true);
}
