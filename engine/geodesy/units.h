// Units of measure: the catalogue of units and magnitudes, the user's unit per magnitude (settings
// section "Units"), conversions, names, decimals and the display form of distances. One global
// object (Unidades()) used from any thread by fields, scale bar, statistics, charts and pages.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"

// Unit ids. Values with a unit are held in the metric base unit of their magnitude.
enum TEnumUnidades : int32_t {
    UNI_NULA = 0,
    UNI_METROS = 10,
    UNI_KM = 11,
    UNI_MILLAS = 12,
    UNI_MILLAS_NAUTICAS = 13,
    UNI_PIES = 14,
    UNI_BRAZAS = 15,
    UNI_M_S = 20,
    UNI_KM_H = 21,
    UNI_MPH = 22,
    UNI_NUDOS = 23,
    UNI_PIES_MIN = 24,
    UNI_M_MIN = 25,
    UNI_M_H = 26,
    UNI_MIN_KM = 27,
    UNI_CELSIUS = 30,
    UNI_FAHRENHEIT = 31,
    UNI_KELVIN = 32,
    UNI_GRADOS = 40,
    UNI_RADIANES = 41,
    UNI_M_S2 = 50,
    UNI_G = 51,
    UNI_KM_H_S = 52,
    UNI_CM_S2 = 53,
    UNI_VATIOS = 60,
    UNI_FINEZA = 70,
    UNI_PORCENTAJE = 71,
    UNI_M_PIXEL = 80,
    UNI_ESCALA = 81,
    UNI_PIXEL_M = 82,
    UNI_COLOR = 90,
    UNI_SEGUNDOS = 100,
    UNI_MINUTOS = 101,
    UNI_HORAS = 102,
    UNI_M2 = 110,
    UNI_HECTAREAS = 111,
    UNI_KM2 = 112,
    UNI_ENTERO = 120,
    UNI_ESCALAR = 121,
    UNI_BOOLEANO = 122,
    UNI_JULIOS = 130,
    UNI_KJ = 131,
    UNI_CAL = 132,
    UNI_KCAL = 133,
    UNI_MJ = 134,
    UNI_KWH = 135,
    UNI_KG = 140,
    UNI_MB = 150,
    UNI_PASCAL = 160,
    UNI_HPA = 161,
    UNI_PULSO = 162,
    UNI_RPM = 163,
    UNI_ML_KG_MIN = 164,
    UNI_EURO = 170,
    UNI_MONEDA = 171,
};

// Magnitude ids.
enum TEnumTipoMagnitudes : int32_t {
    MAG_NULA = 0,
    MAG_DISTANCIA = 1,
    MAG_ALTURA = 2,
    MAG_VELOCIDAD = 3,
    MAG_VARIO = 4,
    MAG_TEMPERATURA = 5,
    MAG_ANGULO = 6,
    MAG_ACELERACION = 7,
    MAG_ANILLO = 8,
    MAG_POTENCIA = 9,
    MAG_TIEMPO = 10,
    MAG_FINEZA = 11,
    MAG_PENDIENTE = 12,
    MAG_ESCALA_MAPA = 13,
    MAG_COLOR = 14,
    MAG_DIFERENCIA_TIEMPO = 15,
    MAG_FECHA = 16,
    MAG_AREA = 17,
    MAG_COORDENADA = 18,
    MAG_ICONO = 19,
    MAG_CONTADOR = 20,
    MAG_ESCALAR = 21,
    MAG_BOOLEANO = 22,
    MAG_ENERGIA = 23,
    MAG_MASA = 24,
    MAG_CONTENEDOR = 25,
    MAG_PATH = 28,
    MAG_NOMBRE_FICHERO = 29,
    MAG_MEMORIA = 31,
    MAG_MEMO = 32,
    MAG_COORDENADA_ANGULO = 33,
    MAG_COORDENADA_PROYECCION = 34,
    MAG_PRESION = 35,
    MAG_PORCENTAJE = 36,
    MAG_TIPO_LETRA = 37,
    MAG_TIPO_RELLENO = 38,
    MAG_TIPO_LINEA = 39,
    MAG_TRANSPARENCIA = 40,
    MAG_TIPO_PROYECCION = 41,
    MAG_IMAGEN = 42,
    MAG_PULSO = 43,
    MAG_CADENCIA = 44,
    MAG_ICONO_3D = 45,
    MAG_PROFUNDIDAD = 46,
    MAG_RITMO = 51,
    MAG_OPACIDAD = 52,
    MAG_VO2 = 55,
    MAG_STRING_ENCRIPT = 100,
    MAG_HIPSOMETRICO = 102,
    MAG_VOID = 103,
    MAG_MONEDA = 108,
};

