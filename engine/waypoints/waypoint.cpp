// The waypoint element: packed texts, packed decimals and RGB565 colours, construction from the settings,
// copies, moves, times and the waypoint's field values. The WPT lines are in waypoint_files.cpp.
#include "waypoints/waypoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

#include "base/program_language.h"
#include "base/string_format.h"
#include "base/time_values.h"
#include "geodesy/rect_coord.h"
#include "graphics/symbol_cache.h"
#include "model/elements/attachments.h"
#include "model/elements/element_clone.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_properties.h"
#include "model/fields/field_values.h"
#include "model/forms/symbol_lists.h"
#include "model/elements/polyline.h"
#include "settings/config.h"
#include "waypoints/geocache_visits.h"

namespace {

// Bits of the attribute word shown by fields 718-721, 723 and 724.
uint32_t BitDeCampo(int campo) {
    switch (campo) {
    case CAMPO_VER_NOMBRE:
        return TBaliza::kAtrNombre;
    case CAMPO_VER_DESCRIPCION:
        return TBaliza::kAtrDescripcion;
    case CAMPO_VER_ALTITUD:
        return TBaliza::kAtrAltitud;
    case CAMPO_VER_ICONO:
        return TBaliza::kAtrIcono;
    case CAMPO_VER_ENLACE:
        return TBaliza::kAtrEnlace;
    case CAMPO_VER_CIRCULO:
        return TBaliza::kAtrCirculo;
    case CAMPO_BIT_PROPIO:
        return TBaliza::kAtrPropio;
    default:
        return 0;
    }
}

// The bits 0-5 shown when the presentation setting is negative: name, description, icon and circle.
constexpr uint32_t kPresentacionDefecto = 0x27;
// {L n} texts of the "Balizas" section: the start and end flag names of tracks.
constexpr int kTextoBanderaInicio = 60;
constexpr int kTextoBanderaFin = 61;
// {L n}: a transparent label background (field 709) and a waypoint drawn at every scale (field 706).
constexpr int kTextoTransparente = 86;
constexpr int kTextoSiempre = 87;
// The attachment role of a waypoint's small picture (TFitxCont::Cumple_Tipo).
constexpr int kRolImagenPequenya = 4;
// Icon codes of route points where the route joins and leaves the road network.
constexpr int16_t kCodigoEnRed = 801;
constexpr int16_t kCodigoFueraRed = 802;
bool EsTextoTransparente(const DString& texto) {
    const DString& t = IdiomaGPS().balizas[kTextoTransparente];
    return t.strlen() > 0 && texto == t.c_str();
}
// Label positions a waypoint may take (field 711).
constexpr int kPosicionesEtiqueta = 5;
// The radius a waypoint's extents grow by when it has none of its own (metres).
float RadioDefecto() {
    return float(Config().Radio_Default_Balizas_Ruta);
}

} // namespace

// ---- Packed decimal ----

uint16_t Empaqueta_Float16(float valor) {
    const bool negativo = valor < 0.0f;
    float x = std::fabs(valor);
    if (!(double(x) >= 1e-7)) return 0; // zero, tiny and NaN
    int n = 0;
    // An infinite or huge value stops at the exponent's limit instead of looping for ever.
    while (x > 2047.0f && n > -64) {
        x = x * 0.1f;
        --n;
    }
    while (x < 204.0f) {
        x = x * 10.0f;
        ++n;
    }
    int m = x > 2047.0f ? 2047 : int(x);
    if (n < -7) n = -7;
    if (n > 7) n = 7;
    return uint16_t((uint32_t(negativo ? -m : m) & 0xFFFu) | (uint32_t(n & 0xF) << 12));
}

namespace {

void PartesFloat16(uint16_t codigo, int& m, int& n) {
    m = codigo & 0xFFF;
    if (m & 0x800) m -= 0x1000;
    n = (codigo >> 12) & 0xF;
    if (n & 0x8) n -= 0x10;
}

} // namespace

float Desempaqueta_Float16(uint16_t codigo) {
    if (codigo == 0) return 0.0f;
    if (codigo == kFloat16MenosUno) return -1.0f;
    int m = 0, n = 0;
    PartesFloat16(codigo, m, n);
    float v = float(m);
    for (int i = 0; i < n; ++i)
        v *= 0.1f;
    for (int i = 0; i < -n; ++i)
        v *= 10.0f;
    return v;
}

int32_t Desempaqueta_Float16_Int(uint16_t codigo) {
    if (codigo == 0) return 0;
    if (codigo == kFloat16MenosUno) return -1;
    int m = 0, n = 0;
    PartesFloat16(codigo, m, n);
    double v = m;
    for (int i = 0; i < n; ++i)
        v = std::trunc(v * 0.1);
    for (int i = 0; i < -n; ++i)
        v = std::trunc(v * 10.0);
    return int32_t(v);
}

TRadioAlarma& TRadioAlarma::operator=(uint16_t metros) {
    baliza_.SetRadio(float(metros));
    return *this;
}

TRadioAlarma::operator uint16_t() const {
    return uint16_t(std::clamp<int32_t>(Desempaqueta_Float16_Int(baliza_.CodigoRadio()), 0, UINT16_MAX));
}

uint16_t Color_a_RGB565(uint32_t c) {
    return uint16_t(((c >> 5) & 0x7E0u) | ((c & 0xF8u) << 8) | ((c >> 19) & 0x1Fu));
}

uint32_t RGB565_a_Color(uint16_t rgb) {
    const uint32_t r5 = (rgb >> 11) & 0x1Fu, g6 = (rgb >> 5) & 0x3Fu, b5 = rgb & 0x1Fu;
    return (g6 << 10) | (b5 << 19) | (r5 << 3);
}

