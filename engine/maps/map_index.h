// The map index (TIndiceMapas): every map and elevation file of the map folders, known without keeping
// them open, kept on disk in "indexmap.dat". The data set owns one and hands it to the set of loaded
// maps (map_set.h); the viewer's start-up thread loads and scans it, the user-interface thread asks it.
//
// Files: map_index.cpp (entries, look-ups, best maps), map_index_file.cpp ("indexmap.dat" reading and
// writing), map_index_scan.cpp (the folder scan and Carga).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/time_values.h"
#include "geodesy/point.h"
#include "maps/map.h"
#include "model/elements/element.h"

class TFicheroZVK;
class TMonitorProc;

// One map file of the index: the map's header (calibration, borders, type, image file) without its
// picture or vector map, and the loaded map opened from it.
class TChartIndex : public TMapa {
public:
    explicit TChartIndex(TElementoGPS* padre = nullptr);
    void Hint_Elemento(THintElementoParams& params) override;
    // The entry's outline (the map's border drawing) with the selection's flags, 0 without a selection.
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    const char* StrForComparations() const override { return nombre_ext_.c_str(); }
    bool Load() override;
    bool UnLoad() override;
    void DesvinculaLink(TElementoGPS* otro, bool mismo) override;
    // Nothing in the minimal menu; in lists the entry's file commands, else opening the entry's file.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    // Keeps the name the sort compares with in step with the file name.
    void PonFichero(const TStringNomFitx& fichero);

    TElementoGPS* cargado = nullptr; // not owned
    uint8_t visto = 0;

private:
    DString nombre_ext_;
};

// One elevation file of the index: its grid header (rows, columns, steps, corners, projection and
// datum texts) as the elevation index record stores it. Until the elevation models register a header
// reader (SetLectorCabeceraDem), entries of a scan carry the file name alone.
class TDemIndex : public TElementoGPS {
public:
    // Version of the elevation index record.
    static constexpr int32_t kVersionRegistro = 3;

    explicit TDemIndex(TElementoGPS* padre = nullptr);
    void Nom__Elemento(DString& texto) const override;
    void Hint_Elemento(THintElementoParams& params) override;
    bool Load() override;
    bool UnLoad() override;
    void DesvinculaLink(TElementoGPS* otro, bool mismo) override;
    // As a map entry's menu.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

    // The elevation index record; false when it is cut short or lies.
    bool Lee_Indice(TFicheroZVK& f, DString& error);
    bool Guarda_Indice(TFicheroZVK& f) const;
    // The corners hold the place (corners in degrees: a grid without a projection text of its own).
    bool Contiene(const TPuntoCoord& lugar) const;
    // Mean cell size in metres (0 unknown).
    double TamanyoCelda() const;
    double Celdas_por_Metro() const;
    int64_t Tamanyo_Datos() const { return int64_t(filas) * int64_t(columnas) * 2; }
    bool Tiene_Cabecera() const { return filas > 0 && columnas > 0; }

    int32_t filas = 0;
    int32_t columnas = 0;
    double paso_x = 0.0, paso_y = 0.0;
    double x1 = 0.0, y1 = 0.0; // left, top
    double x2 = 0.0, y2 = 0.0; // right, bottom
    DString proyeccion;
    DString datum;
    int32_t reservado1 = 0, reservado2 = 0;
    TTempsUTC tiempo_fichero;
    uint8_t visto = 0;
    uint8_t excluido = 0;
    TElementoGPS* cargado = nullptr; // not owned
};
// Reads the header of an elevation file into an entry; false when the file is no elevation file it reads.
using TLectorCabeceraDem = bool (*)(TDemIndex& entrada, const TStringNomFitx& fichero, DString& error);
void SetLectorCabeceraDem(TLectorCabeceraDem lector);
TLectorCabeceraDem LectorCabeceraDem();

// One country served by an indexed vector map.
struct TPaisIndice {
    DString nombre; // UTF-8
    TStringNomFitx fichero;
    int32_t clave1 = 0;
    int32_t clave2 = 0;
    DString nombre2; // UTF-8; the name when the map gives no second list
};

// The index. Its entry lists are guarded by one lock: the start-up thread scans into new lists and
// swaps them in, while the user-interface thread looks entries up (the look-ups hold the lock while they
// walk). Loading and scanning run on one thread at a time.
class TIndiceMapas : public TElementoGPS {
public:
    static constexpr int32_t kVersion = 16;
    static constexpr uint32_t kMaxPaises = 500;
    static constexpr const char* kFicheroIndice = "indexmap.dat";
    static constexpr const char* kFicheroBordes = "borders.dat";
    // Seconds a file's time may move and keep its entry; a borders file changed by more invalidates.
    static constexpr double kToleranciaFecha = 60.0;
    static constexpr double kToleranciaBordes = 86400.0;
    // Rules of MejorMapaEnPunto.
    static constexpr int kReglaCercana = 2;
    static constexpr int kReglaMasDetallada = 3;
    static constexpr int kReglaMenosDetallada = 4;
    static constexpr int kReglaSinDatos = 6;

    explicit TIndiceMapas(TElementoGPS* padre);
    ~TIndiceMapas() override;

