// The tiled raster set (map_tiles.h): its description, its naming rule and the listing of its tile files.
//
// Description (XML; the root's tag name is not compared):
//   root attributes   "pixelstotx", "pixelstoty" (full-resolution size; the height's magnitude sizes the
//                     levels), "preferent_layer" (only above 0)
//   "level" children  one per resolution level, in file order; the first must have "nlevel" 0:
//                     "nlevel" (pixels shifted right by it), "filetilex"/"filetiley" (tile file size; 0:
//                     one tile for the level), "tilex"/"tiley" (cell size), "filename" (the tile-name
//                     pattern, relative to the description), "txyorder" (2: row value first), "tx0"/"ty0"
//                     (values of column and row 0), "dtx"/"dty" (value steps), "matrixEx" (hex presence
//                     bits, bit column + row x columns, least significant bit of each byte first)
//
// A pattern comes from the file and is never handed to printf: it must hold exactly two integer
// conversions ("%d" or "%0Nd", "%Nd"), "%%" for a percent sign and nothing else after "%"; the names are
// built here. Tile names are parsed back only for the zero-padded form "%0Nd".

#include "maps/map_tiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/ini_file.h"
#include "base/progress_monitor.h"
#include "base/xml.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "settings/config_directorios.h"

namespace {

// The widest zero padding a tile number may ask.
constexpr int kAnchoMaximo = 9;
// A level whose cells or tiles are narrower than this serves every zoom.
constexpr int kLadoMinimoRatio = 32;
constexpr int kRatioSinLimite = 9999;
// The deepest sub-folder walk while looking for a tile file.
constexpr int kProfundidadBusqueda = 16;

bool IgualSinCaso(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
        if (!a[i]) return true;
    }
    return true;
}

// One integer conversion of a pattern: where it starts, how long it is, its width and zero padding.
struct TConversion {
    size_t inicio = 0;
    size_t largo = 0;
    int ancho = 0;
    bool ceros = false;
};

// The two integer conversions of a pattern; false when it holds any other conversion or not two.
bool Conversiones(const char* patron, TConversion c[2]) {
    int n = 0;
    for (size_t i = 0; patron[i]; ++i) {
        if (patron[i] != '%') continue;
        if (patron[i + 1] == '%') {
            ++i;
            continue;
        }
        TConversion conv;
        conv.inicio = i;
        size_t j = i + 1;
        if (patron[j] == '0') {
            conv.ceros = true;
            ++j;
        }
        while (std::isdigit(static_cast<unsigned char>(patron[j]))) {
            conv.ancho = conv.ancho * 10 + (patron[j] - '0');
            if (conv.ancho > kAnchoMaximo) return false;
            ++j;
        }
        if (patron[j] != 'd' && patron[j] != 'i') return false;
        conv.largo = j + 1 - i;
        if (n == 2) return false;
        c[n++] = conv;
        i = j;
    }
    return n == 2;
}

// The pattern with its two conversions replaced by the values.
DString Formatea(const char* patron, int a, int b) {
    TConversion c[2];
    if (!Conversiones(patron, c)) return DString("");
    std::string out;
    const int valores[2] = {a, b};
    size_t k = 0;
    for (size_t i = 0; patron[i];) {
        if (k < 2 && i == c[k].inicio) {
            char buf[32];
            std::snprintf(buf, sizeof buf, c[k].ceros ? "%0*d" : "%*d", c[k].ancho, valores[k]);
            out += buf;
            i += c[k].largo;
            ++k;
        } else if (patron[i] == '%' && patron[i + 1] == '%') {
            out += '%';
            i += 2;
        } else {
            out += patron[i++];
        }
    }
    return DString(out.c_str());
}

// A glob over one file name: "*" any run, "?" one character; letter case ignored.
bool Coincide(const char* patron, const char* nombre) {
    if (!*patron) return !*nombre;
    if (*patron == '*') return Coincide(patron + 1, nombre) || (*nombre && Coincide(patron, nombre + 1));
    if (!*nombre) return false;
    if (*patron != '?' &&
        std::tolower(static_cast<unsigned char>(*patron)) != std::tolower(static_cast<unsigned char>(*nombre)))
        return false;
    return Coincide(patron + 1, nombre + 1);
}

bool TieneComodines(const char* s) {
    return std::strpbrk(s, "*?") != nullptr;
}

DString SinSeparadorFinal(const DString& carpeta) {
    std::string s = carpeta.c_str();
    while (s.size() > 1 && TStringNomFitx::EsSeparador(s.back()))
        s.pop_back();
    return DString(s.c_str());
}

