// The coordinate entry form (coordinate_entry_form.h).
//
// The form keeps three views of one point: the edited point (the caller's, in the program's datum), the
// working point (the same in the display datum) and the projected point (x, y and zone in the chosen
// system). Reads go edited -> working -> projected; an edit of any view is carried back to the edited
// point at once, so the caller's point is always what the page shows.

#include "model/forms/coordinate_entry_form.h"

#include <cmath>
#include <memory>

#include "base/program_language.h"
#include "geodesy/coord_text.h"
#include "geodesy/datums.h"
#include "geodesy/projection_list.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/data_set.h"
#include "model/fields/field_lists.h"
#include "model/dataset/geocode_place.h"
#include "settings/config.h"

// Shows one point as a set of fields and takes edits of each, turning between degrees, projected
// coordinates and a whole-text form. A single shared object holds the state: attaching a point
// loads the settings, builds the projection for the chosen system and then settles the display
// datum, in that order. Reading X or the whole text refreshes the projected values, and the Y,
// zone and hemisphere reads that follow use what it left. An edit changes either the projected
// values, which are then unprojected, or the working point directly, and both ways end in
// Guarda_Trabajo. System, datum and degree-format changes alter the view and leave the caller's
// point as it is.
TCoordsManager* TCoordsManager::athis_ = nullptr;

namespace {

// Typed degrees must name a place on the globe.
constexpr double kLatitudMaxima = 90.0;
constexpr double kLongitudMaxima = 180.0;

// A degree text with its hemisphere letter; a text without one is read as signed degrees of the
// component asked for ("-3.5" is 3.5 W for a longitude).
bool Lee_Componente(const DString& texto, bool latitud, double& grados, DString& error) {
    DString t = texto;
    t.Trim();
    // A text without a digit is refused before the degree reader sees it, and the error quotes the
    // text as typed, not the trimmed copy.
    if (t.strchrs(0, "0123456789") < 0) {
        error = "Wrong coordinate text: ";
        error << texto;
        return false;
    }
    // The upper-case copy serves to look for a hemisphere letter in either case; the text passed
    // on keeps its own case.
    DString mayusculas = t;
    mayusculas.A_Mayusculas();
    if (mayusculas.strchrs(0, "NSEW") < 0) {
        bool negativo = t.strlen() > 0 && t[0] == '-';
        // The sign is taken off and becomes a letter at the end: "-3.5" as a longitude turns into
        // "3.5W", "+41" as a latitude into "41N".
        if (negativo || (t.strlen() > 0 && t[0] == '+')) t.Elimina(0, 1);
        t << (latitud ? (negativo ? 'S' : 'N') : (negativo ? 'W' : 'E'));
    }
    bool es_latitud = latitud;
    return Lee_Grados_Texto(t.c_str(), es_latitud, grados, error);
}

} // namespace

// The pointer is cleared so that a later Muestra builds a new form instead of using the deleted
// one.
TCoordsManager::~TCoordsManager() {
    if (athis_ == this) athis_ = nullptr;
}

// Every caller gets the same object, so showing another point detaches the form from the one
// before.
TCoordsManager* TCoordsManager::Muestra(TPuntoCoord* punto, TElementoGPS* padre, bool editable, bool altitud) {
    if (!athis_) athis_ = new TCoordsManager;
    athis_->Inicializa(punto, editable, altitud);
    athis_->SetPadre(padre);
    return athis_;
}

TDatos_Orvandal* TCoordsManager::GetDatos() {
    return TDatos_Orvandal::Instancia();
}

void TCoordsManager::Inicializa(TPuntoCoord* nuevo, bool es_editable, bool altitud) {
    TConfig& config = Config();
    // The setting is compared with datum_inicial, not with datum_display: the user or the system's
    // preferred datum may have changed the latter, and comparing with it would throw the user's
    // choices away on each reload. A null point takes the full path.
    if (nuevo != nullptr && nuevo == punto && int(config.DatumDisplay) == datum_inicial) {
        Carga();
        return;
    }
    // The numbers are cleared but the zone text stays, because Construye_Proyeccion falls back on
    // it when the new point is unset.
    proyectado.x = proyectado.y = proyectado.z = 0.0;
    punto = nuevo;
    sistema = config.Sistema;
    datum_defecto = datum_inicial = datum_display = config.DatumDisplay;
    formato_grados = config.Modo_Grados_Min_Seg;
    SetNombre(IdiomaGPS().gps[kTextoNombre].c_str());
    editable = es_editable;
    muestra_altitud = altitud;
    texto_x.Vacia();
    texto_y.Vacia();
    // The projection comes first: Aplica_Datum_Sistema asks Entrada, which falls back on this
    // projection when the list has no entry for the system.
    Construye_Proyeccion();
    Aplica_Datum_Sistema();
}