// ---- Construction ----

uint32_t TBaliza::AtributosPorDefecto() {
    const int modo = int(Config().PresentationMode);
    uint32_t a = 0xFF00u | (modo >= 0 ? uint32_t(modo & 0xFF) : kPresentacionDefecto);
    a &= ~(0xFFu << 16);
    return a | (3u << kShiftMarco);
}

TBaliza::TBaliza(TElementoGPS* padre) : TElementoGPS(OBJ_BALIZA, padre) {
    punto.altitude = kAltitudDesconocida;
    atributos_ = AtributosPorDefecto();
    SetPosicionEtiqueta(0);
    PonBit(kAtrTransparente, bool(Config().Texto_Transp));
    SetDireccion(kSinDireccion);
    PonBit(kAtrIconoFallido, false);
    color_fondo_ = Color_a_RGB565(Config().Color_Fondo.AsInt());
    color_texto_ = Color_a_RGB565(Config().Color.AsInt());
}

TBaliza::TBaliza(TBaliza&& otro) : TElementoGPS(otro) {
    TomaDe(otro);
}

TBaliza& TBaliza::operator=(TBaliza&& otro) {
    if (&otro == this) return *this;
    TElementoGPS::operator=(otro);
    delete contenedor_;
    contenedor_ = nullptr;
    forma_.reset();
    TomaDe(otro);
    return *this;
}

void TBaliza::TomaDe(TBaliza& otro) {
    punto = otro.punto;
    tiempo = otro.tiempo;
    icono = otro.icono;
    codigo_icono = otro.codigo_icono;
    codigo_overlay = otro.codigo_overlay;
    textos_ = std::move(otro.textos_);
    otro.textos_.clear();
    atributos_ = otro.atributos_;
    escala_ = otro.escala_;
    color_fondo_ = otro.color_fondo_;
    color_texto_ = otro.color_texto_;
    radio_ = otro.radio_;
    forma_ = std::move(otro.forma_);
    contenedor_ = std::exchange(otro.contenedor_, nullptr);
    if (forma_) forma_->SetPadre(this);
    if (contenedor_) contenedor_->SetPadre(this);
    TTablaLinksElemGPS::Mueve(&otro, this);
    otro.icono = nullptr;
    otro.SetPadre(nullptr);
}

TBaliza::~TBaliza() {
    delete contenedor_;
}

// ---- Packed text ----

DString TBaliza::GetSubString_Texto(const std::string& t, int parte) {
    if (t.empty() || parte < 0 || parte >= kSubTextos) return DString();
    const int n = uint8_t(t[0]);
    if (parte >= n) return DString();
    size_t pos = 1;
    for (int i = 0; i < parte && pos < t.size(); ++i)
        pos = t.find('\0', pos) + 1;
    if (pos == 0 || pos >= t.size()) return DString();
    return DString(t.c_str() + pos);
}

void TBaliza::SetSubString_Texto(std::string& t, int parte, const char* texto) {
    if (parte < 0 || parte >= kSubTextos) return;
    std::string partes[kSubTextos];
    for (int i = 0; i < kSubTextos; ++i)
        partes[i] = GetSubString_Texto(t, i).c_str();
    partes[parte] = texto ? texto : "";
    int n = 0;
    for (int i = 0; i < kSubTextos; ++i)
        if (!partes[i].empty()) n = i + 1;
    t.clear();
    if (n == 0) {
        t.shrink_to_fit();
        return;
    }
    t.push_back(char(n));
    for (int i = 0; i < n; ++i) {
        t += partes[i];
        t.push_back('\0');
    }
}

DString TBaliza::GetSubString(int parte) const {
    return GetSubString_Texto(textos_, parte);
}

void TBaliza::SetSubString(int parte, const char* texto) {
    SetSubString_Texto(textos_, parte, texto);
}

void TBaliza::SetSimbolo(const char* nombre) {
    SetSubString(kSimbolo, nombre);
    PonBit(kAtrIconoFallido, false);
}

void TBaliza::SetLink(const char* texto) {
    DString t(texto ? texto : "");
    if (t.strlen() > 0 && strncmp(t.c_str(), "http://", 7) != 0 && strncmp(t.c_str(), "https://", 8) != 0) {
        DString con("http://");
        con << t;
        t = con;
    }
    SetSubString(kEnlace, t.c_str());
}

namespace {

DString ParaGPS(DString t) {
    t.SimplificaAcentosEnyesEtc();
    t.Elimina_Caracteres_128();
    t.A_Mayusculas();
    return t;
}

} // namespace

DString TBaliza::Nombre_GPS() const {
    return ParaGPS(GetSubString(kNombre));
}

DString TBaliza::Descripcion_GPS() const {
    return ParaGPS(GetSubString(kDescripcion));
}

// ---- Copies ----

void TBaliza::CopiaContenedor(const TBaliza& fuente) {
    if (fuente.contenedor_ != nullptr) {
        if (contenedor_ == nullptr) contenedor_ = new TContenedor(this);
        contenedor_->Copia(*fuente.contenedor_);
    } else {
        DeleteContenedor();
    }
}

