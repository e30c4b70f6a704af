// Track point values, copies, data fields and the TRK point lines; the IGC extension columns and the
// point-averaging accumulator.
//
// TRK "T" line, words separated by blanks (counted from 1):
//   1 "T" | 2-4 position (zone, then the two coordinates) | 5 date dd-mmm-yy | 6 time hh:mm:ss.mmm
//   7 "s" linked / "N" break | 8 altitude ("-9999" unknown) | 9-12 "0" | 13 "-1000" | 14 "-1"
//   15 satellites | 16 "-1" | 17 heading in degrees ("-1" unknown)
// TRK "t" line: "t " colour|name|width|line type|width in metres|visible (empty words kept), followed by
// the segment's attachments as "A" lines; a point with a mark follows its "T" line with the mark's
// attachments as "a" lines, the first one a kind-3 record holding the mark's symbol (path) and name (text).
#include "tracks/track_point.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <algorithm>

#include "base/program_language.h"
#include "base/word_list.h"
#include "base/file_name.h"
#include "geodesy/units.h"
#include "model/elements/attachments.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "platform/program_dir.h"

namespace {

// Fixed words of the T line between the altitude and the satellites, and after them.
constexpr const char* kRellenoTRK = " 0 0 0 0 -1000 -1 ";
// The blanks at both ends belong to the format: they part these words from the numbers written
// before and after them.
constexpr const char* kRellenoTRK2 = " -1 ";
// The icon index of a point whose mark has no attachments.
constexpr int kIconoBalizaSinAdjuntos = 19;
// The language text (section "Balizas") a point without a mark shows as its icon.
constexpr int kTextoSinIcono = 26;

// Column spans longer than this are not read from a B record.
constexpr int kMaxColumnasIGC = 60;
// The vertical-speed magnitude: written in tenths with a sign.
constexpr int kMagnitudVario = 4;

// Degrees of a heading value into 2-degree units (0-179), whatever the turn count.
uint8_t Rumbo_A_Unidades(double grados) {
    // Tested first, because a NaN or infinite value cannot be converted to int.
    if (!std::isfinite(grados)) return kRumboDesconocido;
    // fmod keeps the sign, so negative headings are lifted by a full turn: -90 becomes 270 and
    // then unit 135, while 725 becomes 5 and then unit 2. A tiny negative value can round up to
    // exactly 360 here, giving unit 180, which is why the result is capped at 179.
    double g = std::fmod(grados, 360.0);
    if (g < 0) g += 360.0;
    int u = int(g * 0.5);
    return uint8_t(u > 179 ? 179 : u);
}

} // namespace

// ---- TDatosTramoTrack ----

TDatosTramoTrack::~TDatosTramoTrack() = default;

// An estimate rather than an exact size: the name's length, fixed amounts for the block and for
// its extension when present, and whatever the attachment container reports.
unsigned TDatosTramoTrack::MemoriaUsada() const {
    unsigned m = unsigned(nombre.strlen()) + 36;
    if (extension) m += 56;
    if (contenedor) m += contenedor->MemoriaUsada();
    return m;
}

// Copies the drawing style only. The attachment container and the extension of the target stay as
// they were, so copying a point does not carry its segment's attachments along.
void TDatosTramoTrack::Copia_Estilo(const TDatosTramoTrack& o) {
    color = o.color;
    nombre = o.nombre;
    ancho = o.ancho;
    ancho_metros = o.ancho_metros;
    tipo_linea = o.tipo_linea;
    visible = o.visible;
}

// Guarda_TRK_Tramo writes no "t" line for a segment that passes this test. A container counts as a
// difference even when it is empty, so containers made for nothing have to be dropped again, as
// Lee_Linea_Adjunto does.
bool TDatosTramoTrack::Es_Defecto() const {
    return color == -1 && nombre.strlen() == 0 && ancho < 1 && ancho_metros <= 0.0f && tipo_linea < 0 && !contenedor &&
           visible == 1;
}

// ---- TPuntVol ----

TPuntVol::TPuntVol(TPuntVol&& o) noexcept {
    *this = std::move(o);
}

// The mark is not left to the unique_ptr alone: Elimina_Baliza first has the parent drop its
// references to it.
TPuntVol::~TPuntVol() {
    Elimina_Baliza();
}