// Seam to the language texts: the language loader fills it with a function giving the text of a
// number in a section; while it is unset, built-in English texts name the units and magnitudes
// that the language files name.
using TTextoIdioma = const char* (*)(const char* seccion, int numero);
void SetTextosUnidades(TTextoIdioma fn);

// The catalogue of units. Stateless apart from three texts built once on first use (the Celsius
// and Fahrenheit names with the degree sign of the text code page, and the euro sign); the user's
// units are read from the settings on every call.
class TUnidades {
public:
    TUnidades() = default;
    TUnidades(const TUnidades& o);
    TUnidades& operator=(const TUnidades& o);

    TEnumUnidades Unidad_Por_Defecto(TEnumTipoMagnitudes mag) const;
    void Cambia_Default_Unit(TEnumTipoMagnitudes mag, TEnumUnidades unidad) const;
    TEnumUnidades Unidad_Internacional(TEnumTipoMagnitudes mag) const;
    TEnumUnidades Unidad_Standard_IGC(TEnumTipoMagnitudes mag) const;
    const char* Nombre_Unidad(TEnumUnidades unidad, bool largo = false) const;
    const char* Nombre_Unidad_Mag(TEnumTipoMagnitudes mag, bool si = false) const;
    void Nombre_Mag(TEnumTipoMagnitudes mag, DString& nombre) const;
    TEnumUnidades Busca_Unidad(const char* nombre) const;
    void Rellena_Lista_Combo(VectorS<TEnumUnidades>& lista, TEnumTipoMagnitudes mag) const;
    void Rellena_Lista_Combo(VectorS<DString>& lista, TEnumTipoMagnitudes mag) const;

    double Convierte(double x, TEnumTipoMagnitudes mag, TEnumUnidades desde, TEnumUnidades hasta) const;
    // Unit -1 is the user's unit of the magnitude.
    double Convierte_a_Metrico(double x, TEnumTipoMagnitudes mag, int unidad = -1) const;
    double Convierte_a_Usuario(double x, TEnumTipoMagnitudes mag) const;
    double KmH_a_ms(double x) const { return Convierte(x, MAG_VELOCIDAD, UNI_KM_H, UNI_M_S); }
    // A number with an optional unit name ("12.5 km"), in the user's unit of the magnitude.
    double Lee_String_Unit(TEnumTipoMagnitudes mag, const char* texto) const;
    // Display form of a distance in metres: the value and unit chosen, and its text.
    void Convierte_a_Longitud_Oportuna(double& valor, TEnumUnidades& unidad, DString& texto, bool corta_permitida,
                                       int modo, bool con_nombre) const;

    int Decimales_Display(TEnumUnidades unidad, TEnumTipoMagnitudes mag) const;
    int Decimales_Display(TEnumTipoMagnitudes mag) const;
    int Cifras_Display(TEnumTipoMagnitudes mag) const;
    static bool IsMagnitudeNumeric(TEnumTipoMagnitudes mag);
    static bool IsMagnitudeString(TEnumTipoMagnitudes mag);

private:
    static double Factor_Conversion_Unidad(TEnumUnidades unidad);
    static bool Conversion_Unidad_Inversa(TEnumUnidades unidad) { return unidad == UNI_MIN_KM; }
    static double Invierte_Valor(double x, TEnumUnidades unidad);
    static double Convierte_a_Usuario_Temp(double kelvin, TEnumUnidades unidad);
    static double Convierte_a_K_Temp(double x, TEnumUnidades unidad);
    static int Cifras_Display(TEnumUnidades unidad) { return unidad == UNI_GRADOS ? 3 : 0; }
    void InitGrads() const;
    void InitEur() const;

    mutable DString celsius_;
    mutable DString fahrenheit_;
    mutable DString euro_;
    mutable std::atomic<bool> grados_hechos_{false};
    mutable std::atomic<bool> euro_hecho_{false};
};

// The engine's catalogue of units.
TUnidades& Unidades();

// The step value of a scale: 1, 1.5, 2, 3, 5, 7.5 or 10 times the power of ten at or below x.
double Valor_Escalon(double x);
