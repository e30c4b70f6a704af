// Option fields: each entry of an option page reads one option as a field value, lists its choices,
// changes it and says whether it may be edited, shown or cleared. The general field (TCampoConfigAdv)
// is bound to a section and key of the settings table; the special field (TCampoConfigRaro) has a kind
// number with its own source (serial ports, datums, projections, languages, time zones, icon packs,
// logins, folder lists...). They live with the data elements because they are fields like any other:
// registered in the field catalogue and answered through TValCampo. Created and owned by their option
// page (options_model.h); used on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/fields/field_values.h"

class TElementoGPS;
class TItemXML;
class TstringConfig;

// Whether a number is one of the special kinds an options file may name in "extype".
bool Es_Tipo_Campo_Raro(int tipo);

class TCampoConfigBase {
public:
    explicit TCampoConfigBase(TElementoGPS* visor) : visor(visor) {}
    virtual ~TCampoConfigBase() = default;
    TCampoConfigBase(const TCampoConfigBase&) = delete;
    TCampoConfigBase& operator=(const TCampoConfigBase&) = delete;

    virtual bool GetValor(TValCampo& valor, bool formato) = 0;
    virtual bool SetValor(TValCampo& valor, DString& error) = 0;
    virtual bool GetLista(VectorP<TValCampo>& /*lista*/) { return false; }
    virtual int Editable() { return 1; }
    // Whether the field is offered; the previous field of the page (may be null) decides some kinds.
    virtual bool Mostrar(TCampoConfigBase* /*anterior*/) { return coincide_filtro; }
    virtual bool Borrable() { return false; }
    virtual TEnumTipoMagnitudes Magnitud();
    // The command number (-1 none) and its argument.
    virtual int GetComanda(DString& argumento);
    virtual void PonDefecto() {}
    // Matches the field against a lower-case search text (empty: always) and remembers the answer.
    virtual bool Filtra(const char* busqueda);

    TEnumCampo campo = CAMPO_NINGUNO;
    DString condicion; // "visible" expression of the definition
    DString rotulo;    // "rect": caption of the entry when not empty
    int comanda = -1;  // "command" number
    DString argumento; // text after the first comma of the command text
    bool solo_proto = false;
    bool coincide_filtro = true;
    uint8_t nivel_avanzado = 0; // "adv"
    TElementoGPS* visor;        // not owned
    DString acciones;           // "auxparam"
    DString descripcion;

protected:
    // Whether the field's catalogue name contains the search text.
    bool NombreContiene(const char* busqueda) const;
};

// The general field: one setting of the settings table, read and written through its text.
class TCampoConfigAdv : public TCampoConfigBase {
public:
    // Type 7: the user's unit of a magnitude.
    static constexpr int kTipoUnidad = 7;

    // Registers the field under "CnfA::section/key[/c3][/c=command]" ("CnfU::magnitude..." for type 7).
    TCampoConfigAdv(const char* nombre, int tipo, const char* seccion, const char* clave, const char* c3, int magnitud,
                    const char* texto_comanda, TElementoGPS* visor, int mostrar);

    // Adds a choice from a "Value" element: "id" as a decimal number, "Text" as its text; nothing when
    // either is empty.
    void Anyade_Valor(const TItemXML& valor);

    bool GetValor(TValCampo& valor, bool formato) override;
    bool SetValor(TValCampo& valor, DString& error) override;
    bool GetLista(VectorP<TValCampo>& lista) override;
    void PonDefecto() override;
    bool Filtra(const char* busqueda) override;

    // The type's default magnitude for "mag" 0.
    static int Magnitud_Por_Defecto(int tipo);

    int tipo;
    DString seccion;
    DString clave;
    int magnitud;
    VectorP<TValCampo> valores{10, 10, true};
};

// The special field: a kind number and a parameter (the port record or folder list it works on).
class TCampoConfigRaro : public TCampoConfigBase {
public:
    // Registers the field under "CnfR::kind[parameter]" unless a field id is given.
    TCampoConfigRaro(int tipo, int parametro, const char* nombre, TEnumCampo id, TElementoGPS* visor);

    bool GetValor(TValCampo& valor, bool formato) override;
    bool SetValor(TValCampo& valor, DString& error) override;
    bool GetLista(VectorP<TValCampo>& lista) override;
    int Editable() override;
    bool Mostrar(TCampoConfigBase* anterior) override;
    bool Borrable() override;
    TEnumTipoMagnitudes Magnitud() override;
    // The list settings of kinds 107, 108 and 115: the offered fields and the chosen ones.
    bool GetListaCampos(TstringConfig*& lista, TstringConfig*& seleccion);

    // The magnitude a kind is registered with.
    static int Magnitud_Tipo(int tipo);

    int tipo;
    int parametro;
    bool lista_refrescada = false;
};
