// The symbol cache: entries by file key or registered name under one lock; the symbol index of the
// packs under another (taken first when both are needed); the remembered fixed pictures.
#include "graphics/symbol_cache.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/folder_iterator.h"
#include "base/known_folders.h"
#include "base/memory_file.h"
#include "base/program_log.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "platform/file_system.h"
#include "graphics/dib.h"
#include "graphics/image_mask.h"
#include "graphics/line_styles.h"
#include "graphics/raster_map_services.h"

namespace {

constexpr const char* kPackPorDefecto = "orvandal.zip";
// The largest icon a qbmp strip may describe, in either direction.
constexpr int kLadoIconoMax = 1024;

struct TElemDibCache {
    TStringNomFitx clave; // file path without extension, or the registered name
    DString nombre;       // file name without folder and extension, or the registered name
    std::unique_ptr<TDibIG> imagen;
    bool cargada = false;
    bool mascara = false; // already converted to pure alpha
};

// One symbol of the index. Names and packs compare in upper case; the file's own spelling is kept
// to open it on a file system that minds letter case.
struct TIndexBMP {
    DString nombre;  // file name without extension, upper case
    DString pack;    // pack file or folder name with extension, upper case
    DString packZip; // the same with the extension "zip", as the chosen pack is named
    DString fichero; // the pack as named in the symbols folder
    DString miembro; // the symbol's file inside the pack (with extension), or the strip's word
};

struct TAlmacen {
    std::mutex cerrojo; // the entries, their key index and the error text
    std::vector<std::unique_ptr<TElemDibCache>> entradas;
    // The first entry of each key, by the key's comparison form (FormaClave): a pack of hundreds of
    // icons is cut and looked up without walking the entries.
    std::unordered_map<std::string, TElemDibCache*> porClave;
    DString error;
    std::vector<TStringNomFitx> tirasLeidas; // qbmp strips LoadSymbolPack has read

    std::mutex cerrojoIndice; // the index and the last symbol request; taken before cerrojo
    std::vector<TIndexBMP> indice;
    // The places in the index of each symbol name, in index order.
    std::unordered_map<std::string, std::vector<size_t>> porNombre;
    // Answers given so far, by the chosen pack's setting and the name asked (nullptr for a symbol no
    // pack holds): they stand until the packs are indexed again.
    std::unordered_map<std::string, TDibIG*> resultados;
    bool indexado = false;
    DString ultimoPedido;
    bool hayUltimo = false;
    TDibIG* ultimoResultado = nullptr;

