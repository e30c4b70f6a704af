// The relief layer (see relief.h): reading an elevation file into its model and answering the relief
// set's altitude questions.
#include "maps/relief.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "geodesy/idc_coord.h"
#include "graphics/bitmap_filter.h"
#include "graphics/color_ramp.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "graphics/matrix.h"
#include "maps/map_plugins.h"
#include "maps/raster_source.h"
#include "maps/relief_picture.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// Language text K24 of section "Mapas": a file of a kind that cannot be opened.
constexpr int kTextoTipoDesconocido = 24;
// Extensions of the elevation files a relief reads by itself.
constexpr const char* kExtensionesRelieve[] = {"HDR", "AUX", "PRJ", "GZ", "DAT", "FIL", "TIF", "USGS", "QDEM"};
// Relief files of the 3D viewer, refused without a message.
constexpr const char* kExtensionRechazada = "3DR";
// The altitude that counts as none.
constexpr float kSinAltura = -9999.0f;
// The texts of a field nothing answers.
constexpr const char* kErrorInterno = "Internal Error";
constexpr const char* kErrorCampo = "Undef. error in TRelieve::Retorna_Val_Campo_Global2";
// Commands of the relief's context menu (the command catalogue's numbers).
constexpr int32_t kComandasReducidas[] = {COMANDA_MOSTRAR_MAPAS_CONMUTA, COMANDA_PROPIEDADES_MAPA, COMANDA_CENTRAR};
constexpr int32_t kComandasRelieve[] = {COMANDA_PROPIEDADES_RELIEVE, COMANDA_CERRAR_RELIEVE, COMANDA_SEPARADOR};
// Largest side of the picture a relief paints in one go (a screen seldom has more pixels).
constexpr int kLadoMaximoPintura = 4096;
// The picture is widened between its samples where the screen shows a sample over more than this many pixels.
constexpr double kAumentoMinimo = 1.5;
// The largest picture kept for the next repaint (16-bit pixels: 8 MB).
constexpr int64_t kPixelesGuardados = int64_t(2048) * 2048;
// A picture of at most this many cells is read at once; a larger one (a wide view: tens of cells to decode and
// shade, seconds on a loaded device) is read by the cell cache's thread while the view shows the map alone.
constexpr int64_t kCeldasLecturaInmediata = 4;
// The cell side assumed of a reader that does not give its own.
constexpr int kLadoCeldaDefecto = 256;
// Relief paints that left their picture out while their cells are being read (any thread).
std::atomic<int> gPinturasPendientes{0};
// A TRelieve::TLecturaEnFondo is held on this thread.
thread_local bool tLecturaEnFondo = false;

bool ExtensionAceptada(const TStringNomFitx& fichero) {
    for (const char* e : kExtensionesRelieve)
        if (fichero.es_extension(e)) return true;
    const TListaMapasPlugIn& plugins = TListaMapasPlugIn::Inst();
    return plugins.AceptaFicheroDEM(fichero) || plugins.AceptaFicheroDEMImagen(fichero);
}

} // namespace

TRelieve::TRelieve(TElementoGPS* padre) : TMapa(padre, OBJ_RELIEVE) {}

TRelieve::~TRelieve() {
    TThreadBlockElem bloqueo(this, true, "TRelieve::~TRelieve");
    OlvidaPinturas();
    dem_.reset();
}

