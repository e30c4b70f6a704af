// "indexmap.dat", the map index on disk (map_index.h): read back at start-up, written after a scan
// that changed something. Binary, little-endian, in the application data folder.
//
// | # | field          | encoding                                                               |
// |---|----------------|------------------------------------------------------------------------|
// | 1 | version        | int32, 16                                                              |
// | 2 | language       | string: short name of the user-interface language                     |
// | 3 | entries        | int32, maps + elevation files (not used on reading)                    |
// | 4 | map count M    | int32                                                                  |
// | 5 | M map entries  | path (string, path macros), binary map record, file time (date)        |
// | 6 | borders date   | date: modification time of "borders.dat" in the program folder         |
// | 7 | country count C| int32, at most 500                                                     |
// | 8 | C countries    | name, map file (strings), key 1, key 2 (int32), second name (string)  |
// | 9 | elev. count D  | int32                                                                  |
// |10 | D elev. entries| path (string, path macros), elevation index record, file time (date)   |
//
// A path names a file inside the home through the home's folder macro ("$(OrvandalData)/SarvikData/Maps/x");
// an absolute path into another home is read in this one and the index written again. A string is a 16-bit
// length n, n bytes and a zero byte; a date is 28 bytes: 4 reserved, day, month,
// year, hour, minute (int32) and the seconds (float32). Every count and length is checked against the
// bytes that are really left before anything is made for it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/memory_file.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "maps/map_index.h"
#include "settings/home_folders.h"

