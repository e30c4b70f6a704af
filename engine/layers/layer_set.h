// Layer sets: TCapasPolilineas holds layers (polyline_layer.h) by value in order, and a layer may own a
// further set of sub-layers, so sets and layers form trees. TCapasPolilineasMain, the top of a tree,
// adds what belongs to a whole layer file: the file it was loaded from or shares, the reference count
// of its sharing owners, the POI image folder and the language of layer names. Vector maps own a main
// set for their styles; the POI collection owns one for the personal POIs and one for the speed
// cameras. The binary and text forms of the sets and the shared list of layer files are layer_files.*.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "model/elements/element.h"
#include "layers/polyline_layer.h"

class ByteCursor;

// The source of the lines of a text layer block: puts the next line and answers false at the end.
using TLineasTexto = std::function<bool(std::string& linea)>;

// A set of layers: an element of type 31 owned by its layer, map, collection or file reader; its layers
// live and die with it. Used on the thread that owns the data set; painting reads it.
class TCapasPolilineas : public TElementoGPS {
public:
    static constexpr const char* kNombreCapaPOIs = "POIs";
    static constexpr const char* kNombreNoSeleccionable = "POI no seleccionable";

    TCapasPolilineas(TElementoGPS* padre, uint8_t reducida);
    ~TCapasPolilineas() override;
    TCapasPolilineas(const TCapasPolilineas&) = delete;
    TCapasPolilineas& operator=(const TCapasPolilineas&) = delete;

    // ---- Element operations
    // Language text 136 of "Menu" for a reduced set, else 157 of "Mapas".
    void Nom__Elemento(DString& texto) const override;
    // Empties the set, destroying its layers.
    void Vacia() override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return capas.Count(); }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    unsigned MemoriaUsada() override;

    // ---- Queries and updates; recursive ones visit each layer's sub-layers right after the layer
    // The first layer of this id, recursively; none when absent.
    TCapaPolilineas* Busca_Capa(int32_t id) const;
    // The id of the first layer whose displayed name equals the name exactly (letter case counts),
    // recursively; a sub-layer counts only when its id is not 0. The default when none is found.
    int32_t Busca_Id_Por_Nombre(const char* nombre, int32_t defecto) const;
    // The smallest id from 1 upward that no layer of the whole tree (from Conjunto_Raiz) holds.
    int32_t Id_Libre() const;
    // The outermost set above this one, climbing while the parent is a layer or a set.
    const TCapasPolilineas* Conjunto_Raiz() const;
    // A new layer unless one has this name already (its id is answered and nothing changes). A negative
    // id takes Id_Libre; the colours are set when given; the opacity fraction becomes 0..255 in the day
    // style, then the night style copies the day style. Answers the layer's id.
    int32_t Anyade_Capa(const char* nombre, bool visible, float escala_maxima, const TColorIG* color_linea,
                        const TColorIG* color_relleno, float opacidad, int32_t id);
    // Removes and destroys a layer of this set; false when it is not here.
    bool Elimina_Capa(TCapaPolilineas* capa);
    // Makes the layer the only current one of the tree below this set, and visible.
    void Selecciona_Capa(const TCapaPolilineas* capa);
    // The id of the first current layer of this set; with recurse the first answer above 0 of the
    // sub-layer sets; with fallback the first layer's id (0 for an empty set); else -1.
    int32_t Id_Capa_Actual(bool fallback, bool recurse) const;
    void Recarga_Iconos();
    void Habilita_Todas();
    // Every id of the tree within bajo..alto (both included).
    bool Ids_En_Rango(int32_t bajo, int32_t alto) const;
    // The largest maximum scale of the tree, at least 0.0000001; -1 when any maximum is negative.
    float Escala_Maxima() const;
    // Whether any layer of the tree has a day or night opacity from 1 to 254.
    virtual bool Usa_Transparencia();
    // With solo_capa_pois the first top-level layer displayed as "POIs"; else the selectable POI layers.
    void Obten_Capas_POIs(TVectorElementosGPS& lista, bool solo_capa_pois);
    // Every layer, recursively, whose set is not named "POI no seleccionable" and whose set's parent is
    // named "POIs" (the POI collection).
    void Capas_POI_Seleccionables(TVectorElementosGPS& lista);

    // ---- Files (layer_files.cpp)
    // Appends the set block of version V (below 1: 18).
    void Graba_Stream(std::string& bytes, int version);
    // Reads a set block at the cursor (see layer_files.h). profundidad counts the enclosing blocks.
    bool Lee_Stream_Binario(ByteCursor& c, DString& error, const TSelectorIdioma* selector, bool sin_iconos,
                            int profundidad = 0);
    // Reads the lines of a text layer block up to "</Layers>" or the end; siguiente gives the next line
    // and answers false at the end. Nested blocks deeper than the limit of layer_files.h are passed
    // over.
    void Lee_Texto(const TLineasTexto& siguiente, int version, TSelectorIdioma* selector, int profundidad = 0);
    // One style section up to "</Style>".
    void Lee_Estilo_Texto(const TLineasTexto& siguiente, TSelectorIdioma* selector);

    VectorQ<TCapaPolilineas> capas;
    uint8_t reducida = 0;
};

