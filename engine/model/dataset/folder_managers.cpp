// Folder and file managers: the nodes' element operations, loading and unloading through a node, and the list
// of a friend's shared files. Building listings from the disk and the summary jobs are in file_listing.cpp.
#include "model/dataset/folder_managers.h"

#include <cstring>
#include <vector>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/threads_jobs.h"
#include "base/xml.h"
#include "graphics/idc.h"
#include "model/commands/commands.h"
#include "model/elements/element_lifetime.h"
#include "model/interfaces/element_types.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/elements/field_painting.h"
#include "model/dataset/file_kinds.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

constexpr int kWarningDirModificat = 66001;
constexpr float kAltoFilaResumen = 2.6f;
constexpr int kFondoTransparente = 1;              // background mode of the drawing context
constexpr const char* kTextoCargando = "........"; // shown while a summary is pending or being read
// Icons of the nodes.
constexpr int kIconoCarpeta = 9;
constexpr int kIconoCarpetaAbierta = 63;
constexpr int kIconoTrack = 3;
constexpr int kIconoBalizas = 4;
constexpr int kIconoOtro = 5;

// The icon of a shared file from its kind.
int IconoPorTipo(int tipo) {
    switch (tipo) {
    case OBJ_TRACK:
        return 3;
    case OBJ_RUTA:
        return 5;
    case OBJ_LISTA_BALIZAS:
        return 4;
    case OBJ_MAPA:
        return 1;
    case OBJ_FOTO:
        return 8;
    case OBJ_FICHERO_GPX:
        return 45;
    default:
        return 0;
    }
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------------------

TManagerFiles::TManagerFiles(TManagerFilesMain* main, TElementoGPS* padre)
    : TElementoGPS(OBJ_LISTADO_FICHEROS, padre), main_(main), token_(std::make_shared<TTokenResumen>()) {
    token_->nodo = this;
    PonFlag(kFlagVisible, false);
}

TManagerFiles::TManagerFiles(TElementoGPS* padre)
    : TElementoGPS(OBJ_LISTADO_FICHEROS, padre), main_(nullptr), token_(std::make_shared<TTokenResumen>()) {
    token_->nodo = this;
    PonFlag(kFlagVisible, false);
}

TManagerFiles::~TManagerFiles() {
    // A job still reading for this node is asked to stop and forgets it: its completion, whenever it comes,
    // finds no node. Jobs not yet started are dropped unrun.
    token_->monitor.Cancelar();
    token_->nodo = nullptr;
    if (TThreadColaPost* cola = TThreadColaPost::GetWorker()) cola->RemoveJobs(token_.get());
    TTablaLinksElemGPS::Deleted(this);
    TCriticalSectionZVKEntra guard(&cerrojo_);
    for (int i = 0; i < hijos_.Count(); ++i)
        hijos_[i]->SetPadre(nullptr);
    hijos_.Vacia(true);
    previos_.Vacia(true);
}

TManagerFilesMain::TManagerFilesMain(TElementoGPS* padre, int tipo) : TManagerFiles(padre), tipo_main(tipo) {
    main_ = this;
    tipo_fichero = tipo;
}

TElementoGPS* TManagerFilesMain::ElementoAInsertar(TManagerFiles*, bool& cancelar) {
    cancelar = false;
    return nullptr;
}

bool TManagerFilesMain::AceptaFichero(const TStringNomFitx&) {
    return true;
}

// ---- Children ----------------------------------------------------------------------------------------------

int TManagerFiles::NumHijos() const {
    TCriticalSectionZVKEntra guard(&cerrojo_);
    return hijos_.Count();
}

TManagerFiles* TManagerFiles::Hijo(int i) const {
    TCriticalSectionZVKEntra guard(&cerrojo_);
    return hijos_.Existe(i) ? hijos_[i] : nullptr;
}

void TManagerFiles::Vacia_Lista() {
    listado = false;
    if (main_) main_->cambiado = false;
    TCriticalSectionZVKEntra guard(&cerrojo_);
    hijos_.Vacia(hijos_.Owns());
}

TManagerFiles* TManagerFiles::Nodo_Hijo(const TStringNomFitx& ruta) {
    if (ruta.strlen() > 0) {
        for (int i = 0; i < previos_.Count(); ++i) {
            if (previos_[i]->Nombre() == ruta) {
                TManagerFiles* n = previos_[i];
                previos_.Extrae(i);
                return n;
            }
        }
    }
    return new TManagerFiles(main_, this);
}

bool TManagerFiles::Borra_Fichero(const TStringNomFitx& ruta) {
    TCriticalSectionZVKEntra guard(&cerrojo_);
    for (int i = 0; i < hijos_.Count(); ++i) {
        if (hijos_[i]->Nombre() == ruta) {
            hijos_.Elimina(i);
            return true;
        }
    }
    return false;
}

bool TManagerFiles::Saca_Hijo(TElementoGPS* hijo) {
    TCriticalSectionZVKEntra guard(&cerrojo_);
    for (int i = 0; i < hijos_.Count(); ++i) {
        if (hijos_[i] == hijo) {
            hijos_.Extrae(i);
            return true;
        }
    }
    return false;
}

bool TManagerFiles::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == this) return true;
    TCriticalSectionZVKEntra guard(&cerrojo_);
    for (int i = 0; i < hijos_.Count(); ++i)
        if (hijos_[i]->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

int TManagerFiles::TieneHijos() const {
    if (tipo_nodo == kFichero || listado) return NumHijos();
    return 1;
}

bool TManagerFiles::Es_Tipo(TTipoObjetoGPS tipo) {
    return tipo == OBJ_LISTADO_FICHEROS || tipo == Tipo_Obj2();
}

void TManagerFiles::DirModificat() {
    listado = false;
    Post_DatosModificados(this, static_cast<EFlgaDatosModificados>(0));
    DString aviso(" TManagerFiles::DirModificat() ");
    aviso << Nombre().c_str();
    Warning_Orvandal(kWarningDirModificat, aviso.c_str(), 0);
}

void TManagerFiles::Lee_Lista_Remota(TItemXML& lista) {
    {
        TCriticalSectionZVKEntra guard(&cerrojo_);
        previos_.Vacia(true);
        while (hijos_.Count() > 0) {
            previos_.Inserta(hijos_[0]);
            hijos_.Extrae(0);
        }
    }
    for (int i = 0; i < lista.Numero_Items(); ++i) {
        TItemXML& f = lista.Item(i);
        if (std::strcmp(f.nom.c_str(), "File") != 0) continue;
        TStringNomFitx url(f.Atributo("url").c_str());
        TManagerFiles* n = Nodo_Hijo(url);
        n->SetNombre(url);
        n->SetPadre(this);
        n->texto = f.Atributo("name").c_str();
        n->tipo_nodo = kFichero;
        n->icono = IconoPorTipo(FileKindByExtension(url, -1, -1, true));
        TCriticalSectionZVKEntra guard(&cerrojo_);
        hijos_.Inserta(n);
    }
    TCriticalSectionZVKEntra guard(&cerrojo_);
    previos_.Vacia(true);
    listado = true;
    listado_remoto = true;
}

// ---- Element operations ------------------------------------------------------------------------------------

namespace {

// The node menu: flag 0x40 asks for none; the sort submenu ({E163}) offers these summary fields; 598
// deletes the node's file; 2634 chooses the summary fields.
constexpr int kTextoOrdenar = 163;
const std::vector<int> kCamposOrdenar = {
    CAMPO_DISTANCIA, CAMPO_NOMBRE_FICHERO_TRACK, CAMPO_INICIO_TRACK,        CAMPO_LONGITUD_TRACK,
    CAMPO_SUBIDA,    CAMPO_TIEMPO_TOTAL,         CAMPO_VELOCIDAD_MOVIMIENTO};

} // namespace

bool TManagerFiles::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int) {
    return main_ ? main_->Menu_Nodo(comandas, flags, *this) : false;
}

