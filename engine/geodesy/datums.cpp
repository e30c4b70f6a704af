// The datum table: reading the datum files, lookups, the Molodensky shift and the geoid grid.
//
// Layout of "datumsb.dat" and "datumsbp.dat" (little-endian; a text is a uint16 length L, then L
// bytes and one zero byte):
//
//   offset  field
//   0       int32   version: accepted below 4; 2 and above add the alternative name; 3 stores UTF-8
//   4       int32   count: 0..1000
//   8       count records:
//             text    name (further names after ";")
//             int32   code
//             double  inverse flattening
//             double  semi-major axis a, metres
//             double  dX, dY, dZ to the common reference datum, metres
//             text    second text
//             text    alternative name (version > 1 only)
//
// Texts of versions below 3 are in the device's ANSI code page and are converted to UTF-8.
//
// The datum shift is the standard (not abridged) Molodensky transformation with the height taken
// as 0: a few metres of accuracy, as good as the three-parameter datum shifts it applies. It is
// not used within 0.0001 degree of the poles, where it leaves the point unchanged.
#include "geodesy/datums.h"

#include <cmath>
#include <string>
#include <string_view>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/codepages.h"
#include "base/vectors.h"
#include "geodesy/geodesy_settings.h"

namespace {
constexpr int32_t kVersionMaxima = 3; // versions of 4 and above are refused
constexpr uint32_t kMaxRegistros = 1000;
// Far above 1000 records of the largest size: a longer file is not a datum table.
constexpr int64_t kTamanyoMaximo = 1000 * (3 * 65538 + 4 + 5 * 8) + 8;
constexpr int32_t kVersionNombreAlternativo = 2;
constexpr int32_t kVersionUTF8 = 3;
constexpr double kGradARadDatum = 0.017453292519943295;
constexpr double kRadAGradDatum = 57.29577951308232;

// A counted text: uint16 length L, L bytes, one zero byte. t is left as it was when the bytes run out.
void LeeTexto(ByteCursor& c, DString& t) {
    uint16_t n = c.U16();
    // The extra byte takes in the closing zero, so a text of length 0 still uses three bytes and
    // the cursor ends at the next field.
    std::string_view s = c.Text(n + 1u);
    if (c.Ok()) t.strncpy(s.data(), n);
}

// Returns a pointer into ruta, not a copy, so it lives only as long as ruta does. Both separators
// count; a path that ends in one gives an empty name.
const char* Nombre_Con_Extension(const char* ruta) {
    const char* r = ruta;
    for (const char* p = ruta; *p; ++p)
        if (*p == '/' || *p == '\\') r = p + 1;
    return r;
}

// The test is an attempt to open for reading, so a file that is present but cannot be opened
// counts as absent.
bool Existe_Fichero(const std::string& ruta) {
    TFicheroZVK f;
    return f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario);
}

// An empty folder gives the bare name, with no separator that would turn it into a path from the
// root.
std::string Une(const char* carpeta, const char* nombre) {
    std::string r(carpeta);
    if (!r.empty() && r.back() != '/' && r.back() != '\\') r += '/';
    return r + nombre;
}
} // namespace

// ---- TDatum -------------------------------------------------------------------------------------

bool TDatum::Calcula_Derivados() {
    double f = 1.0 / inv_f;
    // The return comes before any member is written: a refused record keeps its derived values and
    // nombres as they were.
    if (f < 0) return false;
    // For an inverse flattening of 298.257, f is about 0.0033528 and ee = 0.0067056 - 0.0000112 =
    // 0.0066944. Everything below follows from this value and a.
    double ee = 2 * f - f * f;
    e = std::sqrt(ee);
    e2 = e * e;
    ep2 = e2 / (1 - e2);
    b = a * std::sqrt(1 - e2);
    c = (a / b) * a;
    e1 = (1 - std::sqrt(1 - e2)) / (1 + std::sqrt(1 - e2));
    // Emptied first so that a second call on the same record does not double the names.
    nombres.clear();
    const char* s = nombre.c_str();
    const char* inicio = s;
    for (const char* p = s;; ++p) {
        // The end of the string closes a piece just as ";" does, and the loop stops only after
        // storing it. "A;B" gives "A" and "B"; a name without ";" gives one entry, and so does an
        // empty name.
        if (*p == ';' || *p == 0) {
            DString t;
            t.strncpy(inicio, static_cast<int>(p - inicio));
            nombres.push_back(t);
            if (*p == 0) break;
            inicio = p + 1;
        }
    }
    return true;
}

