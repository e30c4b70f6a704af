// The map index's entries and look-ups (map_index.h): sorted insertion, searches by file and image, the
// maps and elevation files at a place, the best map and elevation file for a place, and the countries.
#include "maps/map_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "maps/map_memory_budget.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_selection.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

namespace {

// Metres of one degree of latitude (mean sphere), for the cell sizes of grids in degrees.
constexpr double kMetrosPorGrado = 111319.49;
// The reference cell size the choice of an elevation file starts from, and its two ratios.
constexpr double kCeldaReferencia = 5000.0;
// A cell below this share of the best one so far counts as clearly finer and wins whatever the
// file size: against 100 m, anything under 90 m.
constexpr double kRazonMejor = 0.9;
// Up to this ratio two cells count as alike and the smaller file wins: against 100 m, a 105 m grid
// is taken if it has less data.
constexpr double kRazonParecida = 1.1;
// Cell sizes at or below this count as unknown.
constexpr double kCeldaMinima = 0.0001;

// One reader for the whole program, null until SetLectorCabeceraDem is called. It has no lock of
// its own.
TLectorCabeceraDem g_lector_dem = nullptr;

// Upper-cased, accents simplified, for the name filters.
std::string Normaliza(const char* s) {
    // A null text is handled as an empty one.
    DString d(s ? s : "");
    d.SimplificaAcentosEnyesEtc();
    d.A_Mayusculas();
    return d.c_str();
}

// Substring test with both sides normalised, so the filter "leon" finds "León_1.map". A null or
// empty filter lets every name through.
bool PasaFiltro(const char* nombre, const char* filtro) {
    if (filtro == nullptr || *filtro == 0) return true;
    return Normaliza(nombre).find(Normaliza(filtro)) != std::string::npos;
}

// Less-than of two map entries: file name with extension, then full path (plain string order).
bool MenorMapa(const TChartIndex& a, const TChartIndex& b) {
    const int c = std::strcmp(a.StrForComparations(), b.StrForComparations());
    if (c != 0) return c < 0;
    // The full path breaks ties, so files of the same name in different folders still have a fixed
    // order.
    return std::strcmp(a.Nombre().c_str(), b.Nombre().c_str()) < 0;
}

} // namespace

void SetLectorCabeceraDem(TLectorCabeceraDem lector) {
    g_lector_dem = lector;
}

TLectorCabeceraDem LectorCabeceraDem() {
    return g_lector_dem;
}

// ---- TChartIndex ----

TChartIndex::TChartIndex(TElementoGPS* padre) : TMapa(padre) {
    PonFlag(kFlagVisible, false);
}

// Sets the name and the copy of its file part together, so that the two agree.
void TChartIndex::PonFichero(const TStringNomFitx& fichero) {
    SetNombre(fichero);
    nombre_ext_ = fichero.nom_fitx_ext();
}

void TChartIndex::Hint_Elemento(THintElementoParams& params) {
    params.texto = Nombre().nom_fitx_sinext();
}

// An index entry draws just its border, since the map itself is a separate element held in
// cargado. Without a selection the border gets flags 0.
void TChartIndex::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* /*sub*/, TTElementoGPS_Sels* sels) {
    Pinta_Borde(dc, sels ? sels->flags : 0u);
}

// Opens the map as an element of its own and remembers it in cargado. If it is already open, a
// warning is logged, nothing is opened again and the result is still true. Without a data set, or
// when opening fails, the result is false.
bool TChartIndex::Load() {
    if (cargado != nullptr) {
        Warning_Orvandal(24004, "TChartIndex::Load elemL!=NULL", 0);
    } else if (TDatos_Orvandal* datos = TDatos_Orvandal::Instancia()) {
        DString error;
        cargado = datos->Abrir_Archivo_Chart(Nombre(), error, 0, "/norecent");
    }
    // The entry stays hidden whether or not the map could be opened.
    PonFlag(kFlagVisible, false);
    return cargado != nullptr;
}

// Passes the request on to the opened map. With nothing open it logs a warning and still returns
// true.
bool TChartIndex::UnLoad() {
    if (cargado == nullptr) {
        Warning_Orvandal(24004, "TChartIndex::UpLoad elemL==NULL", 0);
        PonFlag(kFlagVisible, false);
        return true;
    }
    // cargado is not cleared here; DesvinculaLink does that when it is called for the opened
    // element.
    cargado->UnLoad();
    return true;
}

