// The polyline element (see polyline.h): construction, copies, rectangle, hints, validity, datum
// changes, change handling and the binary stream form.
//
// Stream form (vector map borders, the file of map borders, the useful zone of binary calibrations),
// little-endian; the version is the file's format version:
//   kind    32-bit, sign-extended when written; only its low byte is kept on reading
//   count   32-bit, N points
//   N entries: the point's binary form (24 bytes geographic, 22 bytes UTM), then, when the source kind
//           is 2 and the version is 21 or more, one 32-bit word written 0 and skipped on reading
#include "model/elements/polyline.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/program_language.h"
#include "geodesy/projection.h"
#include "geodesy/units.h"
#include "model/interfaces/alt_server.h"

namespace {

// Version of the stream from which a source kind of 2 adds a word per point.
constexpr int32_t kVersionPalabraExtra = 21;
constexpr uint8_t kOrigenConPalabra = 2;
// Bytes of a point's binary forms.
constexpr int64_t kBytesPuntoGeografico = 24;
constexpr int64_t kBytesPuntoUTM = 22;
// Points Valida examines at most.
constexpr int kPuntosValidados = 6;
// An altitude of a style counts as set above this.
constexpr float kElevacionPuesta = -9998.0f;

bool LeeEntero(TFicheroZVK& f, int32_t& v) {
    uint8_t b[4];
    if (!f.LeeBytes(b, 4)) return false;
    v = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    return true;
}

bool GrabaEntero(TFicheroZVK& f, int32_t v) {
    const uint32_t u = uint32_t(v);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    return f.GuardaBytes(b, 4);
}

} // namespace

// ---- Part sizes ---------------------------------------------------------------------------------------

int64_t TPartesPolilinea::Suma() const {
    int64_t s = 0;
    for (int32_t t : tamanyos_)
        s += t;
    return s;
}

int32_t& TPartesPolilinea::operator[](int32_t i) {
    if (i < 0 || i >= Count()) Error_Vectores_DG_x(kVecErrIndex, "p", Count(), i, Count(), 0);
    return tamanyos_[size_t(i)];
}

int32_t TPartesPolilinea::operator[](int32_t i) const {
    if (i < 0 || i >= Count()) Error_Vectores_DG_x(kVecErrIndex, "p", Count(), i, Count(), 0);
    return tamanyos_[size_t(i)];
}

// ---- Construction -------------------------------------------------------------------------------------

TPolilineaCoords::TPolilineaCoords(TElementoGPS* padre) : TElementoGPS(OBJ_POLILINEA, padre) {}

TPolilineaCoords::~TPolilineaCoords() = default;

void TPolilineaCoords::Crea_Estilo() {
    if (!estilo) estilo = std::make_unique<TEstiloPolilinea>();
}

void TPolilineaCoords::Crea_Etiqueta() {
    if (!etiqueta) etiqueta = std::make_unique<TEtiquetaPolilinea>();
}

void TPolilineaCoords::Crea_Partes(int32_t dadas) {
    if (!partes) partes = std::make_unique<TPartesPolilinea>();
    partes->dadas = dadas;
}

// ---- Copies -------------------------------------------------------------------------------------------

void TPolilineaCoords::Copia_Tramo(const TPolilineaCoords& otra, int primero, int ultimo) {
    const int n = int(otra.puntos.size());
    if (ultimo < 0) ultimo = n - 1;
    if (primero < 0) primero = 0;
    if (ultimo >= n) ultimo = n - 1;
    if (ultimo >= primero && &otra != this) {
        puntos.assign(otra.puntos.begin() + primero, otra.puntos.begin() + ultimo + 1);
    }
    // The other's part sizes describe its own points: only the leading sizes that the points held now
    // can carry are kept, so that drawing never walks past the points.
    if (otra.partes && &otra != this) {
        Crea_Partes(otra.partes->dadas);
        const TPartesPolilinea fuente = *otra.partes;
        partes->Redimensiona(0);
        int64_t suma = 0;
        for (int32_t i = 0; i < fuente.Count(); ++i) {
            const int32_t t = fuente[i];
            if (t < 0 || suma + t > int64_t(puntos.size())) break;
            suma += t;
            partes->Anyade(t);
        }
        if (partes->Count() == 0) partes.reset();
    } else if (!otra.partes) {
        partes.reset();
    }
    Borra_Planos();
    Copia_Atributos(otra);
}