// A deep copy: the segment data and the mark are duplicated, never shared, since each point owns
// its own. Of the segment data only the style is taken.
TPuntVol& TPuntVol::operator=(const TPuntVol& o) {
    if (this == &o) return *this;
    punto = o.punto;
    tiempo = o.tiempo;
    palabras[0] = o.palabras[0];
    palabras[1] = o.palabras[1];
    x = o.x;
    y = o.y;
    color = o.color;
    flags = o.flags;
    satelites = o.satelites;
    rumbo = o.rumbo;
    distancia = o.distancia;
    valor_auxiliar = o.valor_auxiliar;
    if (o.tramo)
        Crea_Datos_Tramo()->Copia_Estilo(*o.tramo);
    else
        tramo.reset();
    // Crea_Baliza returns a mark that is already here, so that one is overwritten in place and
    // keeps its own parent and address; the parent passed in matters only for a new mark.
    if (o.baliza) {
        // A copy within a track: the new mark has the same parent as the one it copies.
        Crea_Baliza(o.baliza->GetPadre());
        baliza->tipo_bandera = o.baliza->tipo_bandera;
        baliza->Copia(*o.baliza);
    } else {
        Elimina_Baliza();
    }
    return *this;
}

// Ownership of the segment data and the mark changes hands without cloning, so the mark keeps its
// address and pointers held in the track's list of marks stay valid. The indices in that list are
// not touched here. Being noexcept, it lets std::vector move points instead of copying them when
// it grows.
TPuntVol& TPuntVol::operator=(TPuntVol&& o) noexcept {
    if (this == &o) return *this;
    punto = o.punto;
    flags = o.flags;
    satelites = o.satelites;
    rumbo = o.rumbo;
    reserva = o.reserva;
    tiempo = o.tiempo;
    palabras[0] = o.palabras[0];
    palabras[1] = o.palabras[1];
    x = o.x;
    y = o.y;
    color = o.color;
    tramo = std::move(o.tramo);
    distancia = o.distancia;
    valor_auxiliar = o.valor_auxiliar;
    // The old mark must leave its parent's list before the pointer is overwritten; a plain move
    // assignment would free it while the parent still pointed at it.
    Elimina_Baliza();
    baliza = std::move(o.baliza);
    return *this;
}

// Resets the plain values only; the segment data and the mark stay. All flag bits start set, and a
// negative distance means not known, which Retorna_Val_Campo reports as not valid.
void TPuntVol::Inicializa() {
    punto = TPuntoCoord();
    punto.altitude = kAltitudNula;
    flags = 0xFF;
    satelites = -1;
    rumbo = kRumboDesconocido;
    tiempo = 0.0;
    palabras[0] = palabras[1] = 0;
    x = y = 0.0f;
    color = 0;
    distancia = -1.0f;
    valor_auxiliar = -1.0f;
}

unsigned TPuntVol::MemoriaUsada() const {
    unsigned m = sizeof(TPuntVol);
    if (baliza) m += baliza->MemoriaUsada();
    if (tramo) m += tramo->MemoriaUsada();
    return m;
}

// Creates the block on first use and returns the same one afterwards. The point keeps ownership.
TDatosTramoTrack* TPuntVol::Crea_Datos_Tramo() {
    if (!tramo) tramo = std::make_unique<TDatosTramoTrack>();
    return tramo.get();
}

// A mark counts only when it has an attachment container; a bare mark does not make this true.
bool TPuntVol::Datos_Extra() const {
    return tramo != nullptr || Contenedor_Baliza() != nullptr;
}

// The mark holds its own copy of the position, so both are written together or the mark would stay
// behind when the point is dragged. The fields x and y keep their old values here.
void TPuntVol::Asigna_Posicion(const TPuntoCoord& p) {
    punto.lon = p.lon;
    punto.lat = p.lat;
    punto.altitude = p.altitude;
    if (baliza) {
        baliza->punto.lon = p.lon;
        baliza->punto.lat = p.lat;
        baliza->punto.altitude = p.altitude;
    }
}

// ---- The mark ----

TRkBaliza* TPuntVol::Crea_Baliza(TElementoGPS* padre) {
    // With a mark already present nothing changes and padre is ignored. A new mark starts with the
    // point's position and time, so it is usable before any content is copied into it.
    if (!baliza) {
        baliza = std::make_unique<TRkBaliza>(padre);
        baliza->CreateContenedor(baliza.get());
        baliza->punto.altitude = punto.altitude;
        baliza->punto.lon = punto.lon;
        baliza->punto.lat = punto.lat;
        baliza->tiempo = tiempo;
    }
    return baliza.get();
}

void TPuntVol::Elimina_Baliza() {
    if (!baliza) return;
    // The parent is told while the mark is still alive: TTrack::Saca_Hijo_Destr asks the object
    // for its type and then erases the entries that hold its address.
    if (TElementoGPS* padre = baliza->GetPadre(); padre != nullptr) padre->Saca_Hijo_Destr(baliza.get());
    baliza.reset();
}

