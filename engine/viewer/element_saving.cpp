// The viewer's saving of elements (viewer.h, "Saving elements"): one element to its file, the save-as request
// answered later by the application's file page, the marked elements saved one after another through the
// dialog chain, the workspace saved under a chosen name, and the file commands that save, rename and delete.
// A save writes through a temporary file (the element writers' own), so a failed save leaves the old file as
// it was; the element saver tells the user. User-interface thread.
#include <cstring>
#include <string>

#include "base/busy_indicator.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_types_table.h"
#include "model/dataset/workspace_files.h"
#include "model/elements/element_saver.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "viewer/viewer.h"

namespace {

constexpr const char* kLogGuarda = "---> Save File : ";
constexpr const char* kLogGuardaNoFichero = "---> Save File (!IsFile) : ";
constexpr const char* kLogGuardaComo = "---> Save File As : ";
// The save-as dialog keeps the proposed name whole.
constexpr int kModoGuardarComo = 3;
// The workspace file kind and the save mode of its request; text {H26}, the request's title.
constexpr int kTipoFicheroWorkspace = 11;
constexpr int kModoGuardar = 3;
constexpr int kTextoTituloWorkspace = 26;

// The first extension of a type of the request's table, without the star and dot; empty for none.
std::string ExtensionTipo(const TOpenFileNameOrvan* peticion, int tipo) {
    if (!peticion || !peticion->tipos.Existe(tipo - 1)) return "";
    const TDatosSubtipo& t = *peticion->tipos[tipo - 1];
    if (t.extensiones.Count() == 0) return "";
    const std::string e = t.extensiones[0]->c_str();
    return e == "*" ? "" : e;
}

// The same from the filter text "description|*.ext;*.ext2|...": entry 2 x (tipo - 1) + 1, first pattern.
std::string ExtensionFiltro(const char* filtro, int tipo) {
    if (!filtro || tipo < 1) return "";
    const std::string f(filtro);
    size_t a = 0;
    for (int i = 0; i < 2 * (tipo - 1) + 1; ++i) {
        a = f.find('|', a);
        if (a == std::string::npos) return "";
        ++a;
    }
    std::string patron = f.substr(a, f.find('|', a) == std::string::npos ? std::string::npos : f.find('|', a) - a);
    patron = patron.substr(0, patron.find(';'));
    if (patron.rfind("*.", 0) == 0) patron = patron.substr(2);
    return patron == "*" ? "" : patron;
}

} // namespace

// ---- One element ---------------------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Guarda_Elemento(TElementoGPS* elemento, bool quitar) {
    bool ok = false;
    bool fallo = false;
    if (elemento == nullptr || elemento->Es_Vacio()) {
        // Nothing to save: a chain waiting behind it goes on.
    } else if (!elemento->IsFile()) {
        DString linea(kLogGuardaNoFichero);
        linea << elemento->Nombre().c_str();
        Warning_Orvandal(kWarningGuardaNoFichero, linea.c_str(), 1);
        fallo = true;
    } else {
        DString linea(kLogGuarda);
        linea << elemento->Nombre().c_str();
        RegistraComun(linea.c_str(), true);
        if (elemento->Nombre().strlen() == 0 || elemento->TieneFlag(TElementoGPS::kFlagNuevo)) {
            // Without a file of its own the user names one; the chain waits for that answer.
            if (Guarda_Como(elemento, quitar)) return false;
            fallo = true;
        } else {
            ok = GuardaElementos().Guarda_Elemento(elemento->Nombre(), elemento, "");
            fallo = !ok;
            if (ok && quitar)
                Elimina_Objeto(elemento, nullptr, false);
            else if (ok)
                Actu_Rect_Datos(false, elemento, 0);
        }
    }
    if (fallo) preguntas_.Quita_Pasos_Cierre();
    Continua_Pila_Dialogos();
    return ok;
}

bool TVisor_Orvandal_Comun::Guarda_Como(TElementoGPS* elemento, bool quitar) {
    if (elemento == nullptr || !callbacks_.file_open) return false;
    const int tipo_fichero = TGuardaElementos::Tipo_Fichero_Defecto(elemento);
    DString titulo;
    TGuardaElementos::Titulo_Guardar_Como(elemento, titulo);
    auto peticion = std::make_unique<TOpenFileNameOrvan>();
    if (tipo_fichero < 0 || !Prepara_OpenFileName(*peticion, tipo_fichero, elemento->Get_Nom_Guardar_Como().c_str(),
                                                  kModoGuardarComo, titulo.c_str()))
        return false;
    {
        DString linea(kLogGuardaComo);
        linea << elemento->Nombre().c_str();
        RegistraComun(linea.c_str(), true);
    }
    peticion_guardar_ = std::move(peticion);
    SetPeticionPendiente(quitar ? kPeticionGuardarQuitar : kPeticionGuardar, elemento);
    SetTextoPeticion(peticion_guardar_->filtro.c_str());
    callbacks_.file_open.funcion(callbacks_.file_open.app, *peticion_guardar_);
    return true;
}