// The configured map folder holding the path and the path relative to it; false when none holds it.
bool CarpetaMapas(const char* ruta, int& indice, std::string& relativa) {
    TFolderListConfig& mapas = Config().Maps2;
    mapas.Parse(false);
    for (int i = 0; i < mapas.Numero(); ++i) {
        const std::string c = SinSeparadorFinal(mapas.Carpeta(i)).c_str();
        if (c.empty() || std::strlen(ruta) <= c.size()) continue;
        if (!IgualSinCaso(ruta, c.c_str(), c.size()) || !TStringNomFitx::EsSeparador(ruta[c.size()])) continue;
        indice = i;
        relativa = ruta + c.size() + 1;
        return true;
    }
    return false;
}

bool BuscaEnSubcarpetas(const std::string& carpeta, const char* nombre, TStringNomFitx& ruta, int profundidad) {
    if (profundidad > kProfundidadBusqueda) return false;
    std::vector<std::string> subcarpetas;
    orvan_platform::ListFolder(carpeta.c_str(), [&](const char* n, bool es_carpeta, int64_t) {
        if (es_carpeta) subcarpetas.emplace_back(n);
    });
    for (const std::string& s : subcarpetas) {
        TStringNomFitx candidata;
        candidata.Set_Path_y_Fitx((carpeta + "/" + s).c_str(), nombre);
        if (orvan_platform::IsRegularFile(candidata.c_str())) {
            ruta = candidata;
            return true;
        }
        if (BuscaEnSubcarpetas(carpeta + "/" + s, nombre, ruta, profundidad + 1)) return true;
    }
    return false;
}

// The pattern's file name up to its first "%".
std::string PrefijoPatron(const TStringNomFitx& ruta) {
    std::string n = ruta.nom_fitx_ext();
    const size_t p = n.find('%');
    return p == std::string::npos ? n : n.substr(0, p);
}

struct TRecorrido {
    std::vector<std::string> prefijos;
    std::string extension;
    std::vector<DString>* lista;
    size_t limite;
    bool rutas_completas;
    TMonitorProc* monitor;
};

// Walks one folder; false when the monitor asked to stop.
bool Recorre(const std::string& carpeta, TRecorrido& r, int profundidad) {
    if (profundidad > kProfundidadBusqueda) return true;
    struct TEntrada {
        std::string nombre;
        bool carpeta;
    };
    std::vector<TEntrada> entradas;
    orvan_platform::ListFolder(carpeta.c_str(), [&](const char* n, bool es_carpeta, int64_t) {
        entradas.push_back({n, es_carpeta});
    });
    for (const TEntrada& e : entradas) {
        if (r.lista->size() >= r.limite) break;
        if (e.carpeta) {
            if (!Recorre(carpeta + "/" + e.nombre, r, profundidad + 1)) return false;
        } else {
            TStringNomFitx f(e.nombre.c_str());
            if (IgualSinCaso(f.extension(), r.extension.c_str(), r.extension.size() + 1)) {
                for (const std::string& p : r.prefijos)
                    if (IgualSinCaso(e.nombre.c_str(), p.c_str(), p.size())) {
                        if (r.rutas_completas)
                            r.lista->emplace_back((carpeta + "/" + e.nombre).c_str());
                        else
                            r.lista->push_back(f.nom_fitx_sinext());
                        break;
                    }
            }
        }
        if (r.monitor && !r.monitor->Incre(1)) return false;
    }
    return true;
}

} // namespace

// ---- TRasterFileTiles ----

void TRasterFileTiles::Vacia() {
    columnas = filas = 0;
}

bool TRasterFileTiles::Lee(const TItemXML& n, const TStringNomFitx& fichero, DString& error) {
    nivel = n.Atributo("nlevel").atoi();
    ancho_fichero = n.Atributo("filetilex").atoi();
    alto_fichero = n.Atributo("filetiley").atoi();
    ancho_celda = n.Atributo("tilex").atoi();
    alto_celda = n.Atributo("tiley").atoi();
    patron = n.Atributo("filename").c_str();
    orden = n.Atributo("txyorder").atoi();
    primero_x = n.Atributo("tx0").atoi();
    primero_y = n.Atributo("ty0").atoi();
    paso_x = n.Atributo("dtx").atoi();
    paso_y = n.Atributo("dty").atoi();
    // A presence text that is not hexadecimal is dropped: every tile then counts as existing.
    if (!BitArray_FromHex(presencia, n.Atributo("matrixEx").c_str())) presencia = BitArray();
    if (nivel < 0 || nivel > 31) {
        error = TRasterFileTilesMultLayer::kErrorNivel0;
        return false;
    }
    TConversion c[2];
    if (!Conversiones(patron.c_str(), c)) {
        error = "Tile file name pattern without two integer numbers: ";
        error << patron.c_str();
        return false;
    }
    descripcion = fichero;
    ruta_patron = TStringNomFitx(patron.c_str());
    ruta_patron.Set_Path_del_Fitx(descripcion);
    limite_ratio = (ancho_celda < kLadoMinimoRatio || ancho_fichero < kLadoMinimoRatio) ? kRatioSinLimite
                                                                                        : ancho_fichero / ancho_celda;
    return true;
}

