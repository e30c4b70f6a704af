// The symbol cache's store of common bitmaps: a map from name to owned bitmap under one lock.
#include "graphics/symbol_cache.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "graphics/dib.h"

namespace {

struct TAlmacen {
    std::mutex cerrojo;
    std::map<std::string, std::unique_ptr<TDibIG>> bitmaps;
    std::set<std::string> mascaras; // names already converted to pure alpha
};

TAlmacen& Almacen() {
    static TAlmacen almacen;
    return almacen;
}

} // namespace

TDibIG* CacheBMP::GetCommonBitmap(const char* nombre) {
    if (!nombre) return nullptr;
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    auto it = a.bitmaps.find(nombre);
    return it == a.bitmaps.end() ? nullptr : it->second.get();
}

TDibIG* CacheBMP::SetDIB(const char* nombre, std::unique_ptr<TDibIG> dib) {
    if (!nombre || !dib) return GetCommonBitmap(nombre);
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    auto [it, nuevo] = a.bitmaps.emplace(nombre, std::move(dib));
    return it->second.get();
}

TDibIG* CacheBMP::GetPureAlphaBitmap(const char* nombre) {
    if (!nombre) return nullptr;
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    auto it = a.bitmaps.find(nombre);
    if (it == a.bitmaps.end()) return nullptr;
    if (a.mascaras.insert(nombre).second) it->second->ConvertDIB_pureAlpha(nullptr, true);
    return it->second.get();
}

void CacheBMP::DeleteGlobals() {
    TAlmacen& a = Almacen();
    std::lock_guard g(a.cerrojo);
    a.bitmaps.clear();
    a.mascaras.clear();
}
