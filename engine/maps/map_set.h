// The raster-map subsystem's part of the data set as far as it is needed: TRelieve (a relief layer,
// type 6, in maps/relief.h), TCjtoCharts (the set of loaded maps, type 25) and TIndiceMapas (the map index).
#pragma once

#include "model/dataset/data_set_neighbours.h"
#include "model/elements/element.h"
#include "maps/relief.h"

// Files of the set of loaded maps: map_set.cpp (membership, order, choice of maps, memory and data
// fields), map_set_paint.cpp (painting the maps in use bottom-up, loading progress, start parameters);
// the map index is map_index.h.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/threads.h"
#include "maps/map.h"
#include "maps/map_index.h"

class TRelieves;

// The map combination rules as the set applies them: the vector maps (engine/vectormaps) register the
// maker of their TReglasMezclaMapas with RegistraCreadorReglasMezcla when the library loads; until then the
// set has no rules and applying them changes nothing.
class TReglasMezcla {
public:
    virtual ~TReglasMezcla() = default;
    // Shows every layer of the maps' vector maps again, then hides what the rules say for the visible
    // maps of the list (top of the screen first).
    virtual void Aplica(const std::vector<TElementoGPS*>& mapas) = 0;
};
using TCreadorReglasMezcla = TReglasMezcla* (*)();
void RegistraCreadorReglasMezcla(TCreadorReglasMezcla creador);
TCreadorReglasMezcla CreadorReglasMezcla();

// The set's routing context over the road networks of its maps: engine/routing registers its maker
// with RegistraCreadorRoutingMapas when the library loads (routing_hooks.cpp, the router of the set); until
// then the set has none and road searches over it fail with their error. The set calls it, under its
// lock, whenever a map leaves the set, so that no search keeps the map's networks.
class TRoutingMapasBase {
public:
    virtual ~TRoutingMapasBase() = default;
    // The lock that serialises every routing use of the maps' networks.
    virtual TCriticalSectionZVK& Bloqueo() = 0;
    // A map is leaving the set (called with the lock held, the map already out of the lists).
    virtual void Mapa_Quitado(TElementoGPS* mapa) = 0;
};
class TCjtoCharts;
using TCreadorRoutingMapas = TRoutingMapasBase* (*)(TCjtoCharts& mapas);
void RegistraCreadorRoutingMapas(TCreadorRoutingMapas creador);
TCreadorRoutingMapas CreadorRoutingMapas();

// How the set opens a map file as if the user opened it (the data set's map opening): the context, the
// file and the option text; the opened element, or null.
using TAbreFicheroMapa = TElementoGPS* (*)(void* contexto, const TStringNomFitx& fichero, const char* opciones);

// One map painting as the set asks it (TCjtoCharts::Pinta_Capas): the raster cell parameters and the
// values the set chooses for this painting.
struct TPinturaMapa {
    TParamsSubTDib* sub = nullptr;   // not owned
    int32_t color_transparente = -1; // -1 none
    int32_t alfa = -1;               // 257: the shading pass; -1 the map's own
    int32_t opcion_bitmap = 0;       // 2: the grey shading picture of the elevation filters
    int32_t capas = 255;             // which parts of the map are drawn
    int32_t resultado = 0;           // the painting's result code
};

// The set of loaded maps: owns every map the user has open, keeps the order in which the maps in use
// lie on the screen (index 0 on top), names the current map, picks maps for places and services, keeps
// the relief set in step and stays within the map count and memory limits. Owned by the data set;
// used on the user-interface thread and on the start-up thread under the data set's element block.
class TCjtoCharts : public TCjtoChartsBase {
public:
    // Service kinds of MapaParaServicio (the vector map query asked).
    static constexpr int kServicioRed = 0;         // a usable road network
    static constexpr int kServicioVectorial = 2;   // any vector map
    static constexpr int kServicioIndice = 3;      // an address index
    static constexpr int kServicioDatosIndice = 4; // an address index with entries
    // Filter bits of MapaEnPunto.
    static constexpr int kFiltroSoloTiles = 1;
    static constexpr int kFiltroSinBlanco = 2;
    static constexpr int kFiltroSinRelieves = 4;
    // Type bit of maps whose vector map routes.
    static constexpr int32_t kTipoRouting = 0x1;
    // Texts of the system.
    static constexpr const char* kOpcionSinRecientes = "/norecent";
    static constexpr const char* kOpcionSinError = "/noShowError";
    static constexpr const char* kMapaRouting = "/routingmap";
    static constexpr const char* kLineaLenta = "SlowRepaint Pinta_Mapa_Raster_pda : ";

