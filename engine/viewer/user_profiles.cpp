// The user profiles list and the viewer's profile operations that the engine's start-up runs
// (user_profiles.h, viewer.h).
#include "viewer/user_profiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/file_search.h"
#include "base/file_utils.h"
#include "base/ini_file.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/vectors.h"
#include "settings/config.h"
#include "viewer/viewer.h"

namespace {

constexpr const char* kSeccion = "TiempoReal";
constexpr const char* kClaveDescripcion = "ProfileDefinition";
constexpr const char* kClaveActividad = "ProfileActivity";
constexpr const char* kExtDatos = "ini";
// The template every activity falls back to.
constexpr int kPlantillaGeneral = 4;

// The settings file's name without folder and extension ("gps").
DString BaseAjustes() {
    return TStringNomFitx(Config().Nombre()).nom_fitx_sinext();
}

bool ExistePlantilla(int n) {
    TStringNomFitx f;
    Config().GetProfileTemplateFilename(n, f);
    return TFitxUtils::Existe_Fichero(f);
}

// The template of an activity's family.
int PlantillaFamilia(int a) {
    if (a >= 1 && a <= 3) return 1;
    if (a == 5 || a == 24) return 5;
    if ((a >= 10 && a <= 12) || a == 22) return 22;
    if (a == 16 || a == 17) return 17;
    if (a >= 18 && a <= 20) return 18;
    if (a == 26) return 26;
    return kPlantillaGeneral;
}

} // namespace

TPerfilUsuario::TPerfilUsuario(TElementoGPS* lista, const char* nombre, int numero, int actividad)
    : TElementoGPS(OBJ_PERFIL, lista), numero_(numero), actividad_(actividad) {
    SetNombre(TStringNomFitx(nombre));
}

TPerfilesUsuario::TPerfilesUsuario(TElementoGPS* padre) : TElementoGPS(OBJ_PERFILES, padre) {}

TPerfilesUsuario::~TPerfilesUsuario() {
    perfiles_.clear();
}

int TPerfilesUsuario::NumeroDeFichero(const char* nombre, const char* base, const char* extension) {
    if (!nombre || !base || !extension) return 0;
    const size_t lb = std::strlen(base);
    if (strncasecmp(nombre, base, lb) != 0) return 0;
    const char* p = nombre + lb;
    const char* digitos = p;
    long n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + (*p - '0');
        if (n > kMaxPerfil) return 0;
        ++p;
    }
    // At least the two digits the profile files are written with.
    if (p - digitos < 2 || *p != '.' || strcasecmp(p + 1, extension) != 0) return 0;
    return n >= 1 ? int(n) : 0;
}

void TPerfilesUsuario::Escanea(const char* extension, std::vector<std::unique_ptr<TPerfilUsuario>>& por_numero) {
    VectorS<TStringNomFitx> ficheros(10, 10);
    Lista_Carpeta(TCarpetasConocidas::Ret_Path_AppData(), ficheros, false, false);
    const DString base = BaseAjustes();
    for (int i = 0; i < ficheros.Count(); ++i) {
        const TStringNomFitx& f = *ficheros[i + ficheros.Base()];
        const int n = NumeroDeFichero(f.nom_fitx_ext(), base.c_str(), extension);
        if (n <= 0) continue;
        // Read as a file of its own: the profile is not chained, nothing is written back.
        TIniManager ini;
        if (!ini.Open(f.c_str(), nullptr)) continue;
        DString descripcion, actividad;
        if (!ini.GetValue(descripcion, kSeccion, kClaveDescripcion)) descripcion = kSinDescripcion;
        const int act = ini.GetValue(actividad, kSeccion, kClaveActividad) ? std::atoi(actividad.c_str()) : -1;
        IdiomaGPS().Sustituye_Id_Idioma(descripcion);
        if (por_numero.size() <= size_t(n)) por_numero.resize(size_t(n) + 1);
        por_numero[size_t(n)] = std::make_unique<TPerfilUsuario>(this, descripcion.c_str(), n, act);
    }
}

void TPerfilesUsuario::Recarga_Perfiles() {
    perfiles_.clear();
    std::vector<std::unique_ptr<TPerfilUsuario>> por_numero;
    Escanea(TConfiguracion::kExtDefecto, por_numero);
    Escanea(kExtDatos, por_numero);
    for (auto& p : por_numero)
        if (p) perfiles_.push_back(std::move(p));
}

void TPerfilesUsuario::Ficheros_Perfiles(std::vector<TStringNomFitx>& ficheros) const {
    for (const auto& p : perfiles_)
        for (bool defecto : {false, true}) {
            TStringNomFitx f;
            Config().GetProfileFilename(p->Numero(), defecto, f);
            if (TFitxUtils::Existe_Fichero(f)) ficheros.push_back(f);
        }
}

TPerfilUsuario* TPerfilesUsuario::ObtenHijoSelect() {
    const int activo = Config().Profile;
    for (const auto& p : perfiles_)
        if (p->Numero() == activo) return p.get();
    return nullptr;
}

// ---- The viewer's profile operations -----------------------------------------------------------------

int TVisor_Orvandal_Comun::Plantilla_Actividad(int actividad) {
    if (ExistePlantilla(actividad)) return actividad;
    const int familia = PlantillaFamilia(actividad);
    return ExistePlantilla(familia) ? familia : kPlantillaGeneral;
}

void TVisor_Orvandal_Comun::Borra_Ficheros_Perfiles() {
    std::vector<TStringNomFitx> ficheros;
    perfiles_->Ficheros_Perfiles(ficheros);
    for (const TStringNomFitx& f : ficheros)
        TFitxUtils::Delete_File(f);
}

void TVisor_Orvandal_Comun::InitDefaultProfiles(bool recarga) {
    TConfig& c = Config();
    const int activo = c.Profile;
    if (recarga) {
        c.LoadProfile(-1);
        Borra_Ficheros_Perfiles();
    }
    // Position k (from 1) of the list is profile k; an empty word still takes its position.
    const std::string lista = c.DefaultProfiles.d_str().c_str();
    size_t desde = 0;
    for (int k = 1; desde <= lista.size(); ++k) {
        size_t coma = lista.find(',', desde);
        if (coma == std::string::npos) coma = lista.size();
        const std::string palabra = lista.substr(desde, coma - desde);
        desde = coma + 1;
        if (k > TPerfilesUsuario::kMaxPerfil) break;
        TStringNomFitx defecto;
        c.GetProfileFilename(k, true, defecto);
        if (TFitxUtils::Existe_Fichero(defecto)) continue;
        c.CreateProfile(Plantilla_Actividad(std::atoi(palabra.c_str())), k);
        c.Profile = k;
        c.ProfileId = k;
        c.Flush();
    }
    c.Profile = activo;
    perfiles_->Recarga_Perfiles();
}