// Forgets the opened map when it is unlinked. Otherwise Load would go on finding cargado set and
// would not open the file again.
void TChartIndex::DesvinculaLink(TElementoGPS* otro, bool /*mismo*/) {
    if (otro == cargado) cargado = nullptr;
}

namespace {

// Language text ("Mapas" section) of the opening command's label.
constexpr int kTextoAbreMapa = 104;

// Menu shared by map and elevation entries. The flags are tested in order: a minimal menu adds
// nothing, a list menu gets the delete command (preceded by the show and reload commands if it is
// also reduced), and the rest get the open command, labelled with the quoted file name.
void MenuEntrada(const TStringNomFitx& fichero, TVectorComandas& comandas, EFlagsContextMenuElemGPS flags) {
    if (flags & MENU_MINIMO) return;
    if (flags & MENU_EN_LISTA) {
        if (flags & MENU_REDUCIDO) comandas << COMANDA_MOSTRAR_MAPAS_CONMUTA << COMANDA_RECARGAR_MAPAS;
        comandas << COMANDA_BORRAR_FICHERO;
        return;
    }
    DString etiqueta(IdiomaGPS().mapas[kTextoAbreMapa].c_str());
    etiqueta << ": \"" << fichero.nom_fitx_ext() << "\"";
    comandas.Anyade_Comanda(COMANDA_ABRIR_FICHERO_ELEMENTO, false, etiqueta.c_str());
    comandas << COMANDA_RECUADROS_MAPAS;
}

} // namespace

bool TChartIndex::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    MenuEntrada(Nombre(), comandas, flags);
    return true;
}

// ---- TDemIndex ----

TDemIndex::TDemIndex(TElementoGPS* padre) : TElementoGPS(OBJ_MODELO_ELEVACION, padre) {
    PonFlag(kFlagVisible, false);
}

void TDemIndex::Nom__Elemento(DString& texto) const {
    texto = Nombre().nom_fitx_sinext();
}

void TDemIndex::Hint_Elemento(THintElementoParams& params) {
    params.texto = Nombre().nom_fitx_sinext();
}

// Works as TChartIndex::Load does: an already open file gives a warning and true, and a failed
// opening leaves cargado null and returns false.
bool TDemIndex::Load() {
    if (cargado != nullptr) {
        Warning_Orvandal(24005, "TDemIndex::Load elemL!=NULL", 0);
    } else if (TDatos_Orvandal* datos = TDatos_Orvandal::Instancia()) {
        DString error;
        cargado = datos->Abrir_Archivo_Chart(Nombre(), error, 0, "/norecent");
    }
    PonFlag(kFlagVisible, false);
    return cargado != nullptr;
}

// Unlike the map entry, this one logs no warning when nothing is open.
bool TDemIndex::UnLoad() {
    if (cargado != nullptr) cargado->UnLoad();
    return true;
}

void TDemIndex::DesvinculaLink(TElementoGPS* otro, bool /*mismo*/) {
    if (otro == cargado) cargado = nullptr;
}

bool TDemIndex::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    MenuEntrada(Nombre(), comandas, flags);
    return true;
}

