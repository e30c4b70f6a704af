// User profiles: the list of the profiles whose files are in the application-data folder
// (TPerfilesUsuario, one per viewer), the profile entries (TPerfilUsuario), and the viewer's profiles part
// (TVisorPerfiles), which owns the list and runs the operations the engine's start-up runs
// (Recarga_Perfiles, InitDefaultProfiles) and the profile commands on the settings subsystem's profile
// files ("gpsNN.ini" data, "gpsNN.default" defaults, "profile_templates/gpsNN.template").
//
// Files: user_profiles.cpp (all three).
#pragma once

#include <memory>
#include <vector>

#include "base/file_name.h"
#include "model/elements/element.h"

class TCommandOrvandaladv;
class TVisor_Orvandal_Comun;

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

// TVisorPerfiles: the viewer's user profiles, the part of TVisor_Orvandal_Comun that owns the list of the
// profiles (a child element of the viewer in the data tree) and creates, resets, switches and deletes
// profiles. Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the command
// tables, the pages' answers, the option pages, the engine's start-up, the tests). What switching asks of the
// viewer (errors for the user, the data set's fleet, the route parameters, the 3D mode, the automatic maps,
// the route and the track log, the program's commands) it asks through the viewer, so the device viewer's
// overrides stand. User-interface thread.
class TVisorPerfiles {
public:
    explicit TVisorPerfiles(TVisor_Orvandal_Comun& visor);
    ~TVisorPerfiles();
    TVisorPerfiles(const TVisorPerfiles&) = delete;
    TVisorPerfiles& operator=(const TVisorPerfiles&) = delete;

    TPerfilesUsuario& Perfiles() { return *perfiles_; }
    // Rescans the profile files of the application-data folder.
    void Recarga_Perfiles() { perfiles_->Recarga_Perfiles(); }
    // Makes sure each profile of "DefaultProfiles" exists (position k, from 1, is profile k with the
    // activity of its word): a missing defaults file is made from the activity's template, the profile's
    // "ProfileId" set. The active profile stays the same; the list is rescanned. With recarga every
    // listed profile file is deleted first.
    void InitDefaultProfiles(bool recarga);
    // Deletes the data and defaults files of every listed profile.
    void Borra_Ficheros_Perfiles();
    // The template of an activity: its own when it exists, else its family's, else template 4.
    static int Plantilla_Actividad(int actividad);
    // Command 688/686: a new profile from the template (number below 1) or a copy of that profile.
    void Crea_Perfil(const char* argumento);
    // Recreates the active profile from its activity's template, keeping its description and activity.
    void Reinicia_Perfil();
    // Command 2451: "n" or "n,mode" switches to profile n (n below 1: re-selects the active one).
    void Selecciona_Perfil(const char* argumento);
    // Command 685: deletes the profile (empty: the active one), after asking when pregunta is set.
    void Borra_Perfil(const char* argumento, bool pregunta);
    // The profile commands 685 to 688 and 2451; false for any other number.
    bool Ejecuta_Comanda_Perfiles(TCommandOrvandaladv& comanda);
    // Whether the element is the list or one of its profiles (false once the list went).
    bool Contiene(const TElementoGPS* elemento) const {
        return perfiles_ && (elemento == perfiles_.get() || perfiles_->Busca_Elemento_GPS(elemento));
    }
    // The list goes while the viewer is still whole: its entries tell their parent, the viewer, that they die.
    void Libera_Lista() { perfiles_.reset(); }

private:
    TVisor_Orvandal_Comun& visor_;
    std::unique_ptr<TPerfilesUsuario> perfiles_;
};
