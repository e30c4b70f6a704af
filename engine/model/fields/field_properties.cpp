// Reading the property definition files and answering the element types' field-list questions.
//
// Layout of a definition file (attribute values may equally be child elements of the same name):
//   <OrvandalPropertiesDef>
//     <ElementProperties type="2" stype="3" gpxextPref="groundspeak">   stype, gpxextPref optional
//       <Property field="14" sort="1" main="1" icon="0" editable="1" show="1"/>
//       <Property name="{L2}" id="key" magn="5" command="0"> <Property .../> </Property>
//     </ElementProperties>
//   </OrvandalPropertiesDef>
#include "model/fields/field_properties.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/program_log.h"
#include "base/known_folders.h"
#include "base/xml.h"
#include "model/fields/field_ids.h"
#include "platform/file_system.h"

namespace {

// The first two are element names; the prefix and extension pick the files to read, and the last
// starts the keys made up for properties that give no id.
constexpr const char* kElementProperties = "ElementProperties";
constexpr const char* kProperty = "Property";
constexpr const char* kPrefijoFichero = "properties";
constexpr const char* kExtensionFichero = ".qxml";
constexpr const char* kSinFichero = "properties.qxml not found";
constexpr const char* kPrefijoAuto = "Auto::";

// Fields a definition may not show: the property and its children are skipped.
bool CampoRechazado(int campo) {
    return campo == CAMPO_FUENTE_BALIZA || campo == CAMPO_ENLACE || campo == CAMPO_ENLACE_REMOTO;
}

// Whether a file name has the form "properties*.qxml", case ignored as the handheld's file system does.
bool EsFicheroDefiniciones(const char* nombre) {
    // A copy is lowered so the caller's name keeps its case. The cast to unsigned char matters
    // because tolower is undefined for negative char values, which bytes of accented letters can
    // be.
    std::string n(nombre);
    for (auto& c : n)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t lp = std::strlen(kPrefijoFichero), le = std::strlen(kExtensionFichero);
    // The length test keeps n.size() - le from wrapping below zero and stops prefix and extension
    // from overlapping. With 10 and 5 characters, "properties.qxml" (15) is the shortest name
    // accepted.
    return n.size() >= lp + le && n.compare(0, lp, kPrefijoFichero) == 0 &&
           n.compare(n.size() - le, le, kExtensionFichero) == 0;
}

// The default stands in only for an empty value, so an explicit show="0" is kept as 0 although the
// default there is 1.
int Entero(const TItemXML& item, const char* nombre, int si_vacio = 0) {
    CDString t = item.Atributo(nombre);
    return t.IsEmpty() ? si_vacio : t.atoi();
}

// Two properties read in the same run never share an "Auto::" key.
int gNumeroAuto = 0;

} // namespace

// Leaves cargado_ as it is, so a set already loaded stays empty. Pointers and references to its
// definitions dangle afterwards.
void TCamposXML::Vacia() {
    definiciones_.clear();
}

void TCamposXML::Carga() {
    if (cargado_) return;
    // Set before reading, so a missing or damaged file is not retried by each later query and the
    // warning comes at most once.
    cargado_ = true;
    Vacia();
    DString dir = carpeta.IsEmpty() ? TCarpetasConocidas::Ret_Path_Exe() : carpeta;
    // An empty folder must stay empty: adding the slash would turn it into the root of the file
    // system.
    if (!dir.IsEmpty() && dir.Ultimo_Caracter() != '/') dir << "/";
    // Sorted, so that the first matching definition is the same on every machine.
    std::vector<std::string> nombres;
    if (!dir.IsEmpty())
        orvan_platform::ListFolderFiles(dir.c_str(), [&](const char* nombre) {
            if (EsFicheroDefiniciones(nombre)) nombres.emplace_back(nombre);
        });
    // Names keep their case and compare by bytes, so "Properties_b.qxml" comes before
    // "properties_a.qxml". This order settles which definition Busca finds first.
    std::sort(nombres.begin(), nombres.end());
    int leidos = 0;
    DString ultimo_error;
    for (const auto& nombre : nombres) {
        DString ruta = dir;
        ruta << nombre.c_str();
        TItemXML raiz;
        TParserXML parser;
        DString error;
        // A file that fails is skipped and the rest still load; its error is shown only if no file
        // at all could be read.
        if (!parser.Lee_Fichero(TStringNomFitx(ruta.c_str()), raiz, &error)) {
            ultimo_error = error.IsEmpty() ? DString(ruta) : error;
            continue;
        }
        if (raiz.nom.Strcmp(kRaiz) != 0) {
            ultimo_error = ruta;
            ultimo_error << ": not a property definition file";
            continue;
        }
        for (int i = 0; i < raiz.Numero_Items(); ++i) {
            const TItemXML& hijo = raiz.Item(i);
            if (hijo.nom.Strcmp(kElementProperties) != 0) continue;
            auto def = std::make_unique<TCamposTypeXML>();
            // The definition is held by pointer, so its address stays the same while the vector
            // grows.
            LeeDefinicion(hijo, *def);
            definiciones_.push_back(std::move(def));
        }
        // Counts files with the right root, even those that hold no definition.
        ++leidos;
    }
    definiciones_.shrink_to_fit();
    if (leidos == 0)
        Warning_Orvandal(kWarningSinDefiniciones, ultimo_error.IsEmpty() ? kSinFichero : ultimo_error.c_str(), 0);
}