bool TManagerFilesMain::Menu_Nodo(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, TManagerFiles& nodo) {
    if ((flags & MENU_REDUCIDO) != 0) return false;
    if (nodo.tipo_nodo == kFichero && nodo.Resumen() != nullptr)
        comandas.Anyade_Submenu_Sort(IdiomaGPS().gps[kTextoOrdenar].c_str(), kCamposOrdenar);
    if (!sin_borrar && nodo.tipo_nodo != kGrupoFecha) {
        DString grabados;
        Config().TracksFolder(grabados);
        if (grabados.strlen() == 0 || !(nodo.Nombre() == TStringNomFitx(grabados.c_str())))
            comandas << COMANDA_BORRAR_FICHERO;
    }
    comandas << COMANDA_TEXTO_ELEMENTO;
    return false;
}

bool TManagerFiles::PermisoBorrarArchivo() {
    if (main_ && main_->TieneFlag(kFlagSoloLectura)) return false;
    return tipo_nodo == kFichero || tipo_nodo == kCarpeta;
}

const TPuntoCoord* TManagerFiles::CoordPtr(int64_t) {
    if (estado_resumen == kResumenPendiente) Carga_Cabecera();
    return &posicion;
}

void TManagerFiles::Nom__Elemento(DString& t) const {
    t = texto;
}

