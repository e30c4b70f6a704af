// The user profiles list and the viewer's profiles part (TVisorPerfiles): the operations the engine's start-up
// runs and the profile commands (user_profiles.h).
#include "model/interfaces/dispatch_numbers.h"
#include "viewer/user_profiles.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/file_search.h"
#include "base/file_utils.h"
#include "base/ini_file.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/vectors.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/fleet_trip_operations.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/default_profiles.h"
#include "viewer/navigation_targets.h"
#include "viewer/viewer.h"

namespace {

// Escanea reads this section and the two keys below straight from each profile file, without
// loading the profile into the settings.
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

// The settings only supply the template's file name; whether there is such a template is decided
// by the file on disk at each call.
bool ExistePlantilla(int n) {
    TStringNomFitx f;
    Config().GetProfileTemplateFilename(n, f);
    return TFitxUtils::Existe_Fichero(f);
}

// The template of an activity's family.
int PlantillaFamilia(int a) {
    // Activities 1 to 3 share template 1, 11 goes to 22, 19 to 18, and an ungrouped one such as 7
    // gets the general template. The result is only a candidate: Plantilla_Actividad still checks
    // that its file exists.
    if (a >= 1 && a <= 3) return 1;
    if (a == 5 || a == 24) return 5;
    if ((a >= 10 && a <= 12) || a == 22) return 22;
    if (a == 16 || a == 17) return 17;
    if (a >= 18 && a <= 20) return 18;
    if (a == 26) return 26;
    return kPlantillaGeneral;
}

} // namespace

// The list is passed as the parent element only; the entry does not add itself to it. Escanea and
// Recarga_Perfiles store it.
TPerfilUsuario::TPerfilUsuario(TElementoGPS* lista, const char* nombre, int numero, int actividad)
    : TElementoGPS(OBJ_PERFIL, lista), numero_(numero), actividad_(actividad) {
    SetNombre(TStringNomFitx(nombre));
}

TPerfilesUsuario::TPerfilesUsuario(TElementoGPS* padre) : TElementoGPS(OBJ_PERFILES, padre) {}

TPerfilesUsuario::~TPerfilesUsuario() {
    // The entries are destroyed here, while the list is still a whole object, because each of them
    // has it as its parent element.
    perfiles_.clear();
}

// Works on the name alone, ignoring case. With base "gps" and extension "ini", "gps03.ini" gives
// 3, while "gps3.ini" (one digit), "gps00.ini" (below 1) and "gps1000.ini" (above kMaxPerfil) give
// 0.
int TPerfilesUsuario::NumeroDeFichero(const char* nombre, const char* base, const char* extension) {
    if (!nombre || !base || !extension) return 0;
    const size_t lb = std::strlen(base);
    if (strncasecmp(nombre, base, lb) != 0) return 0;
    const char* p = nombre + lb;
    const char* digitos = p;
    long n = 0;
    // The cast keeps bytes above 0x7F from reaching isdigit as negative values, for which its
    // behaviour is undefined.
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + (*p - '0');
        // Tested inside the loop so that a long run of digits cannot overflow n: it never grows
        // past 9999 before the name is rejected.
        if (n > kMaxPerfil) return 0;
        ++p;
    }
    // At least the two digits the profile files are written with.
    if (p - digitos < 2 || *p != '.' || strcasecmp(p + 1, extension) != 0) return 0;
    // Two zeros pass the digit test above, so the lower bound needs its own check.
    return n >= 1 ? int(n) : 0;
}

