// The settings model of the option pages: the options definition file "options.qxml" read into a tree
// of pages (TConfigManager), each a data element whose fields are option fields (option_fields.h) and
// whose children are its sub-pages, so that the application shows them with its generic property
// pages. The viewer creates the root (TConfigManagerMain), reads the file once and hands out sections;
// a small built-in page offers the language. Used on the user-interface thread.
//
// Layout of the definitions file (element names exact; a missing attribute reads as "" or 0):
//   TConfigManager  a page: name, id, upok, description, visible, platform, prodvers, proto
//     Property      an option: name, extype (special kind, 0 general), aux, campo, type, c1, c2, c3,
//                   mag, command, param, show, description, visible, proto, adv, rect, auxparam,
//                   platform, prodvers
//       Value       a choice of a general option: id (decimal), Text, unit, platform, prodvers, proto
//     TConfigManager  a sub-page, recursively
// Other elements are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/commands/definition_conditions.h"
#include "model/elements/element.h"
#include "model/forms/option_fields.h"

class TItemXML;

class TConfigManager : public TElementoGPS {
public:
    // Entries of the order at or above this are sub-pages.
    static constexpr int kBaseSubpagina = 1000;
    // The error text of a definition that cannot be built.
    static constexpr const char* kErrorLectura = "Error reading xml options";
    // The root element's name.
    static constexpr const char* kRaiz = "TConfigManager";

    TConfigManager(TElementoGPS* padre, TElementoGPS* visor);
    ~TConfigManager() override;

    // Reads the file named by the element's name into the page; false with the parser's error text or
    // kErrorLectura, the page then empty.
    bool LeeXML(DString& error);
    // Builds the page from a definition element; false (the page left empty) when a part is invalid.
    bool Lee_Elemento(const TItemXML& item);
    // The sub-page of that name, depth first; it is detached from its parent and loses upok. Null when
    // none.
    TConfigManager* Busca_Seccion(const char* nombre);
    // Builds the language page: one field of kind 31, titled by language text E1.
    void Crea_Seleccion_Idioma();
    // The first field with the id here, then in each sub-page in order; null when none.
    TCampoConfigBase* Busca_Campo(TEnumCampo campo) const;
    // The "visible" expression for the field at a position (-1: a sub-page).
    bool Evalua_Condicion(const char* expresion, int posicion) const;

    // ---- Element operations ----
    void Nom__Elemento(DString& texto) const override;
    void Vacia() override;
    void Obten_Campos_Props(TCampos& campos) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool PropiedadDeleteable(TEnumCampo campo) override;
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) const override;
    int GetComandaCampo(TEnumCampo campo, DString& texto) override;
    // The list settings of a special field (the offered fields and the chosen ones).
    bool Get_DataField_List(TEnumCampo campo, TstringConfig** primero, TstringConfig** segundo) override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return int(paginas_.size()); }
    bool PropsGotoParentOk() override { return upok && GetPadre() != nullptr; }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;

    // ---- Reading the model ----
    int NumCampos() const { return int(campos_.size()); }
    TCampoConfigBase* Campo(int i) const { return campos_[size_t(i)].get(); }
    int NumPaginas() const { return int(paginas_.size()); }
    TConfigManager* Pagina(int i) const { return paginas_[size_t(i)].get(); }
    const std::vector<int>& Orden() const { return orden_; }

    DString id;
    bool upok = true;
    DString condicion;
    DString descripcion;
    TElementoGPS* visor; // not owned
    TEnumCampo campo = CAMPO_NINGUNO;
    bool solo_proto = false;
    uint8_t nivel_avanzado = 0;
    DString nombre_crudo;

private:
    bool LeePagina(const TItemXML& item, int profundidad);
    bool LeePropiedad(const TItemXML& item);
    TConfigManager* BuscaSeccion(const char* nombre);
    bool EvaluaTermino(const std::string& termino, int posicion) const;

    std::vector<std::unique_ptr<TCampoConfigBase>> campos_;
    std::vector<std::unique_ptr<TConfigManager>> paginas_;
    std::vector<int> orden_;
};

// The root of the options tree, named by the path of "options.qxml" in the program folder. Created and
// kept by the viewer, whose element is its parent.
class TConfigManagerMain : public TConfigManager {
public:
    static constexpr const char* kFichero = "options.qxml";

    explicit TConfigManagerMain(TElementoGPS* visor);

    // Copies of setting values that the viewer writes when it hands out a section and compares with the
    // settings when the option pages close.
    std::vector<int> copias_enteros;
    std::vector<uint8_t> copias_bytes;
    DString copias_textos[3];
    // The GPS restart request: cleared by the viewer when it hands out a section, set by the action
    // "restartGPS".
    bool reinicio_gps = false;
};