    std::mutex cerrojoFijas; // the mirrored arrow and the strip's failure
    std::unique_ptr<TDibIG> flechaEspejo;
    bool sinButtonsCampos = false;
};

TAlmacen& Almacen() {
    static TAlmacen almacen;
    return almacen;
}

CacheBMP::TAjustes& Ajustes() {
    static CacheBMP::TAjustes ajustes;
    return ajustes;
}

// The remembered fixed pictures; pointers into entries, which are never removed before DeleteGlobals.
enum TFija {
    kTunnel,
    kPuntTrack,
    kStreetArrow,
    kButtons,
    kPOver,
    kPSelected,
    kWOver,
    kWSelected,
    kWRepose,
    kWfOver,
    kWfSelected,
    kWfRepose,
    kNumFijas
};
constexpr const char* kNombresFijas[kNumFijas] = {
    "tunnel.png",   "PuntTrack.png",  "street_arrow.png", "",
    "p_over.png",   "p_selected.png", "w_over.png",       "w_selected.png",
    "w_repose.png", "wf_over.png",    "wf_selected.png",  "wf_repose.png"};
std::atomic<TDibIG*> g_fijas[kNumFijas];

TStringNomFitx Clave(const TStringNomFitx& name) {
    TStringNomFitx k = name;
    k.Elimina_Ultima_Extension();
    return k;
}

DString Mayus(const char* s) {
    DString d(s ? s : "");
    d.A_Mayusculas(true);
    return d;
}

// A key as compared: letter case ignored, either separator alike, a trailing separator optional; two
// keys are the same entry's (TStringNomFitx::Igual_A, not exact) exactly when their forms are equal.
std::string FormaClave(const TStringNomFitx& clave) {
    std::string k = clave.c_str();
    for (char& c : k) {
        if (TStringNomFitx::EsSeparador(c))
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (!k.empty() && k.back() != '/') k += '/';
    return k;
}

// The entry of the key; the lock is held.
TElemDibCache* BuscaClave(TAlmacen& a, const TStringNomFitx& clave) {
    auto it = a.porClave.find(FormaClave(clave));
    return it == a.porClave.end() ? nullptr : it->second;
}

TElemDibCache* BuscaNombre(TAlmacen& a, const char* nombre) {
    for (auto& e : a.entradas)
        if (std::strcmp(e->nombre.c_str(), nombre) == 0) return e.get();
    return nullptr;
}

TDibIG* Anyade(TAlmacen& a, const TStringNomFitx& clave, const char* nombre, std::unique_ptr<TDibIG> dib,
               bool cargada) {
    auto e = std::make_unique<TElemDibCache>();
    e->clave = clave;
    e->nombre = nombre;
    e->imagen = std::move(dib);
    e->cargada = cargada;
    TDibIG* d = cargada ? e->imagen.get() : nullptr;
    a.porClave.emplace(FormaClave(e->clave), e.get()); // an earlier entry of the key stays first
    a.entradas.push_back(std::move(e));
    return d;
}

// The entry's picture as a pure alpha mask, converted once; the lock is held.
TDibIG* Mascara(TElemDibCache* e) {
    if (!e || !e->cargada) return nullptr;
    if (!e->mascara) {
        e->imagen->ConvertDIB_pureAlpha(nullptr, true);
        e->mascara = true;
    }
    return e->imagen.get();
}

// The file name joined to a folder.
TStringNomFitx Une(const TStringNomFitx& folder, const char* name) {
    DString s(folder.c_str());
    if (!s.IsEmpty() && !TStringNomFitx::EsSeparador(s.c_str()[s.strlen() - 1])) s << "/";
    s << name;
    return TStringNomFitx(s.c_str());
}

TStringNomFitx CarpetaSimbolos() {
    TStringNomFitx f("x");
    TCarpetasConocidas::Set_Path_ExeD(f, CacheBMP::kCarpetaSimbolos);
    return TStringNomFitx(f.npath().c_str());
}

// The words of a strip's description split at "|".
std::vector<std::string> Palabras(const char* text) {
    std::vector<std::string> w;
    std::string s = text ? text : "";
    size_t start = 0;
    for (;;) {
        size_t bar = s.find('|', start);
        w.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return w;
}

// A strip's description names its icons when it has more than 3 words and the first is 1.
bool DescripcionValida(const std::vector<std::string>& w) {
    return w.size() > 3 && std::strtol(w[0].c_str(), nullptr, 10) == 1 &&
           w[0].find_first_not_of(" 0123456789") == std::string::npos;
}

// Reads a qbmp strip and its description.
bool LeeTira(const TStringNomFitx& path, TDibIG& tira, std::vector<std::string>& palabras) {
    TFicheroZVK f;
    if (!f.Abre(path, TFicheroZVK::kLee | TFicheroZVK::kBinario)) return false;
    DString error, texto;
    if (!tira.Lee_QBMP(f, error, &texto)) return false;
    palabras = Palabras(texto.c_str());
    return DescripcionValida(palabras);
}

// Decodes a picture held in memory: the plug-ins' formats by extension, else a BMP with its
// transparent corner.
std::unique_ptr<TDibIGyMask> DecodificaMemoria(const char* name, int32_t length, const uint8_t* bytes, DString& error) {
    auto dib = std::make_unique<TDibIGyMask>();
    if (!bytes || length <= 0) {
        error = "Empty picture";
        return nullptr;
    }
    TStringNomFitx n(name);
    if (*n.extension() != '\0' && !n.es_extension("bmp") && ServiciosMapasRaster().AceptaFicheroRaster(n)) {
        if (!ServiciosMapasRaster().LeeImagenMemoria(n.extension(), bytes, size_t(length), *dib, error)) return nullptr;
    } else {
        TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, length);
        if (!dib->LeeBMP(f)) {
            error = "Error reading the BMP picture";
            return nullptr;
        }
    }
    dib->nombre = n;
    return dib;
}

// ---- The index; the index lock is held

void IndexaCarpeta(TAlmacen& a, const TStringNomFitx& carpeta) {
    DString base = carpeta.nom_fitx_sinext();
    for (const char* salta : {"internal", "3D", "sounds", "web"})
        if (base.Strcmpi(salta) == 0) return;
    DString pack = Mayus(carpeta.nom_fitx_ext());
    // Walked as a folder: the iterator would take a pattern below "x.zip" for members of an archive.
    orvan_platform::ListFolderFiles(carpeta.c_str(), [&](const char* name) {
        TStringNomFitx f(name);
        if (!f.es_extension("png") && !f.es_extension("bmp")) return;
        a.indice.push_back({Mayus(f.nom_fitx_sinext().c_str()), pack, pack, carpeta.nom_fitx_ext(), name});
    });
}

void IndexaQbmp(TAlmacen& a, const TStringNomFitx& fichero) {
    TDibIG tira;
    std::vector<std::string> palabras;
    if (!LeeTira(fichero, tira, palabras)) return;
    DString pack = Mayus(fichero.nom_fitx_ext());
    DString packZip = Mayus(CacheBMP::PathSymbolPack(fichero.nom_fitx_ext()).nom_fitx_ext());
    for (size_t i = 4; i < palabras.size(); i++) {
        if (palabras[i].empty()) continue;
        TStringNomFitx n(palabras[i].c_str());
        a.indice.push_back(
            {Mayus(n.nom_fitx_sinext().c_str()), pack, packZip, fichero.nom_fitx_ext(), palabras[i].c_str()});
    }
}

void IndexaZip(TAlmacen& a, const TStringNomFitx& fichero) {
    TStringNomFitx tira = fichero;
    tira.Cambia_Ext("qbmp");
    if (TFitxUtils::Existe_Fichero(tira)) return; // the strip beside it stands for it
    VectorS<DString> miembros;
    Lista_Zip(fichero, miembros);
    DString pack = Mayus(fichero.nom_fitx_ext());
    for (int i = 0; i < miembros.Count(); i++) {
        const char* m = miembros[i]->c_str();
        size_t n = std::strlen(m);
        if (n == 0 || TStringNomFitx::EsSeparador(m[n - 1])) continue; // a folder entry
        TStringNomFitx nombre(m);
        a.indice.push_back({Mayus(nombre.nom_fitx_sinext().c_str()), pack, pack, fichero.nom_fitx_ext(), m});
    }
}

void Indexa(TAlmacen& a) {
    a.indice.clear();
    TIteradorFitx it(Une(CarpetaSimbolos(), "*.*"));
    while (it.Siguiente()) {
        const TStringNomFitx& e = it.actual;
        if (it.is_folder) {
            if (e.es_extension("zip")) IndexaCarpeta(a, e);
        } else if (e.es_extension("qbmp")) {
            IndexaQbmp(a, e);
        } else if (e.es_extension("zip")) {
            IndexaZip(a, e);
        }
    }
    a.indice.shrink_to_fit();
    a.porNombre.clear();
    for (size_t i = 0; i < a.indice.size(); ++i)
        a.porNombre[a.indice[i].nombre.c_str()].push_back(i);
    a.resultados.clear();
    a.indexado = true;
}

// A fixed picture of "symbols/internal", remembered once found.
TDibIG* Fija(TFija cual) {
    if (TDibIG* d = g_fijas[cual].load()) return d;
    TDibIG* d = CacheBMP::GetInternalDib(kNombresFijas[cual]);
    if (d) g_fijas[cual].store(d);
    return d;
}

} // namespace

void CacheBMP::SetAjustes(const TAjustes& ajustes) {
    Ajustes() = ajustes;
}

CacheBMP::TAjustes CacheBMP::AjustesRegistrados() {
    return Ajustes();
}

// ---- Loading by file name

TDibIG* CacheBMP::Carga_DIB_nomfitx(const TStringNomFitx& name, bool onlyCached, bool warn) {
    if (*name.c_str() == '\0') return nullptr;
    TAlmacen& a = Almacen();
    TStringNomFitx clave = Clave(name);
    std::lock_guard g(a.cerrojo);
    if (TElemDibCache* e = BuscaClave(a, clave)) return e->cargada ? e->imagen.get() : nullptr;
    if (onlyCached) return nullptr;
    TStringNomFitx fichero = name;
    if (Ajustes().expandeMacros) Ajustes().expandeMacros(fichero);
    a.error = "";
    auto dib = std::make_unique<TDibIGyMask>();
    DString error;
    bool ok = dib->Lee(fichero, error);
    if (!ok && *name.extension() == '\0') {
        for (const char* ext : {"png", "bmp"}) {
            TStringNomFitx otro = fichero;
            otro.Cambia_Ext(ext);
            DString e2;
            if ((ok = dib->Lee(otro, e2))) break;
        }
    }
    if (!ok) {
        a.error = error;
        if (!warn) return nullptr;
        DString text = error;
        text += " ";
        text += name.c_str();
        Warning_Orvandal(kWarnNoCarga, text.c_str(), 0);
    }
    return Anyade(a, clave, name.nom_fitx_sinext().c_str(), std::move(dib), ok);
}

bool CacheBMP::EstaEnCache(const TStringNomFitx& name) {
    TAlmacen& a = Almacen();
    TStringNomFitx clave = Clave(name);
    std::lock_guard g(a.cerrojo);
    return BuscaClave(a, clave) != nullptr;
}

TDibIG* CacheBMP::FindByName(const char* nombre) {
    if (!nombre) return nullptr;
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    TElemDibCache* e = BuscaNombre(a, nombre);
    return e && e->cargada ? e->imagen.get() : nullptr;
}

DString CacheBMP::UltimoError() {
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    return a.error;
}

// ---- Registering pictures

TDibIG* CacheBMP::SetDIB(const char* nombre, std::unique_ptr<TDibIG> dib) {
    if (!nombre) return nullptr;
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    if (TElemDibCache* e = BuscaNombre(a, nombre)) return e->cargada ? e->imagen.get() : nullptr;
    if (!dib) return nullptr;
    return Anyade(a, TStringNomFitx(nombre), nombre, std::move(dib), true);
}

TDibIG* CacheBMP::GuardaCopiaDIB(const TStringNomFitx& name, const TDibIG& dib) {
    TAlmacen& a = Almacen();
    TStringNomFitx clave = Clave(name);
    std::lock_guard g(a.cerrojo);
    if (TElemDibCache* e = BuscaClave(a, clave)) return e->cargada ? e->imagen.get() : nullptr;
    auto copia = std::make_unique<TDibIGyMask>(dib);
    return Anyade(a, clave, name.nom_fitx_sinext().c_str(), std::move(copia), true);
}

TDibIG* CacheBMP::AnyadeDIBdeMemoria(const TStringNomFitx& folder, const char* name, int32_t length,
                                     const uint8_t* bytes) {
    if (!name || !*name) return nullptr;
    TStringNomFitx clave = Clave(Une(folder, name));
    TAlmacen& a = Almacen();
    {
        std::lock_guard g(a.cerrojo);
        if (TElemDibCache* e = BuscaClave(a, clave)) return e->cargada ? e->imagen.get() : nullptr;
    }
    DString error;
    std::unique_ptr<TDibIGyMask> dib = DecodificaMemoria(name, length, bytes, error);
    std::lock_guard g(a.cerrojo);
    if (TElemDibCache* e = BuscaClave(a, clave)) return e->cargada ? e->imagen.get() : nullptr;
    if (!dib) {
        a.error = error;
        return nullptr;
    }
    return Anyade(a, clave, TStringNomFitx(name).nom_fitx_sinext().c_str(), std::move(dib), true);
}

TDibIG* CacheBMP::GetPureAlphaBitmap(const char* nombre) {
    if (!nombre) return nullptr;
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    return Mascara(BuscaNombre(a, nombre));
}

// ---- Symbols

TStringNomFitx CacheBMP::PathSymbolPack(const char* pack) {
    TStringNomFitx p(pack ? pack : "");
    p.Cambia_Ext("zip");
    return Une(CarpetaSimbolos(), p.nom_fitx_ext());
}

void CacheBMP::IndexSymbolPacks() {
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojoIndice);
    Indexa(a);
}

