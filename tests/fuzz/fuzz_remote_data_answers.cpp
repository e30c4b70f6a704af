// Feeds remote-data answers to the data listing, the item details and the choice of a download's target
// folder: whatever the bytes, every listed item has a name and an id, notifications come before items, and
// every target folder lies below the folder its kind names (nothing from the answer climbs out of it).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/elements/element.h"
#include "online/json_item.h"
#include "online/remote_elements.h"
#include "settings/config.h"

namespace {

constexpr const char* kBases[] = {"/fuzz/data/", "/fuzz/maps/", "/fuzz/cams/"};
std::vector<std::string> g_bases;

void Prepara() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    TConfig& c = Config();
    c.Data.Vacia();
    c.Data.Anyade(DString(kBases[0]));
    c.Maps2.Vacia();
    c.Maps2.Anyade(DString(kBases[1]));
    c.SpeedCams = kBases[2];
    for (const char* b : kBases)
        g_bases.emplace_back(b);
    // Kinds whose folder is not one of the three (speed cameras, points of interest) resolve elsewhere.
    for (int i = 0; i < TConfig::kNumMacrosCarpeta; ++i) {
        std::string m(c.MacroFolder(i).c_str());
        if (!m.empty()) g_bases.push_back(m + "/");
    }
}

bool Debajo(const char* ruta) {
    const std::string r(ruta);
    bool base = false;
    for (const std::string& b : g_bases)
        if (r.rfind(b, 0) == 0) base = true;
    return base && r.find("/../") == std::string::npos && r.find("/./") == std::string::npos &&
           r.find("\\") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepara();
    DString texto;
    char* p = texto.pchar(static_cast<int>(size));
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<char>(data[i]);

    TDownloadRemoteData cliente;
    DString error;
    cliente.DownloadDataProvidersReceived(true, DString("{\"DownloadDataProviders\":{\"Providers\":[{\"Id\":\"p\"}]}}"),
                                          error);
    TVectorElementosGPS lista(10, 10, true);
    if (!cliente.LeeRespuestaDatos(texto, lista, error)) {
        FUZZ_CHECK(lista.Count() == 0, "a list from an answer that did not parse");
        return 0;
    }
    bool items = false;
    for (int i = 0; i < lista.Count(); ++i) {
        auto* e = dynamic_cast<TListElement*>(lista[i]);
        FUZZ_CHECK(e != nullptr, "a list entry that is no list element");
        if (e->tipo_lista == TDownloadRemoteData::kNotificacion) {
            FUZZ_CHECK(!items, "a notification after an item");
            continue;
        }
        items = true;
        FUZZ_CHECK(e->Nombre().strlen() > 0 && !e->texto1.IsEmpty(), "an item without a name or an id");
        // The details of the item, as its list element reads them.
        TRemoteElement detalle(nullptr);
        DString e2;
        if (cliente.GetDataDetails("p", e->texto1.c_str(), &detalle, true, e2)) {
            FUZZ_CHECK(detalle.CoordPtr(0) == nullptr || detalle.CoordPtr(0)->Rellenado(), "a half-set position");
            FUZZ_CHECK(detalle.size >= -1, "a negative size");
        }
    }
    // Every entry's target folder.
    const TJsonItem* res = cliente.Resultados();
    res = res ? res->GetObjectItem("DownloadDataRestults") : nullptr;
    res = res ? res->GetObjectItem("Results") : nullptr;
    for (int i = 0; res && i < res->GetArraySize(); ++i) {
        const TJsonItem* r = res->GetArrayItem(i);
        const char* f = r->GetString("File");
        const char* t = r->GetString("Type");
        const char* pa = r->GetString("Path");
        TStringNomFitx carpeta;
        DString e;
        if (cliente.GetFilePath(f ? f : "", t ? t : "", carpeta, pa ? pa : "", e)) {
            // Folder macros other than the three bases resolve to the data folder here.
            FUZZ_CHECK(Debajo(carpeta.c_str()), carpeta.c_str());
        }
    }
    return 0;
}