// False without a header or for an unset place. The limits themselves count as inside.
bool TDemIndex::Contiene(const TPuntoCoord& lugar) const {
    if (!Tiene_Cabecera() || !lugar.Rellenado()) return false;
    const double x = lugar.Longitud(), y = lugar.Latitud();
    // The corners may be stored in either order, hence the min and max on each axis.
    return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

// Mean of cell width and height, in metres for a grid in degrees and in the grid's own units
// otherwise. It is 0 without a header. The steps may be negative, so their absolute values are
// used.
double TDemIndex::TamanyoCelda() const {
    if (!Tiene_Cabecera()) return 0.0;
    // Corners in degrees unless the grid names a projection of its own.
    if (proyeccion.IsEmpty() && std::fabs(x1) <= 360.0 && std::fabs(y1) <= 90.0) {
        // A degree of longitude shrinks with the cosine of the latitude, taken at the middle of
        // the grid. With steps of 0.001 degrees at latitude 60, a cell is about 55.7 m wide and
        // 111.3 m high, which gives 83.5 m.
        const double lat = (y1 + y2) * 0.5 * M_PI / 180.0;
        return (std::fabs(paso_x) * kMetrosPorGrado * std::cos(lat) + std::fabs(paso_y) * kMetrosPorGrado) * 0.5;
    }
    return (std::fabs(paso_x) + std::fabs(paso_y)) * 0.5;
}

double TDemIndex::Celdas_por_Metro() const {
    const double c = TamanyoCelda();
    // An unknown cell size gives 0 instead of a division by zero, and so sorts last in
    // DemsEnPunto.
    return c > kCeldaMinima ? 1.0 / c : 0.0;
}

// ---- TIndiceMapas: lists ----

TIndiceMapas::TIndiceMapas(TElementoGPS* padre) : TElementoGPS(OBJ_SINGLETON, padre) {
    PonIdiomaActual();
}

TIndiceMapas::~TIndiceMapas() = default;

// Keeps the list in MenorMapa order. upper_bound puts an entry equal to existing ones after them.
// There is no locking here, so the lists must be the caller's own or be protected by the caller.
void TIndiceMapas::InsertaMapa(TListas& l, std::shared_ptr<TChartIndex> e) {
    auto at = std::upper_bound(l.mapas.begin(), l.mapas.end(), e,
                               [](const auto& a, const auto& b) { return MenorMapa(*a, *b); });
    l.mapas.insert(at, std::move(e));
}

// Elevation files are ordered by full path alone, and equal paths keep their order of insertion.
void TIndiceMapas::InsertaDem(TListas& l, std::shared_ptr<TDemIndex> e) {
    auto at = std::upper_bound(l.dems.begin(), l.dems.end(), e, [](const auto& a, const auto& b) {
        return std::strcmp(a->Nombre().c_str(), b->Nombre().c_str()) < 0;
    });
    l.dems.insert(at, std::move(e));
}

// Linear search from the end, so of several entries with the same file the last one is found. It
// takes no lock: callers hold cerrojo_ or pass their own copy.
int TIndiceMapas::BuscaMapaEn(const TListas& l, const TStringNomFitx& fichero) {
    for (int i = int(l.mapas.size()) - 1; i >= 0; --i)
        if (l.mapas[size_t(i)]->Nombre() == fichero) return i;
    return -1;
}

int TIndiceMapas::BuscaDemEn(const TListas& l, const TStringNomFitx& fichero) {
    for (int i = int(l.dems.size()) - 1; i >= 0; --i)
        if (l.dems[size_t(i)]->Nombre() == fichero) return i;
    return -1;
}

// Copies the lists but not the map and elevation entries, which are shared pointers. The caller
// can walk the copy without the lock; later insertions and removals do not show in it, while
// changes to an entry do.
TIndiceMapas::TListas TIndiceMapas::Copia() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return listas_;
}

// Replaces all the lists in one step, so a reader sees either the old set or the new one. Do not
// call it with cerrojo_ held, because std::mutex cannot be locked twice by the same thread.
void TIndiceMapas::Cambia(TListas&& nuevas) {
    TListas viejas;
    {
        std::lock_guard<std::mutex> g(cerrojo_);
        viejas = std::move(listas_);
        listas_ = std::move(nuevas);
    }
    // The old entries go outside the lock (a look-up may still hold some).
}

int TIndiceMapas::NumMapas() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return int(listas_.mapas.size());
}

int TIndiceMapas::NumDems() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return int(listas_.dems.size());
}

// Returns null for an index out of range. The shared pointer keeps the entry alive even if the
// lists are replaced afterwards.
std::shared_ptr<TChartIndex> TIndiceMapas::EntradaMapa(int i) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return i >= 0 && size_t(i) < listas_.mapas.size() ? listas_.mapas[size_t(i)] : nullptr;
}

std::shared_ptr<TDemIndex> TIndiceMapas::EntradaDem(int i) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return i >= 0 && size_t(i) < listas_.dems.size() ? listas_.dems[size_t(i)] : nullptr;
}

// EntradaMapa does the locking, so none may be held here. An index out of range gives an empty
// name.
TStringNomFitx TIndiceMapas::FicheroMapa(int i) const {
    auto e = EntradaMapa(i);
    return e ? e->Nombre() : TStringNomFitx();
}

TStringNomFitx TIndiceMapas::FicheroDem(int i) const {
    auto e = EntradaDem(i);
    return e ? e->Nombre() : TStringNomFitx();
}

std::shared_ptr<TChartIndex> TIndiceMapas::BuscaEntrada(const TStringNomFitx& fichero) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    const int i = BuscaMapaEn(listas_, fichero);
    return i >= 0 ? listas_.mapas[size_t(i)] : nullptr;
}