// ---- TListaDatums -------------------------------------------------------------------------------

bool TListaDatums::Lee_Fichero(const char* ruta, DString& error) {
    TFicheroZVK f;
    if (!f.Abre(TStringNomFitx(ruta), TFicheroZVK::kLee | TFicheroZVK::kBinario)) {
        error = "Error opening ";
        error << Nombre_Con_Extension(ruta);
        return false;
    }
    // The table is small: read it whole and parse the bytes with bounds checks.
    int64_t tamanyo = f.FileSize64();
    // An empty, oversized or unmeasurable file leaves the buffer empty, as does a failed read
    // below. Lee_Datos then fails on the version field, so these cases are reported as a version
    // error.
    std::vector<char> datos(tamanyo > 0 && tamanyo <= kTamanyoMaximo ? static_cast<size_t>(tamanyo) : 0);
    if (!datos.empty() && !f.LeeBytes(datos.data(), static_cast<int32_t>(datos.size()))) datos.clear();
    f.Cierra();
    return Lee_Datos(datos.data(), datos.size(), error);
}

// Appends to whatever the table already holds, so existing indices keep their meaning and the new
// records are numbered after them. Bytes left over after the last record are ignored.
bool TListaDatums::Lee_Datos(const void* bytes, size_t n_bytes, DString& error) {
    ByteCursor lector(bytes, n_bytes);
    int32_t version = lector.I32();
    if (!lector.Ok() || version > kVersionMaxima) {
        error = "Version error in datumsb.dat";
        return false;
    }
    int32_t n = lector.I32();
    // The cast makes one comparison cover both ends: -1 becomes 4294967295 and is refused like any
    // count above 1000.
    if (!lector.Ok() || static_cast<uint32_t>(n) > kMaxRegistros) {
        error = "n error in datumsb.dat";
        return false;
    }
    // The reads must stay in the order of the file layout, because each one starts where the
    // previous one stopped.
    for (int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<TDatum>();
        LeeTexto(lector, d->nombre);
        d->codigo = lector.I32();
        d->inv_f = lector.F64();
        d->a = lector.F64();
        d->dX = lector.F64();
        d->dY = lector.F64();
        d->dZ = lector.F64();
        LeeTexto(lector, d->texto2);
        if (version >= kVersionNombreAlternativo) LeeTexto(lector, d->nombre_alternativo);
        // One check covers all the reads of the record, which relies on the cursor remembering an
        // earlier failure. The incomplete record is freed with d and never reaches the table.
        if (!lector.Ok()) {
            // A file shorter than its count says: keep what was read, report it.
            error = "n error in datumsb.dat";
            return false;
        }
        // The conversion has to come before Calcula_Derivados, which copies the pieces of nombre
        // into nombres; done later, the pieces would stay in the old code page.
        if (version < kVersionUTF8) {
            d->nombre.SetCodepage(kCodepageSystemAnsi, kCodepageUTF8);
            d->texto2.SetCodepage(kCodepageSystemAnsi, kCodepageUTF8);
        }
        bool derivados = d->Calcula_Derivados();
        // The record is added before the result is tested, so after this error it is the last one
        // in the table, with its derived values still 0.
        datums_.push_back(std::move(d));
        if (!derivados) {
            error = "inv_v error in datumsb.dat";
            return false;
        }
    }
    return true;
}

