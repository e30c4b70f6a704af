// The viewer's saving, renaming and deleting (the files part, TVisorFicheros in viewer_files.h): the
// workspace of the open files and the view, the automatic save, the removal of an element from the view and
// the data set (its memory freed later, when no paint can use it), and the deletion of an element's file from
// the disk. The workspace file's name, a viewer's to override, stays the viewer's. User-interface thread.
#include <cstring>
#include <string>

#include "base/busy_indicator.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/dataset/workspace_files.h"
#include "model/elements/element_block.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_files.h"

namespace {

constexpr const char* kOpcionForzarViewerFilesSave = "/force=1";
constexpr const char* kOpcionFichero = "/file:";
// Language text {E104}: delete the file %s?
constexpr int kTextoBorrarFichero = 104;
constexpr const char* kLogBorraFichero = "---> Delete File Disk : ";
constexpr const char* kLogElimina = "---> Elimina Objeto : ";
constexpr const char* kLogRenombra = "---> Rename Element : ";
// The pending request of the rename question, and text {I209}, its prompt.
constexpr int kPeticionRenombrarFichero = 7;
constexpr int kTextoNuevoNombre = 209;

// Fills the first "%s" of a language text with a name (the name never acts as a format).
DString ConNombreViewerFilesSave(const char* formato, const char* nombre) {
    std::string t(formato ? formato : "");
    const size_t at = t.find("%s");
    if (at != std::string::npos)
        t.replace(at, 2, nombre);
    else
        t += std::string(t.empty() ? "" : " ") + nombre;
    return DString(t.c_str());
}

// The name after "/file:": up to the next " /", surrounding quotes and blanks taken off.
std::string NombreOpcionFichero(const char* opciones) {
    const char* p = opciones ? std::strstr(opciones, kOpcionFichero) : nullptr;
    if (!p) return "";
    std::string resto(p + std::strlen(kOpcionFichero));
    const size_t fin = resto.find(" /");
    if (fin != std::string::npos) resto = resto.substr(0, fin);
    const size_t a = resto.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    resto = resto.substr(a, resto.find_last_not_of(" \t") - a + 1);
    if (resto.size() >= 2 && resto.front() == '"' && resto.back() == '"') resto = resto.substr(1, resto.size() - 2);
    return resto;
}

bool Protegido(const TElementoGPS* e) {
    return e->TieneFlag(TElementoGPS::kFlagSoloLectura);
}

} // namespace

// ---- Workspaces ------------------------------------------------------------------------------------

TStringNomFitx TVisor_Orvandal_Comun::FicheroWorkspaceViewer() const {
    DString f = TCarpetasConocidas::Ret_Path_AppData();
    if (!f.IsEmpty() && !TStringNomFitx::EsSeparador(f.c_str()[f.strlen() - 1])) f << "/";
    f << "default.cjt";
    return TStringNomFitx(f.c_str());
}

bool TVisorFicheros::Rellena_Workspace(TEspacioTrabajo& w) {
    if (!visor_.Rellena_Vista_Workspace(w)) return false;
    TDatos_Orvandal* datos = visor_.Datos();
    if (!datos) return true;
    auto entrada = [](VectorP<TFitxPerfil>& lista, TElementoGPS* e, int32_t valor = -1) {
        auto* f = new TFitxPerfil;
        f->nom = e->Nombre();
        f->visible = e->TieneFlag(TElementoGPS::kFlagVisible);
        f->transparencia = valor;
        lista.Inserta(f);
    };
    for (int i = 0; i < datos->Mapas().NumMapas(); ++i)
        if (TElementoGPS* m = datos->Mapas().Mapa(i); m && m->Nombre().strlen() > 0) entrada(w.mapas, m);
    for (int i = 0; i < datos->Relieves().NumRelieves(); ++i)
        if (TElementoGPS* r = datos->Relieves().Relieve(i); r && r->Nombre().strlen() > 0) entrada(w.relieves, r);
    for (int i = 0; i < datos->Tracks().Count(); ++i) {
        TElementoGPS* t = datos->Tracks()[i];
        // Tracks never saved and the live tracks of mobiles are not files the workspace can name.
        if (!t || t->Nombre().strlen() == 0 || t->TieneFlag(TElementoGPS::kFlagNuevo)) continue;
        if (datos->Flota().MovilDeElemento(t)) continue;
        entrada(w.tracks, t);
    }
    DString mensaje;
    TElementoGPS* activa = datos->Balizas().FicheroActual(mensaje);
    if (activa && activa->Nombre().strlen() > 0) entrada(w.balizas, activa);
    for (int i = 0; i < datos->Balizas().Count(); ++i) {
        TElementoGPS* b = datos->Balizas()[i];
        if (b && b != activa && b->Nombre().strlen() > 0) entrada(w.balizas, b);
    }
    for (int i = 0; i < datos->Rutas().Count(); ++i)
        if (TElementoGPS* r = datos->Rutas()[i]; r && r->Nombre().strlen() > 0) entrada(w.rutas, r);
    return true;
}

bool TVisorFicheros::Guarda_Workspace(const char* fichero, DString& error) {
    TEspacioTrabajo w;
    if (!Rellena_Workspace(w)) return false;
    return w.Guarda(TStringNomFitx(fichero ? fichero : ""), error);
}

bool TVisorFicheros::Guarda_Elementos_autoguardar() {
    if (Config().Cargar_Ultimos_Objetos) {
        DString error;
        if (!Guarda_Workspace(visor_.FicheroWorkspaceViewer().c_str(), error) && !error.IsEmpty())
            Warning_Orvandal(TVisor_Orvandal_Comun::kWarningWorkspace, error.c_str(), 1);
    }
    return visor_.Datos() ? visor_.Datos()->Guarda_Elementos_autoguardar() : false;
}