// Finds a map by its image. The stored image may equal the whole path sought or just its file name
// with extension, and the first match in list order wins. Maps without an image are skipped.
std::shared_ptr<TChartIndex> TIndiceMapas::BuscaEntradaImagen(const TStringNomFitx& fichero) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    for (const auto& e : listas_.mapas) {
        if (e->fichero_bitmap.strlen() == 0) continue;
        if (e->fichero_bitmap == fichero || Dstrcmpi(e->fichero_bitmap.c_str(), fichero.nom_fitx_ext()) == 0) return e;
    }
    return nullptr;
}

std::shared_ptr<TDemIndex> TIndiceMapas::BuscaDem(const TStringNomFitx& fichero) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    const int i = BuscaDemEn(listas_, fichero);
    return i >= 0 ? listas_.dems[size_t(i)] : nullptr;
}

// Compares file names without their folders, against both the map file and its image. On a match
// the caller's name is replaced by the map's full one, so an image name comes back as the name of
// its map; without a match it stays unchanged.
bool TIndiceMapas::BuscaFicheroMapaEn(const TListas& l, TStringNomFitx& fichero) {
    if (fichero.strlen() == 0) return false;
    const char* nombre = fichero.nom_fitx_ext();
    for (const auto& e : l.mapas) {
        const TStringNomFitx imagen(e->fichero_bitmap);
        if (Dstrcmpi(e->Nombre().nom_fitx_ext(), nombre) == 0 ||
            (imagen.strlen() > 0 && Dstrcmpi(imagen.nom_fitx_ext(), nombre) == 0)) {
            // nombre was obtained from fichero, so it must not be used after this assignment.
            fichero = e->Nombre();
            return true;
        }
    }
    return false;
}

bool TIndiceMapas::BuscaFicheroMapa(TStringNomFitx& fichero) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return BuscaFicheroMapaEn(listas_, fichero);
}

// Removes a map entry; elevation files are not searched. The work is done on a copy, so the lock
// is not held while the index is saved.
bool TIndiceMapas::QuitaFichero(const TStringNomFitx& fichero) {
    TListas l = Copia();
    const int i = BuscaMapaEn(l, fichero);
    if (i < 0) return false;
    l.mapas.erase(l.mapas.begin() + i);
    // The reduced copy is saved before it replaces the current lists, and only if fichero_valido
    // is set.
    if (fichero_valido) {
        DString error;
        GrabaIndiceDe(l, error);
    }
    Cambia(std::move(l));
    return true;
}

// Maps are searched first, and an elevation file is marked only if no map has that name. The mark
// is set on the shared entry, so copies of the lists taken earlier see it too.
bool TIndiceMapas::MarcaExcluido(const TStringNomFitx& fichero) {
    std::lock_guard<std::mutex> g(cerrojo_);
    if (const int i = BuscaMapaEn(listas_, fichero); i >= 0) {
        listas_.mapas[size_t(i)]->excluido = 1;
        return true;
    }
    if (const int i = BuscaDemEn(listas_, fichero); i >= 0) {
        listas_.dems[size_t(i)]->excluido = 1;
        return true;
    }
    return false;
}

// ---- Places ----

void TIndiceMapas::MapasEnPunto(const TPuntoCoord& lugar, std::vector<std::shared_ptr<TChartIndex>>& lista,
                                bool remotos, const char* filtro, bool todos, const std::vector<int32_t>& bits) const {
    // The tests run on a copy, without the lock. Matches are appended to lista in index order,
    // whatever it already holds, and excluded maps are not left out.
    const TListas l = Copia();
    for (const auto& e : l.mapas) {
        if (!todos && !e->Cubre_Punto(lugar, 0)) continue;
        if (!e->EsDeTipo(bits)) continue;
        if (!remotos && e->remoto) continue;
        if (!PasaFiltro(e->Nombre().nom_fitx_ext(), filtro)) continue;
        lista.push_back(e);
    }
}

void TIndiceMapas::DemsEnPunto(const TPuntoCoord& lugar, std::vector<std::shared_ptr<TDemIndex>>& lista,
                               const char* filtro, bool todos) const {
    const TListas l = Copia();
    std::vector<std::shared_ptr<TDemIndex>> encontrados;
    for (const auto& e : l.dems)
        if ((todos || e->Contiene(lugar)) && PasaFiltro(e->Nombre().nom_fitx_ext(), filtro)) encontrados.push_back(e);
    // Finest cells first. The stable sort keeps files of equal cell size in path order.
    std::stable_sort(encontrados.begin(), encontrados.end(),
                     [](const auto& a, const auto& b) { return a->Celdas_por_Metro() > b->Celdas_por_Metro(); });
    lista.insert(lista.end(), encontrados.begin(), encontrados.end());
}

