// Shared between the field catalogue's data (field_catalogue_table.cpp), its lookups
// (field_catalogue.cpp) and the registry (field_registry.cpp); nothing outside them includes it.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "geodesy/units.h"

namespace campos_internos {

// The highest fixed identifier.
inline constexpr int32_t kUltimoCampoFijo = 3502;

// A value shared by a list of identifiers ("14,18,63-65").
struct TMagnitudCampos {
    int32_t valor;
    const char* campos;
};
struct TNombreFijo {
    int32_t campo;
    const char* nombre;
};
struct TCodigoIGC {
    const char* codigo;
    int32_t campo;
};

extern const char* const kCamposEnUso;
extern const char* const kCamposConHint;
extern const char* const kCamposConAbreviacion;
extern const TMagnitudCampos kMagnitudes[];
extern const int kNumMagnitudes;
extern const TMagnitudCampos kIconos[];
extern const int kNumIconos;
extern const TNombreFijo kNombresFijos[];
extern const int kNumNombresFijos;
extern const TCodigoIGC kCodigosIGCLectura[];
extern const int kNumCodigosIGCLectura;
extern const TCodigoIGC kCodigosIGCEscritura[];
extern const int kNumCodigosIGCEscritura;

// What the registry knows of a field: false when it is not registered.
bool Registro_Magnitud(int32_t campo, TEnumTipoMagnitudes& magnitud);
bool Registro_Nombre(int32_t campo, DString& nombre);

} // namespace campos_internos
