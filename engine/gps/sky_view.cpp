// The satellites in view (sky_view.h).
//
// Texts read:
//   | ttGSV        | 1 sentences, 2 number, 3 in view, then groups of four from field 4: number,            |
//   |              | elevation, azimuth, signal-to-noise (dB); "*hh" stays on the last field; NMEA 4.10 adds |
//   |              | a signal id after the groups, which never completes a group                             |
//   | ttGSA        | 2 fix type (1 none, 2 2D, 3 3D), 3-14 satellites used, 15 PDOP, 16 HDOP, NMEA 4.10: 18  |
//   |              | the system of the satellites used (1 GPS, 2 GLONASS, 3 Galileo, 4 BeiDou, 5 QZSS)       |
//   | $ZVKSIRFGSV  | 1 channels, 2 count, then groups of five: number, elevation, azimuth, signal, used (0/1) |
// Talkers tt read: GP and GN (numbers as sent: 1-32 GPS, 33-64 SBAS, 65-96 GLONASS, 193-202 QZSS), GL
// (GLONASS), GA (Galileo), GB and BD (BeiDou), GQ and QZ (QZSS). Several systems number their satellites
// from 1, so each system's numbers are moved into a range of its own, the ranges other decoders report:
// GLONASS 65-96, QZSS 193-202, Galileo 301-336, BeiDou 401-463 (BeiDou numbers 201-263 of older receivers
// included). The kinds of TInfoSatelite stay those of the numbers; Galileo and BeiDou are of no kind.
// Sky plot: a satellite at elevation e and azimuth a lies at r = (90 - e) R / 90 from the centre, at the
// angle pi/2 - a from the x axis, so north is up and east to the right.
#include "gps/sky_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_name.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "platform/device_text.h"

namespace {

constexpr const char* kSirfZVK = "$ZVKSIRFGSV";
constexpr int kMinCamposGSV = 8;
constexpr int kPrimerGrupoGSV = 4;
constexpr int kMinCamposGSA = 18;
constexpr int kCampoTipoFix = 2;
constexpr int kPrimerUsado = 3;
constexpr int kUltimoUsado = 14;
constexpr int kCampoPDOP = 15;
constexpr int kCampoHDOP = 16;
constexpr int kCampoSistemaGSA = 18;
constexpr int kMinCamposSirf = 3;
constexpr int kPrimerGrupoSirf = 3;
constexpr int kCamposGrupoSirf = 5;
constexpr float kSenyalMaxima = 100.0f;

// Language texts of "MovingMap": not receiving, receiving without a fix, a fix.
constexpr int kTextoSinRecepcion = 60;
constexpr int kTextoSinFix = 61;
constexpr int kTextoFix = 62;

const TColorIG kBlanco(255, 255, 255);
const TColorIG kNegro(0, 0, 0);
const TColorIG kFondoCelda(199, 158, 243);
const TColorIG kBarraUsado(0, 200, 0);
const TColorIG kBarraOtro(0, 0, 160);
constexpr int kFondoTransparente = 1;
constexpr int kFondoOpaco = 2;
constexpr int kPlumaDiscontinua = 1;
constexpr const char* kFuente = "Arial";
constexpr int kFuenteBarras = 11;
constexpr int kFuenteRosa = 12;
constexpr const char* kFondoCielo = "satelites.bmp";
constexpr const char* kCarpetaFondo = "symbols/internal";

std::vector<std::string> Campos(std::string frase) {
    const size_t cr = frase.find('\r');
    if (cr != std::string::npos) frase.resize(cr);
    const size_t lf = frase.find('\n');
    if (lf != std::string::npos) frase.resize(lf);
    std::vector<std::string> campos;
    size_t inicio = 0;
    for (;;) {
        const size_t coma = frase.find(',', inicio);
        campos.push_back(frase.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio));
        if (coma == std::string::npos) break;
        inicio = coma + 1;
    }
    return campos;
}