// The program's file is required, the user's is optional: once the first has loaded the result is
// true, and trouble in the second shows only as text in error. Nothing here empties the table, so
// loading again without Vacia appends the records a second time.
bool TListaDatums::Lee(DString& error, const char* carpeta_programa, const char* carpeta_usuario) {
    TStringNomFitx programa(kFicheroPrograma);
    std::string ruta;
    if (carpeta_programa)
        ruta = Une(carpeta_programa, kFicheroPrograma);
    else if (programa.Set_Path_Exe())
        ruta = programa.c_str();
    else
        ruta = kFicheroPrograma;
    // The reader's text goes into a separate string because error receives a prefix first and the
    // detail after it.
    DString e;
    if (!Lee_Fichero(ruta.c_str(), e)) {
        error = "Error reading file DATUMSB.DAT ";
        error << e;
        return false;
    }
    // Must be taken between the two files: on a table that started empty, indices below this
    // number come from the program's file and the rest from the user's.
    incorporados_ = Numero();
    if (carpeta_usuario) {
        std::string ruta = Une(carpeta_usuario, kFicheroUsuario);
        if (Existe_Fichero(ruta)) Lee_Fichero(ruta.c_str(), error);
    }
    return true;
}

bool TListaDatums::Existe(int indice) const {
    return Busca(indice) != nullptr;
}

// Only -1 stands for the configured datum here; other negative values give null, whereas Datum
// takes any negative index as the configured one. The pointer stays valid while records are
// appended, since the vector moves only the owning pointers, and ends with Vacia.
const TDatum* TListaDatums::Busca(int indice) const {
    if (indice == -1) indice = Indice_Datum_Configurado();
    return indice >= 0 && indice < Numero() ? datums_[indice].get() : nullptr;
}

const TDatum& TListaDatums::Datum(int indice) const {
    if (indice < 0) indice = Indice_Datum_Configurado();
    int n = Numero();
    if (indice >= n) Error_Vectores_DG_x(kVecErrIndex, "", n, indice, static_cast<int>(datums_.capacity()), 100);
    // Anyade can store a null pointer, hence a second check after the range. Both checks count on
    // the error function not returning, because the element is used right after them.
    if (!datums_[indice]) Error_Vectores_DG_x(kVecErrEmpty, "", n, indice, static_cast<int>(datums_.capacity()), 100);
    return *datums_[indice];
}

void TListaDatums::Nombre(DString& texto, int indice) const {
    texto = Datum(indice).nombre;
}

DString TListaDatums::Nombre_Configurado() const {
    return Datum(-1).nombre;
}

// The display datum is a setting of its own; a negative value there falls back to the configured
// datum through Datum.
DString TListaDatums::Nombre_Display() const {
    return Datum(AjustesGeodesia().DatumDisplay()).nombre;
}

// Cleans the name up, maps a few known spellings, then searches in two passes. Since the
// alternative names wait for the second pass, a main name in record 40 wins over an alternative
// name in record 3. Within a pass the lowest index wins, so the program's datums come before the
// user's.
int TListaDatums::IndicePorNombre(const char* nombre) const {
    if (!nombre || !*nombre) return -1;
    DString n(nombre);
    // Trimming and replacing underscores must precede the comparisons below: " WGS_84 " becomes
    // "WGS 84" and needs no alias of its own.
    n.Saca_Espacios_AntesDespues();
    n.Sustituye('_', ' ', 0);
    if (n == "Europeo 1979")
        n = "European 1979";
    else if (n == "WGS84" || n == "WGS-84" || n == "World Geodetic System 1984")
        n = "WGS 84";
    // Only the first 10 characters are compared, so text after them does not matter. The
    // configured index is returned without checking that the table holds it.
    if (n.strncmp("Auto Shift", 10) == 0) return Indice_Datum_Configurado();
    for (int i = 0; i < Numero(); ++i) {
        const TDatum* d = datums_[i].get();
        if (!d) continue;
        // The whole unsplit text is tried before its pieces, so a caller passing back a full
        // nombre with its ";" finds the record too.
        if (d->nombre.Strcmpi(n.c_str()) == 0) return i;
        for (const DString& s : d->nombres)
            if (s.Strcmpi(n.c_str()) == 0) return i;
    }
    for (int i = 0; i < Numero(); ++i) {
        const TDatum* d = datums_[i].get();
        if (d && d->nombre_alternativo.Strcmpi(n.c_str()) == 0) return i;
    }
    return -1;
}