// Lets go of the mark without freeing it, and only when the element given is this very mark;
// otherwise it returns false and nothing changes.
bool TPuntVol::Olvida_Baliza(const TElementoGPS* elemento) {
    if (!baliza || elemento != baliza.get()) return false;
    // Its parent has taken it out and owns it now.
    (void)baliza.release();
    return true;
}

// Does nothing when the other point already has a mark, because overwriting that one would free it
// behind its parent's back. The mark still carries the old point's position and time afterwards,
// and the track's list the old index; TTrack::Desplaza_a corrects all three after the call.
void TPuntVol::Pasa_Baliza(TPuntVol& otro) {
    if (&otro == this || otro.baliza) return;
    otro.baliza = std::move(baliza);
}

// Takes the content of the source but not its place: a waypoint attached from eight metres away
// ends up exactly on the point. An existing mark is reused, and copying a mark onto itself stops
// before anything is changed.
void TPuntVol::Copia_Baliza(const TBaliza& fuente, TElementoGPS* padre) {
    TRkBaliza* b = Crea_Baliza(padre);
    if (b == &fuente) return;
    b->Copia(fuente);
    b->punto.lon = punto.lon;
    b->punto.lat = punto.lat;
    b->punto.altitude = punto.altitude;
}

// Null stands for two cases, no mark at all and a mark without a container, so callers that need
// to tell them apart must look at the mark itself.
TContenedor* TPuntVol::Contenedor_Baliza() const {
    return baliza ? baliza->GetContenedor(0) : nullptr;
}

TDibIG* TPuntVol::Icono_Baliza(int& indice, TStringNomFitx& fichero) const {
    if (TContenedor* c = Contenedor_Baliza()) return c->GetIcon(indice, fichero);
    indice = kIconoBalizaSinAdjuntos;
    fichero.Vacia();
    return nullptr;
}

// Null texts count as empty. Clearing both on a mark without attachments removes the mark, since
// nothing is left for it to hold; a mark with attachments stays and only loses its symbol and
// name.
void TPuntVol::Pon_Simbolo_Nombre(const char* simbolo, const char* nombre, TElementoGPS* padre) {
    const char* s = simbolo != nullptr ? simbolo : "";
    const char* n = nombre != nullptr ? nombre : "";
    if (s[0] == 0 && n[0] == 0 && baliza) {
        const TContenedor* c = Contenedor_Baliza();
        if (c == nullptr || c->Count() == 0) {
            Elimina_Baliza();
            return;
        }
    }
    TRkBaliza* b = Crea_Baliza(padre);
    b->SetSimbolo(s);
    b->SetSubString(TBaliza::kNombre, n);
    // The icon is looked up again from the new symbol when the mark is next drawn.
    b->icono = nullptr;
    b->PonBit(TBaliza::kAtrIconoFallido, false);
}

// Builds the full path from its parts: folder "flags" and symbol "red" give
// "symbols/flags/red.bmp" below the program data directory. Without a symbol the path stays empty,
// which Pon_Simbolo_Nombre takes as no symbol.
void TPuntVol::Pon_Simbolo_Carpeta(const char* carpeta, const char* simbolo, const char* nombre, TElementoGPS* padre) {
    std::string path;
    if (simbolo != nullptr && simbolo[0] != 0) {
        path = orvan_platform::Program_Data_Dir();
        if (!path.empty() && path.back() != '/') path += '/';
        path += "symbols/";
        if (carpeta != nullptr && carpeta[0] != 0) {
            path += carpeta;
            // Either kind of slash at the end of the folder is accepted, so no second one is
            // added.
            if (path.back() != '/' && path.back() != '\\') path += '/';
        }
        path += simbolo;
        path += ".bmp";
    }
    Pon_Simbolo_Nombre(path.c_str(), nombre, padre);
}

// Packs symbol and name into an attachment record for saving; Simbolo_De_Adjuntos does the reverse
// after reading. Without a mark both texts are empty.
void TPuntVol::Registro_Simbolo(TFitxCont& registro) const {
    registro.tipo = ADJ_ICONO;
    registro.SetNombre(TStringNomFitx(baliza ? baliza->GetSubString(TBaliza::kSimbolo).c_str() : ""));
    registro.texto = baliza ? baliza->GetSubString(TBaliza::kNombre) : DString();
}

