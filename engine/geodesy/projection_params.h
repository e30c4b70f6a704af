// Projection parameters described once, as data. A projection class with free parameters lists them
// in one table (label, value, kind, word of the definition text, field of a definition record); the
// routines here write them into definition texts, read them back, list them as editable descriptors
// and take them from definition records for every class. Used by the projection classes of
// lambert.h, albers_azimuthal.h, other_projections.h and transverse_mercator.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/dstring.h"
#include "base/vectors.h"
#include "geodesy/projection.h"
#include "geodesy/projection_defs.h"

// How a parameter is listed and compared: an angle of latitude, of longitude, or a plain number.
enum class TClaseParametro : uint8_t { kLatitud, kLongitud, kNumero };

// One parameter of a projection whose values are held by an object of class H.
template <class H> struct TParametroProy {
    const char* etiqueta; // label of its descriptor
    double H::*valor;
    TClaseParametro clase;
    int palabra;                        // its word in a definition text, 1 the first after the name
    double TDatosProyeccion::*registro; // the field of a definition record it is taken from; null: none
};

// Options of a table (bits).
constexpr uint8_t kParamMarcaDefinida = 1;  // taking a record sets the defined-from-a-file flag
constexpr uint8_t kParamTomaDatum = 2;      // taking a record takes its preferred datum
constexpr uint8_t kParamOcultaDefinida = 4; // one defined from a file lists nothing when asked with the flag
constexpr uint8_t kParamMascaraMinima = 8;  // the record needs at least the mask's keys, not exactly them

// The parameters of one class: its rows in the order of the descriptor list, the key mask a
// definition record must have (exactly, or at least with kParamMascaraMinima; 0 when the class takes
// nothing from records beyond the base's type id and name) and the options.
template <class H> struct TTablaParametros {
    std::span<const TParametroProy<H>> filas;
    int32_t mascara;
    uint8_t opciones;
};

// The non-template halves of the routines below (projection_params.cpp).
void Anyade_Parametro(VectorP<TParamProy>& lista, double& valor, const char* etiqueta, TClaseParametro clase);
// Checks a record's mask by the options (else "parameter mask error" and false), then takes the type
// id, the name and, by the options, the defined flag and the preferred datum.
bool Toma_Identidad_Registro(TProyeccionVirtual& p, const TDatosProyeccion& datos, int32_t tipo, int32_t mascara,
                             uint8_t opciones, DString& error);

// Each value followed by ",", in the order of their words.
template <class H> void Escribe_Tabla_Parametros(const H& valores, const TTablaParametros<H>& tabla, DString& texto) {
    for (int palabra = 1; palabra <= static_cast<int>(tabla.filas.size()); ++palabra)
        for (const auto& f : tabla.filas)
            if (f.palabra == palabra) texto << valores.*f.valor << ",";
}

// Reads the values from the words of a definition (word 0 the name); too few words change nothing.
template <class H> bool Lee_Tabla_Parametros(H& valores, const TTablaParametros<H>& tabla, const VectorS<DString>& w) {
    if (w.Count() <= static_cast<int>(tabla.filas.size())) return false;
    for (const auto& f : tabla.filas)
        valores.*f.valor = w[f.palabra]->atof();
    return true;
}

template <class H>
void Anyade_Tabla_Parametros(const TProyeccionVirtual& p, H& valores, const TTablaParametros<H>& tabla,
                             VectorP<TParamProy>& lista, bool flag) {
    if ((tabla.opciones & kParamOcultaDefinida) && p.definida && flag) return;
    for (const auto& f : tabla.filas)
        Anyade_Parametro(lista, valores.*f.valor, f.etiqueta, f.clase);
}

// The values of one object into another of the same class (clones).
template <class H> void Copia_Tabla_Parametros(const H& desde, H& hasta, const TTablaParametros<H>& tabla) {
    for (const auto& f : tabla.filas)
        hasta.*f.valor = desde.*f.valor;
}

// Takes a definition record with a new type id; an incomplete record changes nothing.
template <class H>
bool Toma_Registro_Parametros(TProyeccionVirtual& p, H& valores, const TTablaParametros<H>& tabla,
                              const TDatosProyeccion& datos, int32_t tipo, DString& error) {
    if (!Toma_Identidad_Registro(p, datos, tipo, tabla.mascara, tabla.opciones, error)) return false;
    for (const auto& f : tabla.filas)
        if (f.registro) valores.*f.valor = datos.*f.registro;
    return p.Inicializa();
}

// Base of the projection classes whose parameters are members of their own (C, the class itself):
// the four parameter operations come from C::kParametros, and clones copy the values through it.
template <class C> class TProyeccionTabulada : public TProyeccionVirtual {
public:
    using TProyeccionVirtual::TProyeccionVirtual;

    void Escribe_Parametros(DString& texto) const override {
        Escribe_Tabla_Parametros(Propia(), C::kParametros, texto);
    }
    bool Lee_Parametros(const VectorS<DString>& palabras) override {
        return Lee_Tabla_Parametros(Propia(), C::kParametros, palabras) && Inicializa();
    }
    void Anyade_Parametros(VectorP<TParamProy>& lista, bool flag) override {
        Anyade_Tabla_Parametros(*this, Propia(), C::kParametros, lista, flag);
    }
    bool SetParametros(const TDatosProyeccion& datos, int32_t tipo, DString& error) override {
        if (C::kParametros.mascara == 0) return TProyeccionVirtual::SetParametros(datos, tipo, error);
        return Toma_Registro_Parametros(*this, Propia(), C::kParametros, datos, tipo, error);
    }

protected:
    // The parameter values into a clone; the clone's identity (type id, name, source) is the class's.
    void Copia_Parametros(C& copia) const { Copia_Tabla_Parametros(Propia(), copia, C::kParametros); }
    // Clona of a tabulated class: the parameters and identity into copia (a new object of the class,
    // or of the subclass this is), which is then initialised from them.
    template <class D> std::unique_ptr<D> Clona_Tabulada(std::unique_ptr<D> copia) const {
        Copia_Parametros(*copia);
        Copia_Identidad(*copia);
        copia->Inicializa();
        return copia;
    }

private:
    C& Propia() { return static_cast<C&>(*this); }
    const C& Propia() const { return static_cast<const C&>(*this); }
};
