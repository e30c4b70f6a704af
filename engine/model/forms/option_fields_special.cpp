// The special option fields (TCampoConfigRaro, option_fields.h): one kind number each, with its own
// source of values and choices: serial-port records, protocols and speeds, datums, projections,
// languages, time zones, icon and skin packs, fonts, field lists, logins and folder lists.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/time_zones.h"
#include "base/xml.h"
#include "geodesy/datums.h"
#include "geodesy/projection_list.h"
#include "model/elements/element.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/forms/option_fields.h"
#include "model/interfaces/option_services.h"
#include "model/forms/symbol_lists.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"

namespace {

// Magnitudes the kinds are registered with.
constexpr int kMagNumeroOptionFieldsSpecial = 20;
constexpr int kMagBooleanoOptionFieldsSpecial = 22;
constexpr int kMagCarpeta = 28;
constexpr int kMagFichero = 19;
constexpr int kMagTipoLetraOptionFieldsSpecial = 37;
constexpr int kMagIcono3D = 45;
constexpr int kMagIdioma = 50;
// The value of "Filtro_Categoria_Idioma3" that stands for the configured language.
constexpr int kIdiomaConfigurado = -2;
// Characters a default IGC name may not hold: the 22 ASCII ones and ª · ¿ ¡ ¨ in Latin-1.
constexpr const char kCaracteresIGC[] = "-+*!\"|\\#$%&/()=?'[]{}_\xAA\xB7\xBF\xA1\xA8";
// Length limits of the default IGC name.
constexpr size_t kMinimoIGC = 3;
constexpr size_t kMaximoIGC = 4;

DString TextoIdiomaOptionFieldsSpecial(const char* referencia) {
    DString t("{");
    t << referencia << "}";
    IdiomaGPS().Sustituye_Id_Idioma(t);
    return t;
}

// A language's name cut at the first "|", without "&".
DString NombreIdioma(int n) {
    // A name such as "&English|x" is cut to "&English" and then becomes "English".
    DString nombre(IdiomaGPS().Nombre_Idioma(n));
    const int barra = nombre.strchr('|');
    if (barra >= 0) nombre.Elimina(barra, nombre.strlen() - barra);
    nombre.Elimina_Caracter_Todos('&');
    return nombre;
}

// The folder list a parameter chooses.
TFolderListConfig& ListaCarpetas(int parametro) {
    // Only 2 and 7 have a list of their own; every other parameter, 0 included, falls to Maps2.
    switch (parametro) {
    case 2:
        return Config().Data;
    case 7:
        return Config().Fotos;
    default:
        return Config().Maps2;
    }
}

DString CarpetaCorta(const DString& carpeta) {
    // Works on a copy, so shortening a path for display leaves the entry of the list as it was.
    TStringNomFitx f(carpeta.c_str());
    TCarpetasConocidas::ReducePathMyDocs(f, false);
    return DString(f.c_str());
}

// Entry i of a folder list replaced (appended when beyond the end; removed when empty), then stored.
void PonCarpeta(TFolderListConfig& lista, int i, const DString& carpeta) {
    lista.Parse(false);
    std::vector<DString> carpetas;
    for (int k = 0; k < lista.Numero(); ++k)
        carpetas.push_back(lista.Carpeta(k));
    // An index beyond the end does not leave a gap: with two entries, setting entry 3 puts the
    // folder at position 2.
    if (i < int(carpetas.size()))
        carpetas[i] = carpeta;
    else
        carpetas.push_back(carpeta);
    lista.Vacia();
    // Empty entries are dropped while the list is rebuilt, so the later ones move up: clearing
    // entry 1 of A, B, C leaves A, C, and C is then entry 1.
    for (const DString& c : carpetas)
        if (!c.IsEmpty()) lista.Anyade(c);
    lista.Store();
}

// Whether a name ends in the extension, ASCII case ignored.
bool TerminaEn(const char* nombre, const char* extension) {
    const size_t l = std::strlen(nombre), n = std::strlen(extension);
    // A name that is nothing but the extension is refused too: ".zip" does not count as a file
    // ending in ".zip".
    if (l <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(nombre[l - n + i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

// The files with the extension in a folder, in listing order.
std::vector<std::string> Ficheros(const std::string& carpeta, const char* extension) {
    std::vector<std::string> nombres;
    orvan_platform::ListFolderFiles(carpeta.c_str(), [&](const char* nombre) {
        if (TerminaEn(nombre, extension)) nombres.emplace_back(nombre);
    });
    return nombres;
}

std::string CarpetaPrograma(const char* sub) {
    // The separator is added only when the program folder lacks it, so an empty sub gives the
    // folder itself, ending in "/".
    std::string c = TCarpetasConocidas::Ret_Path_Exe().c_str();
    if (!c.empty() && c.back() != '/') c += '/';
    return c + sub;
}

// The skins the program can load from its skins folder, as the skin chooser offers them: every pack
// ("*.qskin") and every folder holding a "skin.xml", a folder left out where a pack of its name stands for
// it, by name. The setting holds the pack's or folder's name; a user knows the skin by the title its
// "skin.xml" gives (the name when it gives none).
struct TSkinOpcion {
    std::string nombre;
    std::string titulo;
};

constexpr char kCarpetaSkins[] = "symbols/skins";
constexpr char kExtensionSkin[] = ".qskin";
constexpr char kDescripcionSkin[] = "skin.xml";
// The skin the program loads when the setting names none it finds.
constexpr char kSkinPorDefecto[] = "default";
// skin.xml is small; a larger one is not read for its title.
constexpr int64_t kMaxBytesDescripcionSkin = 1024 * 1024;

// Every failure falls back to the name: a description that is too large, one that cannot be parsed
// and one without a title. The caller therefore gets a usable text for any skin whose name is not
// empty.
std::string TituloSkin(const std::string& descripcion, const std::string& nombre) {
    if (orvan_platform::FileSizeOf(descripcion.c_str()) > kMaxBytesDescripcionSkin) return nombre;
    TParserXML parser;
    TItemXML raiz;
    DString error;
    if (!parser.Lee_Fichero(TStringNomFitx(descripcion.c_str()), raiz, &error)) return nombre;
    const TItemXML* skin = &raiz;
    // The title may sit on the element read as the root or on its first child. The child is tried
    // only when the root has no title, and only if there is a child.
    if (skin->Atributo("title").IsEmpty() && raiz.Numero_Items() > 0) skin = &raiz.Item(0);
    const std::string titulo = skin->Atributo("title").c_str();
    return titulo.empty() ? nombre : titulo;
}

// Reads the skins folder anew on each call. The position in the result is the number that GetValor
// and GetLista give a skin and that SetValor receives back, so these three methods depend on the
// same order.
std::vector<TSkinOpcion> Skins() {
    const std::string carpeta = CarpetaPrograma(kCarpetaSkins);
    std::vector<std::pair<std::string, bool>> entradas; // name, is a folder
    orvan_platform::ListFolder(carpeta.c_str(), [&](const char* nombre, bool carpetaSkin, int64_t) {
        const std::string n = nombre;
        if (n == "." || n == "..") return;
        // A folder qualifies only when it holds its description file; a plain file qualifies by
        // its extension alone.
        if (carpetaSkin ? orvan_platform::IsRegularFile((carpeta + "/" + n + "/" + kDescripcionSkin).c_str())
                        : TerminaEn(nombre, kExtensionSkin))
            entradas.emplace_back(n, carpetaSkin);
    });
    // Sorting by name makes the positions independent of the order in which the folder is listed.
    // Upper and lower case are told apart here, unlike in the duplicate test below.
    std::sort(entradas.begin(), entradas.end());
    auto minusculas = [](std::string t) {
        for (char& ch : t)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    };
    std::vector<TSkinOpcion> skins;
    for (const auto& [nombre, esCarpeta] : entradas) {
        // The folder "Night" is left out when "night.qskin" exists: both names are lowered, and
        // "night" plus the extension equals the pack's name. Only entries that are not folders are
        // compared. The name is captured as a copy called n because a structured binding cannot be
        // captured by plain reference before C++20.
        if (esCarpeta &&
            std::any_of(entradas.begin(), entradas.end(), [&, n = nombre](const std::pair<std::string, bool>& e) {
                return !e.second && minusculas(e.first) == minusculas(n) + kExtensionSkin;
            }))
            continue;
        // For a folder the path ends in "Night/skin.xml"; for a pack it ends in
        // "night.qskin!/skin.xml", where "!/" leads to the file inside the pack.
        const std::string descripcion = carpeta + "/" + nombre + (esCarpeta ? "/" : "!/") + kDescripcionSkin;
        skins.push_back({nombre, TituloSkin(descripcion, nombre)});
    }
    return skins;
}

// The text and position of the choice whose text is the setting's text.
void ValorFicheros(const std::vector<std::string>& nombres, const DString& texto, TValCampo& valor) {
    valor.texto = texto;
    // -1 stays when no file has the setting's text. The text itself is kept, so a setting whose
    // file is gone is still shown.
    valor.valor = -1;
    for (size_t i = 0; i < nombres.size(); ++i)
        if (texto.Strcmp(nombres[i].c_str()) == 0) valor.valor = double(i);
}

// The value is the position in the listing, the same numbering that ValorFicheros uses. Both must
// be given the same folder and extension, or the current value would point at another choice.
void ListaFicheros(const std::vector<std::string>& nombres, VectorP<TValCampo>& lista) {
    for (size_t i = 0; i < nombres.size(); ++i)
        lista.Inserta(new TValCampo(double(i), nombres[i].c_str(), nullptr));
}

// The datum choices shared by the datum kinds (a device slot's, the display's and the configured one).
bool ListaDatums(VectorP<TValCampo>& lista) {
    Rellena_Lista_Datums(lista);
    return lista.Count() > 0;
}

// The entries of a device list setting split at "," and ";", blanks dropped.
std::vector<DString> Dispositivos() {
    VectorS<DString> palabras;
    // "A;B,C" gives the three entries A, B and C. SetValor writes them back joined by ";" alone,
    // so a comma in the setting lasts only until the next change.
    Config().TrackLog_SyncDevices.d_str().Separa_En_Palabras_SinEspacios(",;", palabras);
    std::vector<DString> v;
    for (int i = 0; i < palabras.Count(); ++i)
        v.push_back(*palabras[i]);
    return v;
}

const char* ServicioLogin(int tipo) {
    switch (tipo) {
    case OPCION_LOGIN_DROPBOX:
        return "Dropbox";
    case OPCION_LOGIN_MYSARVIK:
        return "MySarvik";
    default:
        return "Zezave";
    }
}

// Returns null for any kind other than these three. GetValor and SetValor use the pointer without
// a test, so they call it only under the same three cases.
TstringConfig* ListaResumen(int tipo) {
    switch (tipo) {
    case OPCION_CAMPOS_RESUMEN_BALIZA:
        return &Config().Campos_Resumen_Waypoint;
    case OPCION_CAMPOS_RESUMEN_TRACK:
        return &Config().Campos_Resumen_Track_;
    case OPCION_CAMPOS_ALARMA_TRAMO:
        return &Config().Campos_Resumen_TrackLegChangeAlarm;
    default:
        return nullptr;
    }
}

// Returns the setting itself, so GetValor can read through it and SetValor can assign to it. A
// field without a case of its own gets the language filter.
TintConfig& FiltroCategoria(TEnumCampo campo) {
    switch (int(campo)) {
    case CAMPO_CATEGORIA_DIFICULTAD:
        return Config().Filtro_Categoria_Dificultad;
    case CAMPO_CATEGORIA_ACTIVIDAD:
        return Config().Filtro_Categoria_Actividad;
    case CAMPO_CATEGORIA_VALORACION:
        return Config().Filtro_Categoria_Rating;
    case CAMPO_CATEGORIA_CICLABILIDAD:
        return Config().Filtro_Categoria_Ciclability;
    case CAMPO_CATEGORIA_CIRCULAR:
        return Config().Filtro_Categoria_Circular;
    case CAMPO_CATEGORIA_TERRENO:
        return Config().Filtro_Categoria_Terreno;
    default:
        return Config().Filtro_Categoria_Idioma3;
    }
}

// Whether the protocol of a port record is in the protocol list, with its position.
int PosicionProtocolo(const TConfigPuerto& r) {
    TServiciosOpciones& s = ServiciosOpciones();
    // The port record keeps the protocol by name, not by position, so the position is searched for
    // on each call, ignoring case. The first match wins and -1 means that the name is not in the
    // list.
    for (int i = 0; i < s.Numero_Protocolos(); ++i)
        if (s.Nombre_Protocolo(i).Strcmpi(r.nombre_protocolo.c_str()) == 0) return i;
    return -1;
}

void NombreProyeccion(int id, TValCampo& valor) {
    // The id is set even when no projection has it; the text then stays as the caller left it,
    // which in GetValor is empty.
    valor.valor = id;
    const TProyeccionVirtual* p = Proyecciones_Lista().Busca_Id(id);
    if (p != nullptr) valor.texto = p->Nombre_Visible();
}

void ListaProyecciones(VectorP<TValCampo>& lista) {
    TListaProyecciones& l = Proyecciones_Lista();
    // The value of a choice is the projection's id, not its position, because the settings store
    // the id. Entries for which Pregunta_Entrada answers false are left out.
    for (int i = 0; i < l.Numero(); ++i)
        if (l.Pregunta_Entrada(i)) lista.Inserta(new TValCampo(l.GetId(i), l.GetNombre(i), nullptr));
}

// The switches of the options that hold no setting: shown, never stored.
constexpr int kCasillasSinAjuste[] = {OPCION_CASILLA_67, OPCION_CASILLA_69, OPCION_CASILLA_72, OPCION_CASILLA_73,
                                      OPCION_CASILLA_74, OPCION_CASILLA_75, OPCION_CASILLA_90, OPCION_CASILLA_105};

// These kinds are treated alike in three places: Magnitud_Tipo makes them switches, GetValor
// succeeds without reading anything, and SetValor refuses them through its default case.
bool EsCasillaSinAjuste(int tipo) {
    return std::find(std::begin(kCasillasSinAjuste), std::end(kCasillasSinAjuste), tipo) !=
           std::end(kCasillasSinAjuste);
}

} // namespace

bool Es_Tipo_Campo_Raro(int tipo) {
    return std::any_of(std::begin(kNombresTiposOpcion), std::end(kNombresTiposOpcion),
                       [tipo](const TNumeroNombrado& n) { return n.valor == tipo; });
}

int TCampoConfigRaro::Magnitud_Tipo(int tipo) {
    // The switches without a setting are tested first because they have no case below. A kind that
    // is in neither place is registered with magnitude 0.
    if (EsCasillaSinAjuste(tipo)) return kMagBooleanoOptionFieldsSpecial;
    switch (tipo) {
    case OPCION_IDIOMA:
        return kMagIdioma;
    case OPCION_ICONO_MOVIL:
    case OPCION_ICONO_MOVIL_ANIMADO:
        return kMagFichero;
    case OPCION_ALTURA_ELIPSOIDAL:
    case OPCION_HORARIO_VERANO:
    case OPCION_NAVEGACION_ESTATICA:
        return kMagBooleanoOptionFieldsSpecial;
    case OPCION_CARPETA_DATOS:
    case OPCION_CARPETA_1:
    case OPCION_CARPETA_2:
    case OPCION_CARPETA_3:
    case OPCION_CARPETA_4:
        return kMagCarpeta;
    case OPCION_TAMANYO_FUENTE:
    case OPCION_CAMPO_COLOREAR:
        return kMagNumeroOptionFieldsSpecial;
    case OPCION_FUENTE:
        return kMagTipoLetraOptionFieldsSpecial;
    case OPCION_ICONO_3D:
        return kMagIcono3D;
    default:
        return 0;
    }
}

TCampoConfigRaro::TCampoConfigRaro(int tipo, int parametro, const char* nombre, TEnumCampo id, TElementoGPS* visor)
    : TCampoConfigBase(visor), tipo(tipo), parametro(parametro) {
    if (tipo == OPCION_INFO_PUERTO_GPS) comanda = COMANDA_INFO_PUERTO_GPS;
    // A given id is used as it stands and nothing is registered. GetValor and SetValor rely on
    // this for the kinds that look at campo, such as the category filters, where the field decides
    // which setting is used.
    if (id != CAMPO_NINGUNO && id != 0) {
        campo = id;
        return;
    }
    DString clave("CnfR::");
    clave << tipo;
    if (parametro != 0) clave << parametro;
    campo = RegistraCampo(clave.c_str(), nombre, TEnumTipoMagnitudes(Magnitud_Tipo(tipo)), -1, -1, 1);
}

TEnumTipoMagnitudes TCampoConfigRaro::Magnitud() {
    return Magnitud_Campo(campo);
}

namespace {

// The default IGC name cleaned of the characters an IGC file name may not hold, at most four long and
// padded with "Y" to three; stored back when it changed.
void NormalizaNombreIGC() {
    std::string t = Config().Default_IGC_Name.d_str().c_str();
    std::string limpio;
    // strchr also finds the terminating zero of the list, hence the separate test for c == 0.
    for (char c : t)
        if (std::strchr(kCaracteresIGC, c) == nullptr || c == 0) limpio += c;
    // "A-B" is first cleaned to "AB", then padded to "ABYYYYY" and cut to "ABY". Five letters are
    // enough even for an empty name, which ends as "YYY". A long name goes the other way: "ABCDE"
    // becomes "ABCD".
    if (limpio.size() < kMinimoIGC) {
        limpio += "YYYYY";
        limpio.resize(kMinimoIGC);
    }
    if (limpio.size() > kMaximoIGC) limpio.resize(kMaximoIGC);
    // Assigned only on a difference, because this runs on each read of the option and a read
    // should normally leave the setting alone.
    if (limpio != t) Config().Default_IGC_Name = limpio.c_str();
}

// The value text of a field, to decide the fields shown after it.
bool TieneTexto(TCampoConfigBase* campo) {
    // The first field of a page has no previous one and counts as having no text. Otherwise the
    // previous field is read in full, with whatever its GetValor does along the way.
    if (campo == nullptr) return false;
    TValCampo v;
    return campo->GetValor(v, false) && !v.texto.IsEmpty();
}

} // namespace

bool TCampoConfigRaro::GetValor(TValCampo& valor, bool /*formato*/) {
    // The text is cleared for all kinds, but the number is not: kinds that have only a text, such
    // as the protocol or the time zone, leave valor.valor as the caller passed it.
    valor.texto.Vacia();
    TConfig& c = Config();
    switch (tipo) {
    case OPCION_INFO_PUERTO_GPS:
    case OPCION_SIN_VALOR:
    case OPCION_SIN_CAMBIO:
        return true;
    case OPCION_PUERTO: {
        // The port table is refreshed once in the life of this field. GetLista tests the same
        // flag, so whichever of the two runs first does the work and the other reuses the table.
        if (!lista_refrescada) {
            TTablaPuertosSerie::Refresca();
            lista_refrescada = true;
        }
        valor.texto = TTablaPuertosSerie::Texto_Puerto(c.GetComPort(parametro)->puerto);
        return true;
    }
    case OPCION_PROTOCOLO:
        valor.texto = c.GetComPort(parametro)->nombre_protocolo;
        return true;
    case OPCION_VELOCIDAD: {
        const TConfigPuerto& r = *c.GetComPort(parametro);
        VectorS<int> velocidades;
        int defecto = -1;
        const int p = PosicionProtocolo(r);
        if (p >= 0) ServiciosOpciones().Velocidades_Protocolo(p, velocidades, defecto);
        // The stored speed is shown only if the protocol offers it. With 9600 stored, speeds 4800
        // and 38400 and default 4800, the field shows 4800 while the record keeps 9600. With an
        // unknown protocol the list is empty and the default stays -1, so nothing is shown.
        bool esta = false;
        for (int i = 0; i < velocidades.Count(); ++i)
            esta = esta || *velocidades[i] == r.velocidad;
        const int v = esta ? r.velocidad : defecto;
        if (v > 0) {
            valor.valor = v;
            valor.texto << v;
        }
        return true;
    }
    case OPCION_DATUM_PUERTO: {
        const int d = c.GetComPort(parametro)->datum;
        // A datum number that does not exist leaves the text empty and the value untouched, unlike
        // the two kinds further down, which give the number in any case.
        if (DatumExiste(d)) {
            valor.valor = d;
            valor.texto = DatumPorIndice(d).nombre;
        }
        return true;
    }
    case OPCION_PROYECCION:
        NombreProyeccion(c.Sistema, valor);
        return true;
    case OPCION_DATUM_PANTALLA:
    case OPCION_DATUM: {
        const int d = tipo == OPCION_DATUM_PANTALLA ? int(c.DatumDisplay) : int(c.Datum);
        valor.valor = d;
        if (DatumExiste(d)) valor.texto = DatumPorIndice(d).nombre;
        return true;
    }
    case OPCION_IDIOMA:
        valor.valor = c.num_idioma;
        valor.texto = NombreIdioma(c.num_idioma);
        return true;
    case OPCION_VOCES:
        valor.texto = "Voces!!!";
        return true;
    case OPCION_ICONO_MOVIL:
    case OPCION_ICONO_MOVIL_ANIMADO: {
        TStringNomFitx f(tipo == OPCION_ICONO_MOVIL ? c.Nom_Bitmap_MovingMap3.c_str()
                                                    : c.Nom_Bitmap_MovingMapAnim3.c_str());
        // A bare name belongs to the program's own icons: "arrow" becomes
        // ".../symbols/movingmap.zip/arrow" and then, having no extension, gets "bmp" added. An
        // absolute path skips the first step but not the second, and an empty name skips both.
        if (f.strlen() > 0 && !f.Path_Absoluto()) {
            TStringNomFitx dentro(CarpetaPrograma("symbols/movingmap.zip/").c_str());
            dentro << f.c_str();
            f = dentro;
        }
        if (f.strlen() > 0 && *f.extension() == 0) f.Anyade_Ext_sinohay("bmp");
        valor.texto = f.c_str();
        return true;
    }
    case OPCION_ALTURA_ELIPSOIDAL:
        // The port's own flag is what is shown, not the general setting that SetValor changes
        // along with it.
        valor.valor = c.GetComPort(parametro)->flag ? 1 : 0;
        return true;
    case OPCION_ZONA_HORARIA: {
        TRegistroZonaHoraria r;
        if (Lee_Zona_Horaria(r)) valor.texto = r.nombre.c_str();
        return true;
    }
    case OPCION_HORARIO_VERANO:
        valor.valor = c.TimeZoneAutoSummer ? 1 : 0;
        return true;
    case OPCION_CARPETA_DATOS:
        c.Data.Parse(false);
        if (c.Data.Numero() > 0) valor.texto = CarpetaCorta(c.Data.Carpeta(0));
        return true;
    case OPCION_VALOR_VISOR: {
        // This value comes from the viewer, so without one there is nothing to read and the call
        // fails.
        if (visor == nullptr || !visor->Retorna_Val_Campo_Global1(campo, valor, false, true)) return false;
        // A negative battery value is replaced by a fixed text, while the number itself stays
        // negative.
        if (campo == CAMPO_BATERIA && valor.valor < 0) valor.texto = TextoIdiomaOptionFieldsSpecial("E245");
        return true;
    }
    case OPCION_NAVEGACION_ESTATICA:
        valor.valor = c.UseStaticNavigation_p;
        return true;
    case OPCION_TAMANYO_FUENTE:
        valor.valor = c.Fuente_Balizas.GetFontSize();
        return true;
    case OPCION_FUENTE: {
        // This kind carries two things at once: the text is the face name and the number is the
        // colour.
        const LOGFONTW lf = c.Fuente_Balizas.f();
        valor.texto = lf.lfFaceName;
        valor.valor = c.Color.AsInt();
        return true;
    }
    case OPCION_ICONOS_BALIZAS:
    case OPCION_ICONOS_RUMBO_TRACK: {
        TstringConfig& s = tipo == OPCION_ICONOS_BALIZAS ? c.IconosBalizas_Combo_2 : c.CouseTrackIcons_3;
        // GetLista builds its choices from the same folder and extension, so the position found
        // here matches the position in that list.
        ValorFicheros(Ficheros(CarpetaPrograma("symbols"), ".zip"), s.d_str(), valor);
        return true;
    }
    case OPCION_NOMBRE_IGC: {
        // The name is put in order before the example is built from it, so reading this option may
        // also change the stored setting.
        NormalizaNombreIGC();
        DString nombre;
        if (ServiciosOpciones().Nombre_IGC_Ejemplo(nombre)) valor.texto = nombre;
        return true;
    }
    case OPCION_COLORES_HIPSOMETRICOS:
        ValorFicheros(Ficheros(TCarpetasConocidas::Ret_Path_AppData().c_str(), ".hipcolrs"),
                      c.Hypsometric_Colors.d_str(), valor);
        return true;
    case OPCION_PROYECCION_PRINCIPAL:
        NombreProyeccion(c.PrimaryProjection.d_str().atoi(), valor);
        return true;
    case OPCION_ICONO_3D:
        valor.texto = c.Nom_3DIcon_MovingMap_Anim.d_str();
        return true;
    case OPCION_IDIOMA_CATEGORIAS: {
        // The special value is replaced by the configured language at the first read and the
        // result is stored. From then on the filter no longer follows a change of language.
        if (c.Filtro_Categoria_Idioma3 == kIdiomaConfigurado) c.Filtro_Categoria_Idioma3 = int(c.num_idioma);
        const int n = c.Filtro_Categoria_Idioma3;
        valor.valor = n;
        // -1 is no language but the extra choice that GetLista puts first, so it must be told
        // apart before asking for a language name.
        valor.texto = n == -1 ? TextoIdiomaOptionFieldsSpecial("I253") : NombreIdioma(n);
        return true;
    }
    case OPCION_FILTRO_CATEGORIA: {
        const int n = FiltroCategoria(campo);
        valor.valor = n;
        if (n == -1)
            valor.texto = TextoIdiomaOptionFieldsSpecial("I253");
        else
            ServiciosOpciones().Nombre_Valor_Campo(campo, n, valor.texto);
        return true;
    }
    case OPCION_CAMPO_COLOREAR: {
        valor.valor = c.Colorear;
        VectorP<TValCampo> lista(10, 10, true);
        // The text is looked up in the field's own choice list, so it reads exactly as in the
        // list, including the entry for -1. A stored field that is no longer offered leaves the
        // text empty.
        GetLista(lista);
        for (int i = 0; i < lista.Count(); ++i)
            if (int(lista[i]->valor) == int(c.Colorear)) valor.texto = lista[i]->texto;
        return true;
    }
    case OPCION_LISTA_VACIA:
    case OPCION_LISTA_VACIA_106:
        valor.valor = -1;
        ServiciosOpciones().Texto_Opcion_Visor(visor, tipo, valor);
        return true;
    case OPCION_CAMPOS_RESUMEN_BALIZA:
    case OPCION_CAMPOS_RESUMEN_TRACK:
    case OPCION_CAMPOS_ALARMA_TRAMO: {
        TCampos campos;
        // The setting holds a field list in text form; TCampos parses it, and the value shown is
        // made of the catalogue names joined by commas, not of the stored text.
        campos << ListaResumen(tipo)->d_str().c_str();
        for (int i = 0; i < campos.Count(); ++i) {
            DString nombre;
            Nombre_Campo(campos.Dato(i).campo, nombre, 0);
            if (i > 0) valor.texto << ",";
            valor.texto << nombre;
        }
        return true;
    }
    case OPCION_LOGIN_DROPBOX:
    case OPCION_LOGIN_MYSARVIK:
    case OPCION_LOGIN_ZEZAVE: {
        DString login;
        if (ServiciosOpciones().Login_Servicio(visor, ServicioLogin(tipo), login) && !login.IsEmpty())
            valor.texto = login;
        else
            valor.texto = TextoIdiomaOptionFieldsSpecial("H980");
        return true;
    }
    case OPCION_SKIN: {
        // The skin by its title; the one the program falls back to while the setting names none of them.
        const std::vector<TSkinOpcion> skins = Skins();
        std::string nombre = c.UISkin_Name2.d_str().c_str();
        auto es = [&](const TSkinOpcion& o) { return o.nombre == nombre; };
        // If no skin has the stored name, the fallback name is searched for instead. Only the
        // local copy changes; the setting keeps its text.
        if (std::none_of(skins.begin(), skins.end(), es)) nombre = kSkinPorDefecto;
        // The stored text and -1 are set in advance and remain when not even the fallback skin is
        // in the folder.
        valor.texto = c.UISkin_Name2.d_str();
        valor.valor = -1;
        for (size_t i = 0; i < skins.size(); ++i)
            if (skins[i].nombre == nombre) {
                valor.texto = skins[i].titulo.c_str();
                valor.valor = double(i);
            }
        return true;
    }
    case OPCION_CARPETA_1:
    case OPCION_CARPETA_2:
    case OPCION_CARPETA_3:
    case OPCION_CARPETA_4: {
        // The parameter picks the list and the kind picks the entry: the first folder kind reads
        // entry 0, the second entry 1, and so on. This needs the kind numbers to be consecutive.
        // An entry beyond the end leaves the text empty.
        TFolderListConfig& l = ListaCarpetas(parametro);
        l.Parse(false);
        if (tipo - OPCION_CARPETA_1 < l.Numero()) valor.texto = CarpetaCorta(l.Carpeta(tipo - OPCION_CARPETA_1));
        return true;
    }
    case OPCION_DISPOSITIVO_1:
    case OPCION_DISPOSITIVO_2:
    case OPCION_DISPOSITIVO_3:
    case OPCION_DISPOSITIVO_4:
    case OPCION_DISPOSITIVO_5: {
        const std::vector<DString> d = Dispositivos();
        if (tipo - OPCION_DISPOSITIVO_1 < int(d.size())) valor.texto = d[tipo - OPCION_DISPOSITIVO_1];
        return true;
    }
    default:
        return EsCasillaSinAjuste(tipo); // a switch with no setting has nothing more to read
    }
}

// Applies the value to the settings at once. Some kinds use the number and others the text, so the
// caller must fill in both. A false result comes with an error text only for an unknown datum or a
// folder that does not exist.
bool TCampoConfigRaro::SetValor(TValCampo& valor, DString& error) {
    TConfig& c = Config();
    switch (tipo) {
    case OPCION_PUERTO: {
        TConfigPuerto* r = c.GetComPort(parametro);
        // The record is changed through a pointer into the configuration, so the explicit
        // SaveComPorts below is what saves it. The port's text is kept in a setting of its own and
        // must follow the number.
        r->puerto = int(valor.valor);
        c.DescripcionPuerto = TTablaPuertosSerie::Texto_Puerto(r->puerto);
        c.SaveComPorts();
        return true;
    }
    case OPCION_PROTOCOLO:
        // Only the name changes. If the stored speed is not among those of the new protocol,
        // GetValor of the speed field shows that protocol's default.
        c.GetComPort(parametro)->nombre_protocolo = valor.texto;
        c.SaveComPorts();
        return true;
    case OPCION_VELOCIDAD:
        c.GetComPort(parametro)->velocidad = int(valor.valor);
        c.SaveComPorts();
        return true;
    case OPCION_DATUM_PUERTO:
    case OPCION_DATUM_PANTALLA: {
        // A text that names no datum (the separator of the recent ones) changes nothing.
        const int d = DatumIndicePorNombre(valor.texto.c_str());
        if (d < 0) {
            error = "Unknown datum: ";
            error << valor.texto;
            return false;
        }
        if (tipo == OPCION_DATUM_PUERTO) {
            c.GetComPort(parametro)->datum = d;
            c.SaveComPorts();
        } else {
            c.DatumDisplay = d;
        }
        // Reached only after the name was recognised, so the recent list does not collect unknown
        // texts.
        c.Recent_Datums.Nuevo_Archivo(valor.texto);
        return true;
    }
    case OPCION_PROYECCION: {
        const int id = int(valor.valor);
        c.Sistema = id;
        const TProyeccionVirtual* p = Proyecciones_Lista().Busca_Id(id);
        // Choosing a projection also moves the display datum to the one it prefers; a negative
        // preference such as -1 becomes datum 0. When the id is not in the list, the datum stays
        // as it was.
        if (p != nullptr) c.DatumDisplay = std::max(0, int(p->datum_preferido));
        return true;
    }
    case OPCION_IDIOMA:
        if (int(valor.valor) != int(c.num_idioma)) c.num_idioma = int(valor.valor);
        return true;
    case OPCION_ICONO_MOVIL:
    case OPCION_ICONO_MOVIL_ANIMADO: {
        TStringNomFitx f(valor.texto.c_str());
        // The icon folder is removed from the path where possible. GetValor treats a name without
        // an absolute path as one of the program's icons and puts the folder in front again.
        f.Quita_Path_ifposible(TStringNomFitx(c.dir_icons_movingmap_3.c_str()));
        (tipo == OPCION_ICONO_MOVIL ? c.Nom_Bitmap_MovingMap3 : c.Nom_Bitmap_MovingMapAnim3) = f.c_str();
        return true;
    }
    case OPCION_ALTURA_ELIPSOIDAL: {
        const bool si = valor.valor != 0;
        // The general setting and the flag of the port are kept equal, as GetValor reads only the
        // port's flag.
        c.Usa_Altura_Elipsoidal = si;
        c.GetComPort(parametro)->flag = si;
        c.SaveComPorts();
        return true;
    }
    case OPCION_ZONA_HORARIA:
        return Set_Zona_Horaria(int(valor.valor));
    case OPCION_DATUM:
    case OPCION_SIN_CAMBIO:
        return true;
    case OPCION_HORARIO_VERANO:
        c.TimeZoneAutoSummer = valor.valor > 0.1;
        // The switch is stored before the recalculation, so that the new state is already in place
        // when it runs.
        Recalcula_Zona_Horaria();
        return true;
    case OPCION_CARPETA_DATOS:
        PonCarpeta(c.Data, 0, valor.texto);
        return true;
    case OPCION_NAVEGACION_ESTATICA:
        c.UseStaticNavigation_p = int(valor.valor);
        return true;
    case OPCION_TAMANYO_FUENTE:
        c.Fuente_Balizas.SetFontSize(int(valor.valor));
        return true;
    case OPCION_FUENTE:
        c.Fuente_Balizas = c.Fuente_Balizas.f();
        // The number goes through a signed 64-bit integer and keeps its low 32 bits, so a colour
        // that arrives as a negative number is still converted in a defined way.
        c.Color = TColorIG(uint32_t(int64_t(valor.valor)));
        return true;
    case OPCION_ICONOS_BALIZAS:
        c.IconosBalizas_Combo_2 = valor.texto;
        return true;
    case OPCION_ICONOS_RUMBO_TRACK:
        c.CouseTrackIcons_3 = valor.texto;
        return true;
    case OPCION_COLORES_HIPSOMETRICOS:
        return ServiciosOpciones().Modifica_Config(visor, "Colores", "Hypsometric_Colors", valor.texto.c_str());
    case OPCION_PROYECCION_PRINCIPAL: {
        DString t;
        // The setting is a text, so the id is written as digits; GetValor reads it back with atoi.
        t << int(valor.valor);
        c.PrimaryProjection = t;
        return true;
    }
    case OPCION_ICONO_3D:
        // Only the file name with its extension is kept; GetLista likewise offers bare names from
        // the program folder.
        c.Nom_3DIcon_MovingMap_Anim = TStringNomFitx(valor.texto.c_str()).nom_fitx_ext();
        return true;
    case OPCION_IDIOMA_CATEGORIAS:
        if (int(valor.valor) != int(c.Filtro_Categoria_Idioma3)) c.Filtro_Categoria_Idioma3 = int(valor.valor);
        return true;
    case OPCION_FILTRO_CATEGORIA: {
        TintConfig& s = FiltroCategoria(campo);
        if (int(valor.valor) != int(s)) s = int(valor.valor);
        return true;
    }
    case OPCION_CAMPO_COLOREAR:
        // The new field is stored before the command runs, so the recolouring finds it in the
        // settings.
        c.Colorear = int(valor.valor);
        ServiciosOpciones().Ejecuta_Comanda(visor, COMANDA_COLOREAR_TRACK, "");
        return true;
    case OPCION_LISTA_VACIA:
    case OPCION_LISTA_VACIA_106:
        ServiciosOpciones().Cambia_Opcion_Visor(visor, tipo, valor);
        return true;
    case OPCION_CAMPOS_RESUMEN_BALIZA:
    case OPCION_CAMPOS_RESUMEN_TRACK:
    case OPCION_CAMPOS_ALARMA_TRAMO:
        *ListaResumen(tipo) = valor.texto;
        return true;
    case OPCION_LOGIN_DROPBOX:
    case OPCION_LOGIN_MYSARVIK:
    case OPCION_LOGIN_ZEZAVE: {
        DString login;
        const char* servicio = ServicioLogin(tipo);
        // An empty text means closing the session, and the command is sent only when there is a
        // login. Any other text changes nothing and still counts as done.
        if (valor.texto.IsEmpty() && ServiciosOpciones().Login_Servicio(visor, servicio, login))
            ServiciosOpciones().Ejecuta_Comanda(visor, COMANDA_CERRAR_SESION, servicio);
        return true;
    }
    case OPCION_SKIN: {
        // A skin chosen from the list is stored by its name, not by the title the list shows.
        const std::vector<TSkinOpcion> skins = Skins();
        const int i = int(valor.valor);
        // The skins were read from disk again, so a position from an earlier list may now belong
        // to another skin. It is accepted only if the title still agrees; otherwise the text is
        // stored as a name. The position is what separates two skins with the same title.
        if (i >= 0 && size_t(i) < skins.size() && valor.texto == skins[size_t(i)].titulo.c_str())
            c.UISkin_Name2 = skins[size_t(i)].nombre.c_str();
        else
            c.UISkin_Name2 = valor.texto;
        return true;
    }
    case OPCION_CARPETA_1:
    case OPCION_CARPETA_2:
    case OPCION_CARPETA_3:
    case OPCION_CARPETA_4: {
        // An empty text skips the test for existence because it is the way to remove an entry:
        // PonCarpeta drops empty folders.
        if (!valor.texto.IsEmpty() && !TFitxUtils::Verifica_Existencia_Carpeta(TStringNomFitx(valor.texto.c_str()))) {
            error = "Folder does not exist: ";
            error << valor.texto;
            return false;
        }
        PonCarpeta(ListaCarpetas(parametro), tipo - OPCION_CARPETA_1, valor.texto);
        return true;
    }
    case OPCION_DISPOSITIVO_1:
    case OPCION_DISPOSITIVO_2:
    case OPCION_DISPOSITIVO_3:
    case OPCION_DISPOSITIVO_4:
    case OPCION_DISPOSITIVO_5: {
        std::vector<DString> d = Dispositivos();
        const size_t i = size_t(tipo - OPCION_DISPOSITIVO_1);
        // Works as in PonCarpeta: a position beyond the end appends, and empty entries are dropped
        // below. With "A;B;C", clearing the second device stores "A;C".
        if (i < d.size())
            d[i] = valor.texto;
        else
            d.push_back(valor.texto);
        DString texto;
        for (const DString& e : d) {
            if (e.IsEmpty()) continue;
            if (!texto.IsEmpty()) texto << ";";
            texto << e;
        }
        c.TrackLog_SyncDevices = texto;
        return true;
    }
    default:
        return false;
    }
}

// Appends choices whose numbers are in the form SetValor expects for the kind: a port, a speed, an
// id or a position. Any new kind has to keep these two methods and GetValor in agreement.
bool TCampoConfigRaro::GetLista(VectorP<TValCampo>& lista) {
    TConfig& c = Config();
    switch (tipo) {
    case OPCION_PUERTO:
        if (!lista_refrescada) {
            TTablaPuertosSerie::Refresca();
            lista_refrescada = true;
        }
        for (const TDescPuertoSerie& d : TTablaPuertosSerie::Descripciones())
            lista.Inserta(new TValCampo(d.puerto, d.Texto().c_str(), nullptr));
        return lista.Count() > 0;
    case OPCION_PROTOCOLO: {
        TServiciosOpciones& s = ServiciosOpciones();
        // The number is the position in the complete protocol list, so it can have gaps where a
        // protocol is not meant for ports. SetValor stores the name, not this number.
        for (int i = 0; i < s.Numero_Protocolos(); ++i)
            if (s.Protocolo_Para_Puertos(i)) lista.Inserta(new TValCampo(i, s.Nombre_Protocolo(i).c_str(), nullptr));
        return lista.Count() > 0;
    }
    case OPCION_VELOCIDAD: {
        const int p = PosicionProtocolo(*c.GetComPort(parametro));
        VectorS<int> velocidades;
        int defecto = -1;
        // The speeds depend on the protocol chosen for the same port. Without a known protocol
        // there is no list; the default speed is not needed here.
        if (p < 0 || !ServiciosOpciones().Velocidades_Protocolo(p, velocidades, defecto)) return false;
        for (int i = 0; i < velocidades.Count(); ++i) {
            DString t;
            t << *velocidades[i];
            lista.Inserta(new TValCampo(*velocidades[i], t.c_str(), nullptr));
        }
        return lista.Count() > 0;
    }
    case OPCION_DATUM_PUERTO:
    case OPCION_DATUM_PANTALLA:
    case OPCION_DATUM:
        return ListaDatums(lista);
    case OPCION_PROYECCION:
    case OPCION_PROYECCION_PRINCIPAL:
        ListaProyecciones(lista);
        return lista.Count() > 0;
    case OPCION_IDIOMA:
        for (int i = 0; i < IdiomaGPS().Numero_Idiomas(); ++i)
            lista.Inserta(new TValCampo(i, NombreIdioma(i).c_str(), nullptr));
        return lista.Count() > 0;
    case OPCION_ICONO_MOVIL:
    case OPCION_ICONO_MOVIL_ANIMADO:
        return TListasSimbolos::FillMovingMapIconList(lista, false) > 0;
    case OPCION_ZONA_HORARIA: {
        VectorP<TItemZonaHoraria> zonas(10, 10, true);
        if (!Lee_Zonas_Horarias(zonas)) return false;
        // The number is the zone's own numero, not its position, because SetValor hands it to
        // Set_Zona_Horaria.
        for (int i = 0; i < zonas.Count(); ++i)
            lista.Inserta(new TValCampo(zonas[i]->numero, DString(zonas[i]->registro.nombre.c_str()).c_str(), nullptr));
        return lista.Count() > 0;
    }
    case OPCION_ICONOS_BALIZAS:
    case OPCION_ICONOS_RUMBO_TRACK:
        ListaFicheros(Ficheros(CarpetaPrograma("symbols"), ".zip"), lista);
        return lista.Count() > 0;
    // The 3D models of the position the program carries, which the model of a name without a folder is
    // looked up among: without them the row would look like a choice and offer none.
    case OPCION_ICONO_3D:
        ListaFicheros(Ficheros(CarpetaPrograma(""), ".3di"), lista);
        return lista.Count() > 0;
    case OPCION_COLORES_HIPSOMETRICOS:
        ListaFicheros(Ficheros(TCarpetasConocidas::Ret_Path_AppData().c_str(), ".hipcolrs"), lista);
        return lista.Count() > 0;
    case OPCION_SKIN: {
        // The titles are listed in the order Skins gives, and SetValor turns the position back
        // into the stored name.
        const std::vector<TSkinOpcion> skins = Skins();
        for (size_t i = 0; i < skins.size(); ++i)
            lista.Inserta(new TValCampo(double(i), skins[i].titulo.c_str(), nullptr));
        return lista.Count() > 0;
    }
    case OPCION_IDIOMA_CATEGORIAS:
        // -1 comes first as the extra choice; the languages follow with their index, so the two
        // cannot clash.
        lista.Inserta(new TValCampo(-1, TextoIdiomaOptionFieldsSpecial("I253").c_str(), nullptr));
        for (int i = 0; i < IdiomaGPS().Numero_Idiomas(); ++i)
            lista.Inserta(new TValCampo(i, NombreIdioma(i).c_str(), nullptr));
        return true;
    case OPCION_FILTRO_CATEGORIA:
        lista.Inserta(new TValCampo(-1, TextoIdiomaOptionFieldsSpecial("I253").c_str(), nullptr));
        // The service adds the values of this field after the -1 entry, which GetValor shows with
        // the same text.
        ServiciosOpciones().Valores_Campo(campo, lista);
        return true;
    case OPCION_CAMPO_COLOREAR: {
        lista.Inserta(new TValCampo(-1, TextoIdiomaOptionFieldsSpecial("H66").c_str(), nullptr));
        TCampos campos;
        campos.Set_Campos_Disponibles_Colorv();
        for (int i = 0; i < campos.Count(); ++i) {
            DString nombre;
            Nombre_Campo(campos.Dato(i).campo, nombre, 0);
            // The number is the field's id, which SetValor stores in Colorear; the entry for -1
            // above stands apart from the fields.
            lista.Inserta(new TValCampo(campos.Dato(i).campo, nombre.c_str(), nullptr));
        }
        return true;
    }
    case OPCION_DISPOSITIVO_1:
    case OPCION_DISPOSITIVO_2:
    case OPCION_DISPOSITIVO_3:
    case OPCION_DISPOSITIVO_4:
    case OPCION_DISPOSITIVO_5:
        return true;
    default:
        return false;
    }
}

int TCampoConfigRaro::Editable() {
    switch (tipo) {
    // The waypoints' font (OPCION_FUENTE) keeps its face whatever is typed, and a page would offer its face name in a
    // box of digits: it is shown, not edited.
    case OPCION_FUENTE:
    case OPCION_VALOR_VISOR:
    case OPCION_NOMBRE_IGC:
    case OPCION_LISTA_VACIA_106:
    case OPCION_LOGIN_DROPBOX:
    case OPCION_LOGIN_MYSARVIK:
    case OPCION_LOGIN_ZEZAVE:
        return 0;
    default:
        return 1;
    }
}

bool TCampoConfigRaro::Mostrar(TCampoConfigBase* anterior) {
    // The search filter comes before all else, so a field that does not match stays hidden
    // whatever its kind says.
    if (!coincide_filtro) return false;
    // A stored -1 hides the option altogether; any other value shows it.
    if (tipo == OPCION_NAVEGACION_ESTATICA) return int(Config().UseStaticNavigation_p) != -1;
    // Rows after the first appear only when the row before them is filled, which leaves one empty
    // row for a new entry. With two folders, row 3 follows a filled row and is shown empty, while
    // row 4 follows the empty one and is hidden. This needs the rows to be in order on the page.
    if ((tipo >= OPCION_CARPETA_2 && tipo <= OPCION_CARPETA_4) ||
        (tipo >= OPCION_DISPOSITIVO_2 && tipo <= OPCION_DISPOSITIVO_5))
        return TieneTexto(anterior);
    return true;
}

bool TCampoConfigRaro::Borrable() {
    // A login can be cleared only while the service reports one; clearing it means SetValor with
    // an empty text. The range test needs the login kinds to have consecutive numbers.
    if (tipo >= OPCION_LOGIN_DROPBOX && tipo <= OPCION_LOGIN_ZEZAVE) {
        DString login;
        return ServiciosOpciones().Login_Servicio(visor, ServicioLogin(tipo), login);
    }
    // The first folder is not in this range and falls through to the last line, which answers
    // false, so it cannot be cleared. The others can be cleared only when the list has that entry.
    if (tipo >= OPCION_CARPETA_2 && tipo <= OPCION_CARPETA_4) {
        TFolderListConfig& l = ListaCarpetas(parametro);
        l.Parse(false);
        return tipo - OPCION_CARPETA_1 < l.Numero();
    }
    // Device rows can be cleared regardless of content, the first one included.
    return tipo >= OPCION_DISPOSITIVO_1 && tipo <= OPCION_DISPOSITIVO_5;
}

// Hands out pointers to the settings themselves, so a change through them changes the
// configuration, and the caller must not free them. For other kinds it returns false and leaves
// both pointers untouched.
bool TCampoConfigRaro::GetListaCampos(TstringConfig*& lista, TstringConfig*& seleccion) {
    TConfig& c = Config();
    switch (tipo) {
    case OPCION_CAMPOS_RESUMEN_BALIZA:
        lista = &c.Fields_List_Waypoint;
        break;
    case OPCION_CAMPOS_RESUMEN_TRACK:
        lista = &c.Fields_List_Track;
        break;
    case OPCION_CAMPOS_ALARMA_TRAMO:
        lista = &c.Fields_List_TrackLegChangeAlarm;
        break;
    default:
        return false;
    }
    seleccion = ListaResumen(tipo);
    return true;
}