// Moves the first icon record out of the container into the mark's own symbol and name. Left
// there, it would show up as an ordinary attachment and be written beside the symbol record that
// Guarda_TRK_Baliza adds on each save.
bool TPuntVol::Simbolo_De_Adjuntos() {
    TContenedor* c = Contenedor_Baliza();
    if (c == nullptr) return false;
    for (int i = 0; i < c->Count(); ++i) {
        TFitxCont* a = (*c)[i];
        if (a->tipo != ADJ_ICONO) continue;
        baliza->SetSimbolo(a->Nombre().c_str());
        baliza->SetSubString(TBaliza::kNombre, a->texto.c_str());
        baliza->icono = nullptr;
        // Taken out of the container before it is freed, and only after its texts have been read.
        // The loop may change the container because it returns straight away.
        c->Saca_Hijo(a);
        delete a;
        return true;
    }
    return false;
}

// Reads one attachment line, for the segment or for the mark. A segment line is refused unless the
// segment data exist, so Lee_TRK_Tramo has to run on the "t" line first.
bool TPuntVol::Lee_Linea_Adjunto(const char* linea, TElementoGPS* padre, bool de_tramo) {
    if (de_tramo) {
        if (!tramo) return false;
        const bool nuevo = !tramo->contenedor;
        if (nuevo) tramo->contenedor = std::make_unique<TContenedor>(padre);
        const bool ok = tramo->contenedor->Lee_Linea_IGC(linea);
        // A container made for a line that failed is dropped; otherwise Es_Defecto would see it
        // and the segment would no longer count as default.
        if (!ok && nuevo) tramo->contenedor.reset();
        return ok;
    }
    // Lines after the first come this way. The symbol is not looked for again, as the writer puts
    // its record first.
    if (TContenedor* c = Contenedor_Baliza()) return c->Lee_Linea_IGC(linea);
    // A mark (or container) made for this line is kept only when the line holds an attachment.
    const bool nueva = !baliza;
    // The explicit CreateContenedor serves a mark that existed without a container; Crea_Baliza
    // gives one only to a mark it makes.
    Crea_Baliza(padre)->CreateContenedor(baliza.get());
    if (Contenedor_Baliza()->Lee_Linea_IGC(linea)) {
        Simbolo_De_Adjuntos();
        return true;
    }
    // Undoes just what this call added: a new mark goes altogether, an older one loses only the
    // container.
    if (nueva)
        Elimina_Baliza();
    else
        baliza->DeleteContenedor();
    return false;
}

TTempsUTC TPuntVol::Tiempo() const {
    TTempsUTC t;
    if (Tiempo_Valido()) t.SetSegs1970(tiempo);
    return t;
}

void TPuntVol::Tiempo(TTemps& t, bool /*local*/) const {
    // The local form is the same fields with a zero time-zone difference.
    t.Vacia();
    if (Tiempo_Valido()) t.SetSegs1970(tiempo);
}

// An empty time is stored as zero. The flag matters when saving: Guarda_TRK writes the time only
// if it is set and the time is valid.
void TPuntVol::Asigna_Tiempo(const TTemps& t) {
    tiempo = t.Es_Vacio() ? 0.0 : t.Segs1970();
    Pon_Flag(kPuntoTiempoMedido, true);
}

// Only clears the flag. A point moved back into range does not become valid again through this
// call.
void TPuntVol::Verifica_Rango() {
    if (!punto.En_Rango()) Pon_Flag(kPuntoValido, false);
}

// True does not mean that a value was found: a field not handled here also returns true, with
// empty text and zero. Fields about comment, icon, image and attachments are answered by the mark
// when there is one.
bool TPuntVol::Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) const {
    valor.texto = "";
    valor.valor = 0.0;
    switch (int(campo)) {
    case CAMPO_ALTITUD:
        valor.SetDouble(punto.altitude);
        valor.valido = punto.altitude >= kAltitudMinimaValida;
        return true;
    case CAMPO_COLOR_PUNTO:
        valor.SetDouble(double(color));
        return true;
    case CAMPO_SATELITES: {
        valor.SetDouble(satelites);
        if (satelites < 0) {
            valor.texto = "-";
        } else {
            DString t;
            t << int(satelites);
            valor.texto = t;
        }
        return true;
    }
    case CAMPO_DISTANCIA_RECORRIDA:
        valor.SetDouble(distancia);
        valor.valido = distancia >= 0.0f;
        return true;
    case CAMPO_COORDENADAS: {
        DString t;
        punto.Coord_a_String(t);
        valor.SetString(t.c_str());
        return true;
    }
    case CAMPO_ALTITUD_GPS:
    case CAMPO_ALTITUD_BAROMETRICA:
        // An altitude that is not known is given as the lowest valid one and marked not valid,
        // whereas CAMPO_ALTITUD above hands out the stored number as it is.
        if (punto.altitude < kAltitudMinimaValida) {
            valor.SetDouble(kAltitudMinimaValida);
            valor.valido = 0;
        } else {
            valor.SetDouble(punto.altitude);
            valor.valido = 1;
        }
        return true;
    case CAMPO_COMENTARIO:
    case CAMPO_ICONO_PUNTO:
    case CAMPO_IMAGEN_PUNTO:
    case CAMPO_ADJUNTOS:
        if (baliza) return baliza->Retorna_Val_Campo_Global2(campo, valor, params);
        if (int(campo) == CAMPO_ICONO_PUNTO) {
            // Without a mark the icon reads as "no icon".
            const char* t = IdiomaGPS().balizas.Texto(kTextoSinIcono);
            valor.SetString(t ? t : "");
        }
        return true;
    case CAMPO_MEMORIA: {
        const unsigned m = MemoriaUsada();
        valor.SetDouble(m);
        DString t;
        t << int(m);
        valor.texto = t;
        return true;
    }
    default:
        return true;
    }
}