void TBaliza::Copia(const TBaliza& fuente) {
    if (&fuente == this) return;
    constexpr uint8_t kDeLaFuente = 0x80 | kFlagSoloLectura | kFlagVisible;
    for (uint8_t bit : {uint8_t(0x80), kFlagSoloLectura, kFlagVisible})
        if (kDeLaFuente & bit) PonFlag(bit, fuente.TieneFlag(bit));
    textos_ = fuente.textos_;
    tiempo = fuente.tiempo;
    punto = fuente.punto;
    codigo_icono = fuente.codigo_icono;
    codigo_overlay = fuente.codigo_overlay;
    escala_ = fuente.escala_;
    color_fondo_ = fuente.color_fondo_;
    color_texto_ = fuente.color_texto_;
    atributos_ = fuente.atributos_ & ~kAtrIconoFallido;
    radio_ = fuente.radio_;
    icono = nullptr;
    CopiaContenedor(fuente);
    if (fuente.forma_) {
        forma_ = std::make_unique<TPolilineaCoords>(this);
        forma_->Copia(*fuente.forma_);
    }
}

void TBaliza::CopiaAspecto(const TBaliza& p) {
    codigo_icono = p.codigo_icono;
    SetSimbolo(p.GetSubString(kSimbolo).c_str());
    escala_ = p.escala_;
    color_fondo_ = p.color_fondo_;
    color_texto_ = p.color_texto_;
    PonBit(kAtrTransparente, p.TieneBit(kAtrTransparente));
    SetByteBajo(int(p.atributos_ & 0xFF));
    SetDireccion(p.Direccion());
    radio_ = p.radio_;
    if (GetSubString(kDescripcion).strlen() == 0) SetSubString(kDescripcion, p.GetSubString(kDescripcion).c_str());
    if (p.contenedor_ != nullptr) CopiaContenedor(p);
    icono = nullptr;
    PonBit(kAtrIconoFallido, false);
    tiempo = p.tiempo;
}

// ---- Kinds ----

bool TBaliza::EsGeocache() const {
    const DString s = GetSubString(kSimbolo);
    if (Dstrcmpi(s.c_str(), "Closed Box") == 0 || Dstrcmpi(s.c_str(), "traditional cache") == 0) return true;
    if (contenedor_ == nullptr) return false;
    return contenedor_->Busca_Extension("groundspeak:cache") != nullptr ||
           contenedor_->Busca_Extension("cache") != nullptr;
}

bool TBaliza::EsNavionics(bool con_sufijo) const {
    return strstr(GetSubString(kSimbolo).c_str(), con_sufijo ? "WPTNavionics0" : "WPTNavionics") != nullptr;
}

bool TBaliza::EsGeocacheEncontrado() const {
    TValCampo v;
    TVisitasGeocache::Valor_Campo(GetSubString(kNombre).c_str(), CAMPO_VISITA_TIPO, v);
    return int(v.valor) == 0 && v.texto == TVisitasGeocache::Tipo(0);
}

// ---- Exchange record ----

void TBaliza::Llena_Registro(TRegistroBaliza& r) const {
    TPuntoCoord p = punto;
    p.Cambia_Sistema(-1, 0);
    p.A_Doubles(r.lon, r.lat);
    r.altitud = punto.altitude;
    r.reservado[0] = r.reservado[1] = 0;
    static thread_local DString nombre, descripcion, simbolo;
    nombre = GetSubString(kNombre);
    descripcion = GetSubString(kDescripcion);
    simbolo = GetSubString(kSimbolo);
    r.nombre = nombre.c_str();
    r.descripcion = descripcion.c_str();
    r.simbolo = simbolo.c_str();
    r.radio = Desempaqueta_Float16_Int(radio_);
}

namespace {

DString TextoDe(const char* t, int codepage) {
    DString s(t ? t : "");
    if (codepage > 0) s.ChangeCodepage(codepage);
    s.Trim();
    return s;
}

} // namespace

bool TBaliza::Asigna_Datos(const TRegistroBaliza& r, int codepage) {
    if (!std::isfinite(r.lon) || !std::isfinite(r.lat) || std::fabs(r.lat) > 90.0 || std::fabs(r.lon) > 360.0)
        return false;
    TPuntoCoord p;
    p.De_Doubles(r.lon, r.lat);
    p.Cambia_Sistema(0, -1);
    if (!p.Rellenado()) return false;
    p.altitude = std::isfinite(r.altitud) ? float(r.altitud) : kAltitudDesconocida;
    punto = p;
    SetSubString(kNombre, TextoDe(r.nombre, codepage).c_str());
    SetSubString(kDescripcion, TextoDe(r.descripcion, codepage).c_str());
    if (r.simbolo != nullptr) SetSimbolo(TextoDe(r.simbolo, codepage).c_str());
    SetRadio(float(r.radio));
    return true;
}

void TBaliza::PonForma(std::unique_ptr<TPolilineaCoords> forma) {
    forma_ = std::move(forma);
    if (forma_) forma_->SetPadre(this);
}

std::unique_ptr<TPolilineaCoords> TBaliza::SueltaForma() {
    if (forma_) forma_->SetPadre(nullptr);
    return std::move(forma_);
}

void TBaliza::BorraForma() {
    forma_.reset();
}

bool TBaliza::TieneAdjuntosNoPequenyos() const {
    if (contenedor_ == nullptr) return false;
    for (int i = 0; i < contenedor_->Count(); ++i)
        if ((*contenedor_)[i]->TipoEfectivo() != ADJ_IMAGEN_PEQUENYA) return true;
    return false;
}

// ---- TElementoGPS ----

bool TBaliza::Incre_Extremos(TRectCoord& rect) {
    if (!punto.Rellenado()) return false;
    float r = Radio();
    if (r <= 0.0f) r = RadioDefecto();
    rect.Incrementa(punto, r);
    if (forma_) forma_->Incre_Extremos(rect);
    return true;
}