// ---- Steps ----

void TCoordsManager::Carga() {
    trabajo = punto ? *punto : TPuntoCoord();
    if (trabajo.Rellenado()) trabajo.Cambia_Sistema(-1, datum_display);
}

bool TCoordsManager::Proyecta() {
    // A point the system cannot show (outside UTM, say) has no projected value rather than a stale one.
    proyectado_valido = trabajo.Rellenado() && proyeccion.Proyecta_Zona(trabajo, proyectado, datum_display);
    return proyectado_valido;
}

// A filled point decides its own zone. With no point, or an unset one, the zone text left from
// earlier use is applied, so typed X and Y have a zone to be read in.
void TCoordsManager::Construye_Proyeccion() {
    proyeccion.Crea_Por_Id(sistema);
    if (punto && punto->Rellenado())
        proyeccion.SetZona_Punto(*punto);
    else if (!proyectado.zona.IsEmpty())
        Zona_A_Proyeccion(0);
}

void TCoordsManager::Zona_A_Proyeccion(char banda) {
    // A zone text too short to read keeps the projection's zone number.
    char actual[2] = {0, 0};
    proyeccion.GetZona(actual);
    // The zone travels as two raw bytes, the number itself and then the band letter: zone 30 band
    // T is {30, 'T'}, not the digits "30". Starting from the projection's present zone gives
    // Lee_Zona_UTM values to keep.
    TZonaUTM z{uint8_t(actual[0]), actual[1]};
    Lee_Zona_UTM(z, proyectado.zona.c_str());
    // A band given by the caller wins over the one in the zone text; 0 means none is given.
    if (banda != 0) z.banda = banda;
    const char zona[2] = {char(z.numero), z.banda};
    proyeccion.SetZona(zona);
}

// A system's preferred datum replaces the display datum but not datum_defecto, so the user's datum
// returns with the next system that has no preference. With datum_defecto 5, a system preferring 0
// shows datum 0, and a following one with -1 shows 5 again.
void TCoordsManager::Aplica_Datum_Sistema() {
    const TProyeccionVirtual* entrada = Entrada();
    datum_display = (entrada && entrada->datum_preferido >= 0) ? entrada->datum_preferido : datum_defecto;
    Carga();
}

// Carries the projected values back to the working and edited points. On failure both points stay
// as they were, while the typed numbers remain in proyectado.
bool TCoordsManager::Desproyecta() {
    TPuntoCoord p;
    if (!proyeccion.Desproyecta_Zona(proyectado, p, datum_display)) return false;
    // The point just made knows nothing of the altitude, which would be lost without this copy.
    p.altitude = trabajo.altitude;
    trabajo = p;
    Guarda_Trabajo();
    return true;
}

// Without an attached point the edit lives in the working point alone. The whole point is copied,
// altitude included, and then converted from the display datum; an unset point skips the
// conversion.
void TCoordsManager::Guarda_Trabajo() {
    if (!punto) return;
    *punto = trabajo;
    if (punto->Rellenado()) punto->Cambia_Sistema(datum_display, -1);
}

// The result can still be null when neither the list nor the projection has an entry, so callers
// test it.
const TProyeccionVirtual* TCoordsManager::Entrada() const {
    const TProyeccionVirtual* e = Proyecciones_Lista().Busca_Id(sistema);
    return e ? e : proyeccion.Get();
}

// The search runs at each call: once when the fields are listed, to decide whether the address
// appears, and again when its value is read. The element returned is owned here and freed on
// leaving; a null or a result of another type gives an empty text.
bool TCoordsManager::Direccion(DString& texto) const {
    texto.Vacia();
    TDatos_Orvandal* datos = GetDatos();
    if (!datos || !punto || !punto->Rellenado()) return false;
    std::unique_ptr<TElementoGPS> resultado(datos->Coords_a_Geocode(*punto));
    if (const auto* lugar = dynamic_cast<const TGeoCodeBase*>(resultado.get())) lugar->A_StrTot(texto, false, ", ");
    return !texto.IsEmpty();
}