int CacheBMP::NumSymbolsIndexed() {
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojoIndice);
    if (!a.indexado) Indexa(a);
    return int(a.indice.size());
}

TDibIG* CacheBMP::GetSymbol(const char* name, bool warn) {
    if (!name || !*name) return nullptr;
    TStringNomFitx n(name);
    if (n.Path_Absoluto()) {
        if (TDibIG* d = Carga_DIB_nomfitx(n, false, warn)) return d;
    }
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojoIndice);
    if (a.hayUltimo && std::strcmp(a.ultimoPedido.c_str(), name) == 0) return a.ultimoResultado;
    a.ultimoPedido = name;
    a.hayUltimo = true;
    a.ultimoResultado = nullptr;
    if (!a.indexado) Indexa(a);
    const DString ajuste = Ajustes().packBalizas ? Ajustes().packBalizas() : DString(kPackPorDefecto);
    std::string clave = ajuste.c_str();
    clave += '\n';
    clave += name;
    if (auto r = a.resultados.find(clave); r != a.resultados.end()) {
        a.ultimoResultado = r->second;
        return r->second;
    }
    DString actual = Mayus(PathSymbolPack(ajuste.c_str()).nom_fitx_ext());
    DString buscado = Mayus(n.nom_fitx_sinext().c_str());
    TDibIG* d = nullptr;
    if (auto lugares = a.porNombre.find(buscado.c_str()); lugares != a.porNombre.end()) {
        for (int pasada = 0; pasada < 2 && !d; pasada++) {
            for (size_t i : lugares->second) {
                const TIndexBMP& item = a.indice[i];
                // A strip stands for the zip of its name: it is the chosen pack when that zip is.
                if (pasada == 0 && item.packZip != actual) continue;
                if ((d = GetPackSymbol(item.fichero.c_str(), item.miembro.c_str()))) break;
            }
        }
    }
    a.resultados.emplace(std::move(clave), d);
    a.ultimoResultado = d;
    return d;
}