void TBaliza::Hint_Elemento(THintElementoParams& params) {
    DString& t = params.texto;
    t.Vacia();
    if (EsNavionics(false)) {
        Hint_Navionics(t);
        return;
    }
    if (!TieneBit(kAtrNombre)) t << GetSubString(kNombre) << "  ";
    if (punto.altitude > kAltitudMinimaMostrada) {
        const double a = punto.altitude;
        DString s;
        if (a > 10.0)
            s.Dsprintf("%d", int(a + 0.1));
        else
            s.Dsprintf("%.1f", a);
        t << s << "  ";
    }
    DString c;
    punto.Coord_a_String(c);
    t << c << "  ";
    if (!TieneBit(kAtrDescripcion) && GetSubString(kDescripcion).strlen() > 0)
        t << "\r\n" << GetSubString(kDescripcion);
    if (GetPadre() != nullptr) t << "\r\n" << GetPadre()->Nombre().nom_fitx_ext();
}

bool TBaliza::Desplaza_a(const TPuntoCoord& p, int64_t /*indice*/, EFlagsDesplazaObj /*flags*/) {
    const float antes = punto.altitude;
    punto = p;
    if (p.altitude < -999.0f && antes >= 0.0f) punto.altitude = antes;
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

bool TBaliza::GetCoordsView(int /*modo*/, TPuntoCoord& centro, float& rumbo, bool& visible, float& escala,
                            EPreferedPosView& vista, int /*tiempo*/, float& /*zoom*/) {
    centro = punto;
    // The viewer's follow step turns the map to any bearing above -10 and the camera flight zooms to any
    // scale above -0.5: a waypoint has neither, so -10 and -1 leave heading and scale as they are.
    rumbo = kRumboNinguno;
    escala = kEscalaNinguna;
    visible = true;
    vista = EPreferedPosView(kVistaPreferida);
    return true;
}

void TBaliza::Nom__Elemento(DString& texto) const {
    texto = GetSubString(kNombre);
}

const char* TBaliza::StrForComparations() const {
    // The name is the first part, just after the count byte.
    return textos_.empty() ? "" : textos_.c_str() + 1;
}

TContenedor* TBaliza::GetContenedor(int /*n*/) {
    return contenedor_;
}

bool TBaliza::CreateContenedor(TElementoGPS* /*elemento*/) {
    if (contenedor_ == nullptr) contenedor_ = new TContenedor(this);
    return true;
}

void TBaliza::DeleteContenedor() {
    delete contenedor_;
    contenedor_ = nullptr;
}

void TBaliza::Vacia() {
    textos_.clear();
    codigo_icono = -1;
}

bool TBaliza::Es_Vacio() const {
    if (contenedor_ != nullptr && contenedor_->Count() > 0) return false;
    for (int i = 0; i < kOverlay + 1; ++i)
        if (GetSubString(i).strlen() > 0) return false;
    return true;
}

bool TBaliza::Valida(DString& error) {
    if (punto.Rellenado()) return true;
    error = "Error in Coordinates";
    return false;
}

void TBaliza::Cambia_Datums_Todo(int desde, int hasta) {
    punto.Cambia_Sistema(desde, hasta);
    if (forma_) forma_->Cambia_Datums_Todo(desde, hasta);
}

int TBaliza::TieneHijos() const {
    return contenedor_ ? contenedor_->Count() : 0;
}

bool TBaliza::Clonate(TParamsClonate& params) const {
    auto* destino = params.tipo == OBJ_BALIZA ? dynamic_cast<TBaliza*>(params.destino) : nullptr;
    if (destino == nullptr) return TElementoGPS::Clonate(params);
    if (destino != this) destino->Copia(*this);
    return true;
}

int TBaliza::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    if (contenedor_ == nullptr) return -1;
    const bool sin_imagenes = params != nullptr && params->bytes[3];
    for (int i = 0; i < contenedor_->Count(); ++i) {
        TFitxCont* f = (*contenedor_)[i];
        const int tipo = f->TipoEfectivo();
        if (sin_imagenes && (tipo == 8 || tipo == 3)) continue;
        hijos.Inserta(f);
    }
    return hijos.Count();
}

TEnumTipoMagnitudes TBaliza::Magnitud_Campo(TEnumCampo campo) const {
    if (int(campo) == CAMPO_PUNTO_BALIZA || int(campo) == CAMPO_ADJUNTOS) return TEnumTipoMagnitudes(27);
    return TElementoGPS::Magnitud_Campo(campo);
}

bool TBaliza::Hay_Lista_Campo(TEnumCampo campo) {
    return Magnitud_Campo(campo) == MAG_COLOR || TElementoGPS::Hay_Lista_Campo(campo);
}

void TBaliza::Obten_Campos_Listas(TCampos& campos) {
    campos.Anyade(CAMPO_NOMBRE_BALIZA);
    const TElementoGPS* padre = GetPadre();
    if (padre != nullptr && (padre->Tipo_Obj() == OBJ_TRACK || padre->Tipo_Obj() == OBJ_RUTA)) {
        campos.Anyade(CAMPO_TRAMO_LONGITUD);
        campos.Anyade(CAMPO_TRAMO_DISTANCIA_INICIO);
    } else {
        campos.Anyade(CAMPO_DESCRIPCION_BALIZA);
    }
}

bool TBaliza::Aceptas_Drag(TElementoGPS* e, bool bandera) {
    if (e == nullptr) return false;
    const int t = e->Tipo_Obj();
    return t == OBJ_FICHERO_ADJUNTO || (bandera && (t == OBJ_FOTO || t == 50));
}

