// Word lists, coordinates, folder lists, sort groups and the recent-file list.
#include "settings/composite_settings.h"

#include <string>

#include "base/file_name.h"
#include "geodesy/coord_text.h"
#include "geodesy/point.h"
#include "settings/settings_file.h"

namespace {

// Splits at the separators, drops empty words and with the flag trims blanks and tabs first.
void Separa(const DString& texto, const char* separadores, bool recorta, VectorS<DString>& lista) {
    VectorS<DString> palabras;
    texto.Separa_En_Palabras(separadores, palabras, -1, true);
    // The output list is emptied first, so it ends up with the words of this text and none from an
    // earlier call.
    lista.Vacia();
    for (int i = 0; i < palabras.Count(); ++i) {
        std::string w(palabras[i + palabras.Base()]->c_str());
        if (recorta) {
            const size_t inicio = w.find_first_not_of(" \t");
            const size_t fin = w.find_last_not_of(" \t");
            // A word of blanks alone becomes empty and is dropped below. With trimming and ";" as
            // separator, " a ; ; b" gives "a" and "b"; without trimming the middle blank would
            // stay as a word.
            w = inicio == std::string::npos ? std::string() : w.substr(inicio, fin - inicio + 1);
        }
        if (w.empty()) continue;
        DString d(w.c_str());
        // The word passed through a std::string, which carries no code page, so that of the source
        // text is set again.
        d.SetCodepage(texto.GetCodepage());
        lista.Inserta(&d);
    }
}

// Extensions of files that the recent-file list leaves out when filtering.
constexpr const char* kNoRecientes[] = {"ICO", "BMP", "PNG", "XML",  "MDB", "GZ",  "ZIP",      "FBK", "OLC", "TXT",
                                        "CSV", "DWG", "DTM", "HTML", "HTM", "3di", "3ds",      "EXE", "AVI", "RAS",
                                        "RS",  "WAV", "TAB", "MIF",  "POL", "DBF", "hipcolrs", "qlay"};
constexpr const char* kExtTrack = "TRK";
// A file with one of these extensions becomes the last map in AddFile.
constexpr const char* kExtMapas[] = {"MAP", "IMP", "MPV", "MPR"};
constexpr float kSinAltitud = -9999.0f;

} // namespace

// ---- TVecStringConfig ---------------------------------------------------------------------------

TVecStringConfig::TVecStringConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                                   const char* defecto, bool por_perfil)
    : TstringConfig(vincula, seccion, clave, propietario, defecto, por_perfil) {}

// Numero and Palabra read the list made here, not the setting, so this has to run again after the
// setting changes. Words are not trimmed: "a, b" gives "a" and " b".
void TVecStringConfig::Parse() {
    // The setting is read before the list's lock is taken, so the lock is not held during that
    // access.
    const DString texto = d_str();
    std::lock_guard<std::mutex> g(cerrojo_palabras_);
    Separa(texto, ",", false, palabras_);
}

int TVecStringConfig::Numero() const {
    std::lock_guard<std::mutex> g(cerrojo_palabras_);
    return palabras_.Count();
}

DString TVecStringConfig::Palabra(int i) const {
    std::lock_guard<std::mutex> g(cerrojo_palabras_);
    // The range is tested under the lock, because another thread may parse a shorter list between
    // a call to Numero and this one. Empty words are dropped when parsing, so an empty answer
    // means that there is no such position.
    if (i < 0 || i >= palabras_.Count()) return DString();
    return *palabras_[i + palabras_.Base()];
}

// ---- TcoordConfig -------------------------------------------------------------------------------

TPuntoCoord& TcoordConfig::AsTPuntoCoord(TPuntoCoord& punto) {
    punto.Lee_String(d_str(), ",", kSistemaGrados);
    // Set after the reading, so whatever altitude the point had before is replaced by the marker.
    // The caller's point is both filled and returned.
    punto.altitude = kSinAltitud;
    return punto;
}

void TcoordConfig::SetPoint(const TPuntoCoord& punto) {
    DString texto;
    // Same separator and coordinate system as in AsTPuntoCoord; the two must change together or
    // stored points can no longer be read back.
    punto.Escribe_Con_Separador(texto, ',', kSistemaGrados);
    SetValorStr(texto.c_str(), true);
}

// ---- TFolderListConfig --------------------------------------------------------------------------

TFolderListConfig::TFolderListConfig(TConfiguracion& propietario, const char* clave, const char* defecto)
    : texto(true, kSeccion, clave, &propietario, defecto) {}