// ---- Names ----

void TCoordsManager::NombreFormato(int formato, DString& texto) {
    texto.Vacia();
    switch (formato) {
    case kGradosDecimales:
        texto = "dd.dddddd";
        break;
    case kGradosMinutos:
        texto << "dd" << IdiomaGPS().gps[97].c_str() << " mm.mmm'";
        break;
    case kGradosMinutosSegundos:
        texto << "dd" << IdiomaGPS().gps[97].c_str() << " mm'ss.s";
        break;
    case kGradosGrads:
        texto = "gr, France Decimal Degrees";
        break;
    default:
        break;
    }
}

void TCoordsManager::NombreHemisferio(bool norte, DString& texto) {
    texto.Vacia();
    texto << (norte ? "N (" : "S (") << IdiomaGPS().gps[norte ? 130 : 131].c_str() << ")";
}

// ---- Element operations ----

bool TCoordsManager::Incre_Extremos(TRectCoord& rect) {
    // The working point is written back first, so that the rectangle grows by the point as the
    // form shows it.
    Guarda_Trabajo();
    if (punto) rect.Incrementa(*punto, 0.0, true);
    return true;
}

void TCoordsManager::Obten_Campos_Props(TCampos& campos) {
    const TProyeccionVirtual* entrada = Entrada();
    const bool grados = sistema == kSistemaGrados;
    const bool un_texto = entrada && entrada->Usa_Texto();
    if (grados) {
        campos.Anyade(CAMPO_COORD_LATITUD);
        campos.Anyade(CAMPO_COORD_LONGITUD);
    }
    // A system written as one text shows that text in place of X and Y, and below it also drops
    // the zone and hemisphere fields.
    if (un_texto)
        campos.Anyade(CAMPO_COORD_TEXTO);
    else if (!grados) {
        campos.Anyade(CAMPO_COORD_X);
        campos.Anyade(CAMPO_COORD_Y);
    }
    // X or the text is listed ahead of the zone and hemisphere, which depend on the projection
    // made when the former is read.
    campos.Anyade(CAMPO_COORD_SISTEMA);
    campos.Anyade(CAMPO_COORD_DATUM);
    if (grados) campos.Anyade(CAMPO_COORD_FORMATO);
    if (entrada && !un_texto) {
        if (entrada->Tipo_Zona() != 0) campos.Anyade(CAMPO_COORD_ZONA);
        if (entrada->Tiene_Banda()) campos.Anyade(CAMPO_COORD_HEMISFERIO);
    }
    if (muestra_altitud) campos.Anyade(CAMPO_COORD_ALTITUD);
    DString direccion;
    if (Direccion(direccion)) campos.Anyade(CAMPO_COORD_DIRECCION);
}

bool TCoordsManager::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    switch (int(campo)) {
    case CAMPO_COORD_X:
    case CAMPO_COORD_Y: {
        const bool es_x = campo == CAMPO_COORD_X;
        // X projects and Y reuses the result, so X has to be read before Y after a change of
        // point, system or datum.
        if (es_x) Proyecta();
        // Without a projected value the field shows the last typed entry, so what the user wrote
        // does not vanish; Inicializa empties these texts.
        if (!proyectado_valido) {
            valor.SetString((es_x ? texto_x : texto_y).c_str());
            return true;
        }
        const double v = es_x ? proyectado.x : proyectado.y;
        valor.SetDouble(v);
        const int decimales = Config().Precision_Display;
        valor.texto.Vacia();
        // The value keeps its full precision and the text alone is rounded: 430123.6 reads
        // "430124" with precision 0 and "430123.60" with 2.
        if (decimales <= 0)
            valor.texto << static_cast<long long>(std::llround(v));
        else
            valor.texto.Dsprintf("%.*f", decimales, v);
        return true;
    }
    case CAMPO_COORD_SISTEMA: {
        valor.SetInteger(sistema);
        const TProyeccionVirtual* entrada = Entrada();
        valor.texto = entrada ? entrada->Nombre_Visible() : "";
        return true;
    }
    case CAMPO_COORD_DATUM:
        valor.SetInteger(datum_display);
        valor.texto = DatumExiste(datum_display) ? DatumPorIndice(datum_display).nombre.c_str() : "";
        return true;
    case CAMPO_COORD_ZONA:
        valor.SetString(proyectado_valido ? proyectado.zona.c_str() : "");
        return true;
    case CAMPO_COORD_HEMISFERIO:
        valor.SetInteger(proyectado.norte);
        NombreHemisferio(proyectado.norte != 0, valor.texto);
        return true;
    case CAMPO_COORD_LATITUD:
    case CAMPO_COORD_LONGITUD: {
        const bool latitud = campo == CAMPO_COORD_LATITUD;
        TPuntoReal r = trabajo.A_PuntoReal();
        valor.SetDouble(latitud ? r.y : r.x);
        // The number was set above from the real value; this clearing affects the text, which
        // shows zero degrees for a point out of range.
        if (!trabajo.En_Rango()) r.x = r.y = 0.0;
        valor.texto.Vacia();
        if (latitud)
            Latitud_a_String(r, valor.texto, formato_grados);
        else
            Longitud_a_String(r, valor.texto, formato_grados);
        return true;
    }
    case CAMPO_COORD_ALTITUD:
        valor.SetDouble(punto ? punto->altitude : kAltitudNula);
        Prepara_String_Campo(campo, valor, params);
        return true;
    case CAMPO_COORD_DIRECCION:
        Direccion(valor.texto);
        valor.tipo = TValCampo::kTexto;
        return true;
    case CAMPO_COORD_FORMATO:
        valor.SetInteger(formato_grados);
        NombreFormato(formato_grados, valor.texto);
        return true;
    case CAMPO_COORD_TEXTO:
        if (Proyecta()) {
            valor.SetInteger(0);
            valor.texto.Vacia();
            proyeccion.A_Texto(proyectado, valor.texto);
        } else
            valor.SetString(texto_x.c_str());
        return true;
    default:
        return false;
    }
}