// One pass over the folder for one extension. Each profile goes into the slot of its own number,
// so the order in which the folder lists its files does not matter, and slots without a file stay
// null.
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
        // A file that cannot be opened leaves its slot alone, so an entry from the earlier pass
        // survives.
        if (!ini.Open(f.c_str(), nullptr)) continue;
        DString descripcion, actividad;
        if (!ini.GetValue(descripcion, kSeccion, kClaveDescripcion)) descripcion = kSinDescripcion;
        // A missing key gives -1, but a value that does not start with a number gives 0, as atoi
        // does.
        const int act = ini.GetValue(actividad, kSeccion, kClaveActividad) ? std::atoi(actividad.c_str()) : -1;
        IdiomaGPS().Sustituye_Id_Idioma(descripcion);
        // Slot n needs n + 1 elements. NumeroDeFichero caps n at kMaxPerfil, so the vector never
        // exceeds 1000 slots.
        if (por_numero.size() <= size_t(n)) por_numero.resize(size_t(n) + 1);
        // The whole entry is replaced, not merged: when the second pass finds a data file without
        // a description, the profile shows kSinDescripcion even if its defaults file had one.
        por_numero[size_t(n)] = std::make_unique<TPerfilUsuario>(this, descripcion.c_str(), n, act);
    }
}

void TPerfilesUsuario::Recarga_Perfiles() {
    // Destroys all entries, so pointers obtained earlier from ObtenHijoSelect or ObtenHijos_Adv
    // must not be used after a rescan.
    perfiles_.clear();
    std::vector<std::unique_ptr<TPerfilUsuario>> por_numero;
    Escanea(TConfiguracion::kExtDefecto, por_numero);
    Escanea(kExtDatos, por_numero);
    // Moving the filled slots in order drops the gaps but keeps the numbers increasing: profiles
    // 1, 2 and 5 end up at indices 0, 1 and 2. Crea_Perfil relies on the last entry having the
    // highest number.
    for (auto& p : por_numero)
        if (p) perfiles_.push_back(std::move(p));
}

// Goes by the list as last scanned, not by the folder, so a profile file added since then is not
// included. Names are appended; what the vector already holds stays.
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

TVisorPerfiles::TVisorPerfiles(TVisor_Orvandal_Comun& visor)
    : visor_(visor), perfiles_(std::make_unique<TPerfilesUsuario>(&visor)) {}

TVisorPerfiles::~TVisorPerfiles() = default;

// For activity 11 the order is template 11, then 22, then 4. The last is returned without checking
// its file, so Reinicia_Perfil looks for the file itself and Crea_Perfil goes by the result of
// CreateProfile.
int TVisorPerfiles::Plantilla_Actividad(int actividad) {
    if (ExistePlantilla(actividad)) return actividad;
    const int familia = PlantillaFamilia(actividad);
    return ExistePlantilla(familia) ? familia : kPlantillaGeneral;
}

// Only the files go; the list keeps its entries until Recarga_Perfiles runs, as
// InitDefaultProfiles does afterwards.
void TVisorPerfiles::Borra_Ficheros_Perfiles() {
    std::vector<TStringNomFitx> ficheros;
    perfiles_->Ficheros_Perfiles(ficheros);
    for (const TStringNomFitx& f : ficheros)
        TFitxUtils::Delete_File(f);
}

namespace {

// Each profile's data file records its number ("ProfileId"), as loading the profile and leaving it does; the
// file is written without loading the profile, so the settings in effect stay the active profile's while the
// default list is made.
void EscribeNumeroPerfil(TConfig& c, int n) {
    TStringNomFitx fichero;
    c.GetProfileFilename(n, false, fichero);
    TConfiguracion perfil(fichero.nom_total(), 0);
    perfil.Init();
    DString numero;
    numero << n;
    // Section and key are taken from the ProfileId setting itself, so the number lands where that
    // setting is looked up.
    perfil.WritePrivateProfileString2(c.ProfileId.GetSeccion(), c.ProfileId.GetClau(), numero.c_str());
    perfil.Flush();
}

} // namespace