void TPolilineaCoords::Copia_Atributos(const TPolilineaCoords& otra) {
    if (&otra == this) return;
    tipo = otra.tipo;
    if (otra.estilo) {
        Crea_Estilo();
        *estilo = *otra.estilo;
    }
    if (otra.etiqueta) {
        Crea_Etiqueta();
        *etiqueta = *otra.etiqueta;
    }
    rect = otra.rect;
    longitud = otra.longitud;
    palabra_propietario = otra.palabra_propietario;
    capa = otra.capa;
    byte_propietario = otra.byte_propietario;
    sentido = otra.sentido;
    SetNombre(otra.Nombre());
    PonFlag(kFlagVisible, otra.TieneFlag(kFlagVisible));
    id_propietario = otra.id_propietario;
}

// ---- Rectangle ----------------------------------------------------------------------------------------

void TPolilineaCoords::Calcula_Rect() {
    rect.Inicializa();
    for (const TPuntoCoord& p : puntos)
        rect.Incrementa(p);
}

bool TPolilineaCoords::Incre_Extremos(TRectCoord& r) {
    if (!rect.Rellenado()) {
        if (puntos.empty()) return false;
        Calcula_Rect();
        if (!rect.Rellenado()) return false;
    }
    return r.Incrementa_RectI(rect);
}

bool TPolilineaCoords::Incre_Extremos2(TRectCoordProy& r) {
    if (!Incre_Extremos(r.rect)) return false;
    if (puntos.empty() || r.proyeccion == nullptr) return true;
    for (size_t i = 0; i < puntos.size(); ++i) {
        vector3D v(-1.0, -1.0, -1.0);
        r.proyeccion->Proyecta(puntos[i], v);
        if (i == 0) {
            r.extension = TRectIGd(v.x, v.x, v.y, v.y);
            continue;
        }
        if (v.x < r.extension.x1) r.extension.x1 = v.x;
        if (v.x > r.extension.x2) r.extension.x2 = v.x;
        if (v.y < r.extension.y2) r.extension.y2 = v.y;
        if (v.y > r.extension.y1) r.extension.y1 = v.y;
    }
    return true;
}

// ---- Texts --------------------------------------------------------------------------------------------

DString TPolilineaCoords::Nombre_Multilinea() const {
    DString t(Nombre().c_str());
    t.SetCodepage(static_cast<const DString&>(Nombre()).GetCodepage());
    t.Sustituye("| |", "|");
    t.Sustituye("|", "\r\n");
    return t;
}

void TPolilineaCoords::Hint_Elemento(THintElementoParams& params) {
    DString texto = Nombre_Multilinea();
    const double alt = Altitud();
    // A line without elevation (no style elevation, no point) shows its bare name.
    if (std::fabs(alt) > 0.01 && alt > TEstiloPolilinea::kSinElevacion) {
        if (!texto.IsEmpty()) texto << "\r\n";
        if (texto.c_str()[0] != '\0') texto << "  ";
        const double v = Unidades().Convierte_a_Usuario(alt, MAG_ALTURA);
        texto << int(v) << " " << Unidades().Nombre_Unidad_Mag(MAG_ALTURA);
    }
    params.texto = texto;
}

void TPolilineaCoords::Nom__Elemento(DString& texto) const {
    texto = DString(Nombre().c_str());
    texto.SetCodepage(static_cast<const DString&>(Nombre()).GetCodepage());
    const char* barra = std::strchr(texto.c_str(), '|');
    if (barra) texto = DString(std::string(texto.c_str(), size_t(barra - texto.c_str())).c_str());
    IdiomaGPS().Sustituye_Id_Idioma(texto);
}

