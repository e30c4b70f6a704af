// User profiles: the list of the profiles whose files are in the application-data folder
// (TPerfilesUsuario, one per viewer) and the profile entries (TPerfilUsuario), with the operations the
// engine's start-up runs (Recarga_Perfiles, InitDefaultProfiles) on the settings subsystem's profile
// files ("gpsNN.ini" data, "gpsNN.default" defaults, "profile_templates/gpsNN.template").
#pragma once

#include <memory>
#include <vector>

#include "base/file_name.h"
#include "model/elements/element.h"

// One profile: its description (language references replaced) as the element's name, its number and
// its activity code (-1 when the file has none). Owned by the list.
class TPerfilUsuario : public TElementoGPS {
public:
    TPerfilUsuario(TElementoGPS* lista, const char* nombre, int numero, int actividad);
    int Numero() const { return numero_; }
    int Actividad() const { return actividad_; }
    // "sports-activity/activity" and the activity number.
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // With MENU_SOLO_PROPIEDADES only 2451 "n,0"; otherwise 2451 "n,1" ({H1327}) and 685 "n".
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

private:
    int numero_;
    int actividad_;
};

// The profiles that exist, in increasing number order, rebuilt from the folder after every change.
// Owned by the viewer; user-interface thread.
class TPerfilesUsuario : public TElementoGPS {
public:
    // The description of a profile file that has none.
    static constexpr const char* kSinDescripcion = "No hay descripcion";
    // Profile numbers above this are not profiles (a file name must not size the list).
    static constexpr int kMaxPerfil = 999;

    explicit TPerfilesUsuario(TElementoGPS* padre);
    ~TPerfilesUsuario() override;

    // Empties the list and scans the application-data folder: first the "default" files, then the "ini"
    // files, so that a profile with both is described by its data file.
    void Recarga_Perfiles();
    // The existing data and defaults files of every listed profile.
    void Ficheros_Perfiles(std::vector<TStringNomFitx>& ficheros) const;

    int Count() const { return static_cast<int>(perfiles_.size()); }
    const TPerfilUsuario& operator[](int i) const { return *perfiles_[static_cast<size_t>(i)]; }
    // The profile whose number is the active "Profile"; null when none is listed.
    TPerfilUsuario* ObtenHijoSelect() override;
    // The data tree's children: the profiles in order.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return Count(); }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    // The index of profile n in the list; -1 when it is not listed.
    int Indice(int numero) const;

    // The number of a profile file name ("gps03.ini" with extension "ini" is 3); 0 when the name is not
    // the settings file's base, digits and that extension, or the number is out of 1..kMaxPerfil.
    static int NumeroDeFichero(const char* nombre, const char* base, const char* extension);

private:
    void Escanea(const char* extension, std::vector<std::unique_ptr<TPerfilUsuario>>& por_numero);

    std::vector<std::unique_ptr<TPerfilUsuario>> perfiles_;
};