TDibIG* CacheBMP::GetPackSymbol(const char* pack, const char* name) {
    if (!pack || !*pack || !name || !*name) return nullptr;
    TStringNomFitx tira = PathSymbolPack(pack);
    tira.Cambia_Ext("qbmp");
    if (TFitxUtils::Existe_Fichero(tira)) {
        // A strip is cut whole once; afterwards its icons answer from the entries.
        TStringNomFitx zip = PathSymbolPack(pack);
        if (TDibIG* d = Carga_DIB_nomfitx(Une(zip, name), true)) return d;
        LoadSymbolPack(zip);
        return Carga_DIB_nomfitx(Une(zip, name), true);
    }
    TStringNomFitx carpeta = Une(CarpetaSimbolos(), pack);
    if (orvan_platform::IsDirectory(carpeta.c_str())) {
        // A folder named like a zip: the file layer would open its files as archive members, so they
        // are read here and decoded from memory.
        TStringNomFitx n(name);
        std::vector<std::string> nombres{name};
        if (*n.extension() == '\0') nombres = {std::string(name) + ".png", std::string(name) + ".bmp"};
        for (const std::string& nombre : nombres) {
            TStringNomFitx fichero = Une(carpeta, nombre.c_str());
            if (TDibIG* d = Carga_DIB_nomfitx(fichero, true)) return d;
            std::string bytes;
            if (orvan_platform::ReadWholeFile(fichero.c_str(), bytes, kMiembroMax) && !bytes.empty()) {
                if (TDibIG* d = AnyadeDIBdeMemoria(carpeta, nombre.c_str(), int32_t(bytes.size()),
                                                   reinterpret_cast<const uint8_t*>(bytes.data())))
                    return d;
            }
        }
    }
    return Carga_DIB_nomfitx(Une(carpeta, name));
}

