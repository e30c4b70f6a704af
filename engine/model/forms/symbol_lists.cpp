// Chooser lists of icons and line styles.
#include "model/forms/symbol_lists.h"

#include "base/folder_iterator.h"
#include "base/program_language.h"
#include "graphics/line_styles.h"
#include "graphics/symbol_cache.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// The pen width whose pattern a line-style choice shows.
constexpr int kAnchoMuestra = 8;

// Goes in before the icons, since the icon fill appends. Its value 0 cannot meet an icon's, as
// FillIconList numbers from 1.
void InsertaSinIcono(VectorP<TValCampo>& lista) {
    lista.Inserta(new TValCampo(0, IdiomaGPS().balizas[TListasSimbolos::kTextoSinIcono].c_str(), nullptr));
}

} // namespace

// Collects the names from a folder or an archive, sorts them, then appends one value per name.
// With no names both loops are skipped, nothing is appended and the answer is 0.
int TListasSimbolos::FillIconList(const char* pack, VectorP<TValCampo>& lista, bool fullNames) {
    TStringNomFitx ruta = CacheBMP::PathSymbolPack(pack);
    VectorS<DString> nombres;
    if (platform::IsDirectory(ruta.c_str())) {
        // A folder named like the pack's zip: walked as a folder, never as an archive.
        platform::ListFolderFiles(ruta.c_str(), [&](const char* name) {
            DString n(name);
            nombres.Inserta(&n);
        });
    } else {
        TIteradorFitx::Lista_Ficheros(ruta, nombres);
    }
    const int n = nombres.Count();
    // Selection sort: the earlier entry stays first among equal names.
    for (int i = 0; i + 1 < n; i++) {
        int menor = i;
        for (int j = i + 1; j < n; j++)
            if (nombres[j]->Strcmpi(nombres[menor]->c_str()) < 0) menor = j;
        if (menor == i) continue;
        DString tmp = *nombres[menor];
        // Shifting the block instead of swapping two entries keeps equal names in order: b, B, a
        // becomes a, b, B, where a swap would give a, B, b.
        for (int k = menor; k > i; k--)
            *nombres[k] = *nombres[k - 1];
        *nombres[i] = tmp;
    }
    for (int i = 0; i < n; i++) {
        DString completo(ruta.c_str());
        completo << "/" << nombres[i]->c_str();
        // Built from the full path even when short texts are wanted, because the picture is loaded
        // by it.
        TStringNomFitx fichero(completo.c_str());
        DString texto = fullNames ? completo : fichero.nom_fitx_sinext();
        lista.Inserta(new TValCampo(i + 1, texto.c_str(), CacheBMP::Carga_DIB_nomfitx(fichero)));
    }
    return n;
}

int TListasSimbolos::FillWaypointIconList(VectorP<TValCampo>& lista, bool fullNames) {
    InsertaSinIcono(lista);
    // Five icons give the values 0 to 5 and the answer 6.
    return FillIconList(Config().IconosBalizas_Combo_2.d_str().c_str(), lista, fullNames) + 1;
}

int TListasSimbolos::FillMovingMapIconList(VectorP<TValCampo>& lista, bool fullNames) {
    return FillIconList(Config().dir_icons_movingmap_3.d_str().c_str(), lista, fullNames);
}

int TListasSimbolos::FillTrackIconList(VectorP<TValCampo>& lista, bool fullNames) {
    InsertaSinIcono(lista);
    // The first choice is left out of the answer: five icons append six values and return 5.
    return FillIconList(Config().CouseTrackIcons_3.d_str().c_str(), lista, fullNames);
}

int TListasSimbolos::FillLineStyleList(VectorP<TValCampo>& lista, bool withNone) {
    lista.Vacia(true);
    if (withNone) lista.Inserta(new TValCampo(-1, IdiomaGPS().balizas[kTextoSinEstilo].c_str(), nullptr));
    TStandardIDCStyles& estilos = TStandardIDCStyles::GetInstance();
    // The value is the style id, not the list position: when id 1 has no name, 2 directly follows
    // 0.
    for (int id = 0; id < estilos.GetNumStyles(); id++)
        if (const char* nombre = estilos.GetStyleName(id))
            lista.Inserta(new TValCampo(id, nombre, estilos.GetStyleBitmap(id, kAnchoMuestra)));
    return lista.Count();
}