double TPolilineaCoords::Altitud() const {
    if (estilo && estilo->elevacion > kElevacionPuesta) return estilo->elevacion;
    if (!puntos.empty()) return puntos[0].altitude;
    return TEstiloPolilinea::kSinElevacion;
}

bool TPolilineaCoords::Valida(DString& mensaje) {
    for (size_t i = 0; i < puntos.size() && i < size_t(kPuntosValidados); ++i) {
        if (!puntos[i].Rellenado()) {
            mensaje = "Error in Coordinates";
            return false;
        }
    }
    return puntos.size() >= 3;
}

// ---- Changes ------------------------------------------------------------------------------------------

void TPolilineaCoords::ApoyaSuelo(TAltServer* servidor, int* nivel) {
    if (nivel && *nivel != -1) *nivel = 0;
    if (servidor == nullptr) return;
    for (TPuntoCoord& p : puntos) {
        int local = nivel ? *nivel : 0;
        servidor->GetAltitude(p, local);
        if (nivel && local > *nivel) *nivel = local;
    }
}

void TPolilineaCoords::Cambia_Datums_Todo(int desde, int hasta) {
    for (TPuntoCoord& p : puntos)
        p.Cambia_Sistema(desde, hasta);
    Borra_Planos();
    Calcula_Rect();
}

void TPolilineaCoords::Vacia() {
    std::vector<TPuntoCoord>().swap(puntos);
    Borra_Planos();
    proyeccion_plana = 0;
    proyeccion_fallida = 0;
}

void TPolilineaCoords::TeModifique(TeModifiqueParam param) {
    Borra_Planos();
    orientacion = 0;
    Calcula_Rect();
    if (partes && partes->Count() > 0) Calcula_Partes();
    if (TElementoGPS* padre = GetPadre()) {
        if (padre->SaveElement(this)) return;
    }
    TElementoGPS::TeModifique(param);
}

unsigned TPolilineaCoords::MemoriaUsada() {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    size_t n = sizeof(*this);
    n += puntos.capacity() * sizeof(TPuntoCoord);
    n += planos.capacity() * sizeof(vector2Df);
    if (distancias) n += distancias->capacity() * sizeof(float);
    return unsigned(n);
}

// ---- Stream -------------------------------------------------------------------------------------------

bool TPolilineaCoords::Lee_Stream(TFicheroZVK& f, bool geografico) {
    int32_t k = 0, n = 0;
    if (!LeeEntero(f, k) || !LeeEntero(f, n) || n < 0) return false;
    const bool extra = tipo_origen == kOrigenConPalabra && f.version >= kVersionPalabraExtra;
    const int64_t por_punto = (geografico ? kBytesPuntoGeografico : kBytesPuntoUTM) + (extra ? 4 : 0);
    // The count is bounded by the bytes really left before anything is reserved.
    // The memory file answers its size through the virtual FileSize only.
    int64_t total = f.FileSize64();
    if (total <= 0) total = f.FileSize();
    const int64_t quedan = total - f.PosActual64();
    if (quedan < 0 || int64_t(n) * por_punto > quedan) return false;
    std::vector<TPuntoCoord> leidos;
    leidos.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        TPuntoCoord p;
        if (!p.Lee_Binario(f, geografico) || !p.Rellenado()) return false;
        int32_t ignorada = 0;
        if (extra && !LeeEntero(f, ignorada)) return false;
        leidos.push_back(p);
    }
    tipo = int8_t(k & 0xFF);
    puntos.swap(leidos);
    Borra_Planos();
    proyeccion_fallida = 0;
    Calcula_Rect();
    return true;
}

bool TPolilineaCoords::Graba_Stream(TFicheroZVK& f, bool geografico) const {
    const bool extra = tipo_origen == kOrigenConPalabra && f.version >= kVersionPalabraExtra;
    if (!GrabaEntero(f, int32_t(tipo)) || !GrabaEntero(f, int32_t(puntos.size()))) return false;
    for (const TPuntoCoord& p : puntos) {
        if (!p.Graba_Binario(f, geografico)) return false;
        if (extra && !GrabaEntero(f, 0)) return false;
    }
    return true;
}