// A date (or time of day) given to a date or time field: as text in any of the accepted forms, or as
// seconds since 1970 when no text comes. False when neither gives one; the point then keeps its time.
static bool LeeTiempoDeCampo(const char* t, const TValCampo& valor, bool fecha, TTemps& leida) {
    // Text takes precedence: when it is present but unreadable the number is not tried instead.
    if (t[0] != 0) {
        if (!fecha) return leida.Lee_Hora(t);
        return leida.Lee_Fecha_dd_mm_aaaa(t) || leida.Lee_Fecha_aaaa_mm_dd(t) || leida.Lee_Fecha_dd_mmm_aaaa(t);
    }
    // Written as a negated comparison so that NaN is refused too, along with values up to one
    // second, which Lee_TRK also treats as no time.
    if (!(valor.AsDouble() > 1.0)) return false;
    leida.SetSegs1970(valor.AsDouble());
    return true;
}

// A text passed separately replaces the one inside the value. Only the mark's fields can return
// false; an unreadable date leaves the point as it was and still returns true.
bool TPuntVol::Modifica_Campo(TEnumCampo campo, const TValCampo& valor, const char* texto) {
    const char* t = texto != nullptr ? texto : valor.texto.c_str();
    switch (int(campo)) {
    case CAMPO_FECHA_UTC:
    case CAMPO_FECHA:
    case CAMPO_HORA_UTC:
    case CAMPO_HORA: {
        // The date fields change the day and keep the time of day; the time fields the other way round.
        const bool fecha = int(campo) == CAMPO_FECHA_UTC || int(campo) == CAMPO_FECHA;
        TTemps leida;
        if (LeeTiempoDeCampo(t, valor, fecha, leida)) {
            // Starts from the present time so that the other half survives: giving 7 March to a
            // point at 5 March 10:20 results in 7 March 10:20.
            TTempsUTC actual = Tiempo();
            if (fecha)
                actual.Copia_Fecha(leida);
            else
                actual.Copia_Hora(leida);
            Asigna_Tiempo(actual);
        }
        return true;
    }
    case CAMPO_ENLACE_PUNTO:
        Pon_Flag(kPuntoEnlazado, (valor.AsInteger() & 1) != 0);
        return true;
    case CAMPO_ALTITUD:
    case CAMPO_ALTITUD_GPS:
    case CAMPO_ALTITUD_CAMBIO:
        punto.altitude = float(valor.AsDouble());
        return true;
    case CAMPO_SATELITES: {
        const double s = valor.AsDouble();
        // The count is kept in eight signed bits, so NaN and anything outside -128 to 127 become
        // -1, which is shown as "-".
        satelites = int8_t(std::isfinite(s) && s >= -128 && s <= 127 ? int(s) : -1);
        return true;
    }
    case CAMPO_RUMBO_PUNTO:
        rumbo = Rumbo_A_Unidades(valor.AsDouble());
        return true;
    case CAMPO_PUNTO_VALIDO:
        Pon_Flag(kPuntoValido, (valor.AsInteger() & 1) != 0);
        return true;
    case CAMPO_COMENTARIO:
    case CAMPO_ICONO_PUNTO:
    case CAMPO_IMAGEN_PUNTO:
    case CAMPO_ADJUNTOS: {
        // The mark's parent is whatever it had; a mark made here has none until the track adopts it.
        TRkBaliza* b = Crea_Baliza(nullptr);
        DString error;
        const bool ok = b->Modifica_Campo_Global2(campo, valor, error);
        // Removes a mark that the change left empty, including one made a few lines above. The
        // pointer b is dead after this, so the result was taken beforehand.
        if (b->Es_Vacio()) Elimina_Baliza();
        return ok;
    }
    default:
        return true;
    }
}

