// The settings model (options_model.h): reading the definitions file into pages and option fields, the
// selection conditions and "visible" expressions, and the element operations the property pages call.
#include "model/forms/options_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/busy_indicator.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/xml.h"
#include "geodesy/units.h"
#include "model/fields/field_lists.h"
#include "model/interfaces/option_services.h"
#include "settings/config.h"

namespace {

// Types of a general field.
constexpr int kTipoMinimo = 1;
constexpr int kTipoMaximo = 13;
// Highest magnitude number of the catalogue (the currency).
constexpr int kMagnitudMaxima = 108;
// Pages nested deeper than this are refused (the parser refuses deeper documents anyway).
constexpr int kProfundidadMaxima = 1000;

// The language page held in the program.
constexpr const char* kPaginaIdioma =
    "<TConfigManager name=\"\" upok=\"1\"><Property name=\"Select Language\" type=\"4\" extype=\"31\"/>"
    "</TConfigManager>";

// Works on a copy, so the caller's raw text stays as it was read; LeePagina relies on this to keep
// nombre_crudo beside the translated name.
DString ConReferencias(const char* texto) {
    DString t(texto);
    IdiomaGPS().Sustituye_Id_Idioma(t);
    return t;
}

// A whole decimal number, an optional sign and fraction (what "id", "mag" and the numbers must hold).
bool EsNumero(const char* t) {
    if (t == nullptr || *t == 0) return false;
    char* fin = nullptr;
    std::strtod(t, &fin);
    while (*fin == ' ')
        ++fin;
    // Trailing spaces are skipped first, so "12 " passes while "12a" fails because text is left
    // after the number.
    return fin != t && *fin == 0;
}

// An attribute read as an integer: empty is 0; false when it is not a number.
bool LeeEntero(const TItemXML& item, const char* nombre, int& valor) {
    CDString t = item.Atributo(nombre);
    valor = 0;
    if (t.IsEmpty()) return true;
    if (!EsNumero(t.c_str())) return false;
    valor = t.atoi();
    return true;
}

} // namespace

// ---- TConfigManager ----

TConfigManager::TConfigManager(TElementoGPS* padre, TElementoGPS* visor)
    : TElementoGPS(OBJ_CONFIG_MANAGER, padre), visor(visor) {
    SetNombre("Config");
}

TConfigManager::~TConfigManager() {
    // Vacia has to run here, while the vectors still exist, so that the sub-pages lose their
    // parent pointer before they are destroyed.
    Vacia();
}

void TConfigManager::Vacia() {
    // Sub-pages are detached first: a dying sub-page must not tell this half-emptied page.
    for (auto& p : paginas_)
        p->SetPadre(nullptr);
    // The three vectors are emptied together because orden_ holds indexes into the other two.
    // Pointers handed out earlier by Busca_Campo or Busca_Seccion dangle from here on.
    paginas_.clear();
    campos_.clear();
    orden_.clear();
}

void TConfigManager::Nom__Elemento(DString& texto) const {
    texto = Nombre().c_str();
}

bool TConfigManager::LeeXML(DString& error) {
    TRelojTierra reloj;
    Vacia();
    TItemXML raiz;
    TParserXML parser;
    DString error_parser;
    // The element's name doubles as the path of the file, so it must still be the path at this
    // point; LeePagina later replaces it with the root's "name" when that is not empty.
    if (!parser.Lee_Fichero(Nombre(), raiz, &error_parser)) {
        error = error_parser.IsEmpty() ? DString(kErrorLectura) : error_parser;
        return false;
    }
    if (raiz.nom.Strcmp(kRaiz) != 0 || !Lee_Elemento(raiz)) {
        Vacia();
        error = kErrorLectura;
        return false;
    }
    return true;
}

// All or nothing: one refused property or sub-page at any depth discards everything read so far.
// It does not empty the page beforehand, so callers that reuse a page call Vacia first.
bool TConfigManager::Lee_Elemento(const TItemXML& item) {
    if (!LeePagina(item, 0)) {
        Vacia();
        return false;
    }
    return true;
}