void CacheBMP::LoadSymbolPack(const TStringNomFitx& packPath) {
    if (*packPath.c_str() == '\0') return;
    TStringNomFitx carpeta = packPath; // the pack read as a folder: the keys of its pictures
    carpeta.Cambia_Ext("zip");
    TStringNomFitx fichero = packPath;
    fichero.Cambia_Ext("qbmp");
    TAlmacen& a = Almacen();
    if (TFitxUtils::Existe_Fichero(fichero)) {
        {
            // A strip is read once, loaded or refused: it is not decoded again on every request.
            std::lock_guard g(a.cerrojo);
            for (const TStringNomFitx& t : a.tirasLeidas)
                if (t.Igual_A(fichero, false)) return;
            a.tirasLeidas.push_back(fichero);
        }
        TDibIG tira;
        std::vector<std::string> palabras;
        if (!LeeTira(fichero, tira, palabras) || palabras.size() < 5) return;
        long w = std::strtol(palabras[2].c_str(), nullptr, 10);
        long h = std::strtol(palabras[3].c_str(), nullptr, 10);
        int64_t iconos = int64_t(palabras.size()) - 4;
        // The strip holds the icons one below the other, each w x h, in the order of their names.
        if (w < 1 || h < 1 || w > kLadoIconoMax || h > kLadoIconoMax || tira.Bits_Per_Pixel() != 16 ||
            tira.Width() < w || int64_t(tira.AHeight()) < iconos * h || !tira.GetBits())
            return;
        std::lock_guard g(a.cerrojo);
        if (BuscaClave(a, Clave(Une(carpeta, palabras[4].c_str())))) return;
        const uint8_t* pixeles = tira.GetBits();
        const uint8_t* plano = tira.GetAlphaBuffer();
        const int paso = tira.LineSizeBytes();
        const int pasoPlano = TDibIG::ScanBytes(tira.Width(), 16) / 2;
        for (int64_t i = 0; i < iconos; i++) {
            const std::string& palabra = palabras[size_t(4 + i)];
            if (palabra.empty()) continue;
            TStringNomFitx nombre = Une(carpeta, palabra.c_str());
            TStringNomFitx clave = Clave(nombre);
            if (BuscaClave(a, clave)) continue;
            auto icono = std::make_unique<TDibIGyMask>();
            if (!icono->TDibIG::Crea(int(w), -int(h), 16, kFormato565, nullptr, false)) return;
            if (plano) icono->CreaAlphaBuffer();
            icono->premultiplied = tira.premultiplied;
            uint8_t* destino = icono->GetBits();
            uint8_t* destinoPlano = icono->GetAlphaBuffer();
            const int pasoIcono = icono->LineSizeBytes();
            const int pasoPlanoIcono = TDibIG::ScanBytes(int(w), 16) / 2;
            for (long y = 0; y < h; y++) {
                int64_t fila = i * h + y;
                std::memcpy(destino + y * pasoIcono, pixeles + fila * paso, size_t(w) * 2);
                if (plano && destinoPlano)
                    std::memcpy(destinoPlano + y * pasoPlanoIcono, plano + fila * pasoPlano, size_t(w));
            }
            icono->nombre = std::move(nombre);
            icono->Modificado();
            Anyade(a, clave, palabra.c_str(), std::move(icono), true);
        }
        return;
    }
    {
        std::lock_guard g(a.cerrojo);
        for (auto& e : a.entradas)
            if (TStringNomFitx(e->clave.npath().c_str()).Igual_A(carpeta, false)) return;
    }
    Recorre_Zip(carpeta, &carpeta, [](void* ctx, const char*, const char* name, int32_t size, const uint8_t* bytes) {
        if (size >= kMiembroMax) return;
        AnyadeDIBdeMemoria(*static_cast<TStringNomFitx*>(ctx), name, size, bytes);
    });
}