// Destroys the records, so every pointer or reference obtained from Busca or Datum is dangling
// afterwards.
void TListaDatums::Vacia() {
    datums_.clear();
    incorporados_ = 0;
}

TListaDatums& ListaDatums() {
    // Built at the first call, and the language makes that construction thread-safe; filling the
    // table has no such protection.
    static TListaDatums lista;
    return lista;
}

// ---- Free functions -----------------------------------------------------------------------------

int Indice_Datum_Configurado() {
    return AjustesGeodesia().Datum();
}

bool DatumExiste(int indice) {
    return ListaDatums().Existe(indice);
}

const TDatum& DatumPorIndice(int indice) {
    return ListaDatums().Datum(indice);
}

const TDatum* DatumSiExiste(int indice) {
    return ListaDatums().Busca(indice);
}

int DatumIndicePorNombre(const char* nombre) {
    return ListaDatums().IndicePorNombre(nombre);
}

// The whole nombre is written, including any further names after ";".
bool EscribeLineaDatum(TFicheroZVK& f) {
    DString linea("G  ");
    linea << ListaDatums().Nombre_Configurado() << "\r\n";
    return f.GuardaBytes(linea.c_str(), linea.strlen());
}

bool Transforma_Grados_Datum(TPuntoReal& p, int desde, int hasta, DString&) {
    TListaDatums& lista = ListaDatums();
    // Runs before -1 is resolved, so that both ends see the repaired setting. It changes the
    // setting even when the caller passes two explicit indices.
    if (!lista.Existe(Indice_Datum_Configurado())) AjustesGeodesia().Pon_Datum(0);
    if (desde == -1) desde = Indice_Datum_Configurado();
    if (hasta == -1) hasta = Indice_Datum_Configurado();
    // The longitude formula divides by cos(latitude), which goes to 0 at the poles. Returning here
    // counts as success, with p unchanged.
    if (desde == hasta || std::fabs(p.y) > 89.9999) return true;
    const TDatum& A = lista.Datum(desde);
    const TDatum& B = lista.Datum(hasta);
    double phi = p.y * kGradARadDatum, lam = p.x * kGradARadDatum;
    double a = A.a;
    double f = 1.0 / A.inv_f;
    double e2 = 2 * f - f * f;
    // Each shift leads to the common datum, so going from A to B adds A's and takes away B's: -87
    // in A and 0 in B give dx = -87. The ellipsoid differences da and df run the other way, B
    // minus A; mixing up the two orders reverses part of the shift.
    double dx = A.dX - B.dX, dy = A.dY - B.dY, dz = A.dZ - B.dZ;
    double da = B.a - A.a;
    double df = 1.0 / B.inv_f - f;
    double sphi = std::sin(phi), cphi = std::cos(phi), slam = std::sin(lam), clam = std::cos(lam);
    double w2 = 1 - e2 * sphi * sphi;
    // N is the radius of curvature across the meridian and M the one along it. At the equator w2
    // is 1, so N = a and M = a(1 - e2).
    double N = a / std::sqrt(w2);
    double M = a * (1 - e2) / std::pow(w2, 1.5);
    // The bracket is a northward displacement in metres, and dividing by M turns it into radians.
    // M / (1 - f) and N * (1 - f) are the textbook M a/b and N b/a. With the height at 0, no
    // height is added to M here or to N below.
    double dphi = (-dx * sphi * clam - dy * sphi * slam + dz * cphi + da * N * e2 * sphi * cphi / a +
                   df * (M / (1 - f) + N * (1 - f)) * sphi * cphi) /
                  M;
    // At latitude 0 and longitude 0, a dy of 100 m on an axis of 6378137 m gives 100 / 6378137 =
    // 0.0000157 radians, about 0.0009 degree.
    double dlam = (-dx * slam + dy * clam) / (N * cphi);
    p.y = (phi + dphi) * kRadAGradDatum;
    p.x = (lam + dlam) * kRadAGradDatum;
    return true;
}