void TFolderListConfig::Parse(bool forzar) {
    const DString t = texto.d_str();
    std::lock_guard<std::mutex> g(cerrojo_lista_);
    // Without forzar a filled list is kept, which protects folders added by Anyade and not yet
    // stored. An empty list is read from the setting again at each call.
    if (carpetas_.Count() > 0 && !forzar) return;
    Separa(t, ";", true, carpetas_);
}

void TFolderListConfig::Store() {
    DString t;
    {
        std::lock_guard<std::mutex> g(cerrojo_lista_);
        // Runs from the end, so that removing a folder does not shift those still to be checked.
        // The removal also changes the list in memory, not just the text: "A", "", "B" becomes two
        // folders and is stored as "A;B".
        for (int i = carpetas_.Count() - 1; i >= 0; --i)
            if (carpetas_[i + carpetas_.Base()]->IsEmpty()) carpetas_.Elimina(i + carpetas_.Base());
        for (int i = 0; i < carpetas_.Count(); ++i) {
            if (i > 0) t << ";";
            t << carpetas_[i + carpetas_.Base()]->c_str();
        }
    }
    // Written from the local text after the list's lock is released.
    texto = t.c_str();
}

int TFolderListConfig::Numero() const {
    std::lock_guard<std::mutex> g(cerrojo_lista_);
    return carpetas_.Count();
}

DString TFolderListConfig::Carpeta(int i) const {
    std::lock_guard<std::mutex> g(cerrojo_lista_);
    // An index outside the list gives an empty string instead of an access out of range.
    if (i < 0 || i >= carpetas_.Count()) return DString();
    return *carpetas_[i + carpetas_.Base()];
}

// Changes the list in memory; Store is needed to keep it. Duplicates are not looked for, and an
// empty folder stays until Store removes it.
void TFolderListConfig::Anyade(const DString& carpeta) {
    std::lock_guard<std::mutex> g(cerrojo_lista_);
    carpetas_.Inserta(&carpeta);
}

// The setting keeps its text. A Parse after this reads the old folders back unless Store has been
// called in between.
void TFolderListConfig::Vacia() {
    std::lock_guard<std::mutex> g(cerrojo_lista_);
    carpetas_.Vacia();
}

// ---- TSortConfig --------------------------------------------------------------------------------

TSortConfig::TSortConfig(const char* seccion, const char* clave_campo, const char* clave_sentido,
                         const char* clave_punto, const char* clave_tipo, TConfiguracion& propietario,
                         int campo_defecto)
    : Campo(true, seccion, clave_campo, &propietario, campo_defecto),
      Sentido(true, seccion, clave_sentido, &propietario, 1), Coords(true, seccion, clave_punto, &propietario, ""),
      KindPos(true, seccion, clave_tipo, &propietario, -1) {}

// A null point leaves the stored coordinates as they were, so sorting by something else does not
// lose the last reference point.
void TSortConfig::Set(int campo, int sentido, const TPuntoCoord* punto, int tipo) {
    Campo = campo;
    Sentido = sentido;
    KindPos = tipo;
    if (punto) Coords.SetPoint(*punto);
}

// ---- TConfigRecentFiles -------------------------------------------------------------------------

TConfigRecentFiles::TConfigRecentFiles(bool vincula, const char* nombre, TConfiguracion& propietario)
    : Recent(vincula, nombre, propietario, "", 'F'),
      Last_Track(vincula, TConfigRecent::kSeccion, "Last_Track", &propietario, ""),
      Last_Maps(vincula, TConfigRecent::kSeccion, "Last_Maps", &propietario, ""), propietario_(propietario) {}

void TConfigRecentFiles::AddFile(const char* fichero, bool filtro) {
    if (!fichero || !*fichero) return;
    TStringNomFitx nombre(fichero);
    // With the filter on, a name without an extension is left out too.
    if (filtro) {
        const char* ext = nombre.extension();
        if (!ext || !*ext) return;
        for (const char* e : kNoRecientes)
            if (nombre.es_extension(e)) return;
    }
    DString temporal;
    // This test applies with or without the filter: files below the temporary folder are not
    // remembered. An empty setting or "." names no particular folder, so the test is skipped.
    if (propietario_.GetValorStr("Directorios", "Temporal", temporal) && !temporal.IsEmpty() && temporal != ".") {
        int largo = 0;
        if (TStringNomFitx(temporal.c_str()).Es_Archivo_Hijo(nombre, largo)) return;
    }
    Recent.Nuevo_Archivo(DString(fichero));
    // Reached by files that passed the tests above. "a.TRK" enters the recent list and becomes the
    // last track, "b.MPV" becomes the last map, and "c.PNG" without the filter enters the recent
    // list alone.
    if (nombre.es_extension(kExtTrack)) Last_Track = fichero;
    for (const char* e : kExtMapas)
        if (nombre.es_extension(e)) Last_Maps = fichero;
}
