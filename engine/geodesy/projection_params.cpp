// Projection parameter tables: the parts of the table routines that do not depend on the class.
#include "geodesy/projection_params.h"

// The descriptor points at `valor`, which must outlive the list. Latitude and longitude differ
// only in the flag passed on. There is no default case, so a new TClaseParametro needs its own
// here.
void Anyade_Parametro(VectorP<TParamProy>& lista, double& valor, const char* etiqueta, TClaseParametro clase) {
    switch (clase) {
    case TClaseParametro::kLatitud:
        Anyade_Param_Angulo(lista, valor, etiqueta, true);
        break;
    case TClaseParametro::kLongitud:
        Anyade_Param_Angulo(lista, valor, etiqueta, false);
        break;
    case TClaseParametro::kNumero:
        Anyade_Param_Numero(lista, valor, etiqueta);
        break;
    }
}

bool Toma_Identidad_Registro(TProyeccionVirtual& p, const TDatosProyeccion& datos, int32_t tipo, int32_t mascara,
                             uint8_t opciones, DString& error) {
    // With a required mask of 255, a record holding 1023 passes the minimum test (1023 & 255 =
    // 255) but fails the exact one.
    const bool completa =
        (opciones & kParamMascaraMinima) ? (datos.mascara & mascara) == mascara : datos.mascara == mascara;
    if (!completa) {
        error = "parameter mask error";
        return false;
    }
    // Nothing is assigned before the mask is accepted, so a refused record leaves the projection
    // unchanged.
    p.tipo = tipo;
    p.nombre = datos.nombre;
    if (opciones & kParamMarcaDefinida) p.definida = 1;
    if (opciones & kParamTomaDatum) p.datum_preferido = datos.datum_preferido;
    return true;
}