void TRasterFileTiles::Dimensiona(int w, int h) {
    if (ancho_fichero == 0) ancho_fichero = w;
    if (alto_fichero == 0) alto_fichero = h;
    if (ancho_fichero > 0 && alto_fichero > 0) {
        columnas = std::max(0, w / ancho_fichero);
        filas = std::max(0, h / alto_fichero);
    } else {
        columnas = filas = 1;
    }
    if (presencia.bitCount > 0 && int64_t(presencia.bitCount) < int64_t(columnas) * filas) presencia = BitArray();
}

void TRasterFileTiles::Celda_de_Punto(int x, int y, int& columna, int& fila, bool sin_desplazar) const {
    const int s = sin_desplazar ? 0 : std::min(nivel, 31);
    columna = ancho_fichero > 0 ? (x >> s) / ancho_fichero : 0;
    fila = alto_fichero > 0 ? (y >> s) / alto_fichero : 0;
}

bool TRasterFileTiles::Existe_Tile(int columna, int fila) const {
    if (columna < 0 || fila < 0 || columna >= columnas || fila >= filas) return false;
    if (presencia.bitCount <= 0) return true;
    const int64_t bit = int64_t(columna) + int64_t(fila) * columnas;
    return bit < presencia.bitCount && presencia.Get(int32_t(bit));
}

bool TRasterFileTiles::Nombre_Tile(DString& nombre, int columna, int fila, bool comprobar) const {
    if (comprobar && !Existe_Tile(columna, fila)) return false;
    const int x = primero_x + columna * paso_x;
    const int y = primero_y + fila * paso_y;
    // Only the pattern as written is formatted: the description's folder may hold a "%" of its own.
    TStringNomFitx ruta(orden == 2 ? Formatea(patron.c_str(), y, x).c_str() : Formatea(patron.c_str(), x, y).c_str());
    ruta.Set_Path_del_Fitx(descripcion);
    nombre = ruta.c_str();
    if (!comprobar) return true;
    if (!Busca_Fichero_Carpetas(ruta)) return false;
    nombre = ruta.c_str();
    return true;
}

bool TRasterFileTiles::Tile_de_Nombre(const char* nombre_in, int& columna, int& fila, TRectIGd& rect) const {
    TStringNomFitx nombre(nombre_in ? nombre_in : "");
    const std::string n = nombre.Path_Absoluto() ? nombre.nom_fitx_ext() : nombre.c_str();
    const std::string p = TStringNomFitx(ruta_patron.nom_fitx_ext()).nom_fitx_sinext().c_str();
    // Only the zero-padded form "%0Nd" can be read back at a fixed position.
    const size_t p1 = p.find("%0");
    if (p1 == std::string::npos || p1 + 3 >= p.size() || !std::isdigit(static_cast<unsigned char>(p[p1 + 2])) ||
        p[p1 + 3] != 'd')
        return false;
    const size_t p2 = p.find("%0", p1 + 4);
    if (p2 == std::string::npos || p2 + 3 >= p.size() || !std::isdigit(static_cast<unsigned char>(p[p2 + 2])) ||
        p[p2 + 3] != 'd')
        return false;
    const size_t n1 = size_t(p[p1 + 2] - '0');
    const size_t m = size_t(p[p2 + 2] - '0');
    const size_t q2 = p2 + n1 - 4;
    if (n1 == 0 || m == 0 || n.size() < p1 + n1 || n.size() < q2 + m) return false;
    if (!IgualSinCaso(n.c_str(), p.c_str(), p1)) return false;
    auto numero = [&](size_t en, size_t largo, int& valor) {
        valor = 0;
        for (size_t i = 0; i < largo; ++i) {
            const char ch = n[en + i];
            if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
            valor = valor * 10 + (ch - '0');
        }
        return true;
    };
    int a = 0, b = 0;
    if (!numero(p1, n1, a) || !numero(q2, m, b)) return false;
    if (orden == 2) std::swap(a, b);
    // Steps of 0 would give every tile of a row or column the same name: such names stand for no tile.
    if (paso_x == 0 || paso_y == 0) return false;
    columna = (a - primero_x) / paso_x;
    fila = (b - primero_y) / paso_y;
    rect.x1 = double(columna) * ancho_fichero;
    rect.x2 = rect.x1 + ancho_fichero;
    rect.y1 = double(fila) * alto_fichero;
    rect.y2 = rect.y1 + alto_fichero;
    return true;
}