void TCamposXML::LeeDefinicion(const TItemXML& item, TCamposTypeXML& def) {
    // The type must be known before the properties are read, since LeePropiedad registers new
    // fields under it.
    def.tipo = Entero(item, "type");
    def.subtipo = Entero(item, "stype", -1);
    def.gpxext_pref = item.Atributo("gpxextPref").c_str();
    def.campo_principal = CAMPO_NINGUNO;
    def.campo_icono = CAMPO_NINGUNO;
    def.campos.Vacia();
    for (int i = 0; i < item.Numero_Items(); ++i) {
        const TItemXML& hijo = item.Item(i);
        if (hijo.nom.Strcmp(kProperty) == 0) LeePropiedad(hijo, def.campos, def);
    }
}

void TCamposXML::LeePropiedad(const TItemXML& item, TCampos& campos, TCamposTypeXML& def) {
    const int mostrar = Entero(item, "show", 1);
    const int hijos = item.Cuenta_Items(kProperty);
    TEnumCampo campo;
    CDString fijo = item.Atributo("field");
    if (!fijo.IsEmpty()) {
        // Leaving here, before anything is added, also keeps a rejected field from becoming the
        // main or icon field.
        if (CampoRechazado(fijo.atoi())) return;
        campo = TEnumCampo(fijo.atoi());
    } else {
        DString clave = item.Atributo("id").c_str();
        // Without a key of its own, each unnamed property would register under the empty key and
        // all would end up as one field.
        if (clave.IsEmpty()) {
            clave = kPrefijoAuto;
            clave << ++gNumeroAuto;
        }
        const int comanda = Entero(item, "command");
        TEnumTipoMagnitudes magnitud = TEnumTipoMagnitudes(Entero(item, "magn"));
        // A command wins over children: with command="2" and two sub-properties the magnitude is
        // MAG_COMANDO, not the group one.
        if (comanda >= 1)
            magnitud = MAG_COMANDO;
        else if (hijos > 0)
            magnitud = MAG_GRUPO_CAMPOS;
        // A key already registered gives back its existing identifier, so definitions using the
        // same id share one field and the first name stays. Groups get object type -1 rather than
        // the definition's type, unless the key's prefix imposes one.
        campo = RegistraCampo(clave.c_str(), item.Atributo("name").c_str(), magnitud, hijos > 0 ? -1 : def.tipo,
                              comanda, mostrar);
    }
    // Nested properties receive the same def, so a sub-field can be the main or icon field too; if
    // several are marked, the last one read wins.
    if (Entero(item, "main") != 0) def.campo_principal = campo;
    if (Entero(item, "icon") != 0) def.campo_icono = campo;
    TDatosCampo& dato = campos.Anyade(campo);
    dato.mostrar = mostrar;
    dato.ordenable = Entero(item, "sort") != 0;
    dato.editable = Entero(item, "editable") != 0;
    // GetCampos creates the sub-list on first call, so a property without children must not reach
    // it; SubCampos then stays null.
    if (hijos == 0) return;
    for (int i = 0; i < item.Numero_Items(); ++i) {
        const TItemXML& hijo = item.Item(i);
        if (hijo.nom.Strcmp(kProperty) == 0) LeePropiedad(hijo, dato.GetCampos(), def);
    }
}

const TCamposXML::TCamposTypeXML* TCamposXML::Busca(int tipo, int subtipo, const char* gpxext) const {
    const char* ext = gpxext ? gpxext : "";
    // The first match wins, not the closest: a definition without stype placed before one with
    // stype="3" hides it for that type and the same extension text.
    for (const auto& d : definiciones_) {
        if (d->tipo != tipo) continue;
        if (d->subtipo != -1 && d->subtipo != subtipo) continue;
        if (d->gpxext_pref.Strcmp(ext) == 0) return d.get();
        // The text may occur anywhere in the extension, not only at its start. The empty test is
        // needed because strstr finds an empty string in everything.
        if (!d->gpxext_pref.IsEmpty() && std::strstr(ext, d->gpxext_pref.c_str()) != nullptr) return d.get();
    }
    return nullptr;
}

