// The waypoint TBaliza and the mark of a track point TRkBaliza: a named point with its packed texts, its
// look on the map (label, colours, frame, circle) and its attachments. Lists (waypoint_list.h) own them;
// the file readers and writers (waypoint_files.cpp, the exchange formats) fill and read them.
//
// Two small codes of the waypoint record live here too:
// - the packed decimal: a float in 16 bits, a signed 12-bit mantissa m (bits 0-11) and a signed 4-bit
//   exponent n (bits 12-15), value = m x 10^-n; three significant figures, from about 1e-7 to 2e10;
//   15384 is the code of exactly -1.0 ("no value");
// - RGB565 colours: red bits 11-15, green 5-10, blue 0-4, made from and turned back into 0x00BBGGRR colour
//   words (the low bits of each channel are lost).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "geodesy/point.h"
#include "model/elements/element.h"
#include "model/interfaces/exchange_points.h"
#include "waypoints/waypoint_plugins.h"

class IDC;
class IDCcoord;
class TContenedor;
class TDibIG;
class TPolilineaCoords;
struct TPointIG;
struct TRectIG;
struct TSizeIG;
class TTempsUTC;

// ---- Packed decimal and RGB565 ----
uint16_t Empaqueta_Float16(float valor);
float Desempaqueta_Float16(uint16_t codigo);
// The same arithmetic in doubles, truncated to an integer after every step (radii of proximity searches).
int32_t Desempaqueta_Float16_Int(uint16_t codigo);
// The code of -1.0.
constexpr uint16_t kFloat16MenosUno = 15384;
uint16_t Color_a_RGB565(uint32_t color);
uint32_t RGB565_a_Color(uint16_t rgb);

class TBaliza;

// The proximity-alarm radius of a waypoint in whole metres (0..65535): its circle radius, read truncated
// (no radius reads 0) and set packed.
class TRadioAlarma {
public:
    explicit TRadioAlarma(TBaliza& baliza) : baliza_(baliza) {}
    TRadioAlarma(const TRadioAlarma&) = delete;
    TRadioAlarma& operator=(const TRadioAlarma&) = delete;
    TRadioAlarma& operator=(uint16_t metros);
    operator uint16_t() const;

private:
    TBaliza& baliza_;
};

// A waypoint (type 2). Owned by its list, or by whoever made it while it is in no list; used on the thread
// that owns the data set. Owns its packed texts, its shape and its attachments container; its icon
// belongs to the bitmap cache.
class TBaliza : public TElementoGPS {
public:
    // Parts of the packed text.
    static constexpr int kNombre = 0;
    static constexpr int kDescripcion = 1;
    static constexpr int kSimbolo = 2;
    static constexpr int kOverlay = 3;
    static constexpr int kEnlace = 4;
    static constexpr int kSubTextos = 5;

    // The unknown altitude; at or below kAltitudMinimaEscrita it is written as unknown, below
    // kAltitudMinimaMostrada it is shown as unknown.
    static constexpr float kAltitudDesconocida = -9999.0f;
    static constexpr float kAltitudMinimaEscrita = -1000.0f;
    static constexpr float kAltitudMinimaMostrada = -9990.0f;
    // The Garmin number of the plain waypoint symbol.
    static constexpr int16_t kIconoWaypoint = 18;

    // Bits of the attribute word.
    static constexpr uint32_t kAtrNombre = 1u << 0;
    static constexpr uint32_t kAtrDescripcion = 1u << 1;
    static constexpr uint32_t kAtrIcono = 1u << 2;
    static constexpr uint32_t kAtrAltitud = 1u << 3;
    static constexpr uint32_t kAtrEnlace = 1u << 4;
    static constexpr uint32_t kAtrCirculo = 1u << 5;
    static constexpr uint32_t kAtrPropsCortas = 1u << 6;
    static constexpr uint32_t kAtrTransparente = 1u << 19;
    static constexpr uint32_t kAtrIconoFallido = 1u << 20;
    static constexpr uint32_t kAtrPropio = 1u << 21;
    static constexpr int kShiftDireccion = 8;  // 8 bits, 2-degree steps, 255 none
    static constexpr int kShiftPosicion = 16;  // 3 bits, label position
    static constexpr int kShiftMarco = 22;     // 2 bits, icon frame style
    static constexpr int kShiftVelocidad = 24; // 4 bits, speed limit in 10 km/h
    static constexpr uint8_t kSinDireccion = 255;

    // The element part with type 2 and the parent, the look of the settings, no point, no texts.
    explicit TBaliza(TElementoGPS* padre = nullptr);
    TBaliza(const TBaliza&) = delete;
    TBaliza& operator=(const TBaliza&) = delete;
    // Moving a waypoint to another address (a list grouping its waypoints into one block, or leaving
    // that block): the new object takes the element part, the data, the shape and the attachments (both
    // re-parented, so that the attachments' GPX extensions still find the file they wait in) and the
    // links of the link table. The old object is left empty and without a parent: destroying it tells
    // nobody.
    TBaliza(TBaliza&& otro);
    TBaliza& operator=(TBaliza&& otro);
    ~TBaliza() override;