// Builds one field from a Property element and appends it to campos_ and orden_. False means a
// malformed definition, which makes the whole read fail; a property that is merely not wanted is
// filtered out by LeePagina before it gets here.
bool TConfigManager::LeePropiedad(const TItemXML& item) {
    int extype = 0, aux = 0, id_campo = 0, tipo = 0, mag = 0, mostrar = 0, adv = 0, comando = 0;
    if (!LeeEntero(item, "extype", extype) || !LeeEntero(item, "aux", aux) || !LeeEntero(item, "campo", id_campo) ||
        !LeeEntero(item, "type", tipo) || !LeeEntero(item, "mag", mag) || !LeeEntero(item, "show", mostrar) ||
        !LeeEntero(item, "adv", adv) || !LeeEntero(item, "command", comando))
        return false;
    const CDString nombre = item.Atributo("name");
    std::unique_ptr<TCampoConfigBase> campo;
    // A non-zero "extype" selects the special kind of field; "type" and "mag" are then not checked
    // against their ranges and Value children are not read.
    if (extype != 0) {
        if (!Es_Tipo_Campo_Raro(extype)) return false;
        campo = std::make_unique<TCampoConfigRaro>(extype, aux, nombre.c_str(),
                                                   id_campo != 0 ? TEnumCampo(id_campo) : CAMPO_NINGUNO, visor);
    } else {
        // A missing "type" was read as 0, which is below the minimum, so a general field must
        // state its type.
        if (tipo < kTipoMinimo || tipo > kTipoMaximo || mag < 0 || mag > kMagnitudMaxima) return false;
        DString texto_comanda;
        // The command travels as text with its parameter after a comma: command 12 with param "x"
        // gives "12,x". A param without a command is dropped.
        if (!item.Atributo("command").IsEmpty()) {
            texto_comanda = item.Atributo("command");
            if (!item.Atributo("param").IsEmpty()) texto_comanda << "," << item.Atributo("param");
        }
        // The raw text is needed because LeeEntero gives 0 both for a missing "show" and for "0";
        // missing must become 1, while an explicit 0 stays 0.
        const CDString show = item.Atributo("show");
        auto general = std::make_unique<TCampoConfigAdv>(nombre.c_str(), tipo, item.Atributo("c1").c_str(),
                                                         item.Atributo("c2").c_str(), item.Atributo("c3").c_str(), mag,
                                                         texto_comanda.c_str(), visor, show.IsEmpty() ? 1 : mostrar);
        const TUnidades u;
        // Values may be listed once per unit. Those kept are the ones without a unit and the ones
        // in the default unit for this field's magnitude.
        const int unidad_usuario = u.Unidad_Por_Defecto(TEnumTipoMagnitudes(general->magnitud));
        for (int i = 0; i < item.Numero_Items(); ++i) {
            const TItemXML& v = item.Item(i);
            if (v.nom.Strcmp("Value") != 0) continue;
            int unidad = 0;
            // Number checks come before the unit filter, so a malformed Value refuses the file
            // even when its unit would have excluded it.
            if (!LeeEntero(v, "unit", unidad)) return false;
            const CDString vid = v.Atributo("id");
            if (!vid.IsEmpty() && !EsNumero(vid.c_str())) return false;
            if ((unidad == 0 || unidad == unidad_usuario) && Verifica_Condiciones_XML(v, nullptr))
                general->Anyade_Valor(v);
        }
        campo = std::move(general);
    }
    // Only stored here: the expression depends on the current values of other fields, so
    // Obten_Campos_Props evaluates it each time the list is built.
    campo->condicion = item.Atributo("visible");
    campo->solo_proto = item.Atributo("proto").atoi() != 0;
    // Clamping comes before the narrowing to eight bits: 300 becomes 255, whereas a plain cast of
    // 256 would wrap to 0 and show the field at every level from 0 up.
    campo->nivel_avanzado = uint8_t(std::clamp(adv, 0, 255));
    campo->rotulo = item.Atributo("rect");
    campo->acciones = item.Atributo("auxparam");
    if (!item.Atributo("description").IsEmpty()) campo->descripcion = ConReferencias(item.Atributo("description"));
    // Taken before the push, so the size is the index the new field will get: the third field is
    // recorded as 2.
    orden_.push_back(int(campos_.size()));
    campos_.push_back(std::move(campo));
    return true;
}