// Goes through the words of DefaultProfiles and creates the chosen profiles that have no defaults
// file. Returns true if it called for at least one creation; carga_activo loads the active profile
// even when nothing was created.
bool CreaPerfilesDefecto(TConfig& c, EPerfilesDefecto cuales, bool carga_activo) {
    const int activo = c.Profile;
    // Position k (from 1) of the list is profile k; an empty word still takes its position.
    const std::string lista = c.DefaultProfiles.d_str().c_str();
    size_t desde = 0;
    bool creados = false, activo_creado = false;
    // The test is <= so that an empty word after a final comma still counts: "1,,5," yields four
    // words, for profiles 1 to 4. After the last word desde is size + 1, which ends the loop.
    for (int k = 1; desde <= lista.size(); ++k) {
        size_t coma = lista.find(',', desde);
        if (coma == std::string::npos) coma = lista.size();
        const std::string palabra = lista.substr(desde, coma - desde);
        desde = coma + 1;
        if (k > TPerfilesUsuario::kMaxPerfil) break;
        // kTodos takes every position and kSoloActivo only the active profile's. For any other
        // value the comparison is true exactly when k is not the active profile, so it takes all
        // the rest.
        const bool nombrado =
            cuales == EPerfilesDefecto::kTodos || (cuales == EPerfilesDefecto::kSoloActivo) == (k == activo);
        if (!nombrado) continue;
        TStringNomFitx defecto;
        c.GetProfileFilename(k, true, defecto);
        // The defaults file alone decides: a profile that has one is left untouched, whether or
        // not its data file exists.
        if (TFitxUtils::Existe_Fichero(defecto)) continue;
        // An empty word converts to activity 0, which has no family and so ends at the general
        // template unless a template 0 exists.
        c.CreateProfile(TVisorPerfiles::Plantilla_Actividad(std::atoi(palabra.c_str())), k);
        creados = true;
        if (k == activo)
            activo_creado = true;
        else
            EscribeNumeroPerfil(c, k);
    }
    // The active profile skips EscribeNumeroPerfil in the loop because it is loaded here and gets
    // its ProfileId through the live settings, which the Flush below covers when something was
    // created.
    if (carga_activo || activo_creado) {
        c.LoadProfile(activo);
        c.ProfileId = activo;
    }
    if (creados) c.Flush();
    return creados;
}

void TVisorPerfiles::InitDefaultProfiles(bool recarga) {
    if (recarga) {
        // Leaves the active profile before its files are deleted. Passing recarga on as
        // carga_activo then loads it again once the files are remade.
        Config().LoadProfile(-1);
        Borra_Ficheros_Perfiles();
    }
    CreaPerfilesDefecto(Config(), EPerfilesDefecto::kTodos, recarga);
    perfiles_->Recarga_Perfiles();
}

// ---- Entries of the data tree and their menus ----------------------------------------------------------

namespace {

constexpr const char* kIconoActividad = "sports-activity/activity";
// The label {H1327} of a profile's selection.
constexpr int kTextoSelecciona = 1327;

} // namespace

// The icon is given by name, so the bitmap is null and the index -1. Activity 5 yields
// "sports-activity/activity5".
TDibIG* TPerfilUsuario::GetIcon(int& indice, TStringNomFitx& fichero) {
    DString ruta(kIconoActividad);
    ruta << actividad_;
    fichero = TStringNomFitx(ruta.c_str());
    indice = -1;
    return nullptr;
}

// The arguments are those Selecciona_Perfil parses. For profile 3, "3,0" selects it and closes the
// data tree page, while "3,1" selects it and sends the command that opens profile editing.
bool TPerfilUsuario::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    DString numero;
    numero << numero_;
    if (TieneFlagMenu(flags, MENU_SOLO_PROPIEDADES)) {
        DString arg(numero);
        arg << ",0";
        comandas.Anyade_Comanda(COMANDA_PERFILES, false, nullptr, arg.c_str());
        return true;
    }
    DString arg(numero);
    arg << ",1";
    comandas.Anyade_Comanda(COMANDA_PERFILES, false, IdiomaGPS().menu[kTextoSelecciona].c_str(), arg.c_str());
    comandas.Anyade_Comanda(COMANDA_BORRAR_PERFIL, false, nullptr, numero.c_str());
    return true;
}