bool TCamposXML::Obten_Campos(TCampos& campos, int tipo, int subtipo, const char* gpxext) {
    Carga();
    const TCamposTypeXML* d = Busca(tipo, subtipo, gpxext);
    if (d == nullptr) return false;
    for (int i = 0; i < d->campos.Count(); ++i) {
        TDatosCampo& nuevo = campos.Anyade(d->campos.Dato(i).campo);
        // Anyade only makes the entry; the assignment then brings the flags and a deep copy of the
        // sub-list, so the caller may change its list freely.
        nuevo = d->campos.Dato(i);
    }
    return true;
}

bool TCamposXML::Obten_Campos_Tipo(TEnumCampo grupo, TCampos& campos, int tipo, int subtipo, const char* gpxext) const {
    const TCamposTypeXML* d = Busca(tipo, subtipo, gpxext);
    if (d == nullptr) return false;
    const int pos = d->campos.Busca(grupo);
    if (pos < 0) return false;
    const TCampos* sub = d->campos.Dato(pos).SubCampos();
    if (sub == nullptr) return false;
    // Only one level is taken: flags and deeper sub-lists stay behind, and the new entries have
    // default settings.
    for (int i = 0; i < sub->Count(); ++i)
        campos.Anyade(sub->Dato(i).campo);
    return true;
}

bool TCamposXML::Obten_Campos_Ordenables(TCampos& campos, int tipo, int subtipo, const char* gpxext) {
    Carga();
    const TCamposTypeXML* d = Busca(tipo, subtipo, gpxext);
    if (d == nullptr) return false;
    for (int i = 0; i < d->campos.Count(); ++i) {
        const TDatosCampo& e = d->campos.Dato(i);
        // A sortable group is offered itself and its children are not looked at. An unsortable
        // group with sortable A and unsortable B gives just A. Anything deeper is ignored, and the
        // result is true even if nothing was added.
        if (e.ordenable) {
            campos.Anyade(e.campo);
        } else if (const TCampos* sub = e.SubCampos()) {
            for (int j = 0; j < sub->Count(); ++j)
                if (sub->Dato(j).ordenable) campos.Anyade(sub->Dato(j).campo);
        }
    }
    return true;
}

TEnumCampo TCamposXML::Campo_Principal(int tipo, int subtipo, const char* gpxext) {
    Carga();
    const TCamposTypeXML* d = Busca(tipo, subtipo, gpxext);
    return d ? d->campo_principal : CAMPO_NINGUNO;
}

TEnumCampo TCamposXML::Campo_Icono(int tipo, int subtipo, const char* gpxext) {
    Carga();
    const TCamposTypeXML* d = Busca(tipo, subtipo, gpxext);
    return d ? d->campo_icono : CAMPO_NINGUNO;
}

bool TCamposXML::Campo_Editable(TEnumCampo campo) const {
    // The element type plays no part: the first definition holding the field decides, even when
    // its flag is false and a later one says true.
    for (const auto& d : definiciones_)
        if (const TDatosCampo* e = d->campos.BuscaDatoCampo(campo)) return e->editable;
    return false;
}

bool TCamposXML::Lee_Properties(TFicheroZVK& fichero, DString& error) {
    // Set even if the reading fails, so queries on a map's set do not bring in the program
    // folder's files.
    cargado_ = true;
    TItemXML raiz;
    TParserXML parser;
    if (!parser.Lee_Items(fichero, raiz, &error)) return false;
    if (raiz.nom.Strcmp(kRaizMapa) != 0) {
        error = "Error: no Properties section";
        return false;
    }
    auto def = std::make_unique<TCamposTypeXML>();
    LeeDefinicion(raiz, *def);
    // Replaces whatever type the section states, so queries find it only under type 8.
    def->tipo = kTipoMapa;
    definiciones_.push_back(std::move(def));
    return true;
}

namespace {
std::unique_ptr<TCamposXML> gCamposXML;
}

TCamposXML& CamposXML() {
    // Created on first use; the files are read later, by the first query that calls Carga.
    if (!gCamposXML) gCamposXML = std::make_unique<TCamposXML>();
    return *gCamposXML;
}

void Borra_CamposXML() {
    // References obtained from CamposXML() are invalid after this; calling it again would create a
    // new, unloaded set.
    gCamposXML.reset();
}
