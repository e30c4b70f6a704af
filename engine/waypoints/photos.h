// Geotagged photos: TFoto (a JPEG picture shown at the position of its Exif data, type 36), TFotos (a
// photo folder, type 35) and TCjtoFotos, the data set's set of photo folders. photos.cpp holds reading,
// saving, fields and moves of a photo; photo_drawing.cpp its drawing; photo_thumbnail.cpp the decoding of
// thumbnails. The data set owns the set, the set its folders, a folder its photos.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "geodesy/point.h"
#include "graphics/exif.h"
#include "graphics/image_format.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/elements/element.h"
#include "platform/dir_watcher.h"

// One photo. Read and edited on the thread that owns the data set, drawn on the drawing thread under the
// photo's read block ("TFoto::Pinta"); changes of its position and thumbnail take the write block.
class TFoto : public TElementoGPS {
public:
    // Tag numbers as the Exif data keeps them (two bytes exchanged outside the GPS directory).
    static constexpr uint16_t kTagComentario = 34450;       // user comment 0x9286
    static constexpr uint16_t kTagResolucionX = 6657;       // 0x011A
    static constexpr uint16_t kTagResolucionY = 6913;       // 0x011B
    static constexpr uint16_t kTagUnidadResolucion = 10241; // 0x0128
    // Rows of a thumbnail made from the whole picture.
    static constexpr int kFilasMiniatura = 120;
    // Icons of the data tree: with and without a position.
    static constexpr int kIconoConPosicion = 23;
    static constexpr int kIconoSinPosicion = 8;

    explicit TFoto(TElementoGPS* padre = nullptr);
    ~TFoto() override;

    // The target takes the source's path and position, nothing else.
    static void Copia_Posicion(TFoto& destino, const TFoto& fuente);
    // The field of an Exif tag ("Exif::" and the tag number), registered on first use.
    static TEnumCampo Registra_Campo_Exif(uint16_t tag);
    // The tag of an Exif field, -1 when the field is not one.
    static int Tag_De_Campo(TEnumCampo campo);
    // The width drawn for a thumbnail of width ancho by the setting "Fotos"/"Thumbnail".
    static int Ancho_Dibujado(int ancho, int modo);

    // ---- TElementoGPS ----
    const TElementoGPS* GetPersistentElem() const override { return this; }
    bool CanShowCloseX() const override;
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    bool Incre_Extremos(TRectCoord& rect) override;
    void Pinta_Drag(IDCcoord& dc, const TPointIG& punto, int a, int b) override;
    const TPuntoCoord* CoordPtr(int64_t /*indice*/) override { return &posicion; }
    void Hint_Elemento(THintElementoParams& /*params*/) override {}
    bool Desplaza_a(const TPuntoCoord& punto, int64_t indice, EFlagsDesplazaObj flags) override;
    bool Get_Lista_Campo(IDCcoord* /*dc*/, TEnumCampo /*campo*/, VectorP<TValCampo>& /*lista*/) override {
        return false;
    }
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Retorna_Descripcion_Listas(DString& texto, bool /*bandera*/) override {
        texto.Vacia();
        return true;
    }
    // The fields of "Campos"/"Campos_Resumen_Waypoint" in a row.
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    bool Clonate(TParamsClonate& params) const override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    int PuedeCopiarCortarPegarBorrar(int /*peticion*/, int /*opcion*/) override { return 1; }
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    float GetHeightOnTreeView() override;
    bool GetElemTime(TTempsUTC& tiempo) override;

    // The photo at p, and its name under the picture when asked (photo_drawing.cpp).
    void Pinta(IDCcoord& dc, int estado);

    TPuntoCoord posicion; // unset until read or moved
    TJpegExif exif;
    TDibIGformat miniatura;
    double tiempo = 0.0;                     // seconds since 1970 UTC; 0 unknown
    int32_t medio_ancho = 0, medio_alto = 0; // half the thumbnail as last drawn

private:
    // The thumbnail from the whole picture, kFilasMiniatura rows high (photo_thumbnail.cpp).
    bool Miniatura_De_Imagen(DString& error);
};

