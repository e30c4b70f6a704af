// Workspace files: the saved working state of the program (open maps, elevation files, tracks, waypoint
// files, routes, photos, nested workspaces, the logbook and the view) in its text form (PRF) and its XML form
// (CJT, XCJT). The viewer fills a TEspacioTrabajo to save it and applies one that was read.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "geodesy/point.h"
#include "geodesy/rect_coord.h"

class TFicheroZVK;
class TItemXML;

// One file of a workspace: its name (absolute, relative to the workspace's folder, or starting with the
// application-folder macro; maps may also be "http://" or "ecwp://" addresses), its visibility and, for maps,
// its transparency (-1: not set).
struct TFitxPerfil {
    TStringNomFitx nom;
    bool visible = true;
    int32_t transparencia = -1;
};

// A workspace. Owns its lists and entries; made and used by one thread at a time (the viewer's).
class TEspacioTrabajo {
public:
    // The version the text and XML forms are written with; a text file of a later version is refused.
    static constexpr int kVersion = 10;

    TEspacioTrabajo() = default;
    TEspacioTrabajo(const TEspacioTrabajo&) = delete;
    TEspacioTrabajo& operator=(const TEspacioTrabajo&) = delete;

    // Saves in the form the extension asks for: PRF the text form, CJT and XCJT the XML form. Entries whose
    // files no longer exist are dropped first (map addresses "http://" and "ecwp://" stay). False with the
    // error text when the extension is unknown or the file cannot be written.
    bool Guarda(const TStringNomFitx& fichero, DString& error);
    // Reads a CJT, PRF or XCJT file; CJT and PRF files whose first character after the byte-order mark is
    // "<" are read as XML. False with the error text on failure; what was read before a failure stays.
    bool Lee(const TStringNomFitx& fichero, DString& error);
    // Fills the object from the root element of an XML workspace.
    bool LeeXML(TItemXML& raiz);

    TStringNomFitx path;
    VectorP<TFitxPerfil> mapas{10, 10, true};
    TRectCoord rect_vista; // corners esquina1 (p1) and esquina2 (p2); estado != 0 when defined
    bool vista_definida = false;
    TPuntoCoord ojo;    // the 3D camera
    TPuntoCoord centro; // the point the 3D camera looks at
    int32_t modo3D = 0; // 0: no 3D view
    float angulo_z = 0.0f;
    float angulo_x = 0.0f;
    VectorP<TFitxPerfil> tracks{10, 10, true};
    VectorP<TFitxPerfil> balizas{10, 10, true}; // the first is the active waypoint file
    VectorP<TFitxPerfil> relieves{10, 10, true};
    VectorP<TFitxPerfil> rutas{10, 10, true};
    DString reservado1; // carried by the text form only
    DString reservado2;
    VectorP<TFitxPerfil> espacios{10, 10, true}; // nested workspaces
    VectorP<TFitxPerfil> fotos{10, 10, true};    // folders or files
    TFitxPerfil logbook;                         // empty name: none

private:
    bool GuardaTexto(DString& error);
    bool GuardaXML(DString& error);
    bool LeeTexto(TFicheroZVK& f, DString& error);
    void DropMissing();
    // The names of the file lists as they are written: the application folder as its macro, then relative
    // to the workspace's folder where possible.
    void CodificaNombres(VectorP<TFitxPerfil>& lista) const;
    void ResuelveNombres();
};
