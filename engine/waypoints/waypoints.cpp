// The data set's waypoint collections (their makers are registered by waypoints_hooks.cpp).
#include "waypoints/waypoints.h"

#include <string>

#include "base/program_language.h"
#include "base/string_format.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// {H327}: new waypoints go to the default file (its name and extension fill the one "%s").
constexpr int kTextoNuevaLista = 327;
// Menu flags: 0x08 asks for no commands, 0x40 for the short menu of the data tree.
// Commands of the collection's menus: open a waypoint file, new waypoint file.
// Byte of TObtenHijosParams that asks for the files of the folder listing too (null parameters are the
// defaults, which do not).
constexpr int kByteFicherosCarpeta = 3;
// Field of the memory an element uses; icon of the collection in the data tree.
constexpr int kIconoColeccion = 29;
// Kind text of the folder listing.
constexpr const char* kTextoGrabados = "Recorded";

} // namespace

// ---- TManagerFilesWpts ----

TManagerFilesWpts::TManagerFilesWpts(TVecBalizas* coleccion) : TManagerFilesMain(coleccion, OBJ_LISTA_BALIZAS) {
    tipo_nodo = kCarpeta;
    texto_main = kTextoGrabados;
    link_loaded = true;
    SetNombre(TStringNomFitx(Config().ListEntryText(false).c_str()));
}

bool TManagerFilesWpts::Menu_Nodo(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, TManagerFiles&) {
    if ((flags & MENU_FICHERO) != 0) return false;
    comandas << COMANDA_NUEVA_LISTA_BALIZAS;
    return true;
}

bool TManagerFilesWpts::AceptaFichero(const TStringNomFitx& ruta) {
    if (!solo_geocaches || orvan_platform::IsDirectory(ruta.c_str())) return true;
    return TBalizas::EsFicheroGeocaches(ruta);
}

// ---- TVecBalizas ----

TVecBalizas::TVecBalizas(TElementoGPS* padre)
    : TListaFicheros(OBJ_FICHEROS_BALIZAS, OBJ_LISTA_BALIZAS, padre), baliza_ir_(std::make_unique<TBaliza>(nullptr)),
      manager_(std::make_unique<TManagerFilesWpts>(this)) {
    SetNombre(TStringNomFitx(kNombre));
}

TVecBalizas::~TVecBalizas() {
    // The listing would otherwise tell this collection, half destroyed, that it goes.
    manager_->SetPadre(nullptr);
    manager_.reset();
    baliza_ir_.reset();
    actual_ = nullptr;
}

bool TVecBalizas::Acepta(const TElementoGPS* elemento) const {
    return dynamic_cast<const TBalizas*>(elemento) != nullptr;
}

TBalizas* TVecBalizas::Fichero(int i) const {
    return i >= 0 && i < Count() ? static_cast<TBalizas*>((*this)[i]) : nullptr;
}

void TVecBalizas::Elimina(int indice) {
    if (indice >= 0 && indice < Count() && (*this)[indice] == actual_) actual_ = nullptr;
    TListaFicheros::Elimina(indice);
}

void TVecBalizas::Vacia() {
    actual_ = nullptr;
    TListaFicheros::Vacia();
}

bool TVecBalizas::Anyade_Si_Nuevo(TBalizas* fichero) {
    if (fichero == nullptr || Busca_Fichero(fichero->Nombre()) >= 0) return false;
    return Anyade(fichero, -1, true) >= 0;
}

int TVecBalizas::Busca_Fichero(const TStringNomFitx& nombre) const {
    const TElementoGPS* f = Busca_Por_Fichero(nombre);
    for (int i = 0; f != nullptr && i < Count(); ++i)
        if ((*this)[i] == f) return i;
    return -1;
}

void TVecBalizas::Set_Actual(TElementoGPS* fichero) {
    actual_ = fichero;
    if (fichero != nullptr && !fichero->TieneFlag(kFlagNuevo)) fichero->PonFlag(kFlagGuardarAuto, true);
}

void TVecBalizas::Set_Solo_Geocaches(bool solo) {
    solo_geocaches_ = solo;
    manager_->solo_geocaches = solo;
}

TStringNomFitx TVecBalizas::Nombre_Fichero_Defecto() const {
    DString nombre = Config().Name_Active_WPT_File.d_str();
    if (nombre.strlen() == 0) {
        nombre = kFicheroDefecto;
        Config().Name_Active_WPT_File = kFicheroDefecto;
    }
    const TStringNomFitx dado(nombre.c_str());
    TStringNomFitx fichero;
    fichero.Set_Path_y_Fitx(Config().ListEntryText(false).c_str(), dado.nom_fitx_ext());
    // A copy of the default file in the user's language ("Waypoints_es.wpt") is preferred when present.
    DString variante = fichero.nom_fitx_sinext();
    variante << "_" << IdiomaGPS().idiomas.nombre_corto.c_str();
    if (fichero.extension()[0] != 0) variante << "." << fichero.extension();
    TStringNomFitx idioma = fichero;
    idioma.Set_nom_fitx_ext(variante.c_str());
    if (orvan_platform::IsRegularFile(idioma.c_str())) return idioma;
    return fichero;
}

TBalizas* TVecBalizas::Crea_Balizas_Defecto() {
    if (actual_ != nullptr && Busca_Elemento_GPS(actual_)) return static_cast<TBalizas*>(actual_);
    const TStringNomFitx nombre = Nombre_Fichero_Defecto();
    const int i = Busca_Fichero(nombre);
    if (i >= 0) {
        TBalizas* f = Fichero(i);
        f->PonFlag(kFlagNuevo, false);
        f->PonFlag(kFlagGuardarAuto, true);
        actual_ = f;
        return f;
    }
    auto* f = new TBalizas(this, 0);
    DString error;
    // A missing or unreadable default file leaves the new file empty; nothing to tell the user.
    if (!f->Lee(nombre, error, nullptr)) f->Vacia();
    f->PonFlag(kFlagNuevo, false);
    f->PonFlag(kFlagGuardarAuto, true);
    Anyade(f, -1, true);
    actual_ = f;
    return f;
}