namespace {

// Bytes of a date record.
constexpr int kBytesFecha = 28;
// The smallest map entry: an empty path (3 bytes), a record version (4) and a date.
constexpr int64_t kBytesMinimosMapa = 3 + 4 + kBytesFecha;
// The smallest country: three empty strings and two integers.
constexpr int64_t kBytesMinimosPais = 3 * 3 + 8;
// The smallest elevation entry: an empty path, the fixed part of its record, two empty strings, a date.
constexpr int64_t kBytesMinimosDem = 3 + 12 + 48 + 6 + kBytesFecha;
// The largest index file read (it is read whole into memory).
constexpr int64_t kMaxTamanyoIndice = 512 * 1024 * 1024;

// A bounded little-endian reader over the open file: every value checks the bytes left; once one
// fails, every later one fails too.
class TLector {
public:
    // A file in memory answers its size through FileSize alone.
    explicit TLector(TFicheroZVK& f) : f_(f), tamanyo_(std::max<int64_t>(f.FileSize64(), f.FileSize())) {}
    bool Roto() const { return roto_; }
    int64_t Quedan() { return tamanyo_ - f_.PosActual64(); }
    bool Bytes(void* b, int n) {
        if (roto_ || n < 0 || Quedan() < n || !f_.LeeBytes(b, n)) roto_ = true;
        return !roto_;
    }
    int32_t Int() {
        uint8_t b[4] = {0, 0, 0, 0};
        Bytes(b, 4);
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    double Double() {
        uint8_t b[8] = {};
        Bytes(b, 8);
        uint64_t u = 0;
        for (int i = 7; i >= 0; --i)
            u = u << 8 | b[i];
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    DString Str() {
        uint8_t b[2] = {0, 0};
        if (!Bytes(b, 2)) return DString();
        const int n = int(b[0]) | int(b[1]) << 8;
        if (n > 32767 || Quedan() < n + 1) {
            roto_ = true;
            return DString();
        }
        std::string t(size_t(n) + 1, '\0');
        if (!Bytes(t.data(), n + 1)) return DString();
        t.resize(size_t(n));
        return DString(t.c_str());
    }
    TTempsUTC Fecha() {
        TTempsUTC t;
        int32_t reservado = Int();
        (void)reservado;
        t.dia = Int();
        t.mes = Int();
        t.anyo = Int();
        t.hora = Int();
        t.minuto = Int();
        const int32_t s = Int();
        std::memcpy(&t.segundos, &s, 4);
        return t;
    }

private:
    TFicheroZVK& f_;
    int64_t tamanyo_;
    bool roto_ = false;
};

// A stored path as a file name: the path macros expanded; an absolute path into another home (a copied or
// moved one) is read in this home and counted in mapeadas.
TStringNomFitx RutaLeida(const DString& texto, int& mapeadas) {
    TStringNomFitx f(texto.c_str());
    TCarpetasConocidas::DescodificaNomFitx(f);
    bool mapeada = false;
    const std::string aqui =
        carpetas_casa::DesdeFichero(f.c_str(), TCarpetasConocidas::Ret_Path_AppData().c_str(), mapeada);
    if (mapeada) ++mapeadas;
    return TStringNomFitx(aqui.c_str());
}

// A file name as stored: a file inside the home through the home's folder macro, so that the index moves
// with its home.
DString RutaGuardada(const TStringNomFitx& fichero) {
    TStringNomFitx f(fichero);
    TCarpetasConocidas::CodificaNomFitx(f);
    return DString(carpetas_casa::ParaFichero(f.c_str(), TCarpetasConocidas::Ret_Path_AppData().c_str()).c_str());
}

TTempsUTC FechaFichero(const TStringNomFitx& fichero) {
    TTempsUTC t;
    if (!TFitxUtils::Fecha_Fichero(fichero, t)) t.Vacia();
    return t;
}

} // namespace

// ---- The elevation index record ----

bool TDemIndex::Lee_Indice(TFicheroZVK& f, DString& error) {
    TLector l(f);
    const int32_t version = l.Int();
    if (l.Roto() || version < 1 || version > kVersionRegistro) {
        error = "Error in Lee_Indice: version";
        return false;
    }
    filas = l.Int();
    columnas = l.Int();
    paso_x = l.Double();
    paso_y = l.Double();
    x1 = l.Double();
    y1 = l.Double();
    x2 = l.Double();
    y2 = l.Double();
    proyeccion = l.Str();
    datum = l.Str();
    reservado1 = version >= 2 ? l.Int() : 0;
    reservado2 = version >= 3 ? l.Int() : 0;
    if (l.Roto() || filas < 0 || columnas < 0 || !std::isfinite(paso_x) || !std::isfinite(paso_y) ||
        !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        error = "Error in Lee_Indice: record cut short";
        return false;
    }
    return true;
}

bool TDemIndex::Guarda_Indice(TFicheroZVK& f) const {
    f << int(kVersionRegistro) << int(filas) << int(columnas) << paso_x << paso_y << x1 << y1 << x2 << y2;
    f << proyeccion.c_str() << datum.c_str() << int(reservado1) << int(reservado2);
    return true;
}

// ---- The index file ----

TStringNomFitx TIndiceMapas::FicheroIndice() const {
    if (fichero_indice_.strlen() > 0) return TStringNomFitx(fichero_indice_.c_str());
    TStringNomFitx f(kFicheroIndice);
    TCarpetasConocidas::Set_Path_AppData(f);
    return f;
}

TStringNomFitx TIndiceMapas::FicheroBordes() {
    TStringNomFitx f(kFicheroBordes);
    TCarpetasConocidas::Set_Path_Exe(f);
    return f;
}

void TIndiceMapas::PonIdiomaActual() {
    const DString corto = IdiomaGPS().idiomas.nombre_corto;
    std::lock_guard<std::mutex> g(cerrojo_);
    idioma_ = corto;
}

DString TIndiceMapas::Idioma() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return idioma_;
}

bool TIndiceMapas::LeeIndice(DString& error, TMonitorProc* /*monitor*/) {
    TListas l;
    int mapeadas = 0;
    const bool ok = LeeIndiceEn(l, error, mapeadas);
    PonLeidas(std::move(l), ok, mapeadas);
    return ok;
}

void TIndiceMapas::PonLeidas(TListas&& l, bool ok, int mapeadas) {
    // Entries read before a failure stay.
    Cambia(std::move(l));
    if (ok && mapeadas > 0) {
        // Written again at once in this home's terms: the paths are mapped once.
        DString linea(FicheroIndice().c_str());
        linea << ": " << mapeadas << " file(s) named in another home are read in this home";
        RegistraComun(linea.c_str(), true);
        DString error_grabar;
        if (!GrabaIndice(error_grabar, nullptr)) RegistraComun(error_grabar.c_str(), true);
    }
}

bool TIndiceMapas::LeeIndiceEn(TListas& l, DString& error, int& mapeadas) {
    const TStringNomFitx ruta = FicheroIndice();
    // The file is read whole and parsed from memory: its records are many small values, and reading
    // them one by one from the file costs a seek and a read each.
    std::vector<uint8_t> bytes;
    {
        TFicheroZVK disco;
        if (!disco.Abre(ruta, TFicheroZVK::kLee | TFicheroZVK::kBinario, nullptr)) {
            error = "Error opening index file";
            return false;
        }
        const int64_t tam = disco.FileSize64();
        if (tam < 0 || tam > kMaxTamanyoIndice) {
            error = "Error opening index file";
            return false;
        }
        bytes.resize(size_t(tam));
        if (tam > 0 && !disco.LeeBytes(bytes.data(), int32_t(tam))) {
            error = "Error opening index file";
            return false;
        }
    }
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
    TLector r(f);
    const int32_t version = r.Int();
    if (r.Roto() || version != kVersion) {
        error = "version != VERSION_ACTUAL ";
        error << " version= " << version;
        return false;
    }
    const DString idioma = r.Str();
    if (r.Roto()) {
        error = " fails reading the language";
        return false;
    }
    // An index of another language is not damaged: no error text, and the scan makes it again.
    if (idioma != Idioma()) return false;
    r.Int(); // total, not used
    const int32_t m = r.Int();
    if (r.Roto() || m < 0 || int64_t(m) * kBytesMinimosMapa > r.Quedan()) {
        error = " [ fails reading map count ]";
        return false;
    }
    for (int32_t i = 0; i < m; ++i) {
        auto e = std::make_shared<TChartIndex>(this);
        const DString texto = r.Str();
        const TStringNomFitx ruta_mapa = RutaLeida(texto, mapeadas);
        e->PonFichero(ruta_mapa);
        DString e_mapa;
        bool ok = !r.Roto() && e->Lee_IMP_Binario(f, e_mapa);
        if (ok) {
            DString e_cal;
            if (e->Verifica_Calibracion(e_cal)) e->Calcula_Matriz();
            e->tiempo_fichero = r.Fecha();
            ok = !r.Roto();
        }
        if (!ok) {
            error << " [ fails reading map bin: " << ruta_mapa.c_str() << " ]";
            return false;
        }
        e->visto = 0;
        e->PonFlag(kFlagVisible, false);
        InsertaMapa(l, std::move(e));
    }
    const TTempsUTC fecha_bordes = r.Fecha();
    if (r.Roto()) {
        error = " fails reading fechaBorders";
        return false;
    }
    const TTempsUTC actual_bordes = FechaFichero(FicheroBordes());
    const double dif = (fecha_bordes - actual_bordes).Segundos();
    if (std::fabs(dif) > kToleranciaBordes) {
        error << " fails in fechaBorders dif=" << dif;
        return false;
    }
    const uint32_t c = uint32_t(r.Int());
    if (r.Roto()) {
        error = " fails reading the country count";
        return false;
    }
    if (c > kMaxPaises) {
        error << " fails, npaises=" << int64_t(c);
        TFitxUtils::Delete_File(ruta);
        return false;
    }
    if (int64_t(c) * kBytesMinimosPais > r.Quedan()) {
        error = " fails reading countries";
        return false;
    }
    l.paises.clear();
    for (uint32_t i = 0; i < c; ++i) {
        TPaisIndice p;
        p.nombre = r.Str();
        p.fichero = RutaLeida(r.Str(), mapeadas);
        p.clave1 = r.Int();
        p.clave2 = r.Int();
        p.nombre2 = r.Str();
        if (r.Roto()) {
            error = " fails reading countries";
            return false;
        }
        l.paises.push_back(p);
    }
    const int32_t d = r.Int();
    if (r.Roto() || d < 0 || int64_t(d) * kBytesMinimosDem > r.Quedan()) {
        error = " fails reading dem count";
        return false;
    }
    for (int32_t i = 0; i < d; ++i) {
        auto e = std::make_shared<TDemIndex>(this);
        const TStringNomFitx ruta_dem = RutaLeida(r.Str(), mapeadas);
        e->SetNombre(ruta_dem);
        DString e_dem;
        bool ok = !r.Roto() && e->Lee_Indice(f, e_dem);
        if (ok) {
            e->tiempo_fichero = r.Fecha();
            ok = !r.Roto();
        }
        if (!ok) {
            error << " fails reading dem bin: " << ruta_dem.c_str();
            return false;
        }
        e->visto = 0;
        InsertaDem(l, std::move(e));
    }
    return true;
}

bool TIndiceMapas::GrabaIndice(DString& error, TMonitorProc* /*monitor*/) {
    TListas l = Copia();
    return GrabaIndiceDe(l, error);
}

bool TIndiceMapas::GrabaIndiceDe(TListas& l, DString& error) {
    fichero_valido = 0;
    const TStringNomFitx ruta = FicheroIndice();
    TFicheroZVK f;
    if (!f.Abre(ruta, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    f << int(kVersion);
    f << Idioma().c_str();
    f << int(l.mapas.size() + l.dems.size());
    f << int(l.mapas.size());
    for (const auto& e : l.mapas) {
        e->tiempo_fichero = FechaFichero(e->Nombre());
        f << RutaGuardada(e->Nombre()).c_str();
        if (!e->Guarda_IMP_Binario(f)) {
            f.CierraEx(false);
            TFitxUtils::Delete_File(ruta);
            error = "Error writing the map record of ";
            error << e->Nombre().c_str();
            return false;
        }
        f << static_cast<const TTemps&>(e->tiempo_fichero);
    }
    f << static_cast<const TTemps&>(FechaFichero(FicheroBordes()));
    f << int(l.paises.size());
    for (const TPaisIndice& p : l.paises) {
        f << p.nombre.c_str() << RutaGuardada(p.fichero).c_str() << int(p.clave1) << int(p.clave2) << p.nombre2.c_str();
    }
    f << int(l.dems.size());
    for (const auto& e : l.dems) {
        e->tiempo_fichero = FechaFichero(e->Nombre());
        f << RutaGuardada(e->Nombre()).c_str();
        e->Guarda_Indice(f);
        f << static_cast<const TTemps&>(e->tiempo_fichero);
    }
    const bool ok = f.CierraEx(true, &error);
    if (ok) fichero_valido = 1;
    return ok;
}
