// The categories of a track (language, difficulty, activity, rating, cyclability, circular, terrain):
// one value record TCategoriaTrack with the ranges, defaults, keys, display texts, value lists and the
// filter test against the user's category filters, plus the two tables keyed by the activity code that
// routing and the live position use. Plain values; any thread (the texts and settings are read on use).
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"

// Category fields, as plain numbers for the category code.
constexpr int kCategoriaIdioma = CAMPO_CATEGORIA_IDIOMA;
constexpr int kCategoriaDificultad = CAMPO_CATEGORIA_DIFICULTAD;
constexpr int kCategoriaActividad = CAMPO_CATEGORIA_ACTIVIDAD;
constexpr int kCategoriaRating = CAMPO_CATEGORIA_VALORACION;
constexpr int kCategoriaCiclabilidad = CAMPO_CATEGORIA_CICLABILIDAD;
constexpr int kCategoriaCircular = CAMPO_CATEGORIA_CIRCULAR;
constexpr int kCategoriaTerreno = CAMPO_CATEGORIA_TERRENO;
constexpr int kPrimeraCategoria = kCategoriaIdioma;
constexpr int kUltimaCategoria = kCategoriaTerreno;

// One category value of a track; a terrain value is a set of codes (bit n = code n).
class TCategoriaTrack {
public:
    // Stores field and value; with plain the value is one code, else it is a set exactly when the field
    // holds sets.
    void Asigna(int campo, int valor, bool plano);
    void Copia(const TCategoriaTrack& otro);

    static int Valor_Minimo(int campo);
    static int Valor_Maximo(int campo);
    static int Valor_Defecto(int campo);
    // The key under which the category is published; empty outside the categories.
    static const char* Nombre_Atributo(int campo);
    void Pon_Defecto() { valor = Valor_Defecto(campo); }

    // The display text, or the codes as numbers; a field outside the categories leaves the text as it is.
    void A_String(DString& texto, bool como_numeros) const;
    // Sets the value from a text: a number, or for a set the numbers separated by "," (0..31 only).
    void De_String(const char* texto);
    // The selectable values of the field, in display order (number and text).
    static void Lista_Valores(int campo, VectorP<TValCampo>& lista);
    // The code shown at a list position: reordered for the activity, the position itself otherwise.
    static int Orden_Actividad(int campo, int posicion);
    // Whether the value passes the user's category filter.
    bool Pasa_Filtro() const;

    int32_t campo = 0;
    int32_t valor = 0;
    bool conjunto = false;
};

// The activities that fly (paragliding and gliding).
bool Actividad_Aerea(int actividad);
// A typical speed of the activity in km/h.
int Velocidad_Actividad(int actividad);