    explicit TCjtoCharts(TElementoGPS* padre);
    ~TCjtoCharts() override;

    void SetAbreFichero(TAbreFicheroMapa funcion, void* contexto) {
        abre_fichero_ = funcion;
        contexto_abre_ = contexto;
    }
    // The data set whose map opening the set uses (null: the process's data set).
    void SetDatos(void* datos) { contexto_abre_ = datos; }
    TRelieves* RelievesSet() const;
    TIndiceMapas* Indice() const;

    // ---- Adding, activating, removing (map_set.cpp)
    // Adds and opens a map; false when it cannot be made room for or opened (the caller still owns it).
    bool Anyade_Mapa(TMapa* mapa, const char* opciones, int a, int b, DString& error);
    bool Anyade_Mapa(TElementoGPS* mapa, DString& error) override;
    void Activa_Mapa(TElementoGPS* mapa) override;
    // Removes a map from both lists and deletes it; true.
    bool QuitaMapa(TElementoGPS* mapa);
    bool Quita_Mapa(TElementoGPS* mapa) override;
    void PonMapaEnBlanco();
    void CargaMapasIndice();
    TElementoGPS* AbreFicheroMapa(const TStringNomFitx& fichero, const char* extra);
    // Opens the file of a map entry (elevacion false) or elevation entry of the index.
    TElementoGPS* AbreMapaIndice(bool elevacion, int indice);
    void QuitaMapasRouting();
    void QuitaMapasNoRouting();
    // Makes room for a map needing the bytes: the map count limit, then the memory budget.
    bool HazSitioMapa(int64_t memoria, int32_t tipo);
    void Vacia() override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    TTipoObjetoGPS Tipo_Obj_Hijo() override { return OBJ_NINGUNO; }

