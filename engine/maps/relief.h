// TRelieve, a relief layer: one elevation model (maps/elevation_model.h) shown as a map layer and
// asked for altitudes by the relief set (TRelieves, model/dataset/loaded_elements.h), the data set's
// altitude commands and the elements resting on the ground.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "graphics/dib.h"
#include "maps/elevation_model.h"
#include "maps/hill_shading.h"
#include "maps/map.h"
#include "model/interfaces/alt_server.h"
#include "model/interfaces/relief_layer.h"

// Owned by the relief set (the user's own reliefs) or by the map that carries it; used on the
// user-interface thread, its altitude queries on whichever thread asks.
class TRelieve : public TMapa, public TCapaRelieve, public TAltServer {
public:
    explicit TRelieve(TElementoGPS* padre = nullptr);
    ~TRelieve() override;

    // Accepted kinds: "HDR", "AUX", "PRJ", "GZ", "DAT", "FIL", "TIF", "USGS", "QDEM" and the plug-ins'
    // elevation files; "3DR" is refused without a message, any other kind with language text K24.
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override;
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera,
               const char* opciones) override;
    // Takes an elevation model already read (plug-in sources, tests); the relief becomes its parent.
    void PonModelo(std::unique_ptr<Tdem> modelo);
    Tdem* Modelo() const { return dem_.get(); }

    bool Es_Vacio() const override { return dem_ == nullptr; }
    void Vacia() override;
    bool IsFile() const override { return true; }
    // A relief read from another format is saved as a grid header: the name with the extension "HDR".
    TStringNomFitx Get_Nom_Guardar_Como() const override;
    void Nom__Elemento(DString& texto) const override;
    bool Incre_Extremos(TRectCoord& rect) override;
    void Cambia_Datums_Todo(int desde, int hasta) override;
    bool Carga_Datos(DString& error, bool abrir, TMonitorProc* monitor, const char* opciones) override;
    // Paints the part of the model the view shows: the filter's picture of the cells (sub's
    // opcion_bitmap: 1 hypsometric colours with hill shading, 2 the grey shading alone) at the pyramid
    // level that suits the view, placed by the screen positions of its corners, at the map's opacity
    // (257 multiplies the picture into what lies below). Nothing without a model or a reader.
    // The picture of each request kind is kept: a repaint that shows the same cells at the same size,
    // by the same light and settings (the position, an overlay or the pan within the cells moved) draws
    // it again instead of reading and shading the cells anew.
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    // How many pictures Pinta_Elemento made from the cells (the kept ones not counted).
    int64_t PinturasHechas() const { return pinturas_hechas_; }
    // How many reliefs left their picture out at their last paint while the cell cache's thread reads the many
    // cells of a wide view: the live view paints again until none does (any thread).
    static int PinturasPendientes();
    // Held by the live view around its paint (on the painting thread): while one is held, a relief's picture of
    // more than a few cells is read by the cell cache's thread instead of at once. Any other paint (a picture
    // for a file, a print, a test) reads every cell at once.
    class TLecturaEnFondo {
    public:
        TLecturaEnFondo();
        ~TLecturaEnFondo();
        TLecturaEnFondo(const TLecturaEnFondo&) = delete;
        TLecturaEnFondo& operator=(const TLecturaEnFondo&) = delete;

    private:
        bool antes_;
    };

    // Property fields: the file name (1601, 2707), then the model's fields, then the map's; a field
    // none answers is "Internal Error".
    void Obten_Campos_Props(TCampos& campos) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // The relief's context menu: its properties alone (MENU_SOLO_PROPIEDADES), nothing (MENU_MINIMO),
    // the short list menu (MENU_REDUCIDO), else its own commands and the map's.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    // Changed since the last save, or its model is.
    bool Modificado() const override;

    // TCapaRelieve.
    float AlturaEn(const TPuntoCoord& lugar, float defecto, int modo = 0, int* niveles = nullptr) override;
    bool TieneDatosEn(const TPuntoCoord& lugar, int modo, bool bandera) override;
    bool RangoAlturas(float& minimo, float& maximo, const TRectCoord& zona) override;
    float TamanyoCelda() const override { return dem_ ? dem_->tam_celda : 0.0f; }
    bool TieneModelo() const override { return dem_ != nullptr; }
    void RefrescaRelieve() override;

    // TAltServer: the altitude under the point when the model has one above -9999.
    bool GetAltitude(TPuntoCoord& punto, int& nivel) override;

private:
    // What a kept picture was made of: the model's pictures (its reader and their generation), the cells
    // c0..c1 x f0..f1 read at tw x th and widened to aw x ah, the request, the light, the DEM settings and
    // the colour ramp.
    struct TClavePintura {
        const void* lector = nullptr;
        uint64_t generacion = 0;
        int c0 = 0, c1 = 0, f0 = 0, f1 = 0, tw = 0, th = 0, aw = 0, ah = 0;
        int32_t opcion = 0;
        int luz = 0;
        float escala = 0.0f, factor = 0.0f, sesgo = 0.0f;
        bool sustitutas = false;
        uint8_t opcion_celda = 0;
        const void* transparente = nullptr;
        TAjustesDem ajustes;
        uint64_t rampa = 0;
        bool operator==(const TClavePintura&) const = default;
    };
    struct TPinturaGuardada {
        bool valida = false;
        TClavePintura clave;
        TDibIG dibujo;
        int32_t pintado = 0;
        double valor_informado = -1.0;
    };
    // Forgets the kept pictures (a new model, or none).
    void OlvidaPinturas();

    std::unique_ptr<Tdem> dem_;
    // The kept pictures of the colour request and of the others, under their lock (a relief may be painted
    // by more than one view).
    std::mutex bloqueo_pinturas_;
    TPinturaGuardada pinturas_[2];
    int64_t pinturas_hechas_ = 0;
    // Its last paint left the picture out (counted in PinturasPendientes); under bloqueo_pinturas_.
    bool pendiente_ = false;
};