// Reads a page and, by recursion, its sub-pages. Fields and sub-pages go to separate vectors, and
// orden_ keeps the order of the document: a plain index is a field, an index plus kBaseSubpagina
// is a sub-page.
bool TConfigManager::LeePagina(const TItemXML& item, int profundidad) {
    if (profundidad > kProfundidadMaxima) return false;
    nombre_crudo = item.Atributo("name");
    const DString nombre = ConReferencias(nombre_crudo.c_str());
    // An empty name leaves the current one in place, which is "Config" for a newly made sub-page.
    if (!nombre.IsEmpty()) SetNombre(nombre.c_str());
    for (int i = 0; i < item.Numero_Items(); ++i) {
        const TItemXML& hijo = item.Item(i);
        if (hijo.nom.Strcmp("Property") == 0) {
            // A property dropped here takes no place in campos_, so the field numbers used in
            // "visible" expressions count only the fields that were kept.
            if (!Verifica_Condiciones_XML(hijo, nullptr)) continue;
            if (!LeePropiedad(hijo)) return false;
        } else if (hijo.nom.Strcmp(kRaiz) == 0) {
            if (!Verifica_Condiciones_XML(hijo, nullptr)) continue;
            auto pagina = std::make_unique<TConfigManager>(this, visor);
            // The sub-page inherits both restrictions before it is read, so that its own sub-pages
            // inherit them in turn.
            pagina->solo_proto = solo_proto;
            pagina->nivel_avanzado = nivel_avanzado;
            TConfigManager* p = pagina.get();
            orden_.push_back(kBaseSubpagina + int(paginas_.size()));
            // Ownership moves to this page before the child is read; if the read fails, the
            // half-filled child is released by the Vacia in Lee_Elemento. From here on only p may
            // be used.
            paginas_.push_back(std::move(pagina));
            if (!p->LeePagina(hijo, profundidad + 1)) return false;
            DString nombre_pagina;
            p->Nom__Elemento(nombre_pagina);
            DString clave("CnfR::");
            clave << nombre_pagina;
            // The page gets a field identifier of its own, so it can appear as a row among the
            // fields. This must follow the recursive read, which sets the name used in the key.
            p->campo = RegistraCampo(clave.c_str(), nombre_pagina.c_str(), MAG_GRUPO_CAMPOS, -1, -1, 1);
            if (!hijo.Atributo("upok").IsEmpty()) p->upok = hijo.Atributo("upok").atoi() != 0;
            p->id = hijo.Atributo("id");
            if (!hijo.Atributo("description").IsEmpty()) p->descripcion = ConReferencias(hijo.Atributo("description"));
            // A literal "0" also clears the flag, because ObtenHijos_Adv looks at the flag and
            // does not evaluate conditions.
            if (hijo.Atributo("visible").Strcmp("0") == 0) p->PonFlag(kFlagVisible, false);
            p->condicion = hijo.Atributo("visible");
        }
    }
    return true;
}

// Depth-first: a page is compared before its own sub-pages, and the first match wins. This page
// itself is not compared.
TConfigManager* TConfigManager::BuscaSeccion(const char* nombre) {
    for (auto& p : paginas_) {
        DString n;
        p->Nom__Elemento(n);
        // A page whose name is a title in the user's language is found by its identifier too.
        if (p->nombre_crudo.Strcmp(nombre) == 0 || n.Strcmp(nombre) == 0 ||
            (!p->id.IsEmpty() && p->id.Strcmp(nombre) == 0))
            return p.get();
        if (!p->paginas_.empty())
            if (TConfigManager* r = p->BuscaSeccion(nombre)) return r;
    }
    return nullptr;
}

// The page found is detached from its parent but still owned by paginas_, so the caller must not
// delete it, and the pointer lasts only until the owning page is emptied or destroyed.
TConfigManager* TConfigManager::Busca_Seccion(const char* nombre) {
    TConfigManager* p = BuscaSeccion(nombre ? nombre : "");
    if (p != nullptr) {
        p->upok = false;
        p->SetPadre(nullptr);
    }
    return p;
}

void TConfigManager::Crea_Seleccion_Idioma() {
    Vacia();
    TItemXML raiz;
    TParserXML parser;
    if (parser.Lee_String(kPaginaIdioma, raiz, nullptr)) Lee_Elemento(raiz);
    DString titulo("{E1}");
    IdiomaGPS().Sustituye_Id_Idioma(titulo);
    // Set after the read, and also when parsing fails, so the page has its title in either case.
    SetNombre(titulo.c_str());
}

// Fields of this page take precedence over those of sub-pages. Identifiers of the pages themselves
// are not matched here; Retorna_Val_Campo_Elemento resolves those.
TCampoConfigBase* TConfigManager::Busca_Campo(TEnumCampo id) const {
    for (const auto& c : campos_)
        if (c->campo == id) return c.get();
    for (const auto& p : paginas_)
        if (TCampoConfigBase* c = p->Busca_Campo(id)) return c;
    return nullptr;
}