// The satellite system whose numbers a sentence carries.
enum class TSistema { kComoEnviado, kGlonass, kGalileo, kBeidou, kQZSS, kDesconocido };

struct TTalker {
    const char* nombre;
    TSistema sistema;
};
constexpr TTalker kTalkers[] = {
    {"GP", TSistema::kComoEnviado}, {"GN", TSistema::kComoEnviado}, {"GL", TSistema::kGlonass},
    {"GA", TSistema::kGalileo},     {"GB", TSistema::kBeidou},      {"BD", TSistema::kBeidou},
    {"GQ", TSistema::kQZSS},        {"QZ", TSistema::kQZSS},
};

// The system of a sentence named talker + tipo ("GLGSV"); kDesconocido for another sentence.
TSistema SistemaFrase(const std::string& nombre, const char* tipo) {
    if (nombre.size() != 5 || nombre.compare(2, 3, tipo) != 0) return TSistema::kDesconocido;
    for (const TTalker& t : kTalkers)
        if (nombre.compare(0, 2, t.nombre) == 0) return t.sistema;
    return TSistema::kDesconocido;
}

// The system named by the system id of an NMEA 4.10 GSA.
TSistema SistemaId(int id) {
    switch (id) {
    case 2:
        return TSistema::kGlonass;
    case 3:
        return TSistema::kGalileo;
    case 4:
        return TSistema::kBeidou;
    case 5:
        return TSistema::kQZSS;
    default:
        return TSistema::kComoEnviado;
    }
}

// Number ranges of the systems that count from 1.
constexpr int kBaseGlonass = 64, kMaxGlonassDesde1 = 32;
constexpr int kBaseGalileo = 300, kMaxGalileoDesde1 = 99;
constexpr int kBaseBeidou = 400, kMaxBeidouDesde1 = 99;
constexpr int kPrimerBeidouAntiguo = 201, kUltimoBeidouAntiguo = 263, kDesplazaBeidouAntiguo = 200;
constexpr int kBaseQZSS = 192, kMaxQZSSDesde1 = 10;

// A satellite number of a system moved into the system's own range.
int NumeroDeSistema(TSistema sistema, int n) {
    if (n <= 0) return n;
    const bool beidou_antiguo = n >= kPrimerBeidouAntiguo && n <= kUltimoBeidouAntiguo;
    switch (sistema) {
    case TSistema::kGlonass:
        return n <= kMaxGlonassDesde1 ? n + kBaseGlonass : n;
    case TSistema::kGalileo:
        return n <= kMaxGalileoDesde1 ? n + kBaseGalileo : n;
    case TSistema::kBeidou:
        if (beidou_antiguo) return n + kDesplazaBeidouAntiguo;
        return n <= kMaxBeidouDesde1 ? n + kBaseBeidou : n;
    case TSistema::kQZSS:
        return n <= kMaxQZSSDesde1 ? n + kBaseQZSS : n;
    default:
        return beidou_antiguo ? n + kDesplazaBeidouAntiguo : n;
    }
}

int Entero(const std::string& t) {
    return int(std::strtol(t.c_str(), nullptr, 10));
}