int TCoordsManager::Campo_Global_Editable(TEnumCampo campo) const {
    return editable && campo != CAMPO_COORD_DIRECCION ? 1 : 0;
}

// Each refusal that sets an error returns before the form or the point has changed, so a rejected
// entry needs no undoing. A field not handled here returns false without an error text.
bool TCoordsManager::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    switch (int(campo)) {
    case CAMPO_COORD_X:
    case CAMPO_COORD_Y: {
        if (!std::isfinite(valor.valor)) {
            error = "The coordinate is not a number";
            return false;
        }
        DString& texto = campo == CAMPO_COORD_X ? texto_x : texto_y;
        (campo == CAMPO_COORD_X ? proyectado.x : proyectado.y) = valor.valor;
        // The entry is kept as text for the case where the pair cannot be unprojected and the read
        // has no projected value to show.
        texto.Vacia();
        texto << valor.valor;
        // Each coordinate is applied at once with the other's present value, so typing X and then
        // Y moves the point twice.
        Desproyecta();
        return true;
    }
    case CAMPO_COORD_SISTEMA: {
        const int nuevo = valor.AsInteger();
        // The id is tried on a scratch projection, so an unknown one leaves the current system and
        // projection working.
        TProyeccion prueba;
        if (!prueba.Crea_Por_Id(nuevo)) {
            error = "Unknown coordinate system";
            return false;
        }
        sistema = nuevo;
        Construye_Proyeccion();
        Aplica_Datum_Sistema();
        return true;
    }
    case CAMPO_COORD_DATUM: {
        const int datum = valor.AsInteger();
        if (!DatumExiste(datum)) {
            error = "Unknown datum";
            return false;
        }
        // The user's datum also overrides the system's preferred one until the system changes.
        // datum_inicial keeps its value, so showing the same point again does not undo the choice.
        datum_defecto = datum_display = datum;
        Carga();
        return true;
    }
    case CAMPO_COORD_ZONA:
        if (!valor.texto.IsEmpty())
            proyectado.zona = valor.texto;
        else {
            // The bound keeps the conversion to int below within range; a value that is not finite
            // has no zone number.
            if (!std::isfinite(valor.valor) || std::fabs(valor.valor) > 1000.0) {
                error = "Error in the UTM zone";
                return false;
            }
            proyectado.zona.Vacia();
            // The small addition stops truncation from losing a zone: 29.999999 becomes "30", not
            // "29". Two digits are written, so 5 gives "05".
            proyectado.zona.Dsprintf("%02d", int(valor.valor + 0.00001));
        }
        Desproyecta();
        Zona_A_Proyeccion(0);
        return true;
    case CAMPO_COORD_HEMISFERIO:
        proyectado.norte = valor.valor != 0.0 ? 1 : 0;
        // The hemisphere is passed on as a band letter, T lying north of the equator and G south
        // of it; the zone number stays.
        Zona_A_Proyeccion(proyectado.norte ? 'T' : 'G');
        Desproyecta();
        return true;
    case CAMPO_COORD_LATITUD:
    case CAMPO_COORD_LONGITUD: {
        const bool latitud = campo == CAMPO_COORD_LATITUD;
        double grados = valor.valor;
        // A text takes precedence over the number; the number counts when the text is empty.
        if (!valor.texto.IsEmpty() && !Lee_Componente(valor.texto, latitud, grados, error)) return false;
        const double limite = latitud ? kLatitudMaxima : kLongitudMaxima;
        // The limits themselves are accepted: latitude 90 passes, 90.5 does not. NaN needs its own
        // test because comparing it with the limit is false.
        if (!std::isfinite(grados) || std::fabs(grados) > limite) {
            error = latitud ? "Latitude out of range" : "Longitude out of range";
            return false;
        }
        // An unset point gets the other component 0 rather than the unset marker.
        if (!trabajo.Rellenado()) trabajo.De_Enteros(0, 0);
        (latitud ? trabajo.lat : trabajo.lon) = Grados_a_Unidades(grados);
        Guarda_Trabajo();
        return true;
    }
    case CAMPO_COORD_ALTITUD:
        if (!std::isfinite(valor.valor)) {
            error = "The altitude is not a number";
            return false;
        }
        // The altitude can be set on a point without coordinates, which then stays unset.
        trabajo.altitude = float(valor.valor);
        Guarda_Trabajo();
        return true;
    case CAMPO_COORD_FORMATO: {
        const int formato = valor.AsInteger();
        if (formato < kGradosDecimales || formato > kGradosConSigno) {
            error = "Unknown degree format";
            return false;
        }
        formato_grados = formato;
        // The format is also written to the settings and so becomes the start value for the next
        // point, unlike the system and datum chosen here.
        Config().Modo_Grados_Min_Seg = formato;
        return true;
    }
    case CAMPO_COORD_TEXTO: {
        // The text is read into a copy, so one that cannot be read leaves the projected values
        // untouched.
        TPuntoProyZona p = proyectado;
        if (proyeccion.De_Texto(valor.texto, p)) {
            proyectado = p;
            texto_x = valor.texto;
            Desproyecta();
        }
        return true;
    }
    default:
        return false;
    }
}