void TRelieve::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* /*sels*/) {
    TDibIGformat* lector = dem_ ? dem_->Lector() : nullptr;
    TVisorGrandesBitmaps* visor = lector ? lector->Visor() : nullptr;
    if (!visor || dem_->columnas < 1 || dem_->filas < 1) return;

    // The cells under the view: the ground points of the client rectangle's corners and edge middles.
    const TRectIG cliente = dc.GetClientRect();
    TRectCoord vista;
    const int xs[3] = {cliente.left, (cliente.left + cliente.right) / 2, cliente.right};
    const int ys[3] = {cliente.top, (cliente.top + cliente.bottom) / 2, cliente.bottom};
    // A context that knows no size of its own gets the whole model (the drawing clips it).
    const bool con_tamano = cliente.right > cliente.left && cliente.bottom > cliente.top;
    for (int x : xs)
        for (int y : ys) {
            if (!con_tamano) continue;
            TPuntoCoord p;
            if (dc.ScreenToGeoD(x, y, p)) vista.Incrementa(p);
        }
    int c0 = 0, c1 = dem_->columnas, f0 = 0, f1 = dem_->filas;
    if (vista.estado != 0) {
        int a0, a1, b0, b1;
        if (!dem_->Rango_Celdas(vista, false, a0, a1, b0, b1)) return;
        c0 = std::max(0, a0 - 1);
        c1 = std::min(dem_->columnas, a1 + 1);
        f0 = std::max(0, b0 - 1);
        f1 = std::min(dem_->filas, b1 + 1);
    }
    if (c1 <= c0 || f1 <= f0) return;

    // Picture pixel (u, v) spans cell u from its sample's centre - 0.5 to + 0.5.
    auto pantalla = [&](double u, double v, double& x, double& y) {
        double xy[2];
        dem_->Celda_a_XY(u - 0.5, v - 0.5, xy[0], xy[1]);
        TPuntoCoord g;
        return dem_->proyeccion.Desproyecta_XY(xy, g, dem_->datum) && dc.GeoToScreenReal(g, x, y);
    };
    double x00, y00, x10, y10, x01, y01;
    if (!pantalla(c0, f0, x00, y00) || !pantalla(c1, f0, x10, y10) || !pantalla(c0, f1, x01, y01)) return;
    const double ancho_pantalla = std::hypot(x10 - x00, y10 - y00), alto_pantalla = std::hypot(x01 - x00, y01 - y00);
    // The picture is read at the view's resolution, never finer than the samples.
    const int tw =
        int(std::clamp(std::ceil(std::min(double(c1 - c0), ancho_pantalla)), 1.0, double(kLadoMaximoPintura)));
    const int th =
        int(std::clamp(std::ceil(std::min(double(f1 - f0), alto_pantalla)), 1.0, double(kLadoMaximoPintura)));

    TParamsSubTDib propios;
    TParamsSubTDib& params = sub ? *sub : propios;
    // Where the screen shows a sample over several pixels the picture is widened between the samples; by night
    // its colours are darkened (not its shading, which multiplies what lies under it).
    const int luz = params.opcion_bitmap == kFiltroPeticionColor && int(Config().Vision_Nocturna) != 0
                        ? kFactorNocheRelieve
                        : kFactorDiaRelieve;
    const int aw = int(std::clamp(std::ceil(ancho_pantalla), 1.0, double(kLadoMaximoPintura)));
    const int ah = int(std::clamp(std::ceil(alto_pantalla), 1.0, double(kLadoMaximoPintura)));

    TClavePintura clave;
    clave.lector = lector;
    clave.generacion = dem_->GeneracionPinturas();
    clave.c0 = c0, clave.c1 = c1, clave.f0 = f0, clave.f1 = f1;
    clave.tw = tw, clave.th = th, clave.aw = aw, clave.ah = ah;
    clave.opcion = params.opcion_bitmap;
    clave.luz = luz;
    clave.escala = params.escala, clave.factor = params.factor, clave.sesgo = params.sesgo_nivel;
    clave.sustitutas = params.sustitutas;
    clave.opcion_celda = params.opcion_celda;
    clave.transparente = params.color_transparente;
    clave.ajustes = LeeAjustesDem();
    clave.rampa = ColoresHipsometricos().Cambios();
    // A read that reports its level, draws for a 3D view or reads nothing new is not kept.
    const bool guardable = params.nivel == nullptr && params.modo3d == 0 && !params.sin_lectura;
    // The cells a read takes: the reader reads at most twice the screen's resolution each way, never finer than
    // the samples. The live view (TLecturaEnFondo held, and its caller not asking for a complete paint) has a
    // large picture read in the background.
    int64_t lado_celda = kLadoCeldaDefecto;
    if (auto* base = dynamic_cast<TVisorOrvandalFormat_BASE*>(visor)) {
        const TPointIG t = base->GetCellSize(false);
        if (t.x > 0 && t.y > 0) lado_celda = std::max(t.x, t.y);
    }
    const int64_t muestras = std::min(int64_t(c1 - c0) * (f1 - f0), int64_t(4) * tw * th);
    const bool en_fondo =
        tLecturaEnFondo && params.multithread && muestras > kCeldasLecturaInmediata * lado_celda * lado_celda;

    std::lock_guard<std::mutex> bloqueo(bloqueo_pinturas_);
    TPinturaGuardada& guardada = pinturas_[params.opcion_bitmap == kFiltroPeticionColor ? 0 : 1];
    const bool reutiliza = guardable && guardada.valida && guardada.clave == clave;
    if (reutiliza) {
        params.pintado = guardada.pintado;
        params.completitud = 1.0;
        params.valor_informado = guardada.valor_informado;
        if (pendiente_) {
            pendiente_ = false;
            gPinturasPendientes.fetch_sub(1);
        }
    }
    TDibIGformat imagen;
    TDibIG ampliada;
    TDibIG* dibujo = &guardada.dibujo;
    if (!reutiliza) {
        guardada.valida = false;
        TDibIG* destino_previo = params.dib;
        const bool multihilo = params.multithread, sustitutas = params.sustitutas;
        params.dib = &imagen;
        // A few elevation cells decode in milliseconds: the ones missing are read now rather than painted blank
        // and repainted. Many are queued to the cache's thread; until they are all there the picture is left
        // out (a picture with holes would show black squares) and the viewer paints again (PinturasPendientes).
        params.multithread = en_fondo;
        if (en_fondo) params.sustitutas = false;
        const bool leido = visor->Lee_Zona_Ex(TRectIG(c0, f0, c1, f1), TRectIG(0, 0, tw, th), params);
        params.dib = destino_previo;
        params.multithread = multihilo;
        params.sustitutas = sustitutas;
        const bool incompleta = en_fondo && (!leido || params.completitud < 1.0);
        if (incompleta != pendiente_) {
            pendiente_ = incompleta;
            gPinturasPendientes.fetch_add(incompleta ? 1 : -1);
        }
        if (incompleta || !leido || !imagen.GetBits()) return;
        ++pinturas_hechas_;

        dibujo = &imagen;
        if ((aw > kAumentoMinimo * imagen.Width() || ah > kAumentoMinimo * imagen.AHeight()) &&
            AmpliaRelieve(imagen, std::max(aw, imagen.Width()), std::max(ah, imagen.AHeight()), ampliada, luz))
            dibujo = &ampliada;
        else if (luz != kFactorDiaRelieve)
            OscureceRelieve(imagen, luz);
        // Only a whole picture is kept: cells still loading or with an expiry are read again next time.
        if (guardable && params.completitud >= 1.0 && params.caducidad == 0 &&
            int64_t(dibujo->Width()) * dibujo->AHeight() <= kPixelesGuardados) {
            guardada.dibujo.Swap(*dibujo);
            guardada.clave = clave;
            guardada.pintado = params.pintado;
            guardada.valor_informado = params.valor_informado;
            guardada.valida = true;
            dibujo = &guardada.dibujo;
        }
    }
    const int dw = dibujo->Width(), dh = dibujo->AHeight();
    TMatriz3 m;
    m.m[0][0] = (x10 - x00) / dw;
    m.m[0][1] = (x01 - x00) / dh;
    m.m[0][2] = x00;
    m.m[1][0] = (y10 - y00) / dw;
    m.m[1][1] = (y01 - y00) / dh;
    m.m[1][2] = y00;
    TAdvStetchDIBitsData datos;
    datos.flags = TAdvStetchDIBitsData::kAlpha;
    datos.alpha = opacidad;
    datos.matrix = &m;
    dc.StretchDIBits_Adv(cliente, TRectIG(0, 0, dw, dh), *dibujo, &datos);
}