// The pointers handed out remain owned by the list and last only until the next rescan.
int TPerfilesUsuario::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    for (const auto& p : perfiles_)
        if (p) hijos.Inserta(p.get());
    return hijos.Count();
}

// Compares addresses only and never reads through the pointer; null is never found.
bool TPerfilesUsuario::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    for (const auto& p : perfiles_)
        if (p.get() == elemento) return true;
    return false;
}

// Needed because index and number differ as soon as there is a gap in the numbering.
int TPerfilesUsuario::Indice(int numero) const {
    for (size_t i = 0; i < perfiles_.size(); ++i)
        if (perfiles_[i]->Numero() == numero) return int(i);
    return -1;
}

// ---- Creating, switching and deleting profiles ---------------------------------------------------------

namespace {

// Language texts of section H: {H1313} a new profile's description, {H1318} delete it?, {H1319} the only
// profile stays; {E1} the caption.
constexpr int kTextoNuevoPerfil = 1313;
constexpr int kTextoBorrarPerfil = 1318;
constexpr int kTextoUnicoPerfil = 1319;
constexpr int kTextoTituloUserProfiles = 1;
// The texts of the command that tells the program what happened.
constexpr const char* kTextoCreadoPlantilla = "create_profile_template";
constexpr const char* kTextoCreadoCopia = "create_profile_copy";
constexpr const char* kTextoEditaPerfiles = "editprofiles";
// The page the selection with mode 0 closes.
constexpr const char* kPaginaArbol = "pageArbolDeDatos";

// A whole decimal number (leading blanks allowed); false for anything else.
bool LeeEnteroPerfil(const std::string& texto, int& n) {
    const char* p = texto.c_str();
    while (*p == ' ')
        ++p;
    char* fin = nullptr;
    // strtol sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    // A sign is accepted: "-1" is valid and reaches the callers as "no particular profile". The
    // range check that follows also makes the narrowing to int lossless.
    const long v = std::strtol(p, &fin, 10);
    if (fin == p || errno == ERANGE || v < -TPerfilesUsuario::kMaxPerfil || v > TPerfilesUsuario::kMaxPerfil)
        return false;
    while (*fin == ' ')
        ++fin;
    // Rejects trailing text such as "3a" or "3,1". On every failure n keeps the caller's value.
    if (*fin) return false;
    n = int(v);
    return true;
}

} // namespace

void TVisorPerfiles::Crea_Perfil(const char* argumento) {
    TConfig& c = Config();
    int a = -1;
    if (argumento && *argumento && !LeeEnteroPerfil(argumento, a)) {
        visor_.ShowError("Not a profile number");
        return;
    }
    // Read before the switch to the new profile, since afterwards the setting speaks for that one.
    const int actividad = c.ProfileActivity;
    const int n = perfiles_->Count();
    // One past the highest number, so gaps are not reused: after 1, 2 and 5 comes 6. An empty list
    // gives -1, which is refused just like a number above kMaxPerfil.
    const int b = n > 0 ? (*perfiles_)[n - 1].Numero() + 1 : -1;
    if (b < 1 || b > TPerfilesUsuario::kMaxPerfil) {
        visor_.ShowError("No profile number is free");
        return;
    }
    bool creado = false;
    bool de_plantilla = false;
    if (a < 1) {
        creado = c.CreateProfile(Plantilla_Actividad(actividad), b);
        de_plantilla = creado;
        // When the template gives no profile, the active one is copied instead. de_plantilla stays
        // false, so the copy's activity is not overwritten and the notice sent is the one for
        // copies.
        if (!creado) a = c.Profile;
    }
    if (!creado) creado = c.CloneProfileIfNew(a, b);
    c.Profile = b;
    if (!creado) return;
    // From here on the settings refer to profile b, so its description and activity can only be
    // set after the switch above.
    c.ProfileDefinition = IdiomaGPS().menu[kTextoNuevoPerfil].c_str();
    if (de_plantilla) c.ProfileActivity = actividad;
    c.Flush();
    Recarga_Perfiles();
    visor_.Datos_Modificados(nullptr, 0);
    TCommandOrvandaladv aviso(COMANDA_AVISO_APLICACION, de_plantilla ? kTextoCreadoPlantilla : kTextoCreadoCopia);
    visor_.Ejecuta_Comanda_Programa(aviso);
}