bool TCoordsManager::Get_Lista_Campo(IDCcoord* /*dc*/, TEnumCampo campo, VectorP<TValCampo>& lista) {
    DString texto;
    switch (int(campo)) {
    case CAMPO_COORD_SISTEMA: {
        const TListaProyecciones& sistemas = Proyecciones_Lista();
        // Each choice carries the system's id, not its position in the list, since the id is what
        // the edit expects back.
        for (int n = 0; n < sistemas.Numero(); ++n)
            if (sistemas.Pregunta_Entrada(n))
                lista.Inserta(new TValCampo(sistemas.GetId(n), sistemas.GetNombre(n), nullptr));
        return true;
    }
    case CAMPO_COORD_DATUM:
        Rellena_Lista_Datums(lista);
        return true;
    case CAMPO_COORD_HEMISFERIO:
        NombreHemisferio(true, texto);
        // The values 1 and 0 match proyectado.norte, which the hemisphere read returns and the
        // edit sets.
        lista.Inserta(new TValCampo(1, texto.c_str(), nullptr));
        NombreHemisferio(false, texto);
        lista.Inserta(new TValCampo(0, texto.c_str(), nullptr));
        return true;
    case CAMPO_COORD_FORMATO:
        for (int f = kGradosDecimales; f <= kGradosGrads; ++f) {
            NombreFormato(f, texto);
            lista.Inserta(new TValCampo(f, texto.c_str(), nullptr));
        }
        return true;
    default:
        return false;
    }
}

TEnumTipoMagnitudes TCoordsManager::Magnitud_Campo(TEnumCampo campo) const {
    if (campo == CAMPO_COORD_ZONA) {
        const TProyeccionVirtual* entrada = Entrada();
        // Other zone types, and a system without an entry, take the base class's magnitude.
        if (entrada && entrada->Tipo_Zona() == 2) return TEnumTipoMagnitudes(0);
    }
    return TElementoGPS::Magnitud_Campo(campo);
}
