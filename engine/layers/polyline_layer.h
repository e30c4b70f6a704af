// TCapaPolilineas: a layer, the named drawing category that vector-map lines and areas, POI files and
// speed-camera files point to. It decides how they look (day and night styles), between which map
// scales they show, whether they take part in on-road routing and how they appear in the data tree; a
// layer may own a nested layer set (its sub-layers), so layers form trees held by the layer sets of
// layer_set.h. The layer's binary record and text line are read and written in layer_files.cpp; this
// file holds the element, its fields and its scale tests. TSelectorIdioma picks the language of layer
// names that hold one name per language.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "graphics/gdi_objects.h"
#include "model/elements/element.h"
#include "model/elements/polyline.h"

class ByteCursor;
class TCapasPolilineas;
class TCapasPolilineasMain;
class TFicheroZVK;

// The language of layer names: a list of language codes separated by "," and the position of the
// current language in it. The main layer set owns one and lends it to the readers of layer files.
class TSelectorIdioma {
public:
    // Stores the list; the index becomes the position of the last code equal (letters upper-cased) to
    // the current language's short name, 0 when none is.
    void Asigna_Lista(const char* lista);
    // A text holding "|" after its first character is split there (empty pieces dropped) and replaced by
    // the piece at the index (the first piece when the index is outside), trimmed of spaces and tabs;
    // any other text stays as it is.
    void Elige_Texto(DString& texto) const;

    DString lista;
    int32_t indice = 0;
};

// A layer: an element of type 18, held by value inside the layer vector of its set (layer_set.h), which
// owns it; its sub-layer set is owned by the layer. The painting code reads it on the user-interface
// thread; the tree is changed on the thread that owns the data set.
class TCapaPolilineas : public TElementoGPS, public TCapaPolilineasBase {
public:
    static constexpr int32_t kIdPorDefecto = 9000;
    // Scale limits at or below this are no limit.
    static constexpr float kEscalaNula = 0.00001f;
    // Scale limits below this read back as a text instead of a number.
    static constexpr float kEscalaMostrada = 0.0001f;
    static constexpr int32_t kDesplazamientoZoom = 16;
    static constexpr int kNumClasesRuta = 8;

    TCapaPolilineas();
    TCapaPolilineas(TElementoGPS* padre, uint8_t reducida);
    ~TCapaPolilineas() override;
    // Moves keep the sub-layers pointing at their layer (the layer vector moves layers between its
    // storage forms).
    TCapaPolilineas(TCapaPolilineas&& otra) noexcept;
    TCapaPolilineas& operator=(TCapaPolilineas&& otra) noexcept;

    // The defaults of a new layer (id 9000, pen width 1, visible, enabled, no scale limits ...).
    void Inicializa();

    // ---- The drawing's view of the layer (TCapaPolilineasBase)
    // Flag 1118: 0 hides the names of the one-point elements in normal drawing.
    int8_t MostrarNombres() const override { return mostrar_nombres; }
    // The night style while night vision ("Vision_Nocturna") is on, else the day style.
    const TEstiloPolilinea* Estilo_Actual() const override;
    TEstiloPolilinea& Estilo_Actual();

    // ---- Scale limits
    // Recomputes the derived values of the two limits; runs after every change of a limit.
    void Prepara_Escalas();
    // Whether the layer and every enclosing layer are switched on, enabled and within their limits at
    // a map scale (an inverse scale, an integer zoom) for a zoom shift. Scale 0 with shift 0 asks for
    // the on/off state of the chain, which also fails for any layer of the chain with a minimum scale.
    bool Visible_Escala(float escala, int desplazamiento) const;
    bool Visible_Escala_Inversa(float inversa, int desplazamiento) const;
    bool Visible_Zoom(int zoom, int desplazamiento);

    // ---- Names, icon and tree
    // The displayed name, its first language reference resolved; the global-type name when empty.
    DString Nombre_Visible() const;
    // The language text of section "Layers" that names a layer of this id without a name, null when the
    // id has none.
    static const char* Nombre_Tipo_Global(int32_t id);
    // The name of a routing class ("Not used in routing" ... "Backroad"), null outside 0..7.
    static const char* Nombre_Clase_Ruta(int clase);
    // The current style's width on the ground when at least 0.1 m; else, with heredar, the enclosing
    // layer's; else -1.
    float Ancho_Metros(bool heredar) const;
    // Loads the icon named by the icon name into both styles (none when it cannot be found).
    void Carga_Icono();
    // The POI image folder of the main set at the root of the tree; empty when the root is no main set.
    DString Carpeta_Imagenes() const;
    // The outermost layer set above the layer.
    TCapasPolilineas* Conjunto_Raiz() const;
    // The enclosing layer: the parent of the layer's set when that is a layer.
    TCapaPolilineas* Capa_Padre() const;
    bool Tiene_Id_En_Cadena(int32_t id_buscado) const;
    // The element count of the layer and of every sub-layer, recursively.
    int Total_Elementos() const;
    TCapasPolilineas* Subcapas() const { return subcapas.get(); }
    // Makes an empty sub-layer set when there is none; answers it.
    TCapasPolilineas* Crea_Subcapas();
    void Borra_Subcapas();
    // The night style becomes a copy of the day style.
    void Copia_Estilo_Noche() { estilo_noche = estilo_dia; }