// Returns the position of the chosen elevation file, or -1. The first one taken must have a cell
// below 4500 (0.9 of 5000), since the size test cannot pass while tamanyo is 0. After 90 m, a 30 m
// grid wins outright (30 < 81), and a 95 m grid wins only with less data (95 < 99).
int TIndiceMapas::MejorDemEnPunto(const TPuntoCoord& lugar, bool sin_excluidos) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    int mejor = -1;
    double celda = kCeldaReferencia;
    int64_t tamanyo = 0;
    for (size_t i = 0; i < listas_.dems.size(); ++i) {
        const TDemIndex& e = *listas_.dems[i];
        if (!e.Contiene(lugar) || (sin_excluidos && e.excluido)) continue;
        const double c = e.TamanyoCelda();
        if (c < kRazonMejor * celda || (c < kRazonParecida * celda && e.Tamanyo_Datos() < tamanyo)) {
            mejor = int(i);
            // The next files are compared with the one just taken, even if its cell is slightly
            // larger than the previous one, so the list order can affect the result.
            celda = c;
            tamanyo = e.Tamanyo_Datos();
        }
    }
    return mejor;
}

namespace {

// Whether a map of the index may be opened with the memory the maps may have.
bool CabeMapa(TMapa& m) {
    // Counts two bytes per pixel: 10000 by 8000 gives 160,000,000 bytes. Widening to 64 bits
    // before multiplying avoids overflow, and negative sizes count as 0.
    const int64_t bytes = int64_t(std::max(0, m.ancho)) * int64_t(std::max(0, m.alto)) * 2;
    // Vector maps and maps without an image skip the memory limit.
    return m.vectorial != nullptr || m.fichero_bitmap.strlen() == 0 || CabeMemoriaMapa(bytes);
}

} // namespace

// Finds the map with the highest resolution value that covers both points. Local maps go first;
// remote ones are tried only if no local map fits and the settings allow loading them. The
// position refers to the lists as copied here, so after a change it may name another entry.
int TIndiceMapas::MejorMapaEntre(const TPuntoCoord& a, const TPuntoCoord& b, bool sin_excluidos) const {
    const TListas l = Copia();
    for (int pasada = 0; pasada < 2; ++pasada) {
        if (pasada == 1 && !bool(Config().AutoLoad_RemoteMaps)) break;
        int mejor = -1;
        float r_mejor = 0.0f;
        for (size_t i = 0; i < l.mapas.size(); ++i) {
            TChartIndex& e = *l.mapas[i];
            if (pasada == 0 && e.remoto) continue;
            if (sin_excluidos && e.excluido) continue;
            if (!e.Cubre_Punto(a, 0) || !e.Cubre_Punto(b, 0) || !CabeMapa(e)) continue;
            const float r = e.Resolucion();
            // The first candidate is taken whatever its resolution; later ones must be strictly
            // better, so a tie keeps the earlier map.
            if (mejor < 0 || r > r_mejor) {
                mejor = int(i);
                r_mejor = r;
            }
        }
        if (mejor >= 0) return mejor;
    }
    return -1;
}