bool TRelieve::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    return LeeEx(fichero, error, monitor, false, nullptr);
}

bool TRelieve::LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                     const char* opciones) {
    if (fichero.es_extension(kExtensionRechazada)) return false;
    if (!ExtensionAceptada(fichero)) {
        error = IdiomaGPS().mapas[kTextoTipoDesconocido];
        error << " " << fichero.nom_total();
        return false;
    }
    OlvidaPinturas();
    dem_ = std::make_unique<Tdem>(this, this);
    if (!dem_->LeeEx(fichero, error, monitor, solo_cabecera, opciones)) return false;
    SetNombre(fichero);
    return true;
}

void TRelieve::PonModelo(std::unique_ptr<Tdem> modelo) {
    OlvidaPinturas();
    dem_ = std::move(modelo);
    if (dem_) {
        dem_->SetPadre(this);
        dem_->relieve = this;
        SetNombre(dem_->Nombre());
    }
}

int TRelieve::PinturasPendientes() {
    return gPinturasPendientes.load();
}

TRelieve::TLecturaEnFondo::TLecturaEnFondo() : antes_(tLecturaEnFondo) {
    tLecturaEnFondo = true;
}

TRelieve::TLecturaEnFondo::~TLecturaEnFondo() {
    tLecturaEnFondo = antes_;
}

void TRelieve::OlvidaPinturas() {
    std::lock_guard<std::mutex> bloqueo(bloqueo_pinturas_);
    if (pendiente_) {
        pendiente_ = false;
        gPinturasPendientes.fetch_sub(1);
    }
    for (TPinturaGuardada& p : pinturas_) {
        p.valida = false;
        TDibIG vacio;
        p.dibujo.Swap(vacio);
    }
}