// ---- Geoid --------------------------------------------------------------------------------------

namespace {
constexpr int kFilasGeoide = 17;    // 80 N to 80 S every 10 degrees
constexpr int kColumnasGeoide = 19; // 0 to 180 every 10 degrees

// Rows run from north to south and columns eastward from Greenwich. Columns 0 and 18 are the
// meridians 0 and 180, which the western table holds too; they must stay equal in both, or the
// separation would jump there.
const int8_t kGeoideEste[kFilasGeoide][kColumnasGeoide] = {
    {33, 34, 28, 23, 17, 13, 9, 4, 4, 1, -2, -2, 0, 2, 3, 2, 1, 1, 3},
    {51, 43, 29, 20, 12, 5, -2, -10, -14, -12, -10, -14, -12, -6, -2, 3, 6, 4, 2},
    {47, 41, 21, 18, 14, 7, -3, -22, -29, -32, -32, -26, -15, -2, 13, 17, 19, 6, 2},
    {47, 48, 42, 28, 12, -10, -19, -33, -43, -42, -43, -29, -2, 17, 23, 22, 6, 2, -8},
    {52, 48, 35, 40, 33, -9, -28, -39, -48, -59, -50, -28, 3, 23, 37, 18, -1, -11, -12},
    {36, 28, 29, 17, 12, -20, -15, -40, -33, -34, -34, -28, 7, 29, 43, 20, 4, -6, -7},
    {31, 26, 15, 6, 1, -29, -44, -61, -67, -59, -36, -11, 21, 39, 49, 39, 22, 10, 5},
    {22, 23, 2, -3, -7, -36, -59, -90, -95, -63, -24, 12, 53, 60, 58, 46, 36, 26, 13},
    {18, 12, -13, -9, -28, -49, -62, -89, -102, -63, -9, 33, 58, 73, 74, 63, 50, 32, 22},
    {12, 13, -2, -14, -25, -32, -38, -60, -75, -63, -26, 0, 35, 52, 68, 76, 64, 52, 36},
    {17, 23, 21, 8, 0, -10, -11, 20, -40, -47, -45, -25, 5, 23, 45, 58, 57, 63, 51},
    {22, 27, 34, 29, 14, 15, 15, 7, -9, -25, -37, -39, -23, -14, 15, 33, 34, 45, 46},
    {18, 26, 31, 33, 39, 41, 30, 24, 13, -2, -20, -32, -33, -27, -14, -2, 5, 20, 21},
    {25, 26, 34, 39, 45, 45, 38, 39, 28, 13, -1, -15, -22, -22, -18, -15, -14, -10, -15},
    {16, 19, 25, 30, 35, 35, 33, 30, 27, 10, -2, -14, -23, -30, -33, -29, -35, -43, -45},
    {16, 16, 17, 21, 20, 26, 26, 22, 16, 10, -1, -16, -29, -36, -46, -55, -54, -59, -61},
    {-4, -1, 1, 4, 4, 6, 5, 4, 2, -6, -15, -24, -33, -40, -48, -50, -53, -52, -53},
};

// Columns run westward from Greenwich, so column 3 is 30 W.
const int8_t kGeoideOeste[kFilasGeoide][kColumnasGeoide] = {
    {33, 34, 33, 34, 31, 27, 19, 11, 9, 5, 1, 3, -1, -3, -3, -3, -2, 1, 3},
    {51, 58, 61, 50, 47, 37, 24, 3, -19, -25, -27, -24, -14, -7, -3, -1, 1, 2, 2},
    {47, 57, 60, 65, 49, 29, 6, -21, -42, -46, -39, -30, -14, 1, 13, 10, 17, 9, 2},
    {47, 59, 62, 63, 45, 24, -12, -26, -40, -35, -22, -18, -16, -19, -11, 1, 8, 8, -8},
    {52, 51, 52, 59, 33, 2, -26, -35, -33, -34, -26, -16, -21, -34, -31, -20, -13, -10, -12},
    {36, 44, 34, 31, 17, -17, -40, -51, -32, -26, -22, -29, -42, -40, -28, -15, -8, -5, -7},
    {31, 31, 25, 17, -9, -32, -48, -45, -20, -10, -9, -34, -47, -39, -23, -7, 7, 10, 5},
    {22, 33, 17, 3, -16, -42, -41, -11, 1, 3, -10, -29, -38, -28, -11, 2, 11, 12, 13},
    {18, 20, 12, 3, -18, -27, -15, 10, 14, -3, -14, -20, -23, -12, 1, 13, 17, 16, 22},
    {12, 14, 4, -9, -13, -18, 4, 32, 1, -9, -11, -8, -10, -8, -1, 6, 11, 22, 36},
    {17, 13, 0, -5, -6, -5, 20, 35, 9, -1, -3, -2, -5, -11, -9, 0, 10, 27, 51},
    {22, 15, 12, 4, -8, 4, 16, 32, 9, 1, -4, -7, -10, -13, -8, -2, 5, 22, 46},
    {18, 24, 21, 6, -6, -2, 15, 23, 8, -1, -7, -10, -12, -12, -12, -7, 1, 6, 21},
    {25, 27, 20, 10, 3, 3, 13, 14, 6, -2, -8, -10, -10, -15, -17, -16, -18, -18, -15},
    {16, 17, 22, 24, 21, 20, 20, 10, -2, -10, -16, -22, -23, -26, -30, -32, -37, -43, -45},
    {16, 12, 6, 2, 4, 5, 4, 1, -6, -16, -25, -31, -38, -44, -49, -55, -61, -60, -61},
    {-4, -8, -12, -16, -19, -21, -23, -24, -26, -26, -29, -38, -38, -42, -48, -52, -55, -54, -53},
};
} // namespace