// Same two passes as MejorMapaEntre, but for one place, with a filter by type and a rule that
// compares each map with the wanted resolution.
int TIndiceMapas::MejorMapaEnPunto(const TPuntoCoord& lugar, bool sin_excluidos, double resolucion, int regla,
                                   const std::vector<int32_t>& bits) const {
    const TListas l = Copia();
    for (int pasada = 0; pasada < 2; ++pasada) {
        if (pasada == 1 && !bool(Config().AutoLoad_RemoteMaps)) break;
        int mejor = -1;
        double valor_mejor = 0.0;
        for (size_t i = 0; i < l.mapas.size(); ++i) {
            TChartIndex& e = *l.mapas[i];
            if (pasada == 0 && e.remoto) continue;
            if (sin_excluidos && e.excluido) continue;
            // An unset place rules nothing out: all maps then compete on the other tests.
            if (lugar.Rellenado() && !e.Cubre_Punto(lugar, 0)) continue;
            if (!e.EsDeTipo(bits) || !CabeMapa(e)) continue;
            // Rule 6 weighs maps without data at the place down; only plug-in maps can lack it, and they
            // answer through their plug-in, which is asked when they are opened.
            const double r = e.Resolucion();
            double valor = r;
            bool toma = false;
            switch (regla) {
            case kReglaCercana:
                valor = std::fabs(resolucion - r);
                toma = mejor < 0 || valor < valor_mejor;
                break;
            case kReglaMasDetallada:
                // Takes the nearest resolution above the wanted one. For 1.0, maps of 1.5 and 3.0
                // give 0.4999 and 1.9999, so 1.5 wins; a map of exactly 1.0 gives -0.0001 and is
                // refused.
                valor = r - resolucion - 0.0001;
                toma = valor > 0 && (mejor < 0 || valor < valor_mejor);
                break;
            case kReglaMenosDetallada:
                // Takes the nearest resolution below the wanted one, by a margin of more than
                // 0.06001. For 1.0, a map of 0.95 is refused and one of 0.5 gives 0.43999.
                valor = resolucion - r - 0.06001;
                toma = valor > 0 && (mejor < 0 || valor < valor_mejor);
                break;
            default:
                // The other rules take the highest resolution. valor_mejor starts at 0, so a map
                // with resolution 0 is not chosen.
                toma = r > valor_mejor;
                break;
            }
            if (toma) {
                mejor = int(i);
                valor_mejor = valor;
            }
        }
        if (mejor >= 0) return mejor;
    }
    return -1;
}

// ---- Countries ----

bool TIndiceMapas::FicheroDePais(const char* texto, TStringNomFitx& fichero) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    DString buscado(texto ? texto : "");
    buscado.A_Mayusculas();
    for (const TPaisIndice& p : listas_.paises) {
        DString a(p.nombre), b(p.nombre2);
        a.A_Mayusculas();
        b.A_Mayusculas();
        if (a == buscado || b == buscado) {
            fichero = p.fichero;
            return true;
        }
    }
    return false;
}

// Both keys must match in the same entry.
bool TIndiceMapas::FicheroDeClaves(int32_t clave1, int32_t clave2, TStringNomFitx& fichero) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    for (const TPaisIndice& p : listas_.paises)
        if (p.clave1 == clave1 && p.clave2 == clave2) {
            fichero = p.fichero;
            return true;
        }
    return false;
}

// The set sorts the names and drops repeats, so several entries sharing nombre2 give one line. The
// names are appended to lista after the lock is released.
void TIndiceMapas::ListaPaises(std::vector<DString>& lista) const {
    std::set<std::string> nombres;
    {
        std::lock_guard<std::mutex> g(cerrojo_);
        for (const TPaisIndice& p : listas_.paises)
            nombres.insert(p.nombre2.c_str());
    }
    for (const std::string& n : nombres)
        lista.emplace_back(n.c_str());
}

std::vector<TPaisIndice> TIndiceMapas::Paises() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return listas_.paises;
}

// An estimate: texts and images are not counted. Two elevation entries and no maps give 608 bytes;
// a map with 100 border points adds 1600 for them, besides its calibration points and the entry
// itself.
int64_t TIndiceMapas::MemoriaUsadaBytes() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    // A fixed cost per elevation entry; map entries by their headers.
    int64_t total = int64_t(listas_.dems.size()) * 304;
    for (const auto& e : listas_.mapas)
        total += int64_t(sizeof(TChartIndex)) + int64_t(e->puntos.size() * sizeof(TPuntoCalibracion)) +
                 int64_t(e->borde_coords.puntos.size()) * 16;
    return total;
}

// ---- Element operations ----

void TIndiceMapas::Vacia() {
    Cambia(TListas());
    hay_routing = 1;
    escaneo_lista = 0;
}

void TIndiceMapas::Cambia_Datums_Todo(int desde, int hasta) {
    // The entries are shared with the index, so changing them through the copy changes the index
    // too, without holding the lock meanwhile.
    const TListas l = Copia();
    for (const auto& e : l.mapas)
        e->Cambia_Datums_Todo(desde, hasta);
    for (const auto& e : l.dems)
        e->Cambia_Datums_Todo(desde, hasta);
}

// Compares addresses only and never reads through elemento.
bool TIndiceMapas::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    std::lock_guard<std::mutex> g(cerrojo_);
    for (const auto& e : listas_.mapas)
        if (e.get() == elemento) return true;
    for (const auto& e : listas_.dems)
        if (e.get() == elemento) return true;
    return false;
}

bool TIndiceMapas::Saca_Hijo(TElementoGPS* hijo) {
    return Busca_Elemento_GPS(hijo);
}