// The top of a layer tree: a whole layer file. Owned by its map or collection, or by the shared list
// of layer files while owners share it (layer_files.h).
class TCapasPolilineasMain : public TCapasPolilineas {
public:
    explicit TCapasPolilineasMain(TElementoGPS* padre = nullptr) : TCapasPolilineas(padre, 0) {}

    // Stores the folder of the POI images (a relative name is a folder of the program's "symbols"
    // folder) and has the symbol cache load the folder's icon pack ("<folder>.qbmp").
    void Set_Carpeta_Imagenes(const char* carpeta);
    // The cached answer of the set's Usa_Transparencia, computed once.
    bool Usa_Transparencia() override;

    // ---- Files (layer_files.cpp)
    // Saves the set as a layer file of version 18 through a temporary copy; false with the error text
    // when the name is not "*.qlayb" or anything could not be written.
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override;
    bool Lee_Fichero(const TStringNomFitx& fichero, DString& error, const char* pack_iconos, TMonitorProc* monitor);
    // Appends the whole layer file of version V (below 1: 18) with its reference name.
    void Graba_Fichero(std::string& bytes, int version, const char* referencia);
    // Writes the layer file block at the stream's position; false when the stream refused a byte.
    bool Graba_Fichero(TFicheroZVK& f, int version, const char* referencia);
    // Reads a layer file block (file header and set block) at the stream's position and leaves the
    // stream after it.
    bool Lee_Fichero_Stream(TFicheroZVK& f, DString& error, const char* pack_iconos, TMonitorProc* monitor,
                            bool sin_iconos);
    // The same over bytes in memory: the cursor ends after the block.
    bool Lee_Fichero_Bytes(ByteCursor& c, DString& error, bool sin_iconos);
    // Reads a text layer block into the set with its own selector; true.
    bool Lee_Stream(TFicheroZVK& f, int version);
    // The reference name of the block at the stream's position (empty below version 18); the stream
    // stays where it was.
    static bool Lee_Cabecera(TFicheroZVK& f, DString& referencia);
    // Passes over a layer block at the stream's position (by its length from version 18, else by
    // reading it through into a set of its own); false when the block runs past the stream.
    static bool Salta_Bloque(TFicheroZVK& f);

    TStringNomFitx fichero_referencia; // the layer file this set was loaded from or is shared as
    int32_t num_referencias = 0;       // owners sharing the set through the shared list
    DString carpeta_imagenes;
    TSelectorIdioma selector;
    int8_t transparencia = -1; // Usa_Transparencia's answer; -1 not yet computed
};

// The one engine-wide set (no operation of the layers uses it). It is made on the first Instancia of
// the engine library's life and destroyed by Destruye, which the engine interface calls when it is
// destroyed; a later Instancia makes a fresh one. Any thread.
class TCapasPolilineasGlobal : public TCapasPolilineas {
public:
    TCapasPolilineasGlobal() : TCapasPolilineas(nullptr, 0) {}
    uint8_t bandera1 = 0;
    uint8_t bandera2 = 0;

    // The instance, made when there is none.
    static TCapasPolilineasGlobal& Instancia();
    // Whether the instance exists now.
    static bool Existe();
    // Destroys the instance (nothing when there is none).
    static void Destruye();
};
