// The catalogue of every projection the program offers (TListaProyecciones): the built-in projections
// followed by those defined in the projection files shipped with the program ("projections.zip").
// Filled once at engine start-up; the factories, the coordinate-system choice and extended points
// look projections up in it.
#pragma once

#include "base/dstring.h"
#include "base/vectors.h"
#include "geodesy/projection.h"

// The projection list. One global instance (Proyecciones_Lista()); filled by Carga on the start-up
// thread after the language texts and the datum table, then only read, from any thread.
class TListaProyecciones {
public:
    // Number of built-in entries, and the first position sorted by name.
    static constexpr int kNumeroIncorporadas = 23;
    static constexpr int kPrimeraOrdenada = 6;

    TListaProyecciones();
    // A registered list unregisters itself.
    virtual ~TListaProyecciones();
    TListaProyecciones(const TListaProyecciones&) = delete;
    TListaProyecciones& operator=(const TListaProyecciones&) = delete;

    // The built-ins, the projection files of "projections.zip" (else of the folder "projections")
    // in the program's folder, then positions 6 on sorted by name. Registers the list with the
    // factories and the extended points. Always true.
    bool Carga();
    // Adds the projections of the files "OrvanTMProy_*.dat" then "OrvanProy_*.dat" in a folder or
    // archive (a name relative to the program's folder, or an absolute path), in name order, with
    // type ids from 100. True when any file of either pattern was found, read or not.
    bool Lee_Ficheros(const char* carpeta);

    int Numero() const { return lista.Count(); }
    const char* GetNombre(int n) const { return lista[n]->Nombre_Visible(); }
    int32_t GetId(int n) const { return lista[n]->tipo; }
    bool Pregunta_Entrada(int n) const { return lista[n]->Definida(); }
    const TProyeccionVirtual* Get(int n) const { return lista[n]; }

    const TProyeccionVirtual* Busca_Id(int id) const;
    int Indice_Id(int id) const;
    // The entry of the configured coordinate system (setting "Coordenadas"/"Sistema").
    const TProyeccionVirtual* Busca_Sistema() const;
    // First entry whose name, display name or one of whose aliases equals the name, ignoring case.
    const TProyeccionVirtual* Busca_Nombre(const DString& nombre) const;
    // The sort order of the list: byte-wise by Nombre.
    static int Compara_Nombres(const TProyeccionVirtual* a, const TProyeccionVirtual* b);

    // Makes this list the one the factories and extended points consult.
    void Registra() const;

private:
    void Anyade_Incorporadas();

    VectorP<TProyeccionVirtual> lista{20, 20};
    int32_t siguiente_id = kProyPrimeraDeFichero;
};

// The program's projection list.
TListaProyecciones& Proyecciones_Lista();