// ---- Fixed pictures

TDibIG* CacheBMP::GetInternalDib(const char* name) {
    if (!name || !*name) return nullptr;
    TStringNomFitx f(name);
    TCarpetasConocidas::Set_Path_ExeD(f, kCarpetaInternos);
    return Carga_DIB_nomfitx(f);
}

TDibIG* CacheBMP::GetTunnelDib() {
    return Fija(kTunnel);
}

TDibIG* CacheBMP::GetPuntTrackDib() {
    return Fija(kPuntTrack);
}

TDibIG* CacheBMP::GetOverDib(bool waypoint) {
    return Fija(waypoint ? kWOver : kPOver);
}

TDibIG* CacheBMP::GetSelectedDib(bool waypoint) {
    return Fija(waypoint ? kWSelected : kPSelected);
}

TDibIG* CacheBMP::GetStateDib(int state, bool flagged, bool alsoAtRest) {
    if (state & 1) return Fija(flagged ? kWfSelected : kWSelected);
    if (state & 2) return Fija(flagged ? kWfOver : kWOver);
    if (alsoAtRest) return Fija(flagged ? kWfRepose : kWRepose);
    return nullptr;
}

TDibIG* CacheBMP::GetStreetArrowDib(bool mirrored) {
    TDibIG* d = Fija(kStreetArrow);
    if (!d || !mirrored) return d;
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojoFijas);
    if (!a.flechaEspejo) {
        auto copia = std::make_unique<TDibIGyMask>(*d);
        copia->FlipX();
        a.flechaEspejo = std::move(copia);
    }
    return a.flechaEspejo.get();
}