// Evaluates one term: a letter, a field number and optionally "==" or "!=" with a text. Lower-case
// letters count fields from 1 at the start of the page, upper-case ones count back from posicion;
// i compares numbers and s texts. With posicion 4, "i2==3" tests index 1 and "I1" tests index 3. A
// term that cannot be understood is true, so it hides nothing.
bool TConfigManager::EvaluaTermino(const std::string& termino, int posicion) const {
    if (termino == "0") return false;
    if (termino.empty()) return true;
    const char letra = termino[0];
    if (letra != 'i' && letra != 's' && letra != 'I' && letra != 'S') return true;
    size_t k = 1;
    while (k < termino.size() && std::isdigit(static_cast<unsigned char>(termino[k])))
        ++k;
    // At least one digit and at most six are accepted, which keeps the number well within an int
    // for atoi.
    if (k == 1 || k - 1 > 6) return true;
    const int n = std::atoi(termino.substr(1, k - 1).c_str());
    const std::string resto = termino.substr(k);
    int op = 0; // 0 alone, 1 "==", 2 "!="
    if (resto.empty())
        op = 0;
    else if (resto.compare(0, 2, "==") == 0)
        op = 1;
    else if (resto.compare(0, 2, "!=") == 0)
        op = 2;
    else
        return true;
    const std::string texto = op == 0 ? std::string() : resto.substr(2);
    int indice = -1;
    if (letra == 'i' || letra == 's')
        indice = n - 1;
    else if (posicion >= 0)
        indice = posicion - n;
    // Covers numbers beyond the last field as well as relative terms evaluated without a position,
    // as happens for sub-pages; both count as true.
    if (indice < 0 || indice >= int(campos_.size())) return true;
    TValCampo v;
    campos_[size_t(indice)]->GetValor(v, false);
    if (letra == 'i' || letra == 'I') {
        // Values are held as floating point, so they are rounded before an integer comparison:
        // 2.9999 matches 3.
        const int x = int(std::lround(v.valor));
        if (op == 0) return x != 0;
        const int y = std::atoi(texto.c_str());
        return op == 1 ? x == y : x != y;
    }
    if (op == 0) return !v.texto.IsEmpty();
    const bool igual = v.texto.Strcmp(texto.c_str()) == 0;
    return op == 1 ? igual : !igual;
}

// '+' separates alternatives and '*' joins terms that must all hold, so '*' binds tighter:
// "i1==2*s3+i4" is true if field 1 is 2 and field 3 has text, or if field 4 is not zero. There are
// no parentheses, and an empty expression or alternative is true.
bool TConfigManager::Evalua_Condicion(const char* expresion, int posicion) const {
    const std::string e = expresion ? expresion : "";
    size_t inicio = 0;
    while (true) {
        size_t fin = e.find('+', inicio);
        const std::string alternativa = e.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
        bool todos = true;
        size_t a = 0;
        while (todos) {
            size_t b = alternativa.find('*', a);
            todos = EvaluaTermino(alternativa.substr(a, b == std::string::npos ? std::string::npos : b - a), posicion);
            if (b == std::string::npos) break;
            a = b + 1;
        }
        if (todos) return true;
        if (fin == std::string::npos) return false;
        inicio = fin + 1;
    }
}

void TConfigManager::Obten_Campos_Props(TCampos& campos) {
    const bool proto = Modo_Prototipo();
    const int nivel = Config().Advanced_Level;
    for (int entrada : orden_) {
        if (entrada >= kBaseSubpagina) {
            TConfigManager* p = paginas_[size_t(entrada - kBaseSubpagina)].get();
            if (!p->TieneFlag(kFlagVisible)) continue;
            // A page has no position among the fields, hence -1; its condition refers to the
            // fields of this page, not to its own.
            if (!p->condicion.IsEmpty() && !Evalua_Condicion(p->condicion.c_str(), -1)) continue;
            TDatosCampo& d = campos.Anyade(p->campo);
            d.texto1 = p->descripcion;
            continue;
        }
        TCampoConfigBase* c = campos_[size_t(entrada)].get();
        // The previous field in campos_, whether or not it was itself shown; a sub-page lying
        // between the two in the document is not taken into account.
        TCampoConfigBase* anterior = entrada > 0 ? campos_[size_t(entrada - 1)].get() : nullptr;
        if (!c->Mostrar(anterior)) continue;
        if (!c->condicion.IsEmpty() && !Evalua_Condicion(c->condicion.c_str(), entrada)) continue;
        if (c->solo_proto && !proto) continue;
        if (nivel < c->nivel_avanzado) continue;
        TDatosCampo& d = campos.Anyade(c->campo, c->rotulo.IsEmpty() ? nullptr : c->rotulo.c_str());
        d.mostrar = GetShowCampoReg(c->campo);
        d.texto1 = c->descripcion;
    }
}