// Writes the "T" line without a line end; Guarda_TRK_Baliza starts with one for that reason.
// Headings go back to degrees by doubling, so 271 read from a file is stored as 135 and written as
// 270.
void TPuntVol::Guarda_TRK(DString& linea, int sistema) const {
    linea << "T  ";
    punto.Escribe_Con_Separador(linea, ' ', sistema);
    TTempsUTC t;
    if (Tiene_Flag(kPuntoTiempoMedido) && Tiempo_Valido()) t.SetSegs1970(tiempo);
    DString texto_tiempo;
    t.A_str_dd_mmm_aa__hora_mseg(texto_tiempo);
    linea << " " << texto_tiempo << (Tiene_Flag(kPuntoEnlazado) ? " s" : " N") << " ";
    if (punto.altitude < kAltitudMinimaValida)
        linea << "-9999";
    else
        linea << double(punto.altitude);
    linea << kRellenoTRK << int(satelites) << kRellenoTRK2;
    if (rumbo == kRumboDesconocido)
        linea << "-1";
    else
        linea << int(rumbo) * 2;
}

// The word indices here count from 0, one less than in the table at the top, so w[6] is word 7.
// Six words are required and the later ones are optional. Both failures return before the point is
// changed.
bool TPuntVol::Lee_TRK(const char* linea, int sistema) {
    DString copia(linea);
    TPalabrasStr w(copia, " \t\r\n");
    if (w.Numero() < 6) return false;
    TPuntoCoord p;
    if (!p.Lee_Palabras(w, 1, sistema)) return false;
    TTempsUTC t;
    const bool con_fecha = w[4].c_str()[0] != 0 && t.Lee_Fecha_dd_mmm_aaaa(w[4].c_str());
    TTemps hora;
    if (con_fecha && hora.Lee_Hora(w[5].c_str())) t.Copia_Hora(hora);
    punto.lon = p.lon;
    punto.lat = p.lat;
    tiempo = con_fecha && t.Es_Valido() ? t.Segs1970() : 0.0;
    if (tiempo <= 1.0) tiempo = 0.0;
    // Only an "N" breaks the line; a missing or different word leaves the point linked.
    Pon_Flag(kPuntoEnlazado, !(w.Numero() >= 7 && w[6].c_str()[0] == 'N'));
    if (w.Numero() >= 8) punto.altitude = float(w[7].atof());
    // Limited to the range of the field, so 300 is stored as 127.
    if (w.Numero() >= 15) satelites = int8_t(std::max(-128, std::min(127, int(w[14].atoi()))));
    if (w.Numero() >= 17) {
        // The sign is checked first because Rumbo_A_Unidades would wrap -1 to 359 degrees and
        // store unit 179 instead of unknown.
        const double g = w[16].atof();
        rumbo = g < 0 ? kRumboDesconocido : Rumbo_A_Unidades(g);
    }
    Pon_Flag(kPuntoValido, true);
    return true;
}

void TPuntVol::Guarda_TRK_Tramo(DString& linea, const char* fichero_escrito) const {
    if (!tramo || tramo->Es_Defecto()) return;
    // A line break inside the name would split the record in two, so each one becomes a blank in
    // this copy; the stored name is unchanged.
    std::string nombre(tramo->nombre.c_str());
    for (char& c : nombre)
        if (c == '\r' || c == '\n') c = ' ';
    linea << "t " << int(tramo->color) << "|" << nombre.c_str() << "|" << int(tramo->ancho) << "|"
          << int(tramo->tipo_linea) << "|" << double(tramo->ancho_metros) << "|" << int(tramo->visible != 0);
    if (tramo->contenedor && tramo->contenedor->Count() > 0) {
        linea << "\r\n";
        tramo->contenedor->Escribe_Lineas(linea, true, fichero_escrito);
    }
}

void TPuntVol::Guarda_TRK_Baliza(DString& linea, const char* fichero_escrito) const {
    if (!baliza || baliza->Es_Vacio()) return;
    // The symbol record is written first; a mark without a container writes it alone.
    TContenedor vacio(nullptr);
    TContenedor* c = Contenedor_Baliza();
    if (c == nullptr) c = &vacio;
    TFitxCont simbolo(c, nullptr);
    Registro_Simbolo(simbolo);
    linea << "\r\n";
    c->Escribe_Lineas(linea, false, fichero_escrito, &simbolo);
}