void TVisorPerfiles::Reinicia_Perfil() {
    TConfig& c = Config();
    // Activity, number and description are kept in locals because the profile is unloaded and its
    // defaults rebuilt below.
    const int actividad = c.ProfileActivity;
    const int t = Plantilla_Actividad(actividad);
    const int n = c.Profile;
    const DString descripcion = c.ProfileDefinition.d_str();
    // The defaults file is made again from the template: the old one goes first.
    TStringNomFitx defecto;
    c.GetProfileFilename(n, true, defecto);
    c.LoadProfile(-1);
    TStringNomFitx plantilla;
    c.GetProfileTemplateFilename(t, plantilla);
    // Checked before anything is deleted: without a template the old defaults file stays and the
    // profile is merely loaded again.
    const bool hay_plantilla = TFitxUtils::Existe_Fichero(plantilla);
    if (hay_plantilla) TFitxUtils::Delete_File(defecto);
    const bool copiada = hay_plantilla && c.CreateProfile(t, n);
    // Done whether or not the copy worked, to undo the LoadProfile(-1) above.
    c.LoadProfile(n);
    if (!copiada) return;
    c.ProfileDefinition = descripcion.c_str();
    c.ProfileActivity = actividad;
    c.Flush();
    Recarga_Perfiles();
    visor_.Datos_Modificados(nullptr, 0);
}

void TVisorPerfiles::Selecciona_Perfil(const char* argumento) {
    TConfig& c = Config();
    const std::string texto = argumento ? argumento : "";
    const size_t coma = texto.find(',');
    const std::string primera = texto.substr(0, coma);
    int n = -1;
    if (!primera.empty() && !LeeEnteroPerfil(primera, n)) {
        visor_.ShowError("Not a profile number");
        return;
    }
    const int activo = c.Profile;
    // "3,1" goes to profile 3; an empty number, as in ",1", or one below 1 stays on the active
    // profile.
    const int destino = n < 1 ? activo : n;
    // Naming the profile that is already active skips the switch and only handles the mode. A
    // number below 1 runs the block anyway, applying the active profile again.
    if (destino != activo || n < 1) {
        TOperacionesViajeFlota* flota =
            visor_.Datos() ? dynamic_cast<TOperacionesViajeFlota*>(&visor_.Datos()->Flota()) : nullptr;
        // Taken before the switch so that the route is recalculated if either the old profile or
        // the new one uses automatic routing.
        const bool auto_routing = c.AutoRouting;
        // The counters the profile keeps are stored in it before it is left; the new one's are read after.
        if (flota) flota->GuardaContadoresPerfil();
        c.Profile = destino;
        if (flota) flota->AplicaPerfilNuevo();
        visor_.ActualizaParamsRuta();
        DString modo;
        modo << int(c.Preferred_3Dmode);
        visor_.Aplica_Modo_3D(modo.c_str(), false);
        TPuntoCoord posicion;
        TElementoGPS* propio = flota ? flota->MovilPropioPerfil(posicion) : nullptr;
        if (bool(c.AutomapasON) && propio && n >= 1) {
            if (posicion.Rellenado()) visor_.Automapas_Posicion(posicion, propio, true);
            // Datos() cannot be null here: propio comes from the fleet, and the fleet was reached
            // through the data set.
            if (visor_.Datos()->Mapas().SinMapas()) visor_.Click_Command_MovingMap_CenterGPS_Recenter();
        }
        if (auto_routing || bool(c.AutoRouting)) visor_.Recalcula_Ruta();
        if (n >= 1 && propio && int(c.GravarTrack_MovingMap) != 0) {
            TNavegacionMoviles* nav = NavegacionMoviles();
            // A new track log is started unless the own mobile is navigating and the new profile
            // has automatic routing on.
            const bool navegando = nav && nav->Navegando(propio);
            if (!navegando || !bool(c.AutoRouting)) visor_.Nuevo_Track_Log(false);
        }
        if (visor_.Datos()) visor_.Datos()->Flota().ReiniciaAlarmasEntrenamiento();
    }
    if (coma != std::string::npos) {
        // Only the exact texts "0" and "1" act; any other mode is ignored and the selection still
        // stands.
        const std::string modo = texto.substr(coma + 1);
        if (modo == "0") {
            if (visor_.Callbacks().close_page)
                visor_.Callbacks().close_page.funcion(visor_.Callbacks().close_page.app, 0, kPaginaArbol, nullptr);
        } else if (modo == "1") {
            TCommandOrvandaladv comanda(COMANDA_AVISO_APLICACION, kTextoEditaPerfiles);
            visor_.Ejecuta_Comanda_Programa(comanda);
        }
    }
    visor_.Datos_Modificados(nullptr, 0);
}