TElementoGPS* TBaliza::Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) {
    if (hijo == nullptr) return nullptr;
    if (hijo->Tipo_Obj() == OBJ_FICHERO_ADJUNTO) {
        CreateContenedor(this);
        return contenedor_->Inserta_Hijo(hijo, params, error);
    }
    if (params.bandera) return nullptr;
    if (hijo->Tipo_Obj() == OBJ_FOTO) {
        CreateContenedor(this);
        contenedor_->Anyade_Fichero(hijo->Nombre().c_str(), nullptr, 0);
        TeModifique(static_cast<TeModifiqueParam>(0));
        return nullptr;
    }
    if (auto* c = dynamic_cast<TContenedor*>(hijo); c && hijo->Tipo_Obj() == OBJ_CONTENEDOR) {
        if (c != contenedor_) {
            DeleteContenedor();
            contenedor_ = c;
            c->SetPadre(this);
        }
        return this;
    }
    return nullptr;
}

bool TBaliza::Saca_Hijo(TElementoGPS* hijo) {
    return contenedor_ != nullptr && contenedor_->Saca_Hijo(hijo);
}

void TBaliza::VectorQ_ReAllocked() {
    if (contenedor_) contenedor_->SetPadre(this);
    if (forma_) forma_->SetPadre(this);
}

int TBaliza::PuedeCopiarCortarPegarBorrar(int peticion, int opcion) {
    return TElementoGPS::PuedeCopiarCortarPegarBorrar(peticion, opcion) != 0 ? 3 : 0;
}

void TBaliza::Predeterminar() {
    TConfig& c = Config();
    c.Simbolo = GetSubString(kSimbolo).c_str();
    c.Texto_Transp = TieneBit(kAtrTransparente);
    c.Color_Fondo = TColorIG(ColorFondo());
    c.Color = TColorIG(ColorTexto());
    if (EstiloMarco() != 3) c.WptBackgroundMode = EstiloMarco();
    c.PresentationMode = int(atributos_ & 0xFF);
    if (PosicionEtiqueta() != 0) c.TextPos = PosicionEtiqueta();
}

unsigned TBaliza::MemoriaUsada() {
    unsigned m = 64 + unsigned(textos_.size());
    if (forma_) m += forma_->MemoriaUsada();
    if (contenedor_) m += contenedor_->MemoriaUsada();
    return m;
}

bool TBaliza::GetElemTime(TTempsUTC& t) {
    if (tiempo < 1.0) return false;
    t.SetSegs1970(tiempo);
    return true;
}