void TRelieve::Vacia() {
    OlvidaPinturas();
    dem_.reset();
    SetNombre(TStringNomFitx(""));
    TeGuarde();
}

TStringNomFitx TRelieve::Get_Nom_Guardar_Como() const {
    TStringNomFitx nombre = Nombre();
    if (dem_ && !nombre.es_extension("HDR") && !nombre.es_extension("QDEM")) nombre.Cambia_Ext("HDR");
    return nombre;
}

void TRelieve::Nom__Elemento(DString& texto) const {
    texto = Nombre().nom_fitx_ext();
    const char* t = texto.c_str();
    const char* barra = std::strrchr(t, '|');
    if (barra != nullptr && barra != t) texto = DString(barra + 1);
}

bool TRelieve::Incre_Extremos(TRectCoord& rect) {
    return dem_ && dem_->Incre_Extremos(rect);
}

void TRelieve::Cambia_Datums_Todo(int desde, int hasta) {
    if (dem_) dem_->Cambia_Datums_Todo(desde, hasta);
}

bool TRelieve::Carga_Datos(DString& /*error*/, bool /*abrir*/, TMonitorProc* monitor, const char* /*opciones*/) {
    if (dem_) dem_->Crea_Relieve(true, monitor);
    return true;
}

void TRelieve::Obten_Campos_Props(TCampos& campos) {
    if (dem_)
        dem_->Obten_Campos_Props(campos);
    else
        campos.Anyade(TEnumCampo(CAMPO_RELIEVE_FICHERO));
}

bool TRelieve::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    try {
        if (int(campo) == CAMPO_RELIEVE_FICHERO || int(campo) == CAMPO_NOMBRE_CORTO) {
            valor.SetString(Nombre().nom_fitx_ext());
            Prepara_String_Campo(campo, valor, params);
            return true;
        }
        if (dem_ && dem_->Retorna_Val_Campo_Global2(campo, valor, params)) return true;
        if (TMapa::Retorna_Val_Campo_Global2(campo, valor, params)) return true;
        valor.SetString(kErrorInterno);
        return false;
    } catch (...) {
        valor.SetString(kErrorCampo);
        return false;
    }
}

bool TRelieve::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) {
    if (flags & MENU_SOLO_PROPIEDADES) {
        comandas << COMANDA_PROPIEDADES;
        return true;
    }
    if (flags & MENU_MINIMO) return true;
    if (flags & MENU_REDUCIDO) {
        for (int32_t c : kComandasReducidas)
            comandas << c;
        return true;
    }
    if (flags & MENU_EN_LISTA) comandas << COMANDA_CENTRAR << COMANDA_SEPARADOR;
    for (int32_t c : kComandasRelieve)
        comandas << c;
    if (!(flags & MENU_SIN_ENVIAR)) comandas << COMANDA_RELIEVE_TODO;
    TMapa::SetMenuPopup(comandas, EFlagsContextMenuElemGPS(flags & (MENU_SIN_ENVIAR | MENU_EN_LISTA)), n);
    return true;
}

bool TRelieve::Modificado() const {
    return TieneFlag(kFlagModificado) || (dem_ && dem_->Modificado());
}

float TRelieve::AlturaEn(const TPuntoCoord& lugar, float defecto, int modo, int* niveles) {
    return dem_ ? dem_->Altitud(lugar, modo, defecto, niveles) : defecto;
}

bool TRelieve::TieneDatosEn(const TPuntoCoord& lugar, int modo, bool bandera) {
    if (dem_) return dem_->Tiene_Datos(lugar, modo != 0, bandera);
    TRectCoord r;
    return Incre_Extremos(r) && r.Contiene(lugar);
}

bool TRelieve::RangoAlturas(float& minimo, float& maximo, const TRectCoord& zona) {
    return dem_ && dem_->MinMax_Zona(minimo, maximo, zona);
}

void TRelieve::RefrescaRelieve() {
    if (dem_) dem_->Refresca_Relieve();
}

bool TRelieve::GetAltitude(TPuntoCoord& punto, int& nivel) {
    if (!dem_) return false;
    int niveles = 0;
    const float h = dem_->Altitud(punto, Tdem::kModoBilineal, kSinAltura, &niveles);
    if (!(h > kSinAltura)) return false;
    punto.altitude = h;
    nivel = std::max(nivel, niveles);
    return true;
}
