// User profiles of a settings file: the names of a profile's files, loading a profile, and creating,
// cloning and deleting profile files.
//
// Files of profile n of a settings file "gps.ini":
//   data file      gpsNN.ini      beside the main file
//   defaults file  gpsNN.default  in the program folder when it is there, else in the data folder
//   template       gpsNN.template in the program folder's "profile_templates" folder
// NN is n with at least two digits (profile 3: gps03, profile 100: gps100).
#include <cstdio>

#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "platform/file_system.h"
#include "settings/settings_file.h"
#include "settings/typed_settings.h"

namespace {

// "gps" and the number, without folder or extension.
DString NombreBase(const char* principal, int n) {
    TStringNomFitx f(principal);
    DString base = f.nom_fitx_sinext();
    char texto[32];
    std::snprintf(texto, sizeof texto, "%02d", n);
    base << texto;
    return base;
}

// A copy of a profile file is kept to its owner like the settings files themselves.
void CopiaPrivada(const TStringNomFitx& desde, const TStringNomFitx& hasta) {
    if (TFitxUtils::Copy_File(desde, hasta, true)) orvan_platform::MakeOwnerOnly(hasta.nom_total());
}

} // namespace

void TConfiguracion::GetProfileFilename(int n, bool defecto, TStringNomFitx& fichero) const {
    const std::string principal = NombreAbsoluto();
    DString base = NombreBase(principal.c_str(), n);
    if (!defecto) {
        TStringNomFitx f(principal.c_str());
        const char* ext = f.extension();
        DString nombre(base);
        if (ext && *ext) nombre << "." << ext;
        f.Set_nom_fitx_ext(nombre.c_str());
        fichero = f;
        return;
    }
    DString nombre(base);
    nombre << "." << kExtDefecto;
    TStringNomFitx en_programa(nombre.c_str());
    if (TCarpetasConocidas::Set_Path_Exe(en_programa) && TFitxUtils::Existe_Fichero(en_programa)) {
        fichero = en_programa;
        return;
    }
    TStringNomFitx en_datos(nombre.c_str());
    TCarpetasConocidas::Set_Path_AppData(en_datos);
    fichero = en_datos;
}

void TConfiguracion::GetProfileTemplateFilename(int n, TStringNomFitx& fichero) const {
    DString nombre = NombreBase(NombreAbsoluto().c_str(), n);
    nombre << "." << kExtPlantilla;
    TStringNomFitx f(nombre.c_str());
    TCarpetasConocidas::Set_Path_ExeD(f, kCarpetaPlantillas);
    fichero = f;
}

void TConfiguracion::DescargaPerfil() {
    if (!perfil_) return;
    perfil_->Flush();
    perfil_.reset();
    num_perfil_ = -1;
}

void TConfiguracion::LoadProfile(int n) {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    DescargaPerfil();
    if (n < 0) return;
    TStringNomFitx fichero;
    GetProfileFilename(n, false, fichero);
    auto perfil = std::make_unique<TConfiguracion>(fichero.nom_total(), 0);
    perfil->Init();
    perfil_ = std::move(perfil);
    num_perfil_ = n;
    ReInitElems(true);
}

int TConfiguracion::ProfileLoaded() const {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    return num_perfil_;
}

bool TConfiguracion::CreateProfile(int plantilla, int n) {
    TStringNomFitx desde;
    GetProfileTemplateFilename(plantilla, desde);
    if (!TFitxUtils::Existe_Fichero(desde)) return false;
    TStringNomFitx hasta;
    GetProfileFilename(n, true, hasta);
    if (!TFitxUtils::Existe_Fichero(hasta)) CopiaPrivada(desde, hasta);
    return true;
}

bool TConfiguracion::CloneProfileIfNew(int desde, int hasta) {
    TStringNomFitx defecto_hasta, datos_hasta;
    GetProfileFilename(hasta, true, defecto_hasta);
    GetProfileFilename(hasta, false, datos_hasta);
    if (TFitxUtils::Existe_Fichero(defecto_hasta) || TFitxUtils::Existe_Fichero(datos_hasta)) return false;
    TStringNomFitx defecto_desde, datos_desde;
    GetProfileFilename(desde, true, defecto_desde);
    GetProfileFilename(desde, false, datos_desde);
    // The data file of the profile being copied holds what is still pending in memory too.
    {
        std::lock_guard<std::recursive_mutex> g(cerrojo_);
        if (perfil_ && num_perfil_ == desde) perfil_->Flush();
    }
    if (TFitxUtils::Existe_Fichero(defecto_desde)) CopiaPrivada(defecto_desde, defecto_hasta);
    if (TFitxUtils::Existe_Fichero(datos_desde)) CopiaPrivada(datos_desde, datos_hasta);
    return true;
}

void TConfiguracion::DeleteProfile(int n) {
    {
        std::lock_guard<std::recursive_mutex> g(cerrojo_);
        DescargaPerfil();
    }
    if (n < 0) return;
    TStringNomFitx datos, defecto;
    GetProfileFilename(n, false, datos);
    GetProfileFilename(n, true, defecto);
    TFitxUtils::Delete_File(datos);
    TFitxUtils::Delete_File(defecto);
}

bool TConfiguracion::CheckOnly1ProfileConfig() const {
    std::lock_guard<std::recursive_mutex> g(cerrojo_);
    int n = 0;
    for (TvarConfig* v : vars_)
        if (dynamic_cast<TintConfigProfile*>(v) && ++n > 1) return false;
    return true;
}