// Expects the text after the "t " prefix, as the colour is read from the first word. Empty words
// are kept so positions hold: in "255||3|-1|0|1" the name is empty and 3 is the width. Words
// missing at the end leave their fields as they were.
void TPuntVol::Lee_TRK_Tramo(const char* texto) {
    DString copia(texto);
    TPalabrasStr w(copia, "|\r\n", -1, true);
    TDatosTramoTrack* d = Crea_Datos_Tramo();
    const int n = w.Numero();
    if (n >= 1) d->color = w[0].atoi();
    if (n >= 2) d->nombre = w[1].c_str();
    if (n >= 3) d->ancho = int16_t(w[2].atoi());
    if (n >= 4) d->tipo_linea = int16_t(w[3].atoi());
    if (n >= 5) d->ancho_metros = float(w[4].atof());
    if (n >= 6) d->visible = w[5].atoi() != 0;
}

// ---- TCampoPuntVol ----

bool TCampoPuntVol::Lee_Entrada_I(const char* e) {
    // An entry has seven characters: "3638FXA" splits into first column 36, last column 38 and
    // code FXA. A pair that is not two digits gives -1. Nothing is stored until the columns have
    // passed the check.
    if (e == nullptr || std::strlen(e) < 7) return false;
    auto dos = [](const char* p) {
        if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
        return (p[0] - '0') * 10 + (p[1] - '0');
    };
    const int desde = dos(e), hasta = dos(e + 2);
    // An extension lies after the fixed part of the B record and ends where it starts or later: one
    // inside the fixed part would have the writer cut every B record short.
    if (desde < kPrimeraColumnaExtensionB || hasta < desde) return false;
    primera = desde;
    ultima = hasta;
    char codigo[4] = {e[4], e[5], e[6], 0};
    // The entry is accepted whatever the code turns out to be; the two value methods below skip a
    // column whose campo is negative.
    campo = Codigo_IGC_Campo(codigo);
    return true;
}

// The counterpart of Lee_Entrada_I. The substitute, when given, stands in for a field that has no
// code or only "XXX".
void TCampoPuntVol::Entrada_I(DString& texto, const char* sustituto) const {
    char cols[16];
    std::snprintf(cols, sizeof cols, "%02d%02d", primera, ultima);
    DString codigo;
    Campo_Codigo_IGC(TEnumCampo(campo), codigo);
    texto << cols;
    if ((codigo.strlen() == 0 || std::strcmp(codigo.c_str(), "XXX") == 0) && sustituto != nullptr)
        texto << sustituto;
    else
        texto << codigo;
}

// Columns count from 1 and include both ends, so 36 to 38 means three characters from offset 35.
// When it returns false, valor is untouched.
bool TCampoPuntVol::Valor_De_Registro(const char* registro, double& valor) const {
    if (campo < 0 || registro == nullptr || primera < 1 || ultima < primera) return false;
    const int largo = int(std::strlen(registro));
    if (largo < primera || largo < ultima || ultima - primera + 1 > kMaxColumnasIGC) return false;
    const std::string span(registro + primera - 1, size_t(ultima - primera + 1));
    char* fin = nullptr;
    const double v = std::strtod(span.c_str(), &fin);
    if (fin == span.c_str()) return false;
    const TEnumTipoMagnitudes mag = Magnitud_Campo(TEnumCampo(campo));
    TUnidades u;
    valor = u.Convierte(v, mag, u.Unidad_Standard_IGC(mag), u.Unidad_Internacional(mag));
    // The vertical speed is stored in tenths, so a converted 15 becomes 1.5.
    if (int(mag) == kMagnitudVario) valor *= 0.1;
    return true;
}

