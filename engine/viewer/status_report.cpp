// The status report for support (the status report part, TInformeEstadoVisor in status_report.h): one zip
// beside the first data folder with the program log and its previous file, a copy of the settings file, the
// user profile files, the saved workspace and a listing of the program, map and data folders, written as a
// slow process. The copy of the settings file and of the profile files leaves out the values of the
// enciphered secrets and of the cipher keys: the report is sent to other people. User-interface thread.
#include <cstring>
#include <ctime>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "base/file_search.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "platform/system_clock.h"
#include "settings/config.h"
#include "viewer/status_report.h"
#include "viewer/viewer.h"

namespace {

constexpr const char* kPrefijoInforme = "Sarvik_";
constexpr const char* kSufijoInforme = "_report";
// Language texts: {H423} the listing's progress title, {H649} / {H424} the report written / not written,
// {H1246}..{H1252} the listing's captions.
constexpr int kTextoTituloListado = 423;
constexpr int kTextoInformeHecho = 649;
constexpr int kTextoInformeFallido = 424;
constexpr int kPrimerTextoListado = 1246;
constexpr int kTextosListado = 7;
// The folder text gets a blank after its first separator at or past this position, so the box can wrap it.
constexpr size_t kPosicionCorte = 10;
constexpr const char* kErrorListado = "undef error func_device_datatree_log";
constexpr const char* kLogListado = "Create_Device_DataTree_Log. command dir=";
constexpr const char* kLogFallo = "Click_Command_Popup_Archivo_Create_Status_Report_Orvan. Enzipa(). return ok=false";
constexpr const char* kCarpetaTemp = "temp";
// A settings file larger than this is no settings file.
constexpr int64_t kMaxAjustes = 16 * 1024 * 1024;

TInformeEstadoVisor::TFuncRelojInforme g_reloj_informe = nullptr;

std::tm AhoraLocal() {
    orvan_platform::SystemTime st;
    orvan_platform::GetSystemTimeLocal(st);
    std::tm t{};
    t.tm_year = st.year - 1900;
    t.tm_mon = st.month - 1;
    t.tm_mday = st.day;
    t.tm_hour = st.hour;
    t.tm_min = st.minute;
    t.tm_sec = st.second;
    return t;
}

std::string Junta(const std::string& carpeta, const std::string& nombre) {
    if (carpeta.empty()) return nombre;
    return carpeta.back() == '/' || carpeta.back() == '\\' ? carpeta + nombre : carpeta + "/" + nombre;
}

// The folder part of a path (without its last separator); empty for a bare name.
std::string Carpeta(const std::string& ruta) {
    std::string r = ruta;
    while (r.size() > 1 && (r.back() == '/' || r.back() == '\\'))
        r.pop_back();
    const size_t at = r.find_last_of("/\\");
    if (at == std::string::npos) return "";
    return at == 0 ? "/" : r.substr(0, at);
}

std::string NombreFichero(const std::string& ruta) {
    const size_t at = ruta.find_last_of("/\\");
    return at == std::string::npos ? ruta : ruta.substr(at + 1);
}

// The entries of a folder list text ("a,b,c"), blanks around each taken off.
std::vector<std::string> Entradas(const char* lista) {
    std::vector<std::string> out;
    std::string t(lista ? lista : "");
    size_t a = 0;
    while (a <= t.size()) {
        size_t b = t.find(',', a);
        if (b == std::string::npos) b = t.size();
        std::string e = t.substr(a, b - a);
        const size_t i = e.find_first_not_of(" \t");
        if (i != std::string::npos) out.push_back(e.substr(i, e.find_last_not_of(" \t") - i + 1));
        a = b + 1;
    }
    return out;
}

std::string MinusculasStatusReport(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// "section\nkey" (lower case) of every setting whose value is a secret: the enciphered texts, the key they are
// enciphered with, and every key of the ciphers' own section.
std::set<std::string> ClavesSecretas() {
    std::set<std::string> claves;
    TConfig& c = Config();
    for (TvarConfig* v : c.Vinculados()) {
        if (!v) continue;
        const bool secreto = dynamic_cast<TCryptStringConfig*>(v) != nullptr ||
                             dynamic_cast<TClaveConfig*>(v) != nullptr ||
                             v == static_cast<TvarConfig*>(&c.ClaveServicio);
        if (secreto)
            claves.insert(MinusculasStatusReport(v->GetSeccion()) + "\n" + MinusculasStatusReport(v->GetClau()));
    }
    return claves;
}

// The listing of the slow process: the folders, where it goes and its captions.
struct TPeticionListado {
    DString carpetas;
    DString temporal;
    DString nombre_log;
    DString textos[kTextosListado];
};

bool CuerpoListado(void* argumento, DString& error, TMonitorProc* /*monitor*/) {
    auto& p = *static_cast<TPeticionListado*>(argumento);
    try {
        return Guarda_Listado_Carpetas(p.carpetas, p.temporal, p.nombre_log, false, p.textos[0].c_str(),
                                       p.textos[1].c_str(), p.textos[2].c_str(), p.textos[3].c_str(),
                                       p.textos[4].c_str(), p.textos[5].c_str(), p.textos[6].c_str());
    } catch (const char* texto) {
        error = texto ? texto : kErrorListado;
    } catch (...) {
        error = kErrorListado;
    }
    return false;
}

} // namespace

void TInformeEstadoVisor::SetRelojInforme(TFuncRelojInforme reloj) {
    g_reloj_informe = reloj;
}

DString TInformeEstadoVisor::Nombre_Informe_Estado(const std::tm& t) {
    char fecha[32];
    std::snprintf(fecha, sizeof fecha, "%04d%02d%02d_%02d%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    DString nombre(kPrefijoInforme);
    nombre << fecha << kSufijoInforme;
    return nombre;
}

bool TInformeEstadoVisor::Copia_Ajustes_Sin_Secretos(const TStringNomFitx& origen, const TStringNomFitx& destino) {
    std::string texto;
    if (!orvan_platform::ReadWholeFile(origen.c_str(), texto, kMaxAjustes)) return false;
    const std::set<std::string> secretas = ClavesSecretas();
    std::string out, seccion;
    size_t a = 0;
    while (a < texto.size()) {
        size_t b = texto.find_first_of("\r\n", a);
        if (b == std::string::npos) b = texto.size();
        size_t fin = b;
        while (fin < texto.size() && (texto[fin] == '\r' || texto[fin] == '\n') && fin - b < 2)
            ++fin;
        std::string linea = texto.substr(a, b - a);
        const std::string salto = texto.substr(b, fin - b);
        // A byte-order mark in front of the first line is kept but not read as part of it.
        std::string marca;
        if (a == 0 && linea.rfind("\xEF\xBB\xBF", 0) == 0) {
            marca = linea.substr(0, 3);
            linea = linea.substr(3);
        }
        const size_t cierre = linea.find(']');
        const size_t igual = linea.find('=');
        if (!linea.empty() && linea[0] == '[' && cierre != std::string::npos) {
            seccion = MinusculasStatusReport(linea.substr(1, cierre - 1));
        } else if (!linea.empty() && linea[0] != ';' && igual != std::string::npos && igual > 0) {
            std::string clave = linea.substr(0, igual);
            clave = clave.substr(0, clave.find_last_not_of(" \t") + 1);
            if (secretas.count(seccion + "\n" + MinusculasStatusReport(clave))) linea = linea.substr(0, igual + 1);
        }
        out += marca + linea + salto;
        a = fin;
    }
    // The copy still holds the user's other settings: it is kept to its owner like the settings file.
    orvan_platform::RemoveFile(destino.c_str());
    if (!orvan_platform::MakeOwnerOnly(destino.c_str())) return false;
    orvan_platform::SystemFile f;
    if (!f.Open(destino.c_str(), orvan_platform::SystemFile::kWrite, orvan_platform::SystemFile::kCreateAlways))
        return false;
    const bool escrito = f.Write(out.data(), int64_t(out.size())) == int64_t(out.size());
    return f.Close() && escrito;
}

TStringNomFitx TInformeEstadoVisor::Crea_Informe_Estado() {
    TConfig& c = Config();
    c.Flush();
    const std::tm hora = g_reloj_informe ? g_reloj_informe() : AhoraLocal();
    const std::string nombre = Nombre_Informe_Estado(hora).c_str();
    const std::string datos = c.ListEntryText(false).c_str();
    std::string carpeta_informe = Carpeta(datos);
    if (carpeta_informe.empty()) carpeta_informe = TCarpetasConocidas::Ret_Path_AppData().c_str();
    const std::string zip = Junta(carpeta_informe, nombre + ".zip");
    const std::string app = TCarpetasConocidas::Ret_Path_AppData().c_str();
    const std::string temporal = Junta(app, kCarpetaTemp);
    const std::string nombre_log = nombre + ".log";
    const std::string log_listado = Junta(temporal, nombre_log);
    orvan_platform::RemoveFile(zip.c_str());
    orvan_platform::RemoveFile(log_listado.c_str());
    orvan_platform::MakeFolders(temporal.c_str());

    // The folder list: the program folder, then the first entries of the map and data folder lists.
    DString carpetas(" ");
    carpetas << TCarpetasConocidas::Ret_Path_Exe().c_str();
    for (const std::string& e : Entradas(c.MapsListEntryText(false).c_str()))
        carpetas << " " << e.c_str();
    for (const std::string& e : Entradas(datos.c_str()))
        carpetas << " " << e.c_str();

    TPeticionListado listado;
    listado.carpetas = carpetas;
    listado.temporal = temporal.c_str();
    if (!listado.temporal.IsEmpty() && listado.temporal.c_str()[listado.temporal.strlen() - 1] != '/')
        listado.temporal << "/";
    listado.nombre_log = nombre_log.c_str();
    for (int i = 0; i < kTextosListado; ++i)
        listado.textos[i] = IdiomaGPS().menu[kPrimerTextoListado + i];
    DString error;
    ServiciosFachada().Ejecuta_Proceso_Lento(CuerpoListado, &listado, error,
                                             IdiomaGPS().menu[kTextoTituloListado].c_str(),
                                             IdiomaGPS().gps[TVisor_Orvandal_Comun::kTextoTituloEstado].c_str());
    {
        DString linea(kLogListado);
        linea << carpetas.c_str() << " " << temporal.c_str() << " " << nombre_log.c_str();
        RegistraComun(linea.c_str(), true);
    }

    // The files, in the report's order; those that do not exist are left out.
    VectorS<DString> nombres(10, 10);
    VectorS<TStringNomFitx> fuentes(10, 10);
    auto anyade = [&](const std::string& ruta, const std::string& dentro) {
        if (ruta.empty() || !orvan_platform::IsRegularFile(ruta.c_str())) return;
        const DString n(dentro.c_str());
        const TStringNomFitx f(ruta.c_str());
        nombres.Inserta(&n);
        fuentes.Inserta(&f);
    };
    // Settings and profile files go in as copies without their secrets, written into the temporary folder.
    std::vector<std::string> copias;
    auto anyade_sin_secretos = [&](const std::string& ruta) {
        if (ruta.empty() || !orvan_platform::IsRegularFile(ruta.c_str())) return;
        const std::string copia = Junta(temporal, nombre + "_" + NombreFichero(ruta));
        if (!Copia_Ajustes_Sin_Secretos(TStringNomFitx(ruta.c_str()), TStringNomFitx(copia.c_str()))) return;
        copias.push_back(copia);
        anyade(copia, NombreFichero(ruta));
    };
    const std::string log = TRegistra::GetProgramLog() ? TRegistra::GetProgramLog()->GetFileName() : "";
    anyade(log, NombreFichero(log));
    anyade_sin_secretos(c.Nombre());
    std::vector<TStringNomFitx> perfiles;
    visor_.Perfiles().Ficheros_Perfiles(perfiles);
    for (const TStringNomFitx& f : perfiles)
        anyade_sin_secretos(f.c_str());
    if (!log.empty()) {
        const size_t punto = log.find_last_of('.');
        const size_t barra = log.find_last_of('/');
        const std::string base =
            punto != std::string::npos && (barra == std::string::npos || punto > barra) ? log.substr(0, punto) : log;
        anyade(base + ".OLD", NombreFichero(base + ".OLD"));
    }
    anyade(Junta(app, "default.cjt"), "default.cjt");
    anyade(log_listado, nombre_log);

    const bool ok = nombres.Count() > 0 && Enzipa_Ficheros(TStringNomFitx(zip.c_str()), nombres, fuentes);
    for (const std::string& f : copias)
        orvan_platform::RemoveFile(f.c_str());

    std::string texto_carpeta = carpeta_informe;
    const size_t corte = texto_carpeta.find_first_of("/\\", kPosicionCorte);
    if (corte != std::string::npos) texto_carpeta.insert(corte + 1, " ");
    const DString& formato = IdiomaGPS().menu[ok ? kTextoInformeHecho : kTextoInformeFallido];
    std::string mensaje = formato.c_str();
    const size_t at = mensaje.find("%s");
    if (at != std::string::npos)
        mensaje.replace(at, 2, texto_carpeta);
    else
        mensaje += (mensaje.empty() ? "" : " ") + texto_carpeta;
    if (!ok) RegistraComun(kLogFallo, true);
    if (visor_.Datos())
        visor_.Datos()->MessageBox(mensaje.c_str(), IdiomaGPS().gps[TVisor_Orvandal_Comun::kTextoTituloEstado].c_str(),
                                   MENSAJE_SIMPLE);
    return ok ? TStringNomFitx(zip.c_str()) : TStringNomFitx();
}