void TVisor_Orvandal_Comun::Respuesta_Guarda_Como(int resultado, const char* fichero, int tipo) {
    const int pendiente = PeticionPendiente();
    TElementoGPS* e = ElementoPeticion();
    const std::unique_ptr<TOpenFileNameOrvan> peticion = std::move(peticion_guardar_);
    if (resultado <= 0 || fichero == nullptr || fichero[0] == 0 || e == nullptr ||
        (pendiente != kPeticionGuardar && pendiente != kPeticionGuardarQuitar)) {
        // Cancelled: the rest of the chain is not run either.
        preguntas_.Vacia_Pila_Dialogos();
        SetPeticionPendiente(0, nullptr);
        return;
    }
    TStringNomFitx nuevo(fichero);
    if (nuevo.extension()[0] == 0) {
        std::string ext = ExtensionTipo(peticion.get(), tipo);
        if (ext.empty()) ext = ExtensionFiltro(TextoPeticion().c_str(), tipo);
        if (ext.empty() && peticion) ext = peticion->extension.c_str();
        if (!ext.empty()) nuevo.Cambia_Ext(ext.c_str());
    }
    const TStringNomFitx anterior = e->Nombre();
    const bool ok = GuardaElementos().Guarda_Elemento(nuevo, e, "");
    // Saved under the new name, the element is that file from now on; otherwise it keeps its old one.
    e->SetNombre(ok && e->NombreElemNatural() ? nuevo : anterior);
    SetPeticionPendiente(0, nullptr);
    if (ok && pendiente == kPeticionGuardarQuitar) {
        Elimina_Objeto(e, nullptr, false);
    } else if (ok) {
        Actu_Rect_Datos(false, e, 0);
    }
    if (Datos()) Datos()->Vacia_Listas_Carpetas();
    if (!ok) preguntas_.Quita_Pasos_Cierre();
    Continua_Pila_Dialogos();
}

// ---- Several elements --------------------------------------------------------------------------------

void TVisor_Orvandal_Comun::Guarda_Marcados() {
    if (!Datos()) return;
    TVectorElementosGPS lista(10, 10, false);
    Datos()->GetElemParaGuardar(lista);
    // The stack runs from its top: pushed from the last, the first listed is saved first.
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (!lista[i]->TieneFlag(TElementoGPS::kFlagGuardarAuto)) Empuja_Paso_Dialogo(kPeticionGuardar, lista[i], "");
    Continua_Pila_Dialogos();
}

void TVisor_Orvandal_Comun::Guarda_Elemento_Comanda(TElementoGPS* elemento) {
    TElementoGPS* track = Datos() && elemento ? Datos()->TrackOfElement(elemento) : nullptr;
    if (!track) return;
    Antes_De_Guardar();
    Guarda_Elemento(track, false);
}

void TVisor_Orvandal_Comun::Guarda_Workspace_Como() {
    TEspacioTrabajo prueba;
    if (!Rellena_Vista_Workspace(prueba)) return;
    TStringNomFitx nombre;
    int32_t subtipo = -1;
    if (!PideNombreFichero(kTipoFicheroWorkspace, nombre, kModoGuardar, IdiomaGPS().menu[kTextoTituloWorkspace].c_str(),
                           -1, subtipo))
        return;
    DString error;
    bool ok;
    {
        TRelojTierra reloj;
        ok = Guarda_Workspace(nombre.c_str(), error);
    }
    if (!ok && !error.IsEmpty() && Datos())
        Datos()->MessageBox(error.c_str(), IdiomaGPS().gps[kTextoTituloEstado].c_str(), MENSAJE_ERROR);
}

// ---- The file commands --------------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Ficheros(TCommandOrvandaladv& r) {
    TElementoGPS* e = r.elemento;
    const char* arg = r.argumento.c_str();
    // The loaded file element the command acts on: the element itself or the file that holds it.
    auto fichero = [&]() -> TElementoGPS* {
        if (!e) return nullptr;
        TElementoGPS* f = const_cast<TElementoGPS*>(e->GetPersistentElem());
        return f ? f : e;
    };
    switch (r.comanda) {
    case COMANDA_GUARDAR_FICHEROS:
        Guarda_Marcados();
        return true;
    case COMANDA_GUARDAR_ESPACIO_TRABAJO_COMO:
        Guarda_Workspace_Como();
        return true;
    case COMANDA_GUARDAR_ELEMENTO_PROXIMIDAD:
    case COMANDA_GUARDAR_ELEMENTO:
        if (fichero()) {
            Antes_De_Guardar();
            Guarda_Elemento(fichero(), false);
        }
        return true;
    case COMANDA_GUARDAR_RUTA:
        if (fichero()) Guarda_Elemento(fichero(), false);
        return true;
    case COMANDA_GUARDAR_ELEMENTO_COMO:
        if (fichero()) {
            Antes_De_Guardar();
            Guarda_Como(fichero(), false);
        }
        return true;
    case COMANDA_GUARDAR_RUTA_COMO:
        if (TElementoGPS* ruta = Datos() && e ? Datos()->RouteOfElement(e) : nullptr) {
            ruta->PonFlag(TElementoGPS::kFlagModificado, false);
            Guarda_Como(ruta, false);
        }
        return true;
    case COMANDA_GUARDAR_TRACK:
        Guarda_Elemento_Comanda(e);
        return true;
    case COMANDA_BORRAR_BALIZA:
        Borra_Baliza(e, arg);
        return true;
    case COMANDA_BORRAR_FICHERO:
        if (e) Borra_Fichero_Disco(fichero(), arg);
        return true;
    case COMANDA_RENOMBRAR:
        if (e) Renombra_Elemento(fichero(), arg);
        return true;
    case COMANDA_BORRAR_ELEMENTO:
        Borra_Elemento(e, arg);
        return true;
    default:
        return false;
    }
}
