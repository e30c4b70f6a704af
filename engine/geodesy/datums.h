// The datum table: datums with their ellipsoids read from "datumsb.dat" (program folder) and
// "datumsbp.dat" (user's folder), lookups by index and name, the Molodensky shift between datums and
// the coarse geoid separation. Filled once at engine start-up, then read from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "geodesy/point.h"

class TFicheroZVK;

// One datum and its ellipsoid. Owned by the table.
class TDatum {
public:
    DString nombre;                      // shown to the user; may hold further names after ";"
    DString texto2;                      // kept with the record, not used by the engine
    std::vector<DString> nombres;        // the name split at ";"
    int32_t codigo = -1;                 // kept with the record, not used by the engine
    DString nombre_alternativo;          // matched after every name of every record
    double inv_f = 0.0;                  // inverse flattening 1/f
    double a = 0.0;                      // semi-major axis, metres
    double dX = 0.0, dY = 0.0, dZ = 0.0; // shift to the common reference datum, metres
    // Derived when the record is read.
    double b = 0.0;   // a sqrt(1 - e2)
    double ep2 = 0.0; // second eccentricity squared e2 / (1 - e2)
    double e = 0.0;   // first eccentricity
    double e1 = 0.0;  // (1 - sqrt(1 - e2)) / (1 + sqrt(1 - e2))
    double e2 = 0.0;  // first eccentricity squared
    double c = 0.0;   // polar radius of curvature a^2 / b

    // Computes the derived values and splits the name; false when 1/inv_f is negative.
    bool Calcula_Derivados();
};

// The datum table. One global instance (ListaDatums()); written only while it is loaded at
// start-up, read without a lock afterwards.
class TListaDatums {
public:
    static constexpr const char* kFicheroPrograma = "datumsb.dat";
    static constexpr const char* kFicheroUsuario = "datumsbp.dat";

    // Loads "datumsb.dat" from the given folder (nullptr: the program's data folder) and, when it
    // exists, "datumsbp.dat" from the user's folder (nullptr: not looked for).
    bool Lee(DString& error, const char* carpeta_programa = nullptr, const char* carpeta_usuario = nullptr);
    // Reads one datum file and appends its records; false with one of the reader's texts.
    bool Lee_Fichero(const char* ruta, DString& error);
    // The same over the bytes of a datum file already in memory.
    bool Lee_Datos(const void* bytes, size_t n, DString& error);

    int Numero() const { return static_cast<int>(datums_.size()); }
    int Numero_Incorporados() const { return incorporados_; }
    bool Existe(int indice) const;
    // The datum of index indice (-1: the configured one), null when the table does not hold it.
    const TDatum* Busca(int indice) const;
    // Index test as the containers do: throws the container's index error text when missing.
    const TDatum& Datum(int indice) const;
    const TDatum& Datum_Configurado() const { return Datum(-1); }
    void Nombre(DString& texto, int indice = -1) const;
    DString Nombre_Configurado() const;
    DString Nombre_Display() const;
    int IndicePorNombre(const char* nombre) const;
    void Vacia();
    // Appends a record (the reader and tests); the table takes it.
    void Anyade(std::unique_ptr<TDatum> d) { datums_.push_back(std::move(d)); }

private:
    std::vector<std::unique_ptr<TDatum>> datums_;
    int incorporados_ = 0;
};

TListaDatums& ListaDatums();

// Index of the configured datum (setting "Datum" of section "Coordenadas"), read at every call.
int Indice_Datum_Configurado();

bool DatumExiste(int indice);
const TDatum& DatumPorIndice(int indice);
// The datum of index indice (-1: the configured one), or null when the table does not hold it: one look
// where DatumExiste and DatumPorIndice would look twice (the projections ask for every point).
const TDatum* DatumSiExiste(int indice);
int DatumIndicePorNombre(const char* nombre);
// Writes "G  ", the configured datum's name and CR LF into an open text file.
bool EscribeLineaDatum(TFicheroZVK& f);

// Standard Molodensky shift (h = 0) of a point in degrees between two datums (-1 = configured).
bool Transforma_Grados_Datum(TPuntoReal& p, int desde, int hasta, DString& error);

// Geoid separation in metres from a 10-degree grid, bilinear inside each cell.
double GeoidSeparation(const TPuntoCoord& p);