bool TBaliza::SetElemTime(const TTempsUTC& t, int modo) {
    if (EsSoloLectura()) return false;
    if (modo & 4) return true;
    const bool fecha = (modo & 1) != 0, hora = (modo & 2) != 0;
    if (!fecha) return false;
    if (hora) {
        tiempo = t.Segs1970();
    } else {
        TTempsUTC actual;
        if (tiempo >= 1.0) actual.SetSegs1970(tiempo);
        actual.Copia_Fecha(t);
        tiempo = actual.Segs1970();
    }
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

// ---- Field values ----

bool TBaliza::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    valor.texto.Vacia();
    valor.valor = 0.0;
    try {
        const int c = int(campo);
        switch (c) {
        case CAMPO_COMENTARIO:
        case CAMPO_NOMBRE_BALIZA:
        case CAMPO_NOMBRE_CORTO: {
            DString n;
            Nom__Elemento(n);
            valor.SetString(n.c_str());
            return true;
        }
        case CAMPO_DESCRIPCION_BALIZA:
            valor.SetString(GetSubString(kDescripcion).c_str());
            return true;
        case CAMPO_SIMBOLO_BALIZA:
            valor.SetString(GetSubString(kSimbolo).c_str());
            return true;
        case CAMPO_ICONO_BALIZA:
        case CAMPO_ICONO_PUNTO: {
            // The icon by its name and its picture; a symbol whose picture is found nowhere by its name alone;
            // no symbol at all as the icon choice that means none.
            const DString simbolo = GetSubString(kSimbolo);
            if (*simbolo.c_str())
                valor.SetString(simbolo.c_str());
            else
                valor.SetString(IdiomaGPS().balizas[TListasSimbolos::kTextoSinIcono].c_str());
            if (*simbolo.c_str() && Carga_Icono()) valor.bitmap = icono;
            valor.tipo = TValCampo::kTextoBitmap;
            return true;
        }
        case CAMPO_PUNTO_BALIZA: {
            DString t;
            punto.Coord_a_String(t);
            valor.SetString(t.c_str());
            valor.objeto = &punto;
            return true;
        }
        case CAMPO_ESCALA_BALIZA: {
            const float e = LimiteEscala();
            if (e < 1e-4f) {
                valor.texto = IdiomaGPS().balizas[kTextoSiempre].c_str();
                return true;
            }
            valor.SetDouble(double(e) * 0.01);
            break;
        }
        case CAMPO_ALTITUD_BALIZA:
            if (punto.altitude < kAltitudMinimaMostrada) return true;
            valor.SetDouble(punto.altitude);
            break;
        case CAMPO_COLOR_TEXTO_BALIZA:
            valor.SetInteger(int32_t(ColorTexto()));
            break;
        case CAMPO_COLOR_FONDO_BALIZA:
            if (TieneBit(kAtrTransparente)) {
                valor.SetDouble(-1.0);
                valor.texto = IdiomaGPS().balizas[kTextoTransparente].c_str();
                return true;
            }
            valor.SetInteger(int32_t(ColorFondo()));
            break;
        case CAMPO_MARCO_BALIZA:
        case CAMPO_POSICION_ETIQUETA:
            // The text is the matching entry of the field's choice list.
            valor.SetInteger(c == CAMPO_MARCO_BALIZA ? EstiloMarco() : PosicionEtiqueta());
            valor.texto.Vacia();
            GetValorStringCampo(campo, valor);
            return true;
        case CAMPO_ADJUNTOS:
            if (contenedor_) {
                valor.SetString(contenedor_->Lista_Nombres().c_str());
                valor.objeto = contenedor_;
            }
            return true;
        case CAMPO_VER_NOMBRE:
        case CAMPO_VER_DESCRIPCION:
        case CAMPO_VER_ALTITUD:
        case CAMPO_VER_ICONO:
        case CAMPO_VER_ENLACE:
        case CAMPO_VER_CIRCULO:
            valor.SetInteger(TieneBit(BitDeCampo(c)) ? 1 : 0);
            break;
        case CAMPO_BIT_PROPIO:
            valor.SetInteger(TieneBit(kAtrPropio) ? 1 : 0);
            valor.texto.Vacia();
            valor.texto << int(valor.valor);
            return true;
        case CAMPO_ENLACE:
        case CAMPO_ENLACE_REMOTO:
            valor.SetString(GetSubString(kEnlace).c_str());
            return true;
        case CAMPO_DIRECCION_BALIZA:
            if (Direccion() == kSinDireccion) {
                valor.SetDouble(-1.0);
                return true;
            }
            valor.SetDouble(double(Direccion()) * 2.0 * std::numbers::pi / 180.0);
            break;
        case CAMPO_VELOCIDAD_BALIZA:
            if (Velocidad() == 0) return true;
            valor.SetDouble(Velocidad() * 10.0 / 3.6);
            break;
        case CAMPO_FECHA_HORA:
        case CAMPO_FECHA_BALIZA:
        case CAMPO_HORA_BALIZA: {
            if (tiempo < 1.0) return true;
            const TTempsLocal l{TTempsUTC{TTemps64_UTC{tiempo}}};
            valor.SetDouble(l.Segs1970());
            DString t;
            if (c == CAMPO_FECHA_BALIZA)
                l.A_str_dd_mmm_aaaa(t);
            else if (c == CAMPO_HORA_BALIZA)
                l.A_str_Hora(t);
            else
                l.A_str_dd_mmm_aaaa_Hora(t);
            valor.texto = t;
            return true;
        }
        case CAMPO_GRUPO_TEXTOS:
        case CAMPO_GRUPO_POSICION:
            return false;
        case CAMPO_VISITA_TIPO:
        case CAMPO_VISITA_FECHA:
        case CAMPO_VISITA_COMENTARIO:
            TVisitasGeocache::Valor_Campo(GetSubString(kNombre).c_str(), c, valor);
            return true;
        case CAMPO_RADIO:
            valor.SetDouble(Radio());
            break;
        case CAMPO_OTROS_ADJUNTOS:
            // Only attachments other than the small pictures (the waypoint's own image) make the list.
            if (TieneAdjuntosNoPequenyos()) {
                valor.SetString(contenedor_->Lista_Nombres().c_str());
                valor.objeto = contenedor_;
            }
            return true;
        case CAMPO_TRAMO_LONGITUD:
        case CAMPO_TRAMO_LONGITUD + 1:
        case CAMPO_TRAMO_LONGITUD + 2:
        case CAMPO_TRAMO_NUMERO:
        case CAMPO_TRAMO_PENDIENTE_INVERSA: {
            TElementoGPS* padre = GetPadre();
            if (padre == nullptr || padre->Tipo_Obj() != OBJ_RUTA) return false;
            const int indice = padre->Indice_Subobjeto(this);
            if (indice < 0) return false;
            return padre->Retorna_Val_Campo_Punto(campo, indice, valor, params);
        }
        case CAMPO_IMAGEN_BALIZA:
        case CAMPO_INFO_BALIZA_ACTUAL:
        case CAMPO_IMAGEN_PUNTO: {
            // The waypoint's own small picture when it has one, else (not for 332) its icon: a route point's
            // icon is the picture of its manoeuvre, which the next-manoeuvre gadget shows.
            TStringNomFitx fichero;
            if (contenedor_ != nullptr)
                fichero = c == CAMPO_IMAGEN_BALIZA ? contenedor_->GetFichero(kRolImagenPequenya)
                                                   : contenedor_->GetFicheroTipo(ADJ_IMAGEN_PEQUENYA);
            if (*fichero.c_str()) {
                valor.SetString(fichero.c_str());
                valor.bitmap = CacheBMP::Carga_DIB_nomfitx(fichero, false, false);
            } else if (c != CAMPO_IMAGEN_PUNTO && Carga_Icono()) {
                valor.SetString(GetSubString(kSimbolo).c_str());
                valor.bitmap = icono;
            }
            // Joining and leaving the road network are no manoeuvres to show.
            if (c != CAMPO_IMAGEN_PUNTO && (codigo_icono == kCodigoEnRed || codigo_icono == kCodigoFueraRed))
                valor.valor = -1.0;
            return true;
        }
        case CAMPO_ADJUNTOS_CONTENEDOR:
            return contenedor_ != nullptr && contenedor_->Retorna_Val_Campo_Global2(campo, valor, params);
        case CAMPO_MEMORIA:
            valor.SetInteger(int32_t(MemoriaUsada()));
            valor.texto << int(valor.valor);
            return true;
        case CAMPO_FICHERO_PADRE:
            if (GetPadre() != nullptr) valor.SetString(GetPadre()->Nombre().nom_fitx_ext());
            return true;
        default:
            if (contenedor_ != nullptr && contenedor_->Valor_Campo_Extension(campo, valor)) return true;
            return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, params);
        }
        Prepara_String_Campo(campo, valor, params);
        return true;
    } catch (...) {
        valor.texto = "Undef. error in TBaliza::Retorna_Val_Campo_Global2";
        return false;
    }
}