    // ---- Packed text ----
    DString GetSubString(int parte) const;
    void SetSubString(int parte, const char* texto);
    // Replaces one part of a packed text (byte 0 the count n, then n zero-terminated parts); a text whose
    // parts are all empty becomes empty.
    static void SetSubString_Texto(std::string& empaquetado, int parte, const char* texto);
    static DString GetSubString_Texto(const std::string& empaquetado, int parte);
    const std::string& TextoEmpaquetado() const { return textos_; }
    void SetSimbolo(const char* nombre);
    // A text that begins neither with "http://" nor "https://" gets "http://" in front.
    void SetLink(const char* texto);
    // Name and description for receivers: accents made plain, upper case.
    DString Nombre_GPS() const;
    DString Descripcion_GPS() const;

    // ---- Look ----
    uint32_t Atributos() const { return atributos_; }
    void SetAtributos(uint32_t a) { atributos_ = a; }
    void PonBit(uint32_t bit, bool valor) { atributos_ = valor ? (atributos_ | bit) : (atributos_ & ~bit); }
    bool TieneBit(uint32_t bit) const { return (atributos_ & bit) != 0; }
    uint8_t Direccion() const { return uint8_t(atributos_ >> kShiftDireccion); }
    void SetDireccion(uint8_t d) {
        atributos_ = (atributos_ & ~(0xFFu << kShiftDireccion)) | (uint32_t(d) << kShiftDireccion);
    }
    int PosicionEtiqueta() const { return int((atributos_ >> kShiftPosicion) & 7u); }
    void SetPosicionEtiqueta(int p) {
        atributos_ = (atributos_ & ~(7u << kShiftPosicion)) | (uint32_t(p & 7) << kShiftPosicion);
    }
    int EstiloMarco() const { return int((atributos_ >> kShiftMarco) & 3u); }
    void SetEstiloMarco(int e) { atributos_ = (atributos_ & ~(3u << kShiftMarco)) | (uint32_t(e & 3) << kShiftMarco); }
    int Velocidad() const { return int((atributos_ >> kShiftVelocidad) & 15u); }
    void SetVelocidad(int v) {
        atributos_ = (atributos_ & ~(15u << kShiftVelocidad)) | (uint32_t(v & 15) << kShiftVelocidad);
    }
    void SetByteBajo(int b) { atributos_ = (atributos_ & ~0xFFu) | uint32_t(b & 0xFF); }
    // The default attribute word of a new waypoint (the setting "Balizas"/"PresentationMode").
    static uint32_t AtributosPorDefecto();

    // Colours as 0x00BBGGRR words (kept in RGB565).
    uint32_t ColorTexto() const { return RGB565_a_Color(color_texto_); }
    uint32_t ColorFondo() const { return RGB565_a_Color(color_fondo_); }
    void SetColorTexto(uint32_t c) { color_texto_ = Color_a_RGB565(c); }
    void SetColorFondo(uint32_t c) { color_fondo_ = Color_a_RGB565(c); }
    // Scale limit in metres per pixel x 100, and circle radius in metres, both packed.
    float LimiteEscala() const { return Desempaqueta_Float16(escala_); }
    void SetLimiteEscala(float v) { escala_ = Empaqueta_Float16(v); }
    float Radio() const { return Desempaqueta_Float16(radio_); }
    void SetRadio(float metros) { radio_ = Empaqueta_Float16(metros); }
    uint16_t CodigoRadio() const { return radio_; }

    // ---- Copies ----
    void Copia(const TBaliza& fuente);
    // The look of a template (the WPT files' "w" line before the first waypoint).
    void CopiaAspecto(const TBaliza& plantilla);

    // ---- Kinds ----
    bool EsGeocache() const;
    bool EsNavionics(bool con_sufijo) const;
    bool EsGeocacheEncontrado() const;

    // ---- Exchange record ----
    void Llena_Registro(TRegistroBaliza& registro) const;
    bool Asigna_Datos(const TRegistroBaliza& registro, int codepage);

    void BorraForma();
    TPolilineaCoords* Forma() const { return forma_.get(); }
    // Hangs a shape on the waypoint (a route leg's; null clears); the waypoint becomes its parent.
    void PonForma(std::unique_ptr<TPolilineaCoords> forma);
    // Takes the shape away (the caller owns it then).
    std::unique_ptr<TPolilineaCoords> SueltaForma();