// ---- Removing and deleting ---------------------------------------------------------------------------

bool TVisorFicheros::Elimina_Objeto(TElementoGPS* e, TElementoGPS* /*segundo*/, bool /*quita_indice*/) {
    if (e == nullptr) return false;
    TDatos_Orvandal* datos = visor_.Datos();
    if (!datos || !datos->ContainsElement(e)) return true; // no longer alive: nothing to do
    TRelojTierra reloj;
    {
        DString linea(kLogElimina);
        linea << e->Nombre().c_str();
        RegistraComun(linea.c_str(), true);
    }
    // The element being edited goes: the map leaves its editing state first.
    if (e == visor_.ElementoNavegacion()) {
        visor_.SetEstado(0);
        visor_.Repinta_Visor();
    }
    visor_.Olvida_Elemento(e, false); // the viewer forgets it: selection, pointed, captured, pending, edited
    TElementoGPS* padre = e->GetPadre();
    if (padre == nullptr) {
        Warning_Orvandal(TVisor_Orvandal_Comun::kWarningSinPadre, "::Elimina_Objeto fails, no parent", 1);
        return false;
    }
    const bool es_mapa = e->Tipo_Obj() == OBJ_MAPA;
    const bool es_relieve = e->Tipo_Obj() == OBJ_RELIEVE;
    datos->Desregistra_Elemento(e);
    bool sacado = padre->Saca_Hijo(e);
    // The file collections take their files out of their lists, keeping them alive for the late deletion.
    for (TListaFicheros* c : {&datos->Tracks(), &datos->Balizas(), &datos->Rutas(), &datos->POIs()})
        if (!sacado && c == padre && c->Contiene(e)) sacado = c->Quita(e);
    if (!sacado) return false;
    {
        TThreadBlockElem bloqueo(padre, true, "TVisor_Orvandal_Comun::Elimina_Objeto");
        datos->Actu_Rect_Datos(0, 0);
        visor_.GarbageDelete(e);
    }
    if (es_mapa) visor_.Restaura_Vista_Mapas(false, true);
    if (es_relieve) visor_.Tras_Quitar_Relieve();
    visor_.Notifica(nullptr);
    return true;
}

bool TVisorFicheros::Borra_Fichero_Disco(TElementoGPS* e, const char* opciones) {
    if (e == nullptr || Protegido(e) || (e->Nombre().strlen() == 0 && NombreOpcionFichero(opciones).empty()))
        return false;
    std::string fichero = NombreOpcionFichero(opciones);
    if (fichero.empty()) fichero = e->Nombre().c_str();
    if (!(opciones && std::strstr(opciones, kOpcionForzarViewerFilesSave))) {
        if (!visor_.Datos()) return false;
        const TStringNomFitx f(fichero.c_str());
        const DString pregunta =
            ConNombreViewerFilesSave(IdiomaGPS().gps[kTextoBorrarFichero].c_str(), f.nom_fitx_ext());
        if (visor_.Datos()->MessageBox(pregunta.c_str(),
                                       IdiomaGPS().gps[TVisor_Orvandal_Comun::kTextoTituloEstado].c_str(),
                                       MENSAJE_SI_NO) != RESPUESTA_SI)
            return false;
    }
    bool borrado;
    {
        TRelojTierra reloj;
        borrado = orvan_platform::IsDirectory(fichero.c_str()) ? orvan_platform::RemoveFolderTree(fichero.c_str())
                                                               : orvan_platform::RemoveFile(fichero.c_str());
    }
    if (!borrado) {
        DString texto("The file could not be deleted: ");
        texto << fichero.c_str();
        if (visor_.Datos())
            visor_.Datos()->MessageBox(
                texto.c_str(), IdiomaGPS().gps[TVisor_Orvandal_Comun::kTextoTituloEstado].c_str(), MENSAJE_SIMPLE);
        return false;
    }
    Elimina_Objeto(e, nullptr, false);
    DString linea(kLogBorraFichero);
    linea << fichero.c_str();
    RegistraComun(linea.c_str(), true);
    visor_.Notifica(nullptr);
    return true;
}

bool TVisorFicheros::Renombra_Elemento(TElementoGPS* elemento, const char* nuevo) {
    if (elemento == nullptr || !visor_.Datos()) return false;
    // The file that holds the element is what gets the new name.
    TElementoGPS* e = const_cast<TElementoGPS*>(elemento->GetPersistentElem());
    if (e == nullptr) e = elemento;
    if (Protegido(e) || !e->PermisoBorrarArchivo() || e->Nombre().strlen() == 0) return false;
    if (nuevo == nullptr || nuevo[0] == 0) {
        // Without a name the user is asked; the answer renames (pending request 7).
        if (visor_.Callbacks().input_text)
            return visor_.PideTexto(
                kPeticionRenombrarFichero, e, IdiomaGPS().gps[TVisor_Orvandal_Comun::kTextoTituloEstado].c_str(),
                IdiomaGPS().vuelos[kTextoNuevoNombre].c_str(), e->Nombre().nom_fitx_sinext().c_str());
        DString linea(kLogRenombra);
        linea << e->Nombre().c_str();
        RegistraComun(linea.c_str(), true);
        return false;
    }
    DString linea(kLogRenombra);
    linea << e->Nombre().c_str();
    RegistraComun(linea.c_str(), true);
    const bool ok = visor_.Datos()->Renombra_Fichero(e, nuevo);
    if (ok) visor_.Datos_Modificados(e, 0);
    return ok;
}