int TBaliza::Campo_Global_Editable(TEnumCampo campo) const {
    const int c = int(campo);
    if (c == CAMPO_PUNTO_BALIZA || c == CAMPO_ADJUNTOS || c == CAMPO_VISITA_TIPO || c == CAMPO_VISITA_COMENTARIO)
        return 1;
    if (EsSoloLectura()) return 0;
    if (c == CAMPO_COMENTARIO || c == CAMPO_IMAGEN_BALIZA || c == CAMPO_ICONO_PUNTO || c == CAMPO_IMAGEN_PUNTO ||
        c == CAMPO_ICONO_BALIZA || (c >= CAMPO_PUNTO_BALIZA && c <= CAMPO_POSICION_ETIQUETA) ||
        (c >= CAMPO_FUENTE_BALIZA && c <= CAMPO_VER_CIRCULO) || c == CAMPO_RADIO || c == CAMPO_COORD_LATITUD ||
        c == CAMPO_COORD_LONGITUD || c == CAMPO_COORD_ALTITUD || c == CAMPO_NOMBRE_CORTO || c == CAMPO_FICHERO_PADRE ||
        c == CAMPO_ENLACE_REMOTO || (c >= CAMPO_PRIMERA_ENTRADA && c <= CAMPO_ULTIMA_ENTRADA) ||
        c == CAMPO_NOMBRE_BALIZA || c == CAMPO_DESCRIPCION_BALIZA)
        return 1;
    if (c == CAMPO_FECHA_HORA) return 0;
    return TElementoGPS::Campo_Global_Editable(campo);
}

bool TBaliza::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    const int c = int(campo);
    switch (c) {
    case CAMPO_COMENTARIO:
    case CAMPO_NOMBRE_BALIZA:
    case CAMPO_NOMBRE_CORTO:
        SetSubString(kNombre, valor.texto.c_str());
        break;
    case CAMPO_ICONO_BALIZA:
    case CAMPO_SIMBOLO_BALIZA:
    case CAMPO_ICONO_PUNTO: {
        DString t = valor.texto;
        // The icon choice that means none leaves the waypoint without a symbol.
        if (c != CAMPO_SIMBOLO_BALIZA && t == IdiomaGPS().balizas[TListasSimbolos::kTextoSinIcono].c_str()) t.Vacia();
        if (valor.AsInteger() != -2) {
            TStringNomFitx f(t.c_str());
            t = f.nom_fitx_sinext();
        }
        SetSimbolo(t.c_str());
        icono = nullptr;
        break;
    }
    case CAMPO_DESCRIPCION_BALIZA:
        SetSubString(kDescripcion, valor.texto.c_str());
        break;
    case CAMPO_PUNTO_BALIZA:
        break;
    case CAMPO_ESCALA_BALIZA: {
        double v = 0.0;
        DString t = valor.texto;
        t >> v;
        SetLimiteEscala(float(v * 100.0));
        break;
    }
    case CAMPO_ALTITUD_BALIZA: {
        TValCampo v = valor;
        if (v.unidad != UNI_NULA) v.Cambia_Unidades_SI(campo);
        double a = v.valor;
        if (!(a >= -500.0)) a = -500.0;
        if (a > 12000.0) a = 12000.0;
        punto.altitude = float(a);
        break;
    }
    case CAMPO_COLOR_TEXTO_BALIZA:
        SetColorTexto(uint32_t(valor.AsInteger()));
        break;
    case CAMPO_COLOR_FONDO_BALIZA:
        if (valor.valor < 0.0 || EsTextoTransparente(valor.texto)) {
            PonBit(kAtrTransparente, true);
        } else {
            PonBit(kAtrTransparente, false);
            SetColorFondo(uint32_t(valor.AsInteger()));
        }
        break;
    case CAMPO_MARCO_BALIZA:
        SetEstiloMarco(valor.AsInteger());
        break;
    case CAMPO_POSICION_ETIQUETA: {
        // The entry of the choice list named by the text; a value without text gives its number.
        int p = -1;
        if (valor.texto.strlen() > 0) {
            VectorP<TValCampo> lista(kPosicionesEtiqueta, kPosicionesEtiqueta, true);
            Get_Lista_Campo(nullptr, campo, lista);
            for (int i = 0; i < lista.Count() && p < 0; ++i)
                if (lista[i]->texto == valor.texto.c_str()) p = int(lista[i]->valor);
            if (p < 0) return true; // no entry of that name: unchanged
        } else {
            p = valor.AsInteger();
        }
        if (p < 0 || p >= kPosicionesEtiqueta) return false;
        SetPosicionEtiqueta(p);
        break;
    }
    case CAMPO_ADJUNTOS:
        if (valor.objeto != contenedor_) {
            DeleteContenedor();
            contenedor_ = static_cast<TContenedor*>(valor.objeto);
            if (contenedor_) contenedor_->SetPadre(this);
        }
        break;
    case CAMPO_VER_NOMBRE:
    case CAMPO_VER_DESCRIPCION:
    case CAMPO_VER_ALTITUD:
    case CAMPO_VER_ICONO:
    case CAMPO_VER_ENLACE:
    case CAMPO_VER_CIRCULO:
    case CAMPO_BIT_PROPIO:
        PonBit(BitDeCampo(c), valor.AsInteger() != 0);
        break;
    case CAMPO_ENLACE:
    case CAMPO_ENLACE_REMOTO:
        SetLink(valor.texto.c_str());
        break;
    case CAMPO_DIRECCION_BALIZA:
        if (valor.valor >= -0.5) {
            const int d = int((valor.valor * 57.29578 + 0.0001) * 0.5);
            SetDireccion(uint8_t(d < 0 ? 0 : (d > 254 ? 254 : d)));
        } else {
            SetDireccion(kSinDireccion);
        }
        break;
    case CAMPO_VELOCIDAD_BALIZA: {
        int v = int(valor.valor * 0.36);
        SetVelocidad(v < 0 ? 0 : (v > 15 ? 15 : v));
        icono = nullptr;
        break;
    }
    case CAMPO_FECHA_BALIZA:
    case CAMPO_HORA_BALIZA: {
        TTempsUTC actual;
        if (tiempo >= 1.0) actual.SetSegs1970(tiempo);
        if (c == CAMPO_FECHA_BALIZA) {
            TTempsUTC nuevo;
            nuevo.SetSegs1970(valor.valor);
            actual.Copia_Fecha(nuevo);
            tiempo = actual.Segs1970();
        } else {
            const double dif = TTempsLocal(actual).Segs1970() - actual.Segs1970();
            TTemps local;
            local.SetSegs1970(actual.Segs1970() + dif);
            TTemps nuevo;
            nuevo.SetSegs1970(valor.valor);
            local.Copia_Hora(nuevo);
            tiempo = local.Segs1970() - dif;
        }
        break;
    }
    case CAMPO_VISITA_TIPO:
    case CAMPO_VISITA_FECHA:
    case CAMPO_VISITA_COMENTARIO:
        Anota_Visita(VisitasGeocache(), GetSubString(kNombre).c_str(), c, valor);
        return true;
    case CAMPO_RADIO: {
        TValCampo v = valor;
        if (v.unidad != UNI_NULA) v.Cambia_Unidades_SI(campo);
        double r = v.valor;
        if (!(r >= 0.0)) r = 0.0;
        if (r > 1000000.0) r = 1000000.0;
        SetRadio(float(r));
        break;
    }
    case CAMPO_FICHERO_PADRE:
        return false;
    case CAMPO_ADJUNTOS_CONTENEDOR:
        if (contenedor_ == nullptr || !contenedor_->Modifica_Campo_Global2(campo, valor, error)) return false;
        break;
    default:
        if (contenedor_ == nullptr || !contenedor_->Modifica_Campo_Extension(campo, valor)) {
            (void)error;
            return false;
        }
        break;
    }
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