    // ---- Binary element stream (waypoint_stream.cpp) ----
    // The waypoint's record at the adapter's version, coordinates in the adapter's datum.
    bool GravaStream(TFicheroStreamElementoGPS& contexto) override;
    // Mode 2: the binary record, bounded by the bytes the stream holds; other modes: WPT text lines up
    // to the first empty line.
    bool LeeStream(TFicheroStreamElementoGPS& contexto) override;

    // ---- WPT text lines (waypoint_files.cpp) ----
    // The "W" line and, with extensiones and when the waypoint is not plain, the "w" line; each ends CR LF.
    void WriteWptLines(DString& texto, int sistema, int datum, bool extensiones) const;
    bool LeeLineaW(const char* linea, int datum, DString& error, int sistema);
    bool LeeLineaM(const char* linea, int datum, DString& error, int sistema);
    void LeeLineaExt(const char* linea);
    bool LeeLineaOzi(const char* linea, int datum, DString& error);
    // One waypoint as WPT lines ("W", "w", "a", "e"); the "e" fragments are read from the file.
    bool LeeTextoWpt(const char* texto, TFicheroZVK* fichero, int datum, DString& error, int sistema);
    // Whether the "w" line is left out: the look is that of a plain new waypoint.
    bool EsAspectoPlano() const;

    // ---- TElementoGPS ----
    bool Incre_Extremos(TRectCoord& rect) override;
    const TPuntoCoord* CoordPtr(int64_t /*indice*/) override { return &punto; }
    void Hint_Elemento(THintElementoParams& params) override;
    bool Desplaza_a(const TPuntoCoord& p, int64_t indice, EFlagsDesplazaObj flags) override;
    // The view of a waypoint: its point, no bearing (kRumboNinguno), no scale hint (kEscalaNinguna),
    // visible, view kind kVistaPreferida; always true.
    static constexpr float kRumboNinguno = -10.0f;
    static constexpr float kEscalaNinguna = -1.0f;
    static constexpr int32_t kVistaPreferida = 2;
    bool GetCoordsView(int modo, TPuntoCoord& centro, float& rumbo, bool& visible, float& escala,
                       EPreferedPosView& vista, int tiempo, float& zoom) override;
    void Nom__Elemento(DString& texto) const override;
    const char* StrForComparations() const override;
    TContenedor* GetContenedor(int n) override;
    bool CreateContenedor(TElementoGPS* elemento) override;
    void DeleteContenedor() override;
    void Vacia() override;
    bool Es_Vacio() const override;
    bool Valida(DString& error) override;
    void Cambia_Datums_Todo(int desde, int hasta) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    bool AnyadeSubCampos(TCampos& campos, TEnumCampo campo) override;
    int TieneHijos() const override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) const override;
    bool Hay_Lista_Campo(TEnumCampo campo) override;
    void Obten_Campos_Listas(TCampos& campos) override;
    bool Aceptas_Drag(TElementoGPS* elemento, bool bandera) override;
    TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    void VectorQ_ReAllocked() override;
    int PuedeCopiarCortarPegarBorrar(int peticion, int opcion) override;
    int Dragable(int, int) const override { return 15; }
    bool PuedePredeterminar() const override { return true; }
    void Predeterminar() override;
    unsigned MemoriaUsada() override;
    // A clone of type 2 copies this waypoint into the target waypoint.
    bool Clonate(TParamsClonate& params) const override;
    bool GetElemTime(TTempsUTC& tiempo) override;
    bool SetElemTime(const TTempsUTC& tiempo, int modo) override;

    // ---- Menus, property lists and list summaries (waypoint_menus.cpp) ----
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    void Obten_Campos_Props(TCampos& campos) override;
    // Frame styles (710), label positions (711), visit states (738), the icons of the packs (331, 703).
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    // The coordinate form for 705, the attachments manager for 717, else the base's sub-field node.
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
    // The summary fields of the setting "Campos"/"Campos_Resumen_Waypoint".
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    bool GetTitulo(DString& titulo) override;
    float GetHeightOnTreeView() override;
    // The marine-chart point's hint: name and depth range.
    void Hint_Navionics(DString& texto);
    // Whether the attachments hold anything but small pictures.
    bool TieneAdjuntosNoPequenyos() const;

    // ---- Drawing and icons (waypoint_drawing.cpp) ----
    // Drawing state flags: selected, under the pointer, highlighted.
    static constexpr int kEstadoSeleccionado = 1;
    static constexpr int kEstadoEncima = 2;
    static constexpr int kEstadoResaltado = 4;
    // The hit point that asks Dibuja for the hint position instead of a hit test.
    static constexpr int kPuntoHint = 12345;
    // Makes sure the icon is loaded (symbol, else a file beside the parent's file; the overlay composed
    // once and kept in the bitmap cache); a failure is remembered in kAtrIconoFallido.
    bool Carga_Icono();
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // The icon scaled and centred on the point; answers the width drawn.
    int Pinta_Icono(IDCcoord& dc, const TPointIG& p);
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    void Pinta(IDCcoord& dc, bool nombre, bool descripcion, int estado, bool completo);
    // Draws the waypoint at p, or with hit a hit test (or, at (kPuntoHint, kPuntoHint), the hint position).
    // With despejar the label is drawn only where it overlaps no label already placed on the context
    // (IDC::ReservaEtiqueta); without it, only where it overlaps none of the first `previas` labels placed (an
    // earlier painter's, such as the map's own names or the icons the waypoint files took before the map was
    // drawn: -1 for none), and takes its place. The place of its own icon never counts. The icon is drawn
    // either way.
    bool Dibuja(IDCcoord& dc, const TPointIG& p, float radio, bool nombre, bool descripcion, int estado,
                bool modo_punto, TPointIG* hit, bool despejar = false, int previas = -1);
    // True (distance 0) when p hits the icon or the label, else false with |dx| + |dy| to the waypoint.
    bool Distancia_Click(IDCcoord& dc, const TPointIG& p, float& distancia);
    // The direction in radians, -1 without one.
    float Direccion_Rad() const;
    void Pinta_Drag(IDCcoord& dc, const TPointIG& punto, int a, int b) override;
    // Selects the label font.
    virtual void SetFuenteEtiqueta(IDC& dc) const;
    // The radius drawn and culled by, in metres (0 none).
    float Radio_Circulo() const;
    // Whether the waypoint shows at a view scale in pixels per metre.
    bool Visible_Escala(float escala) const;
    // The circle of radius metres (below -0.5: the waypoint's own); answers the points drawn, 0 none.
    int Pinta_Circulo(IDCcoord& dc, float radio);
    // The frame picture for the state (null none); moves the icon and frame points for a pin and
    // answers the icon size (at most 32).
    TDibIG* Marco(IDCcoord& dc, int estado, TPointIG& icono_p, TPointIG& marco_p, int& tam);
    // The place the icon (or the cross of an icon that cannot be loaded) takes on the screen for the
    // waypoint drawn at p in a state, among the labels: the rectangle its hit test uses (the head of its pin
    // for a pin) grown over all that is drawn of the icon and its frame, a pin down to its tip. False when
    // the waypoint is not shown by icon.
    bool Rect_Icono(IDCcoord& dc, const TPointIG& p, int estado, TRectIG& rect);
    // The label rectangle of a text size at a position (0: the setting) beside the point.
    static void Rect_Etiqueta(int posicion, TRectIG& rect, const TPointIG& p, const TSizeIG& tam, int offset);

    // The point: altitude in metres (kAltitudDesconocida unknown), longitude and latitude in the working datum.
    TPuntoCoord punto;
    // The altitude of the point under its older name.
    float& altitud = punto.altitude;
    // The circle radius as the alarms see it.
    TRadioAlarma radio_alarma{*this};
    double tiempo = 0.0;     // seconds since 1970 UTC; below 1.0 none
    TDibIG* icono = nullptr; // borrowed from the bitmap cache; null until loaded
    int16_t codigo_icono = kIconoWaypoint;
    int16_t codigo_overlay = 0;