double Decimal(const std::string& t) {
    const double v = std::strtod(t.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

DString Etiqueta(int numero) {
    DString t;
    t.Dsprintf("%02d", numero);
    return t;
}

void Rellena(IDC& dc, const TRectIG& r) {
    dc.SetPen(kBlanco, 1);
    dc.SetBrush(kBlanco);
    dc.SetBkColor(kBlanco);
    dc.Rectangle(r);
}

} // namespace

ETipoSatelite TInfoSatelite::GetTipoSatelite() const {
    if (numero >= 1 && numero <= 32) return kSateliteGPS;
    if (numero >= 33 && numero <= 51) return kSateliteSBAS;
    if (numero >= 65 && numero <= 92) return kSateliteGlonass;
    if (numero >= 193 && numero <= 197) return kSateliteQZSS;
    return kSateliteSinClase;
}

void TInfoSatelite::Lee(const char* n, const char* e, const char* a, const char* snr) {
    numero = Entero(n != nullptr ? n : "");
    elevacion = float(Decimal(e != nullptr ? e : ""));
    azimut = float(Decimal(a != nullptr ? a : ""));
    senyal = std::min(float(2.0 * Decimal(snr != nullptr ? snr : "")), kSenyalMaxima);
}

void TMapaSatelites::Lee_Satelites(const DString& texto_dado, bool fix, bool recibiendo, float dop) {
    fixValido_ = fix;
    recibiendo_ = recibiendo;
    const std::string texto = recibiendo ? std::string(texto_dado.c_str()) : std::string();
    satelites_.Vacia(true);
    const size_t sirf = texto.find(kSirfZVK);
    if (sirf != std::string::npos) {
        Lee_Satelites_Sirf_ZVK(texto.c_str() + sirf, dop);
        return;
    }
    std::vector<std::string> frases;
    size_t inicio = !texto.empty() && texto[0] == '$' ? 1 : 0;
    while (inicio <= texto.size()) {
        const size_t dolar = texto.find('$', inicio);
        const std::string trozo = texto.substr(inicio, dolar == std::string::npos ? std::string::npos : dolar - inicio);
        if (!trozo.empty()) frases.push_back(trozo);
        if (dolar == std::string::npos) break;
        inicio = dolar + 1;
    }

    for (const std::string& f : frases) {
        const std::vector<std::string> c = Campos(f);
        const TSistema sistema = SistemaFrase(c[0], "GSV");
        if (sistema == TSistema::kDesconocido || int(c.size()) < kMinCamposGSV) continue;
        for (size_t g = kPrimerGrupoGSV; g + 3 < c.size(); g += 4) {
            auto s = std::make_unique<TInfoSatelite>();
            s->Lee(c[g].c_str(), c[g + 1].c_str(), c[g + 2].c_str(), c[g + 3].c_str());
            s->numero = NumeroDeSistema(sistema, s->numero);
            if (s->numero > 0) satelites_.Inserta(s.release());
        }
    }
    // Sorted by number, the first of each number kept.
    std::vector<TInfoSatelite*> orden;
    for (int i = 0; i < satelites_.Count(); ++i)
        orden.push_back(satelites_[i]);
    std::stable_sort(orden.begin(), orden.end(),
                     [](const TInfoSatelite* a, const TInfoSatelite* b) { return a->numero < b->numero; });
    satelites_.Vacia(false);
    for (TInfoSatelite* s : orden)
        satelites_.Inserta(s);
    Elimina_Repetidos();

    // The fix state, read even when few sentences are known (the first seconds, receivers that send
    // GSV rarely): the last GSA sets it, the satellites used add up.
    for (const std::string& f : frases) {
        const std::vector<std::string> c = Campos(f);
        TSistema sistema = SistemaFrase(c[0], "GSA");
        if (sistema == TSistema::kDesconocido || int(c.size()) < kMinCamposGSA) continue;
        if (sistema == TSistema::kComoEnviado && int(c.size()) > kCampoSistemaGSA)
            sistema = SistemaId(Entero(c[kCampoSistemaGSA]));
        const int tipo = Entero(c[kCampoTipoFix]);
        fixValido_ = tipo > 1;
        fix3D_ = tipo == 3;
        pdop = Decimal(c[kCampoPDOP]);
        hdop = Decimal(c[kCampoHDOP]);
        for (int k = kPrimerUsado; k <= kUltimoUsado; ++k) {
            if (c[size_t(k)].empty()) continue;
            const int n = NumeroDeSistema(sistema, Entero(c[size_t(k)]));
            for (int i = 0; i < satelites_.Count(); ++i)
                if (satelites_[i]->numero == n) satelites_[i]->usado = true;
        }
    }
}

void TMapaSatelites::Lee_Satelites_Sirf_ZVK(const char* texto, float dop) {
    const std::vector<std::string> c = Campos(texto);
    if (int(c.size()) < kMinCamposSirf) return;
    const int n = std::min(Entero(c[2]), (int(c.size()) - kPrimerGrupoSirf) / kCamposGrupoSirf);
    for (int i = 0; i < n; ++i) {
        const size_t g = size_t(kPrimerGrupoSirf + kCamposGrupoSirf * i);
        auto s = std::make_unique<TInfoSatelite>();
        s->numero = Entero(c[g]);
        s->elevacion = float(Decimal(c[g + 1]));
        s->azimut = float(Decimal(c[g + 2]));
        s->senyal = float(Decimal(c[g + 3]));
        s->usado = Entero(c[g + 4]) != 0;
        if (s->numero > 0) satelites_.Inserta(s.release());
    }
    pdop = hdop = dop;
}

void TMapaSatelites::Elimina_Repetidos() {
    for (int i = satelites_.Count() - 1; i >= 1; --i)
        if (satelites_[i]->numero == satelites_[i - 1]->numero) satelites_.Elimina(i);
}

void TMapaSatelites::Pinta(IDC& dc, const TRectIG& rect, bool) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    dc.SetBrush(kBlanco);
    dc.SetPen(kBlanco, 1);
    if (h < w) {
        Pintar_Visor_Valores(dc, TRectIG(0, 0, w / 2 - 20, 30));
        Pinta_Barras_Intensidad(dc, TRectIG(0, 30, w / 2 - 20, h));
        TRectIG cielo(w / 2 - 20, 0, w, h);
        Pinta_Cielo_Satelites(dc, cielo);
    } else {
        Pintar_Visor_Valores(dc, TRectIG(0, h / 2, w, h / 2 + 30));
        Pinta_Barras_Intensidad(dc, TRectIG(0, h / 2 + 30, w, h));
        TRectIG cielo(0, 0, w, h / 2);
        Pinta_Cielo_Satelites(dc, cielo);
    }
}