    // ---- Files (layer_files.cpp)
    // Appends one binary layer record of version V (1..18) to the bytes; ends with Prepara_Escalas.
    void Graba_Stream(std::string& bytes, int version);
    // Reads one binary layer record of version V at the cursor; nested sub-layer blocks deeper than
    // the limit of layer_files.h fail. False with the cursor's failure or the error text.
    bool Lee_Binario(ByteCursor& c, int version, DString& error, const TSelectorIdioma* selector, bool sin_iconos,
                     int profundidad);
    // One text layer line ("Lnn=values"); false (nothing changed) when it has fewer than 2 values.
    bool Lee_Linea_Texto(const char* linea, const TSelectorIdioma* selector);

    // ---- Element operations
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    void Nom__Elemento(DString& texto) const override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    // Whether the layer leads to no element: never below a waypoint-file collection; with sub-layers,
    // when every sub-layer is empty; else when its element count is 0.
    virtual bool Capa_Vacia();
    bool IsFile() const override { return true; }
    void TeModifique(TeModifiqueParam param) override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    const char* StrForComparations() const override;
    float GetHeightOnTreeView() override { return 2.0f; }
    unsigned MemoriaUsada() override;

    // ---- Members, in the order of the system's record
    int32_t id = kIdPorDefecto;
    DString nombre_bruto; // the stored name, possibly one name per language separated by "|"
    uint8_t actual = 0;   // the current (selected) layer of its tree
    TEstiloPolilinea estilo_dia;
    TEstiloPolilinea estilo_noche;
    int16_t valor_1121 = 0;
    int16_t valor_1124 = 0;
    uint8_t valor_1123 = 0;
    float escala_minima = 0.0f;
    float escala_maxima = 0.0f;
    // Derived by Prepara_Escalas.
    float inversa_minima = 0.0f;
    float inversa_maxima = 0.0f;
    int32_t zoom_minima = 0;
    int32_t zoom_maxima = 0;
    int32_t desplazamiento_zoom = kDesplazamientoZoom;
    uint8_t tiene_limites = 0;
    uint8_t tiene_minima = 0;
    uint8_t tiene_maxima = 0;
    DString nombre_icono;
    float velocidad_ruta = 0.0f;
    uint8_t clase_ruta = 0;     // 0..7, Nombre_Clase_Ruta
    uint8_t reducida = 0;       // offers the short property list
    int8_t mostrar_nombres = 1; // flag 1118
    int32_t tipo_global = -1;
    int32_t num_elementos = 0; // elements behind the layer, as layer files store it
    std::unique_ptr<TCapasPolilineas> subcapas;
    uint8_t subcapas_como_hijos = 1; // the sub-layers are the layer's children in the data tree
    int32_t palabra_extra2 = -1;
    int32_t palabra_extra1 = -1;
    int32_t opciones_relleno = 0; // stored in files as a signed byte
    float altitud = 0.0f;
    uint8_t habilitada = 1; // a disabled layer is never visible
    int16_t valor_1128 = 11;
    // The drawing code's fill brush and line pen, made from the current style when first asked for and
    // kept (also across a switch of night vision, until a style edit or a different style asks for new
    // ones). A move leaves them behind: the new place makes its own.
    TBrushIG brocha_cache;
    TPenIG pluma_cache;

    // The cached brush of the current style's fill colour and fill style, its device brush made.
    TBrushIG& Brocha();
    // The cached pen of the current style's line colour, pen width and line style, its device pen made.
    TPenIG& Pluma();

private:
    // Rebuilds a cached brush that holds a device brush from the current style (fill edits).
    void Rehace_Brocha();
    void Visible_Modificado() override;
    // Nombre_Visible as a text that lives as long as the layer's name or the language texts.
    const char* Texto_Visible() const;
    // The walk shared by the three scale tests: prueba answers whether one layer with limits fails.
    template <class Prueba> bool Visible_En_Cadena(Prueba prueba) const;
    // The sub-layers of the moved layer point at their new owner.
    void Reapunta_Subcapas();
};
