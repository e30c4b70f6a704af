// TCoordsManager: the form that shows one geographic point in the coordinate system, datum and degree
// format the user picks, and lets the user type the point in any of them. Waypoints hand it their
// coordinate field, the viewer uses it for "go to typed coordinates", and the track point node for a
// point's position; the property page reads and edits it through the generic field operations, and
// every edit is written straight back into the attached point.
#pragma once

#include "base/dstring.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_values.h"

class TDatos_Orvandal;
class TProyeccionVirtual;

// The one form (a singleton: created on first use, deleted with the other singletons at engine
// shutdown). It never owns the point it edits, which must outlive its use in the form. User-interface
// thread only.
class TCoordsManager : public TElementoGPS_Singleton {
public:
    // Language text {E21}: the form's name.
    static constexpr int kTextoNombre = 21;
    // The reverse geocoding's search distance in metres.
    static constexpr double kDistanciaDireccion = 100.0;

    ~TCoordsManager() override;

    // The form (made on first use) initialised for the point, with the parent.
    static TCoordsManager* Muestra(TPuntoCoord* punto, TElementoGPS* padre, bool editable, bool altitud);
    // The data set whose reverse geocoding gives the address field: the one in use (the data set built
    // last and still alive). Without one the address is neither listed nor filled.
    static TDatos_Orvandal* GetDatos();

    // Attaches the point. The same point again while "DatumDisplay" is unchanged only reloads it, so
    // the system, datum and format the user chose stay; otherwise every choice comes from the settings.
    void Inicializa(TPuntoCoord* punto, bool editable, bool altitud);

    bool Incre_Extremos(TRectCoord& rect) override;
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool PropsGotoParentOk() override { return GetPadre() != nullptr; }
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) const override;

    // The form's state, read by the pages and the tests.
    bool editable = false;
    TPuntoCoord* punto = nullptr; // edited, in the program's datum; not owned
    TPuntoCoord trabajo;          // the edited point in the display datum
    TPuntoProyZona proyectado;    // x, y in the system's units, zone text, hemisphere (1 north)
    int sistema = 1;              // id in the list of coordinate systems
    int datum_defecto = 0;        // the datum chosen in the form
    int datum_inicial = 0;        // "DatumDisplay" when the form was last initialised
    int datum_display = 0;        // the datum of the working point
    int formato_grados = 0;       // 0 to 3, see NombreFormato
    TProyeccion proyeccion;       // built for the system
    bool proyectado_valido = false;
    bool muestra_altitud = false;
    DString texto_x, texto_y; // the last X and Y (or whole-text) entries

    // "dd.dddddd", "dd{E97} mm.mmm'", "dd{E97} mm'ss.s", "gr, France Decimal Degrees"; empty for others.
    static void NombreFormato(int formato, DString& texto);
    // "N ({E130})" for 1, "S ({E131})" for 0.
    static void NombreHemisferio(bool norte, DString& texto);

private:
    TCoordsManager() = default;

    // The steps every operation is made of.
    void Carga();
    bool Proyecta();
    void Construye_Proyeccion();
    void Aplica_Datum_Sistema();
    bool Desproyecta();
    // The working point written back into the edited point, in the program's datum.
    void Guarda_Trabajo();
    // The zone text read as zone number and band letter into the projection.
    void Zona_A_Proyeccion(char banda_defecto);
    // The system's entry of the list of coordinate systems, else the form's own projection.
    const TProyeccionVirtual* Entrada() const;
    // The address of the edited point; false without a data set or without an address.
    bool Direccion(DString& texto) const;

    static TCoordsManager* athis_;
};