void TMapaSatelites::Pintar_Visor_Valores(IDC& dc, const TRectIG& rect) {
    Rellena(dc, rect);
    const auto texto = [](int n) {
        const char* t = Texto_Idioma_Seccion("MovingMap", n);
        return DString(t != nullptr ? t : "");
    };
    DString t;
    if (!recibiendo_)
        t = texto(kTextoSinRecepcion);
    else if (!fixValido_)
        t = texto(kTextoSinFix);
    else
        t = texto(kTextoFix) << (fix3D_ ? " 3D" : " 2D");
    DString valor;
    valor.Dsprintf("%.1f", pdop);
    t << "\r\nPDOP=" << valor;
    dc.SetFont(kFuente, kFuenteRosa);
    dc.SetTextColor(kNegro);
    dc.SetBkMode(kFondoTransparente);
    TRectIG r = rect;
    dc.DrawTextA(t, r, int(orvan_platform::kDtWordBreak));
}

void TMapaSatelites::Pinta_Barras_Intensidad(IDC& dc, const TRectIG& rect) {
    Rellena(dc, rect);
    dc.SetFont(kFuente, kFuenteBarras);
    const int w = (rect.right - rect.left) / 6, h = (rect.bottom - rect.top) / 2;
    for (int i = 0; i < kMaxBarras; ++i) {
        const int col = i % 6, fila = i / 6;
        const int left = rect.left + col * w, top = rect.top + fila * h;
        const TRectIG celda(left + 2, top + 2, left + w - 2, top + h - 12 - 2);
        dc.SetBrush(kFondoCelda);
        dc.SetPen(kBlanco, 1);
        dc.Rectangle(celda);
        if (i >= satelites_.Count()) continue;
        const TInfoSatelite& s = *satelites_[i];
        dc.SetTextColor(kNegro);
        dc.SetBkMode(kFondoTransparente);
        dc.TextOutA(celda.left + 2, celda.bottom, Etiqueta(s.numero).c_str());
        const int b = int(float(celda.bottom - celda.top) * s.senyal * 0.01f);
        if (b == 0) continue;
        dc.SetBrush(s.usado ? kBarraUsado : kBarraOtro);
        dc.SetPen(kBarraOtro, 1);
        dc.Rectangle(TRectIG(celda.left + 1, celda.bottom - b, celda.right - 1, celda.bottom));
    }
}