// Example for 45 N, 5 E: u = 3.5 gives row 3 and w = 0.5, al = 0.5 gives column 0 and t = 0.5. Row
// 3 yields (47 + 48) / 2 = 47.5, row 4 yields (52 + 48) / 2 = 50, and the result is 48.75 m.
double GeoidSeparation(const TPuntoCoord& punto) {
    double phi = punto.Latitud(), lam = punto.Longitud();
    if (lam > 180)
        lam = 179.9999;
    else if (lam < -180)
        lam = -179.9999;
    // Latitudes outside the grid take the value of its edge row, moved just inside so that the
    // cell below stays within the table.
    if (phi > 80)
        phi = 79.9999;
    else if (phi < -80)
        phi = -79.9999;
    // Longitude 0 falls to the western table, which makes no difference because column 0 is the
    // same in both.
    const int8_t(*tabla)[kColumnasGeoide] = lam > 0 ? kGeoideEste : kGeoideOeste;
    double al = std::fabs(lam) / 10.0;
    int c = static_cast<int>(al);
    double t = al - c;
    double u = (80.0 - phi) / 10.0;
    int r = static_cast<int>(std::floor(u));
    double w = u - r;
    // Cells beyond the table carry weight 0 and are not read.
    auto valor = [&](int fila, int col) -> double {
        if (fila < 0 || fila >= kFilasGeoide || col < 0 || col >= kColumnasGeoide) return 0.0;
        return tabla[fila][col];
    };
    // At exactly 180 degrees c is 18 and t is 0, so the missing column 19 is not asked for. The
    // test on w does the same for row 17 at 80 S.
    auto fila_interp = [&](int fila) { return valor(fila, c) * (1 - t) + (t != 0 ? valor(fila, c + 1) * t : 0.0); };
    double v0 = fila_interp(r);
    double v1 = w != 0 ? fila_interp(r + 1) : 0.0;
    return v0 * (1 - w) + v1 * w;
}