protected:
    // Copies what Copia and CopiaAspecto share.
    void CopiaContenedor(const TBaliza& fuente);

private:
    // The waypoint's own part of a move (after the element part was copied).
    void TomaDe(TBaliza& otro);

    std::string textos_; // the packed text; empty when all parts are
    uint32_t atributos_ = 0;
    uint16_t escala_ = kFloat16MenosUno;
    uint16_t color_fondo_ = 0;
    uint16_t color_texto_ = 0;
    uint16_t radio_ = 0;
    std::unique_ptr<TPolilineaCoords> forma_;
    TContenedor* contenedor_ = nullptr; // owned; deleted through its virtual destructor
};

// The mark of a track point: its icon code holds the point's index. Owned by the track point.
class TRkBaliza : public TBaliza {
public:
    static constexpr uint8_t kMarca = 0;
    static constexpr uint8_t kInicio = 1;
    static constexpr uint8_t kFin = 2;

    explicit TRkBaliza(TElementoGPS* padre = nullptr) : TBaliza(padre) {}

    // ---- What the track answers for the mark's point (the parent's Rumbo and Retorna_Val_Campo_Punto
    // at the icon code, the point's index; the track overrides both) ----
    float Rumbo(int64_t indice) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;

    // A start (inicio) or end flag: translated name, pin frame, green or red flag symbol, not visible.
    void PonBandera(bool inicio);
    bool EsBanderaTrack() const;
    // Marks of track points label with the stock font 2, and answer icon kind 19 without an icon
    // (waypoint_drawing.cpp).
    void SetFuenteEtiqueta(IDC& dc) const override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;

    uint8_t tipo_bandera = kMarca;
};