void TVisorPerfiles::Borra_Perfil(const char* argumento, bool pregunta) {
    TConfig& c = Config();
    int n = c.Profile;
    if (argumento && *argumento && !LeeEnteroPerfil(argumento, n)) {
        visor_.ShowError("Not a profile number");
        return;
    }
    const char* titulo = IdiomaGPS().gps[kTextoTituloUserProfiles].c_str();
    // The last profile is never deleted, which also guarantees a neighbour to switch to below.
    if (perfiles_->Count() <= 1) {
        if (visor_.Datos())
            visor_.Datos()->MessageBox(IdiomaGPS().menu[kTextoUnicoPerfil].c_str(), titulo, MENSAJE_SIMPLE);
        return;
    }
    // With no data set there is nobody to ask, so a deletion that needs confirmation does not
    // happen.
    if (pregunta && (!visor_.Datos() || visor_.Datos()->MessageBox(IdiomaGPS().menu[kTextoBorrarPerfil].c_str(), titulo,
                                                                   MENSAJE_SI_NO) != RESPUESTA_SI))
        return;
    if (n == c.Profile) {
        const int i = perfiles_->Indice(n);
        // Prefers the following profile, else the previous one. With 1, 2 and 5 listed, deleting
        // the active 5 (index 2) moves to 2. If the active profile is not listed, i is -1 and the
        // first entry is taken.
        const int otro = i + 1 < perfiles_->Count() ? i + 1 : i - 1;
        if (otro >= 0) {
            DString arg;
            arg << (*perfiles_)[otro].Numero();
            // Switches through the full selection, so counters, route and 3D mode follow the new
            // profile before the old one's files are deleted.
            Selecciona_Perfil(arg.c_str());
        }
    }
    c.DeleteProfile(n);
    // Deleting drops the chained profile file: the active profile is chained again.
    if (c.Profile != n) c.LoadProfile(c.Profile);
    Recarga_Perfiles();
    visor_.Datos_Modificados(nullptr, 0);
}

bool TVisorPerfiles::Ejecuta_Comanda_Perfiles(TCommandOrvandaladv& r) {
    switch (r.comanda) {
    case COMANDA_BORRAR_PERFIL:
        Borra_Perfil(r.argumento.c_str(), true);
        return true;
    // Copying is creation with the active profile's number as argument: a number of 1 or more
    // makes Crea_Perfil clone instead of using a template.
    case COMANDA_COPIAR_PERFIL: {
        DString activo;
        activo << int(Config().Profile);
        Crea_Perfil(activo.c_str());
        return true;
    }
    case COMANDA_REINICIAR_PERFIL:
        Reinicia_Perfil();
        return true;
    case COMANDA_CREAR_PERFIL:
        Crea_Perfil(r.argumento.c_str());
        return true;
    case COMANDA_PERFILES:
        Selecciona_Perfil(r.argumento.c_str());
        return true;
    default:
        return false;
    }
}