bool TConfigManager::Retorna_Val_Campo_Global2(TEnumCampo id, TValCampo& valor, const TParamsRetValCampo& params) {
    TCampoConfigBase* c = Busca_Campo(id);
    if (c == nullptr || !c->GetValor(valor, params.SI())) return false;
    // The text is prepared only when the field left it empty, so a text supplied by the field
    // itself is kept.
    if (valor.texto.IsEmpty()) Prepara_String_Campo(id, valor, params);
    return true;
}

// Looks only among the direct sub-pages, the ones Obten_Campos_Props lists as rows of this page.
TElementoGPS* TConfigManager::Retorna_Val_Campo_Elemento(TEnumCampo id) {
    for (auto& p : paginas_)
        if (p->campo == id) return p.get();
    return nullptr;
}

bool TConfigManager::Get_Lista_Campo(IDCcoord* dc, TEnumCampo id, VectorP<TValCampo>& lista) {
    TCampoConfigBase* c = Busca_Campo(id);
    if (c == nullptr) return false;
    if (c->GetLista(lista)) return true;
    return TElementoGPS::Get_Lista_Campo(dc, id, lista);
}

bool TConfigManager::Modifica_Campo_Global2(TEnumCampo id, const TValCampo& valor, DString& error) {
    TCampoConfigBase* c = Busca_Campo(id);
    if (c == nullptr) return false;
    // strstr gives a position, negative when the word is absent, so 0 is a match too. The two
    // tests are independent, and one field may ask for both actions.
    if (c->acciones.strstr("restartGPS") >= 0) ServiciosOpciones().Reinicia_GPS(visor);
    if (c->acciones.strstr("restartSW") >= 0) ServiciosOpciones().Aviso_Reinicio_Programa(visor);
    TValCampo copia(valor);
    return c->SetValor(copia, error);
}

int TConfigManager::Campo_Global_Editable(TEnumCampo id) const {
    TCampoConfigBase* c = Busca_Campo(id);
    return c ? c->Editable() : 1;
}

bool TConfigManager::PropiedadDeleteable(TEnumCampo id) {
    TCampoConfigBase* c = Busca_Campo(id);
    return c ? c->Borrable() : false;
}

TEnumTipoMagnitudes TConfigManager::Magnitud_Campo(TEnumCampo id) const {
    TCampoConfigBase* c = Busca_Campo(id);
    // The leading :: is essential: without it the name would resolve to this same method and
    // recurse without end.
    return c ? c->Magnitud() : ::Magnitud_Campo(id);
}

int TConfigManager::GetComandaCampo(TEnumCampo id, DString& texto) {
    TCampoConfigBase* c = Busca_Campo(id);
    return c ? c->GetComanda(texto) : -1;
}

bool TConfigManager::Get_DataField_List(TEnumCampo id, TstringConfig** primero, TstringConfig** segundo) {
    // The cast gives null both for an unknown identifier and for a general field, so one test
    // covers the two cases.
    auto* raro = dynamic_cast<TCampoConfigRaro*>(Busca_Campo(id));
    if (raro == nullptr || primero == nullptr || segundo == nullptr) return false;
    return raro->GetListaCampos(*primero, *segundo);
}

int TConfigManager::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    const bool proto = Modo_Prototipo();
    const int nivel = Config().Advanced_Level;
    for (auto& p : paginas_) {
        if (!p->TieneFlag(kFlagVisible)) continue;
        if (p->solo_proto && !proto) continue;
        if (p->nivel_avanzado > nivel) continue;
        hijos.Inserta(p.get());
    }
    // The vector is not cleared first, so the result includes whatever the caller already had in
    // it. The pages stay owned by paginas_.
    return hijos.Count();
}

bool TConfigManager::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == this) return true;
    for (const auto& p : paginas_)
        if (p->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

// ---- TConfigManagerMain ----

TConfigManagerMain::TConfigManagerMain(TElementoGPS* visor) : TConfigManager(visor, visor) {
    DString fichero = TCarpetasConocidas::Ret_Path_Exe();
    // The separator is added only when missing; with an empty folder the bare file name is used.
    // The resulting path becomes the name, where LeeXML looks for it.
    if (!fichero.IsEmpty() && fichero.Ultimo_Caracter() != '/') fichero << "/";
    fichero << kFichero;
    SetNombre(fichero.c_str());
    upok = false;
}