bool TRasterFileTiles::Busca_Fichero(TStringNomFitx& ruta) {
    const std::string carpeta = SinSeparadorFinal(ruta.npath()).c_str();
    const std::string nombre = ruta.nom_fitx_ext();
    if (TieneComodines(nombre.c_str())) {
        std::string hallado;
        orvan_platform::ListFolderFiles(carpeta.c_str(), [&](const char* n) {
            if (hallado.empty() && Coincide(nombre.c_str(), n)) hallado = n;
        });
        if (hallado.empty()) return false;
        ruta.Set_Path_y_Fitx(carpeta.c_str(), hallado.c_str());
        return true;
    }
    if (orvan_platform::IsRegularFile(ruta.c_str())) return true;
    return BuscaEnSubcarpetas(carpeta, nombre.c_str(), ruta, 0);
}

bool TRasterFileTiles::Busca_Fichero_Carpetas(TStringNomFitx& ruta) {
    if (Busca_Fichero(ruta)) return true;
    int propia = -1;
    std::string relativa;
    if (!CarpetaMapas(ruta.c_str(), propia, relativa)) return false;
    TFolderListConfig& mapas = Config().Maps2;
    for (int i = 0; i < mapas.Numero(); ++i) {
        if (i == propia) continue;
        TStringNomFitx otra;
        otra.Set_Path_y_Fitx(SinSeparadorFinal(mapas.Carpeta(i)).c_str(), relativa.c_str());
        if (Busca_Fichero(otra)) {
            ruta = otra;
            return true;
        }
    }
    return false;
}

// ---- TRasterFileTilesMultLayer ----

TRasterFileTilesMultLayer::TRasterFileTilesMultLayer() {
    bits = 16;
    ancho_celda = alto_celda = 0;
    // Missing tiles of a set are normal (areas nobody drew): no error picture stands in for them.
    opciones_pintor[0] = false;
}

TRasterFileTilesMultLayer::~TRasterFileTilesMultLayer() {
    niveles.Vacia();
}

void TRasterFileTilesMultLayer::Cierra() {
    niveles.Vacia();
}

bool TRasterFileTilesMultLayer::GetPaginacion(TPaginacionRaster& out) {
    out = TPaginacionRaster();
    // A description without "tilex" and "tiley" is cut at its tile files.
    out.anchoCelda = ancho_celda > 0 ? ancho_celda : ancho_fichero;
    out.altoCelda = alto_celda > 0 ? alto_celda : alto_fichero;
    out.niveles = niveles.Count();
    return out.anchoCelda > 0 && out.altoCelda > 0;
}

TPointIG TRasterFileTilesMultLayer::GetCellSize(bool fichero) {
    if (niveles.Count() == 0) return TPointIG(0, 0);
    if (fichero) return TPointIG(ancho_fichero, alto_fichero);
    return TPointIG(ancho_celda > 0 ? ancho_celda : ancho_fichero, alto_celda > 0 ? alto_celda : alto_fichero);
}

TPointIG TRasterFileTilesMultLayer::GetCellGrid(bool primero) {
    if (niveles.Count() == 0) return TPointIG(0, 0);
    if (primero) return TPointIG(columnas, filas);
    const TPointIG celda = GetCellSize(false);
    if (celda.x < 1 || celda.y < 1) return TPointIG(0, 0);
    return TPointIG(columnas * (ancho_fichero / celda.x), filas * (alto_fichero / celda.y));
}

bool TRasterFileTilesMultLayer::Abre(const TStringNomFitx& name, DString& error, int, const char*, TMonitorProc*) {
    if (niveles.Count() > 0) return true;
    Cierra();
    TItemXML raiz("OrvandalRasterTiled");
    TParserXML parser;
    if (!parser.Lee_Fichero(name, raiz, &error)) return false;
    return Lee(raiz, name, error);
}