// A photo folder: the JPEG pictures of one folder of the device (and, with the setting
// "Fotos"/"Abre_Subdirectorios_Fotos", its subfolders as further folders), kept in step with the disk by
// rescanning (photo_set.cpp). Owns its photos and subfolders; used on the data thread, where the
// folder's change notices (TDirWatcher) are dispatched too.
class TFotos : public TElementoGPS, public TDirWatcher {
public:
    // Warnings: a folder changed on disk, and a picture or subfolder that could not be read.
    static constexpr int kAvisoCambio = 64001;
    static constexpr int kAvisoLectura = 64002;

    explicit TFotos(TElementoGPS* padre = nullptr);
    ~TFotos() override;

    // Brings the lists in step with the folder: entries found again are kept untouched, new ones are read,
    // vanished ones destroyed. cambiado tells whether anything changed. False with {W52} when the folder
    // holds neither picture nor subfolder.
    bool Lee_Directorio(TMonitorProc* monitor, DString& error, bool& cambiado);
    // Draws the photos, then the subfolders, when the folder is visible.
    void Pinta_Fotos(IDCcoord& dc);
    // Appends the folder's path, its photos' paths, then the subfolders' (recursively).
    void Obten_Paths(VectorS<DString>& paths, int opcion);
    int NumFotos() const { return fotos_.Count(); }
    TFoto* Foto(int i) const { return fotos_[i]; }
    int NumSubcarpetas() const { return subcarpetas_.Count(); }
    TFotos* Subcarpeta(int i) const { return subcarpetas_[i]; }
    void Anyade_Foto(TFoto* foto);

    // ---- TElementoGPS ----
    const TElementoGPS* GetPersistentElem() const override { return this; }
    bool CanShowCloseX() const override;
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    bool Incre_Extremos(TRectCoord& rect) override;
    void Vacia() override;
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override;
    bool Clonate(TParamsClonate& params) const override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return fotos_.Count() + subcarpetas_.Count(); }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool IsFile() const override { return true; }
    bool Refresh() override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    TElementoGPS* Busca_Elemento_GPS_nom(const TStringNomFitx& fichero) override;
    bool Modificado() const override;
    int PuedeCopiarCortarPegarBorrar(int /*peticion*/, int /*opcion*/) override { return 1; }
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

    // ---- TDirWatcher ----
    void DirModificat() override;

private:
    VectorP<TFoto> fotos_{100, 100, true};
    VectorP<TFotos> subcarpetas_{10, 10, true};
};

// The data set's photo set: the open photo folders (kept by the base's folder list) and a hidden folder of
// the photos opened one by one. Used on the data thread; the map view paints it once per map drawing.
class TCjtoFotos : public TCjtoFotosBase {
public:
    explicit TCjtoFotos(TElementoGPS* padre);
    ~TCjtoFotos() override;

    // A single photo goes into the hidden folder (made on first use, never watched); the set is its parent.
    bool Anyade_Foto(TElementoGPS* foto) override;
    void Pinta_Fotos(IDCcoord& dc);
    // The one child when there is exactly one, else the set.
    TElementoGPS* GetItemSimple();
    int Cuenta_Hijos() const;
    TFotos* Sueltas() const { return sueltas_.get(); }
    // The open folders, in order.
    int NumCarpetasAbiertas() const;
    TFotos* Carpeta(int i) const;

    // ---- TElementoGPS ----
    bool Incre_Extremos(TRectCoord& rect) override;
    void Vacia() override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return Cuenta_Hijos(); }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool IsFile() const override { return true; }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    TElementoGPS* Busca_Elemento_GPS_nom(const TStringNomFitx& fichero) override;
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

protected:
    bool EsFoto(const TElementoGPS* e) const override { return dynamic_cast<const TFoto*>(e) != nullptr; }
    bool EsCarpeta(const TElementoGPS* e) const override { return dynamic_cast<const TFotos*>(e) != nullptr; }

private:
    std::unique_ptr<TFotos> sueltas_;
};

// Decodes a JPEG file scaled down by 1/2, 1/4 or 1/8 as far as its height stays at least filas_min (a
// 24-bit bitmap); ancho and alto receive the picture's full size. False with an error text for a file
// that is not a JPEG, is damaged, or declares more pixels than its bytes can hold.
bool DecodificaJpegReducido(const TStringNomFitx& fichero, int filas_min, TDibIG& salida, int& ancho, int& alto,
                            DString& error);