    // ---- Order of the maps in use
    void SubeMapa(TElementoGPS* mapa, bool tras_fijos);
    void BajaMapa(TElementoGPS* mapa);
    void RotaMapas();
    bool Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) override;

    // ---- Choice of maps
    TElementoGPS* MapaActual();
    TElementoGPS* MapaSuperior() const { return en_uso_.empty() ? nullptr : en_uso_.front(); }
    TElementoGPS* MapaEnPunto(const TPuntoCoord& lugar, double radio, int filtro);
    TMapa* MapaParaServicio(int tipo);
    TMapaVectorialBase* MapaVectorialRouting();
    // The address at the place (a new TGeoCode the caller owns): the answer of the first vector map in use
    // that covers the place and finds a road or an address there (flag 16); null when none does.
    TElementoGPS* Coords_a_Geocode(const TPuntoCoord& lugar) override;
    TMapa* MapaPorNombre(const char* texto);
    // The address search over the maps: an empty country is the "DefaultCountry" setting; the map the
    // query names (its source), else the map serving its country (opened from the map index when none
    // in use does), else each map in use in order. The number of matches of the first map that finds
    // some (the results appended), or -1. The query is searched as a copy and left as it was.
    int Geocode_a_Coords(const TGeoCode& query, VectorP<TGeoCode>& resultados, int flags, int n, DString& siguientes,
                         const TPuntoCoord& referencia);
    // The country chooser's list, the map index's countries appended to it. With a routing map the wanted
    // name is looked up among its countries: found, the alternative becomes its name in the map's second
    // list; not found, both become the map's first names.
    void Lista_Paises(std::vector<DString>& lista, DString& buscado, DString& alternativo);
    bool HayServicioEn(int tipo, const std::vector<int32_t>& bits);
    TMapa* BuscaMapaCargado(const TStringNomFitx* fichero) const;
    TElementoGPS* BuscaMapaEnUso(const TStringNomFitx* fichero) const;
    int IndiceMapaTipo(int32_t bits) const;

    // ---- Queries
    bool HayMapas() const { return !cargados_.empty(); }
    bool SinMapas() const override;
    int TieneHijos() const override;
    // The data tree's children: each map in use but the blank map, marked as handed out (flag 0x40); then
    // the index's maps at the reference place that are not loaded (vector maps, other maps, remote and web
    // maps, each group by name) and its elevation files there that the relief set does not hold, unmarked.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    // The place whose indexed maps the data tree lists (unset: the whole index).
    TPuntoCoord lugar_referencia;
    float MaxResolucion(int modo);
    double ResolucionMapaActual() const override;
    bool HayImagenEnUso() const;
    bool HayAlturaOImagenEnUso() const;
    void MapasNoBlancos(std::vector<TElementoGPS*>& lista) const;
    const std::vector<TElementoGPS*>& EnUso() const { return en_uso_; }
    int NumMapas() const override { return int(cargados_.size()); }
    TElementoGPS* Mapa(int indice) const override;
    TElementoGPS* Busca_Mapa(const TElementoGPS* elemento) const override;
    TElementoGPS* Busca_Mapa_Fichero(const TStringNomFitx& fichero) const override;
    bool BuscaFicheroMapa(TStringNomFitx& fichero) const override;
    bool TieneAltitud() const override;
    // A map the user opened becomes known to the map index (nothing when it is indexed already).
    void Indexa_Mapa(TElementoGPS* mapa, int argumento) override;

    // ---- Element operations and fields
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool Incre_Extremos(TRectCoord& rect) override;
    void Cambia_Datums_Todo(int desde, int hasta) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    int64_t MemoriaMapasBytes() const;
    unsigned MemoriaMapas() const override { return unsigned(MemoriaMapasBytes()); }
    void Sincroniza_Relieves() override;
    // Reapplies the combination rules to the maps in use.
    void Aplica_Reglas();

    // ---- Painting (map_set_paint.cpp)
    void Pinta_Mapas(IDCcoord& dc, TParamsPintaMapas& params) override { PintaMapas(dc, params, nullptr); }
    void PintaMapas(IDCcoord& dc, TParamsPintaMapas& params, TParamsSubTDib* sub);
    int PintaMapa(IDCcoord& dc, TElementoGPS* mapa, TParamsPintaMapas& params, TParamsSubTDib* sub, int num_mapas);
    void MapasAPintar(std::vector<TElementoGPS*>& lista) const;
    int NumMapasAPintar() const;
    bool EstadoCargaTiles(double& porcentaje, DString& texto, double& porcentaje_carga, bool& recarga, IDCcoord* dc);
    void ParametrosIniciales();
    // What lies under the vector map being painted, as the set computes it before each vector map:
    // [0] 2 when other maps were painted under it (or the request's value), [1] bit 0x1 rasters, bit 0x2
    // relief layers; after the painting [1] says what the whole painting held. The view's drawing context
    // has no place for them yet, so the set keeps them.
    const int32_t* PistasFondo() const { return pistas_fondo_; }
    // Set by the viewer before a repaint that must read every raster cell before it returns.
    uint8_t primer_plano = 0;
    // Slow-paint lines written in this run (at most 10 are written).
    static int LineasPintadoLento();
    static void ReiniciaLineasPintadoLento();

    // The tick of the map's last painting (0: not painted), which the progress report reads.
    uint32_t TickUltimoPintado(const TElementoGPS* mapa) const;

    // The routing context of the set (null until engine/routing registers its maker).
    TRoutingMapasBase* RoutingMapas() const { return routing_.get(); }

protected:
    // Paints one map (its picture, vector map and layers); the answer is whether something was painted.
    // Tests replace it to watch what the set asks.
    virtual bool Pinta_Capas(TElementoGPS& mapa, IDCcoord& dc, TParamsPintaMapas& params, TPinturaMapa& pintura);

private:
    void Visible_Modificado() override { Aplica_Reglas(); }
    // Takes the map out of every list of the set (and the pin) without deleting it.
    void Desvincula(TElementoGPS* mapa);
    void Agrupa_Sin_Limite();
    int IndiceCargado(const TElementoGPS* mapa) const;
    int IndiceEnUso(const TElementoGPS* mapa) const;
    bool EsBlanco(const TElementoGPS* e) const;
    void HijosDelIndice(TVectorElementosGPS& hijos) const;

    TAbreFicheroMapa abre_fichero_ = nullptr;
    void* contexto_abre_ = nullptr;
    uint8_t abriendo_ = 0;
    TElementoGPS* fijado_ = nullptr; // the pinned current map, not owned
    std::vector<TMapa*> cargados_;   // owned
    std::vector<TElementoGPS*> en_uso_;
    std::unique_ptr<TReglasMezcla> reglas_;
    std::vector<std::pair<const TElementoGPS*, uint32_t>> pintados_; // last painting tick per map
    int32_t pistas_fondo_[2] = {0, 0};
    std::unique_ptr<TRoutingMapasBase> routing_;
};