bool TRasterFileTilesMultLayer::Lee(const TItemXML& raiz, const TStringNomFitx& fichero, DString& error) {
    niveles.Vacia();
    ancho = raiz.Atributo("pixelstotx").atoi();
    alto = raiz.Atributo("pixelstoty").atoi();
    const int preferente = raiz.Atributo("preferent_layer").atoi();
    if (preferente > 0) capa_preferente = preferente;
    for (int i = 0; i < raiz.Numero_Items(); ++i) {
        const TItemXML& hijo = raiz.Item(i + (raiz.items ? raiz.items->Base() : 0));
        if (hijo.de_atributo || hijo.nom != "level") continue;
        auto nivel = std::make_unique<TRasterFileTiles>();
        if (!nivel->Lee(hijo, fichero, error)) {
            niveles.Vacia();
            return false;
        }
        niveles.Inserta(nivel.release());
    }
    if (niveles.Count() == 0) return false;
    const int base = niveles.Base();
    if (niveles[base]->nivel != 0) {
        error = kErrorNivel0;
        niveles.Vacia();
        return false;
    }
    // The halving follows the list position, not the level number.
    int w = ancho, h = std::abs(alto);
    for (int i = 0; i < niveles.Count(); ++i) {
        niveles[base + i]->Dimensiona(w, h);
        w >>= 1;
        h >>= 1;
    }
    const TRasterFileTiles& primero = *niveles[base];
    ancho_celda = primero.ancho_celda;
    alto_celda = primero.alto_celda;
    ancho_fichero = primero.ancho_fichero;
    alto_fichero = primero.alto_fichero;
    columnas = primero.columnas;
    filas = primero.filas;
    for (int i = 1; i < niveles.Count(); ++i) {
        TRasterFileTiles& k = *niveles[base + i];
        if (k.ancho_fichero == 0) {
            k.ancho_fichero = ancho >> k.nivel;
            k.alto_fichero = alto >> k.nivel;
        }
        k.ancho_celda = primero.ancho_celda;
        k.alto_celda = primero.alto_celda;
    }
    return true;
}

bool TRasterFileTilesMultLayer::Tile_de_Nombre(const char* nombre, int& columna, int& fila, TRectIGd& rect) const {
    for (int i = 0; i < niveles.Count(); ++i) {
        if (!niveles[niveles.Base() + i]->Tile_de_Nombre(nombre, columna, fila, rect)) continue;
        const double f = double(int64_t(1) << std::min(i, 31));
        rect.x1 *= f;
        rect.x2 *= f;
        rect.y1 *= f;
        rect.y2 *= f;
        return true;
    }
    return false;
}

DString TRasterFileTilesMultLayer::Patron_Nivel0() const {
    return niveles.Count() > 0 ? niveles[niveles.Base()]->patron : DString("");
}

bool TRasterFileTilesMultLayer::Nombre_Tile(int x, int y, int posicion, DString& nombre, bool comprobar, int& columna,
                                            int& fila) const {
    if (posicion < 0 || posicion >= niveles.Count()) return false;
    const TRasterFileTiles& n = *niveles[niveles.Base() + posicion];
    n.Celda_de_Punto(x, y, columna, fila, false);
    return n.Nombre_Tile(nombre, columna, fila, comprobar);
}

bool TRasterFileTilesMultLayer::Lista_Ficheros(std::vector<DString>& lista, bool rutas_completas,
                                               TMonitorProc* monitor) const {
    if (niveles.Count() == 0) return true;
    const TRasterFileTiles& primero = *niveles[niveles.Base()];
    TRecorrido r;
    for (int i = 0; i < niveles.Count(); ++i)
        r.prefijos.push_back(PrefijoPatron(niveles[niveles.Base() + i]->ruta_patron));
    r.extension = primero.ruta_patron.extension();
    r.lista = &lista;
    r.limite = lista.size() + kMaxFicherosLista;
    r.rutas_completas = rutas_completas;
    r.monitor = monitor;
    TMonitorProc::Start(monitor, kMaxFicherosLista);
    const std::string carpeta = SinSeparadorFinal(primero.ruta_patron.npath()).c_str();
    bool seguir = Recorre(carpeta, r, 0);
    int propia = -1;
    std::string relativa;
    if (seguir && CarpetaMapas(carpeta.c_str(), propia, relativa)) {
        TFolderListConfig& mapas = Config().Maps2;
        for (int i = 0; seguir && i < mapas.Numero(); ++i) {
            if (i == propia) continue;
            r.limite = lista.size() + kMaxFicherosLista;
            seguir = Recorre(std::string(SinSeparadorFinal(mapas.Carpeta(i)).c_str()) + "/" + relativa, r, 0);
        }
    }
    std::sort(lista.begin(), lista.end(),
              [](const DString& a, const DString& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
    return seguir;
}