TBalizas* TVecBalizas::GetBalizasActual() {
    if (Count() == 0) return Crea_Balizas_Defecto();
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i]->TieneFlag(kFlagVisible)) return Fichero(i);
    return Fichero(0);
}

TBalizas* TVecBalizas::Fichero_Para_Nuevas(DString& mensaje) {
    if (Count() == 0) Crea_Balizas_Defecto();
    if (actual_ != nullptr && Contiene(actual_)) return static_cast<TBalizas*>(actual_);
    if (!Config().Use_Active_WPT_File)
        for (int i = 0; i < Count(); ++i)
            if (!(*this)[i]->EsSoloLectura()) {
                Set_Actual((*this)[i]);
                return Fichero(i);
            }
    TBalizas* f = Crea_Balizas_Defecto();
    // An unnamed default file (none on disk yet) is named by the file it will become.
    const TStringNomFitx nombre = f->Nombre().strlen() > 0 ? f->Nombre() : Nombre_Fichero_Defecto();
    std::string texto = IdiomaGPS().menu[kTextoNuevaLista].c_str();
    const size_t at = texto.find("%s");
    // Only the first "%s" is filled, so that a file name cannot act as a format.
    if (at != std::string::npos)
        texto.replace(at, 2, nombre.nom_fitx_ext());
    else
        texto += std::string(" ") + nombre.nom_fitx_ext();
    mensaje = texto.c_str();
    return f;
}

TElementoGPS* TVecBalizas::FicheroActual(DString& mensaje) {
    return Fichero_Para_Nuevas(mensaje);
}

bool TVecBalizas::Incre_Extremos_Ficheros(TRectCoord& rect, bool con_actual) {
    bool alguno = false;
    for (int i = 0; i < Count(); ++i) {
        TElementoGPS* f = (*this)[i];
        if (!f->IsVisible() || (!con_actual && f == actual_)) continue;
        if (f->Incre_Extremos(rect)) alguno = true;
    }
    return alguno;
}

TBaliza* TVecBalizas::BuscaProximidad(const TPuntoCoord& punto, float rumbo, float& distancia) {
    distancia = -1.0f;
    for (int i = 0; i < Count(); ++i)
        if (TBaliza* b = Fichero(i)->BuscaProximidad(punto, rumbo, distancia)) return b;
    return nullptr;
}

bool TVecBalizas::BuscaProximidades(const TPuntoCoord& punto, float rumbo, float& distancia,
                                    VectorP<TBaliza>& resultado) {
    const bool todos = Config().InfoCurrentMultiple;
    for (int i = 0; i < Count(); ++i)
        if (Fichero(i)->BuscaProximidades(punto, rumbo, distancia, resultado) && !todos) return true;
    return false;
}

void TVecBalizas::Ordena_Ficheros(const TPuntoCoord* referencia) {
    for (int i = 0; i < Count(); ++i)
        Fichero(i)->Ordena_Config(referencia);
}

bool TVecBalizas::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    valor.texto = "";
    valor.valor = 0.0;
    if (campo != CAMPO_MEMORIA) return false;
    valor.SetDouble(double(MemoriaUsada()));
    Prepara_String_Campo(campo, valor, params);
    return true;
}

int TVecBalizas::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    if (params != nullptr && params->tipo != -1 && params->tipo != OBJ_LISTA_BALIZAS) return 0;
    for (int i = 0; i < Count(); ++i) {
        TBalizas* f = Fichero(i);
        if (f->Count() == 0 && f->Nombre().strlen() == 0) continue;
        if (solo_geocaches_ && !f->EsGeocaches()) continue;
        hijos.Inserta(f);
    }
    if (Muestra_Carpeta() && params != nullptr && params->bytes[kByteFicherosCarpeta])
        manager_->Obten_Hijos(hijos, true, nullptr);
    return hijos.Count();
}

int TVecBalizas::TieneHijos() const {
    // With the folder node shown the collection can always be opened.
    if (Muestra_Carpeta()) return 1;
    return Count() > 1 || (Count() == 1 && (*this)[0]->Nombre().strlen() > 0);
}

TDibIG* TVecBalizas::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = kIconoColeccion;
    fichero.Vacia();
    return nullptr;
}

bool TVecBalizas::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == nullptr) return false;
    if (elemento == baliza_ir_.get()) return true;
    return TListaFicheros::Busca_Elemento_GPS(elemento) || manager_->Busca_Elemento_GPS(elemento);
}

bool TVecBalizas::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int) {
    if ((flags & MENU_FICHERO) != 0) return false;
    comandas << COMANDA_NUEVA_LISTA_BALIZAS;
    if ((flags & MENU_REDUCIDO) != 0) comandas << COMANDA_BALIZA_POR_DIRECCION;
    return true;
}

bool TVecBalizas::SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const {
    if (Count() > 0) return Fichero(0)->SetMenuRaro(comandas, menu, opciones, flag);
    return TListaFicheros::SetMenuRaro(comandas, menu, opciones, flag);
}

unsigned TVecBalizas::MemoriaUsada() {
    unsigned total = 0;
    for (int i = 0; i < Count(); ++i)
        total += (*this)[i]->MemoriaUsada();
    return total;
}