    // ---- Loading and scanning (map_index_scan.cpp)
    void Carga(TMonitorProc* monitor, bool forzar);
    // Carga without a monitor, once the plug-ins that add map kinds are in; what the viewer's start-up
    // asks through the data set. True.
    bool Refresh() override;
    bool Escanea(TMonitorProc* monitor, const std::vector<DString>& carpetas, bool& cambiado);
    // Adds or refreshes one file's entry; false while busy or when it cannot be read.
    bool AnyadeFichero(const TStringNomFitx& fichero, bool forzar, TMonitorProc* monitor);
    bool QuitaFichero(const TStringNomFitx& fichero);
    bool MarcaExcluido(const TStringNomFitx& fichero);
    static bool EsFicheroMapa(const TStringNomFitx& fichero);
    static bool EsFicheroDem(const TStringNomFitx& fichero);

    // ---- The file (map_index_file.cpp)
    bool LeeIndice(DString& error, TMonitorProc* monitor);
    bool GrabaIndice(DString& error, TMonitorProc* monitor);
    // The file is read and written under the short name of the interface language, copied from the loaded
    // language when the index is made and again by PonIdiomaActual: the thread that changes the language
    // (the user-interface thread) calls it before it starts a load elsewhere, so that a loading thread
    // never reads the language while it may change.
    void PonIdiomaActual();
    DString Idioma() const;

    // ---- Look-ups (map_index.cpp); every index refers to the lists as they are at the call.
    int NumMapas() const;
    int NumDems() const;
    // Copies of an entry's file name; empty outside the lists.
    TStringNomFitx FicheroMapa(int i) const;
    TStringNomFitx FicheroDem(int i) const;
    // The entries themselves (shared: a scan that swaps the lists in meanwhile leaves them alive).
    std::shared_ptr<TChartIndex> EntradaMapa(int i) const;
    std::shared_ptr<TDemIndex> EntradaDem(int i) const;
    std::shared_ptr<TChartIndex> BuscaEntrada(const TStringNomFitx& fichero) const;
    std::shared_ptr<TChartIndex> BuscaEntradaImagen(const TStringNomFitx& fichero) const;
    std::shared_ptr<TDemIndex> BuscaDem(const TStringNomFitx& fichero) const;
    bool BuscaFicheroMapa(TStringNomFitx& fichero) const;
    void MapasEnPunto(const TPuntoCoord& lugar, std::vector<std::shared_ptr<TChartIndex>>& lista, bool remotos,
                      const char* filtro, bool todos, const std::vector<int32_t>& bits) const;
    void DemsEnPunto(const TPuntoCoord& lugar, std::vector<std::shared_ptr<TDemIndex>>& lista, const char* filtro,
                     bool todos) const;
    int MejorDemEnPunto(const TPuntoCoord& lugar, bool sin_excluidos) const;
    int MejorMapaEntre(const TPuntoCoord& a, const TPuntoCoord& b, bool sin_excluidos) const;
    int MejorMapaEnPunto(const TPuntoCoord& lugar, bool sin_excluidos, double resolucion, int regla,
                         const std::vector<int32_t>& bits) const;
    bool FicheroDePais(const char* texto, TStringNomFitx& fichero) const;
    bool FicheroDeClaves(int32_t clave1, int32_t clave2, TStringNomFitx& fichero) const;
    void ListaPaises(std::vector<DString>& lista) const;
    std::vector<TPaisIndice> Paises() const;
    int64_t MemoriaUsadaBytes() const;
    unsigned MemoriaUsada() override { return unsigned(MemoriaUsadaBytes()); }

    void Vacia() override;
    void Cambia_Datums_Todo(int desde, int hasta) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool Saca_Hijo(TElementoGPS* hijo) override;

    // The folders the index scans (the "Maps2" setting unless carpetas_explicitas is set).
    static std::vector<DString> CarpetasMapas();
    // The index file and the borders file.
    TStringNomFitx FicheroIndice() const;
    static TStringNomFitx FicheroBordes();

    DString carpetas_explicitas; // "," or ";" separated; no index file is used with them
    uint8_t escaneo_lista = 0;
    uint8_t leer_cabeceras = 1;
    TPuntoCoord lugar_referencia;
    uint8_t hay_routing = 1;
    uint8_t fichero_valido = 0;
    std::atomic<uint8_t> ocupado{1};

private:
    // The lists a scan or read works on (a copy of the pointers), swapped in whole under the lock.
    struct TListas {
        std::vector<std::shared_ptr<TChartIndex>> mapas; // sorted by file name with extension, then path
        std::vector<std::shared_ptr<TDemIndex>> dems;    // sorted by path
        std::vector<TPaisIndice> paises;
    };
    friend class TEscaneoIndice;
    friend class TLectorIndice;

    static void InsertaMapa(TListas& l, std::shared_ptr<TChartIndex> e);
    static void InsertaDem(TListas& l, std::shared_ptr<TDemIndex> e);
    static int BuscaMapaEn(const TListas& l, const TStringNomFitx& fichero);
    static int BuscaDemEn(const TListas& l, const TStringNomFitx& fichero);
    static bool BuscaFicheroMapaEn(const TListas& l, TStringNomFitx& fichero);
    // mapeadas counts the paths that named another home's files (read in this one).
    bool LeeIndiceEn(TListas& l, DString& error, int& mapeadas);
    // Swaps the lists read in (those read before a failure too) and writes the file again in this home's
    // terms when it named another's.
    void PonLeidas(TListas&& l, bool ok, int mapeadas);
    // The scan of Escanea from the given lists, swapped in whole at its end.
    void EscaneaDesde(TListas l, TMonitorProc* monitor, const std::vector<DString>& carpetas, bool& cambiado);
    bool GrabaIndiceDe(TListas& l, DString& error);
    TListas Copia() const;
    void Cambia(TListas&& nuevas);

    mutable std::mutex cerrojo_;
    TListas listas_;
    DString fichero_indice_;
    DString idioma_; // under cerrojo_
};