TPointIG TMapaSatelites::Posicion_Cielo(const TInfoSatelite& s, int cx, int cy, int radio) {
    const float r = (90.0f - s.elevacion) * float(radio) * (1.0f / 90.0f);
    const double a = M_PI / 2 - double(s.azimut) * M_PI / 180.0;
    return TPointIG(int(r * std::cos(a) + cx), int(cy - r * std::sin(a)));
}

void TMapaSatelites::Pinta_Cielo_Satelites(IDC& dc, TRectIG& rect) {
    Rellena(dc, rect);
    rect = TRectIG(rect.left + 5, rect.top + 5, rect.right - 5, rect.bottom - 5);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const int d = std::min(rect.right - rect.left, rect.bottom - rect.top);
    const int radio = d / 2 - 7;
    if (GetBits() == nullptr && !fondoAusente_) {
        DString carpeta = TCarpetasConocidas::Ret_Path_Exe();
        TStringNomFitx nombre((std::string(carpeta.c_str()) + "/" + kCarpetaFondo + "/" + kFondoCielo).c_str());
        DString error;
        fondoAusente_ = carpeta.IsEmpty() || !ReadFile_BMP(nombre, error, nullptr);
    }
    if (!fondoAusente_ && GetBits() != nullptr)
        dc.StretchDIBits(TRectIG(cx - radio, cy - radio, cx + radio, cy + radio),
                         TRectIG(0, 0, Width(), std::abs(Height())), *this, IDC::kRopCopia);

    dc.SetPen(kNegro, 1, kPlumaDiscontinua);
    dc.SetBrush(kBlanco);
    dc.Circle(TPointIG(cx, cy), float(radio / 2));
    dc.Circle(TPointIG(cx, cy), float(radio));
    dc.Line(cx - radio, cy, cx + radio, cy);
    dc.Line(cx, cy - radio, cx, cy + radio);

    dc.SetFont(kFuente, kFuenteRosa);
    dc.SetPen(kNegro, 1);
    dc.SetTextColor(kNegro);
    dc.SetBkColor(kBlanco);
    const TSizeIG n = dc.GetTextExtent("N");
    dc.TextOutA(cx - n.cx / 2, cy - radio - n.cy, "N");
    dc.TextOutA(cx - n.cx / 2 + 2, cy + radio, "S");
    dc.TextOutA(cx - radio - n.cx - 3, cy - n.cy / 2, "W");
    dc.TextOutA(cx + radio + 1, cy - n.cy / 2, "E");

    dc.SetFont(kFuente, kFuenteBarras);
    for (int i = 0; i < satelites_.Count(); ++i) {
        const TInfoSatelite& s = *satelites_[i];
        const TPointIG p = Posicion_Cielo(s, cx, cy, radio);
        const DString etiqueta = Etiqueta(s.numero);
        const TSizeIG e = dc.GetTextExtent(etiqueta.c_str());
        if (s.senyal > 0) {
            dc.SetTextColor(kBlanco);
            dc.SetBkColor(kBarraOtro);
            dc.SetBkMode(kFondoOpaco);
        } else {
            dc.SetTextColor(kNegro);
            dc.SetBkMode(kFondoTransparente);
        }
        dc.TextOutA(p.x - e.cx / 2 + 3, p.y - e.cy / 2 + 3, etiqueta.c_str());
    }
}