// Pads the record with blanks up to its last column, writes the number and cuts the record off
// there. Columns must therefore be written from left to right, or an earlier one would remove
// those already written after it.
void TCampoPuntVol::Valor_A_Registro(std::string& registro, double valor) const {
    if (campo < 0 || primera < 1 || ultima < primera || ultima - primera + 1 > kMaxColumnasIGC) return;
    const TEnumTipoMagnitudes mag = Magnitud_Campo(TEnumCampo(campo));
    TUnidades u;
    double v = valor;
    if (campo != CAMPO_DISTANCIA_RECORRIDA)
        v = u.Convierte(valor, mag, u.Unidad_Internacional(mag), u.Unidad_Standard_IGC(mag));
    if (!std::isfinite(v)) v = 0.0;
    const size_t ancho = size_t(ultima - primera + 1);
    // The integer, zero-padded to the span (one character less after the sign of the vario).
    std::string texto;
    size_t cifras = ancho;
    if (int(mag) == kMagnitudVario) {
        // The sign takes one column of the span: 1.5 after conversion becomes 15, and in four
        // columns it is written as "+015".
        v *= 10.0;
        texto = v >= 0 ? "+" : "-";
        cifras = ancho - 1;
    }
    // Just below the largest long long, so that the casts that follow cannot overflow.
    const double limite = 9.2e18;
    const long long entero = (long long)std::fabs(std::fmin(std::fabs(v), limite));
    std::string digitos = std::to_string(entero);
    if (int(mag) != kMagnitudVario && v < 0) digitos = std::to_string(-(long long)std::fmin(std::fabs(v), limite));
    // The zeros go between the sign and the digits: -7 in four columns becomes "-007".
    if (digitos.size() < cifras) {
        const bool negativo = !digitos.empty() && digitos[0] == '-';
        if (negativo) digitos.erase(0, 1);
        digitos.insert(0, cifras - digitos.size() - (negativo ? 1 : 0), '0');
        if (negativo) digitos.insert(0, 1, '-');
    }
    texto += digitos;
    if (registro.size() < size_t(ultima)) registro.resize(size_t(ultima), ' ');
    // Longer texts are cut to the span, so the neighbouring columns keep their characters.
    const size_t n = std::min(texto.size(), ancho);
    registro.replace(size_t(primera - 1), n, texto, 0, n);
    registro.resize(size_t(ultima));
}

// ---- TPuntVolPromedio ----

void TPuntVolPromedio::Reset() {
    nivel = 0;
    paso = 32;
    suma_tiempo = 0;
    lleno = 0;
    sin_altitud = 0;
    ultima_altitud = kAltitudNula;
    anyadidos = 0;
}

// A group is full at 32 units and each point adds paso, so level n averages 2 to the power n
// points: level 3 has a step of 4 and needs eight. The level can rise in mid-group but not fall.
void TPuntVolPromedio::Pon_Nivel(int nuevo) {
    if (nuevo < nivel || nuevo > 5) return;
    const int d = nuevo - nivel;
    // Keeps the weight of points already added: one point at level 1 is half a group, and after a
    // rise to level 2 its time counts twice beside two more points, before the final division by
    // four.
    suma_tiempo <<= d;
    if (int(punto.altitude) > -1000) punto.altitude = float(int64_t(punto.altitude) << d);
    nivel = nuevo;
    paso = 32 >> nuevo;
}

// Adds one point to the group and is ignored once the group is complete; Reset starts the next
// one. The first point also supplies what is not averaged, such as colour, flags and mark, after
// which the sums start at zero.
void TPuntVolPromedio::Anyade(const TPuntVol& p) {
    if (Completo()) return;
    if (anyadidos == 0) {
        TPuntVol::operator=(p);
        punto.lon = 0;
        punto.lat = 0;
        punto.altitude = 0.0f;
        suma_tiempo = 0;
    }
    const bool habia = anyadidos > 0;
    ++anyadidos;
    // Divided before adding, so the sum stays within the range of a coordinate and needs no final
    // step. At level 2 each of four points adds a quarter.
    punto.lon += p.punto.lon >> nivel;
    punto.lat += p.punto.lat >> nivel;
    suma_tiempo = int64_t(double(suma_tiempo) + p.tiempo);
    // Headings are not averaged: the latest non-zero one stands for the group.
    if (p.rumbo != 0) rumbo = p.rumbo;
    if (p.punto.altitude > kAltitudMinimaValida || !habia) {
        if (p.punto.altitude > kAltitudMinimaValida) {
            if (punto.altitude < kAltitudMinimaValida) punto.altitude = 0.0f;
            punto.altitude += p.punto.altitude;
            ultima_altitud = p.punto.altitude;
        } else {
            ++sin_altitud;
        }
    } else {
        ++sin_altitud;
    }
    lleno += paso;
    // The group is full, so the sums are replaced by averages in place. The time sum is an
    // integer, which leaves whole seconds.
    if (lleno >= 32) {
        tiempo = double(suma_tiempo >> nivel);
        float suma = punto.altitude;
        // Points without altitude are filled in with the last known one, or they would pull the
        // average down. At level 2 the altitudes 100, unknown, 104, unknown give 204 plus twice
        // 104, which is 412, and a quarter of that is 103.
        if (sin_altitud > 0 && ultima_altitud > kAltitudMinimaValida) {
            if (sin_altitud == anyadidos) suma = 0.0f;
            suma += float(sin_altitud) * ultima_altitud;
        }
        punto.altitude = float(int64_t(suma) >> nivel);
    }
}
