// Projection parameters as they travel outside the projection objects: the editable-parameter
// descriptor TParamProy, and the record TDatosProyeccion read from KEY=VALUE definition files.
// The definition-text writer and the readers of other formats are members of TProyeccion
// (projection.h) and live in projection_defs.cpp.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "geodesy/units.h"

// Descriptor of one editable parameter of a projection. The projection keeps the value; the
// descriptor points at it and never owns it. Lists of descriptors are owning VectorP<TParamProy>
// (capacity 5, growth 5), made by the caller and filled by TProyeccionVirtual::Anyade_Parametros.
class TParamProy {
public:
    // Kinds of parameter.
    static constexpr int32_t kAngulo = 1;        // degrees, `numero`
    static constexpr int32_t kNumero = 2;        // `numero`
    static constexpr int32_t kEntero = 3;        // `entero`
    static constexpr int32_t kFlag = 4;          // yes/no, `flag`
    static constexpr int32_t kEnteroCorto = 5;   // byte between minimo and maximo, `entero_corto`
    static constexpr int32_t kSinLimite = -9999; // minimo and maximo of a fresh descriptor

    int32_t tipo = 0;
    double* numero = nullptr;
    int32_t* entero = nullptr;
    int32_t minimo = kSinLimite;
    int32_t maximo = kSinLimite;
    uint8_t latitud = 0; // angles: 1 latitude, 0 longitude
    DString etiqueta;
    uint8_t* flag = nullptr;
    uint8_t* entero_corto = nullptr;

    // Same kind and value (angles and numbers within 1e-6, angles also the same latitude flag); a
    // descriptor without its value is never equal.
    static bool Igual(const TParamProy& a, const TParamProy& b);
};

// The same record under the name the properties editor uses.
using TParamProyeccion = TParamProy;

// Capacity and growth of descriptor lists.
constexpr int kCapacidadParametros = 5;

// Builders of descriptors, appended to a list.
void Anyade_Param_Angulo(VectorP<TParamProy>& lista, double& valor, const char* etiqueta, bool latitud);
void Anyade_Param_Numero(VectorP<TParamProy>& lista, double& valor, const char* etiqueta);
void Anyade_Param_Entero(VectorP<TParamProy>& lista, uint8_t& valor, const char* etiqueta, int32_t minimo,
                         int32_t maximo);
void Anyade_Param_Entero(VectorP<TParamProy>& lista, int32_t& valor, const char* etiqueta);
void Anyade_Param_Flag(VectorP<TParamProy>& lista, uint8_t& valor, const char* etiqueta);
// The same builders under the names the file chooser's parameter lists use: a length (kind 2), a yes/no
// (kind 4) and a small number between limits (kind 5).
inline void Anyade_Param_Longitud(VectorP<TParamProy>& lista, double& valor, const char* etiqueta) {
    Anyade_Param_Numero(lista, valor, etiqueta);
}
inline void Anyade_Param_SiNo(VectorP<TParamProy>& lista, uint8_t& valor, const char* etiqueta) {
    Anyade_Param_Flag(lista, valor, etiqueta);
}
inline void Anyade_Param_Limitado(VectorP<TParamProy>& lista, uint8_t& valor, const char* etiqueta, int32_t minimo,
                                  int32_t maximo) {
    Anyade_Param_Entero(lista, valor, etiqueta, minimo, maximo);
}

// A projection defined in a file of KEY=VALUE lines ("OrvanProy_*.dat"), from which the projection
// list builds a projection on a base projection of its own. Plain record.
class TDatosProyeccion {
public:
    // Bits of the key mask, one per key read.
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kProjection = 2;
    static constexpr int32_t kName = 4;
    static constexpr int32_t kLonOrigin = 8;
    static constexpr int32_t kLatOrigin = 16;
    static constexpr int32_t kScaleFactor = 32;
    static constexpr int32_t kFN = 64;
    static constexpr int32_t kFE = 128;
    static constexpr int32_t kLat1 = 256;
    static constexpr int32_t kLat2 = 512;
    // Masks the projection classes require: one parallel (all keys but LAT1, LAT2), two parallels.
    static constexpr int32_t kMascaraUnParalelo = 255;
    static constexpr int32_t kMascaraDosParalelos = 1023;

    DString nombre;
    DString proyeccion_base;
    double lon_origen = 0.0;
    double lat_origen = 0.0;
    double FN = 0.0;
    double FE = 0.0;
    double factor_escala = 1.0;
    double lat1 = 0.0;
    double lat2 = 0.0;
    int32_t mascara = 0;
    DString otros_nombres; // each followed by ";"
    int32_t datum_preferido = -1;
    TEnumUnidades unidad = UNI_METROS;

    // Reads a definition file. Stops at the first bad line with "TDatosProyeccion Err 2" (no "="),
    // "TDatosProyeccion Err 3" (VERSION other than 1) or "TDatosProyeccion Err 4" (unknown key); the
    // record keeps what was read before it.
    bool Lee(const char* ruta, DString& error);
    // The same from the text of a file.
    bool Lee_Texto(const DString& texto, DString& error);
};
