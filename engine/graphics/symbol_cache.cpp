// The symbol cache's entries: pictures by file key or registered name, under one lock.
#include "graphics/symbol_cache.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "base/program_log.h"
#include "graphics/dib.h"
#include "graphics/image_mask.h"

namespace {

struct TElemDibCache {
    TStringNomFitx clave; // file path without extension, or the registered name
    DString nombre;       // file name without folder and extension, or the registered name
    std::unique_ptr<TDibIG> imagen;
    bool cargada = false;
    bool mascara = false; // already converted to pure alpha
};

struct TAlmacen {
    std::mutex cerrojo;
    std::vector<std::unique_ptr<TElemDibCache>> entradas;
    DString error;
};

TAlmacen& Almacen() {
    static TAlmacen almacen;
    return almacen;
}

TStringNomFitx Clave(const TStringNomFitx& name) {
    TStringNomFitx k = name;
    k.Elimina_Ultima_Extension();
    return k;
}

// The entry of the key; the lock is held.
TElemDibCache* BuscaClave(TAlmacen& a, const TStringNomFitx& clave) {
    for (auto& e : a.entradas)
        if (e->clave.Igual_A(clave, false)) return e.get();
    return nullptr;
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
    a.entradas.push_back(std::move(e));
    return d;
}

} // namespace

TDibIG* CacheBMP::Carga_DIB_nomfitx(const TStringNomFitx& name, bool onlyCached, bool warn) {
    if (*name.c_str() == '\0') return nullptr;
    TAlmacen& a = Almacen();
    TStringNomFitx clave = Clave(name);
    std::lock_guard g(a.cerrojo);
    if (TElemDibCache* e = BuscaClave(a, clave)) return e->cargada ? e->imagen.get() : nullptr;
    if (onlyCached) return nullptr;
    auto dib = std::make_unique<TDibIGyMask>();
    DString error;
    bool ok = dib->Lee(name, error);
    if (!ok && *name.extension() == '\0') {
        for (const char* ext : {"png", "bmp"}) {
            TStringNomFitx otro = name;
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

TDibIG* CacheBMP::GetPureAlphaBitmap(const char* nombre) {
    if (!nombre) return nullptr;
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    TElemDibCache* e = BuscaNombre(a, nombre);
    if (!e || !e->cargada) return nullptr;
    if (!e->mascara) {
        e->imagen->ConvertDIB_pureAlpha(nullptr, true);
        e->mascara = true;
    }
    return e->imagen.get();
}

void CacheBMP::DeleteGlobals() {
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    a.entradas.clear();
    a.error = "";
}