TDibIG* CacheBMP::GetButtonsCamposDib() {
    if (TDibIG* d = g_fijas[kButtons].load()) return d;
    TAlmacen& a = Almacen();
    {
        std::lock_guard g(a.cerrojoFijas);
        if (a.sinButtonsCampos) return nullptr;
    }
    TDibIG* d = Carga_DIB_nomfitx(TStringNomFitx(kButtonsCampos));
    {
        std::lock_guard g(a.cerrojo);
        TElemDibCache* e = nullptr;
        for (auto& x : a.entradas)
            if (d ? x->imagen.get() == d : std::strcmp(x->nombre.c_str(), kButtonsCampos) == 0 && x->cargada) {
                e = x.get();
                break;
            }
        d = Mascara(e);
    }
    if (d) {
        g_fijas[kButtons].store(d);
    } else {
        std::lock_guard g(a.cerrojoFijas);
        a.sinButtonsCampos = true;
    }
    return d;
}

// ---- Line styles

void CacheBMP::LoadLineStyles() {
    TStringNomFitx zip("LineStyles.zip");
    TCarpetasConocidas::Set_Path_ExeD(zip, kCarpetaSimbolos);
    Recorre_Zip(zip, nullptr, [](void*, const char*, const char* name, int32_t size, const uint8_t* bytes) {
        TStringNomFitx n(name);
        std::string base = n.nom_fitx_sinext().c_str();
        size_t guion = base.find('-');
        if (guion == std::string::npos) return;
        // A number no style can have (past the largest id, or too long for any) leaves the member out.
        const long numero = std::strtol(base.substr(0, guion).c_str(), nullptr, 10);
        if (numero <= 0 || numero > TStandardIDCStyles::kEstiloMaximo) return;
        DString error;
        std::unique_ptr<TDibIGyMask> dib = DecodificaMemoria(name, size, bytes, error);
        if (!dib) return;
        dib->ConvertDIB_pureAlpha(nullptr, false);
        dib->nombre = base.substr(guion + 1).c_str();
        TStandardIDCStyles::GetInstance().AddStyleBitmap(int(numero), *dib);
    });
}

// ---- Memory and shutdown

int64_t CacheBMP::MemorySize() {
    TAlmacen& a = Almacen();
    std::scoped_lock g(a.cerrojoIndice, a.cerrojo);
    int64_t n = sizeof(TAlmacen);
    for (auto& e : a.entradas) {
        n += sizeof(TElemDibCache) + e->clave.strlen() + e->nombre.strlen();
        if (e->imagen) n += e->imagen->MemoriaUsada();
    }
    for (const TIndexBMP& i : a.indice)
        n += sizeof(TIndexBMP) + i.nombre.strlen() + i.pack.strlen() + i.packZip.strlen() + i.fichero.strlen() +
             i.miembro.strlen();
    return n;
}

void CacheBMP::DeleteGlobals() {
    TAlmacen& a = Almacen();
    std::scoped_lock g(a.cerrojoIndice, a.cerrojo, a.cerrojoFijas);
    for (auto& f : g_fijas)
        f.store(nullptr);
    a.flechaEspejo.reset();
    a.sinButtonsCampos = false;
    a.indice.clear();
    a.porNombre.clear();
    a.resultados.clear();
    a.indexado = false;
    a.hayUltimo = false;
    a.ultimoPedido = "";
    a.ultimoResultado = nullptr;
    a.porClave.clear();
    a.entradas.clear();
    a.tirasLeidas.clear();
    a.error = "";
}