bool TManagerFiles::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (campo == CAMPO_DISTANCIA) {
        if (!posicion.Rellenado()) {
            valor.SetString("?");
            return true;
        }
        if (!TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, params) || valor.AsDouble() < 0) {
            valor.SetString("?");
        }
        return true;
    }
    if (campo == CAMPO_NOMBRE_FICHERO_TRACK) {
        valor.SetString(Nombre().nom_fitx_ext());
        return true;
    }
    if (estado_resumen == kResumenPendiente) Carga_Cabecera();
    if (resumen && resumen->Val_Campo(campo, valor, params)) return true;
    if (elemento && elemento->Retorna_Val_Campo_Global2(campo, valor, params)) return true;
    return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, params);
}

bool TManagerFiles::Retorna_Descripcion_Listas(DString& t, bool bandera) {
    if (tipo_nodo != kFichero || tipo_fichero != OBJ_TRACK) return false;
    if (!bandera) return true;
    TCampos campos;
    campos << Config().Campos_Resumen_Track_.d_str().c_str();
    campos.Elimina(CAMPO_MUESTRA_LINEA);
    Obten_String_Campos(t, campos, false);
    return true;
}

bool TManagerFiles::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    if (tipo_nodo != kFichero || tipo_fichero != OBJ_TRACK) return false;
    dc.SetBkMode(kFondoTransparente);
    if (resumen) {
        TCampos campos;
        campos << Config().Campos_Resumen_Track_.d_str().c_str();
        campos.Elimina(CAMPO_MUESTRA_LINEA);
        Pinta_Lista_Campos(dc, rect, campos, params);
        return true;
    }
    if (estado_resumen == kSinResumen) return false;
    if (estado_resumen == kResumenPendiente) Carga_Cabecera();
    TRectIG r = rect;
    dc.DrawTextA(kTextoCargando, r, 0, 0);
    return true;
}

float TManagerFiles::GetHeightOnTreeView() {
    if (tipo_nodo != kFichero || tipo_fichero != OBJ_TRACK) return 1.0f;
    return Config().Campos_Resumen_Track_.d_str().strlen() > 0 ? kAltoFilaResumen : 1.0f;
}

TDibIG* TManagerFiles::GetIcon(int& indice, TStringNomFitx& fichero) {
    fichero.Vacia();
    const bool expandido = TieneFlag(kFlagExpandido);
    if (icono == kIconoCarpeta || icono == kIconoCarpetaAbierta) icono = -1;
    if (icono < 0) {
        if (tipo_nodo != kFichero)
            icono = expandido ? kIconoCarpetaAbierta : kIconoCarpeta;
        else if (main_ && main_->tipo_main == OBJ_TRACK)
            icono = kIconoTrack;
        else if (main_ && main_->tipo_main == OBJ_LISTA_BALIZAS)
            icono = kIconoBalizas;
        else
            icono = kIconoOtro;
    }
    indice = icono;
    return nullptr;
}

void TManagerFiles::DesvinculaLink(TElementoGPS*, bool) {
    vinculado = nullptr;
}

bool TManagerFiles::Visible_Modificable() {
    if (tipo_nodo != kFichero) return false;
    return main_ ? main_->ficheros_simples : true;
}

bool TManagerFiles::Load() {
    if (tipo_nodo != kFichero) return false;
    PonFlag(kFlagVisible, false);
    TElementoGPS* datos = GetMain();
    if (!datos || datos == this) return false;
    const char* opciones = main_ ? main_->opciones_carga.c_str() : "";
    if (elemento && con_elemento) {
        bool cancelar = false;
        TElementoGPS* otro = main_ ? main_->ElementoAInsertar(this, cancelar) : nullptr;
        if (cancelar) return false;
        DString error;
        TElementoGPS* insertar = otro ? otro : elemento.get();
        if (!otro) elemento.release(); // the data set owns the object from now on
        TElementoGPS* hecho = datos->Inserta_Hijo(insertar, TParamsInsertaHijo{}, error);
        if (hecho) {
            vinculado = datos->LoadElement(TStringNomFitx(""), hecho, opciones, this);
            if (vinculado) TTablaLinksElemGPS::Linka(this, vinculado);
        }
        return true;
    }
    if (vinculado) {
        if (!datos->Busca_Elemento_GPS(vinculado)) {
            vinculado = nullptr;
        } else {
            TElementoGPS* v = vinculado;
            if (datos->DeleteElement(v, 0)) vinculado = nullptr;
        }
        return true;
    }
    if (elemento) return true;
    vinculado = datos->LoadElement(Nombre(), nullptr, opciones, this);
    if (vinculado) TTablaLinksElemGPS::Linka(this, vinculado);
    return true;
}

bool TManagerFiles::UnLoad() {
    if (vinculado) return vinculado->UnLoad();
    PonFlag(kFlagVisible, false);
    return true;
}