bool TBaliza::AnyadeSubCampos(TCampos& campos, TEnumCampo campo) {
    static const int kTextos[] = {CAMPO_NOMBRE_BALIZA, CAMPO_DESCRIPCION_BALIZA, CAMPO_ENLACE};
    static const int kPosicion[] = {CAMPO_ALTITUD_BALIZA, 713, 741, CAMPO_RADIO, CAMPO_DIRECCION_BALIZA};
    static const int kAspecto[] = {CAMPO_ICONO_BALIZA, CAMPO_COLOR_TEXTO_BALIZA, CAMPO_COLOR_FONDO_BALIZA,
                                   CAMPO_POSICION_ETIQUETA, CAMPO_MARCO_BALIZA};
    static const int kEtiqueta[] = {CAMPO_VER_NOMBRE, CAMPO_VER_DESCRIPCION, CAMPO_VER_ALTITUD, CAMPO_VER_ICONO,
                                    CAMPO_VER_CIRCULO};
    static const int kOtros[] = {CAMPO_VELOCIDAD_BALIZA, CAMPO_BIT_PROPIO};
    auto anyade = [&](const int* v, size_t n) {
        for (size_t i = 0; i < n; ++i)
            campos.Anyade(TEnumCampo(v[i]));
        return true;
    };
    // The property definitions may give a group fields of their own.
    if (int(campo) >= CAMPO_GRUPO_TEXTOS && int(campo) <= CAMPO_GRUPO_OTROS) {
        TContenedor* c = contenedor_;
        const char* ext = c ? c->Lista_Extensiones() : nullptr;
        if (CamposXML().Obten_Campos_Tipo(campo, campos, OBJ_BALIZA, -1, ext ? ext : "")) return true;
    }
    switch (int(campo)) {
    case CAMPO_GRUPO_TEXTOS:
        return anyade(kTextos, std::size(kTextos));
    case CAMPO_GRUPO_POSICION:
        return anyade(kPosicion, std::size(kPosicion));
    case CAMPO_GRUPO_ASPECTO:
        return anyade(kAspecto, std::size(kAspecto));
    case CAMPO_GRUPO_ETIQUETA:
        return anyade(kEtiqueta, std::size(kEtiqueta));
    case CAMPO_GRUPO_OTROS:
        return anyade(kOtros, std::size(kOtros));
    default:
        return false;
    }
}

// ---- TRkBaliza ----

void TRkBaliza::PonBandera(bool inicio) {
    tipo_bandera = inicio ? kInicio : kFin;
    SetSubString(kNombre, IdiomaGPS().balizas[inicio ? kTextoBanderaInicio : kTextoBanderaFin].c_str());
    SetEstiloMarco(2);
    SetSimbolo(inicio ? "Flag_green" : "Flag_red");
    PonFlag(kFlagVisible, false);
}

bool TRkBaliza::EsBanderaTrack() const {
    if (tipo_bandera == kMarca) return false;
    const bool inicio = tipo_bandera == kInicio;
    if (GetSubString(kNombre) != IdiomaGPS().balizas[inicio ? kTextoBanderaInicio : kTextoBanderaFin].c_str())
        return false;
    return GetSubString(kSimbolo) == (inicio ? "Flag_green" : "Flag_red");
}
