// Workspace files: reading and writing the text form (PRF) and the XML form (CJT, XCJT) of TEspacioTrabajo.
//
// Text form, lines ending CR LF; the reader skips empty and blank lines and ";" comments, and reads "VOID" as an
// empty text. A count line is a decimal count followed by that many name lines. Lines in order (the version from
// which the reader reads a line in brackets):
//   1  "VOID" (any other text: one map)                    9, 10  reserved texts, "VOID" when empty   [4]
//   2  tracks: count and names                             -      one waypoint file name (not written) [4..6]
//   3  elevation files: count and names                    11     waypoint files (empty names dropped) [7]
//   4  version "10" (end of file here: a valid old file)   12     "VOID", dropped                    [5]
//   5  view corner p1: easting, northing, zone             13     photos                             [6]
//   6  view corner p2: three lines as in 5                 14     logbook name, "VOID" when none     [8]
//   7  routes                                    [2]       15     3D mode                            [9]
//   8  maps (empty names dropped on reading)     [3]       16     when 3D: X angle, Z angle, eye easting,
//   17 nested workspaces                         [10]             northing, zone, altitude, the same for
//                                                                 the centre                          [9]
// UTM lines hold easting and northing to the metre (2 decimals with the display precision 2) in the configured
// datum, the zone as two digits and the band letter. An empty zone is written "VOID", so that the line is not
// skipped on reading and the lines after it keep their places.
//
// XML form: root "XCJT" version="10"; the lists "maps", "dems", "trks", "wpts", "rtes", "cjts", "photos" with
// "file" elements (name; visible="0" only when hidden; transp only when set), "logbook", and "view" (mode3D,
// Xangle, Zangle; rect/p1, rect/p2, eye, center with x, y in degrees of datum 0 and z).
#include "model/dataset/workspace_files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "base/xml.h"
#include "geodesy/coord_text.h"
#include "geodesy/geodesy_settings.h"
#include "settings/home_folders.h"

namespace {

constexpr int kTextoVersionPosterior = 49; // {E49}: the file was written by a later version
constexpr const char* kVacio = "VOID";
constexpr const char* kErrorFormato = "Unknown file format: ";
constexpr const char* kErrorDanyado = "The workspace file is damaged: ";
constexpr double kNorteMaximoValido = 9886785.0; // largest northing of a valid UTM triple
constexpr double kEsteMinimoValido = 50000.0;
constexpr double kEsteMaximoValido = 950000.0;
constexpr double kLongitudMaximaXML = 200.0; // a point of the XML form is taken within these degrees
constexpr double kLatitudMaximaXML = 92.0;
constexpr int kDecimalesXML = 8;
constexpr int kDecimalesAngulo = 3;

// ---- Text form ---------------------------------------------------------------------------------------------

// Lines are written into one text and the file is written through a temporary copy.
class TEscritorLineas {
public:
    void Linea(const char* texto) { t << ((texto && *texto) ? texto : kVacio) << "\r\n"; }
    void Entero(int64_t n) {
        DString s;
        s << n;
        Linea(s.c_str());
    }
    void Real(double v, int decimales) {
        DString s;
        s.Dsprintf("%.*f", decimales, v);
        Linea(s.c_str());
    }
    void Lista(const VectorP<TFitxPerfil>& lista) {
        Entero(lista.Count());
        for (int i = 0; i < lista.Count(); ++i)
            Linea(lista[i]->nom.c_str());
    }
    // Easting, northing and zone of a point; a point outside UTM writes zeros and an empty zone.
    void UTM(const TPuntoCoord& p) {
        TPuntoUTM u;
        if (!p.Rellenado() || !p.A_PuntoUTM(u)) u = TPuntoUTM{};
        const bool dos = AjustesGeodesia().Precision_Display() == 2;
        Real(dos ? u.easting : std::round(u.easting), dos ? 2 : 0);
        Real(dos ? u.northing : std::round(u.northing), dos ? 2 : 0);
        DString zona;
        Zona_UTM_a_String(u.Zona(), zona);
        Linea(zona.c_str());
    }
    DString t;
};

// Lines of an open text file; at the end of the file every line reads empty. A line with control characters
// (names and numbers never hold them) or a count that is not a number marks the file damaged: that is what a
// file of other bytes looks like, and it must not read as an empty workspace.
class TLectorLineas {
public:
    explicit TLectorLineas(TFicheroZVK& f) : f(f) {}
    DString Linea() {
        DString s;
        if (!fin) {
            f.get_linea(s);
            if (s.strlen() == 0 && f.eof()) fin = true;
        }
        for (const char* c = s.c_str(); *c; ++c)
            if (static_cast<unsigned char>(*c) < 0x20 && *c != '\t') danyado = true;
        return s;
    }
    int Entero() {
        DString s = Linea();
        if (!EsNumero(s.c_str())) danyado = true;
        long n = std::strtol(s.c_str(), nullptr, 10);
        return n > 0 && n < INT32_MAX ? static_cast<int>(n) : 0;
    }
    // Blanks, an optional sign and digits; an empty line (the end of the file) counts as a number.
    static bool EsNumero(const char* s) {
        while (*s == ' ' || *s == '\t')
            ++s;
        if (*s == 0) return true;
        if (*s == '-' || *s == '+') ++s;
        const char* digitos = s;
        while (*s >= '0' && *s <= '9')
            ++s;
        if (s == digitos) return false;
        while (*s == ' ' || *s == '\t')
            ++s;
        return *s == 0;
    }
    // A count and its names; empty names are dropped when asked. Reading stops at the end of the file, so a
    // lying count costs no more than the lines that are there.
    void Lista(VectorP<TFitxPerfil>& lista, bool sin_vacios) {
        const int n = Entero();
        for (int i = 0; i < n && !fin; ++i) {
            DString s = Linea();
            if (s.strlen() == 0 && (sin_vacios || fin)) continue;
            auto* e = new TFitxPerfil;
            e->nom = s.c_str();
            lista.Inserta(e);
        }
    }
    // A UTM triple into p; false (p untouched) when it is not valid.
    bool UTM(TPuntoCoord& p) {
        DString este = Linea(), norte = Linea(), zona = Linea();
        TPuntoUTM u;
        u.easting = Datof(este.c_str());
        u.northing = Datof(norte.c_str());
        TZonaUTM z;
        Lee_Zona_UTM(z, zona.c_str());
        u.SetZona(z);
        if (u.band < 'A' || u.band > 'Z' || std::fabs(u.northing) > kNorteMaximoValido ||
            u.easting < kEsteMinimoValido || u.easting > kEsteMaximoValido)
            return false;
        TPuntoCoord q;
        q.De_PuntoUTM(u);
        if (!q.Rellenado()) return false;
        p = q;
        return true;
    }
    TFicheroZVK& f;
    bool fin = false;
    bool danyado = false;
};

// ---- XML form ----------------------------------------------------------------------------------------------

struct TListaXML {
    const char* nombre;
    VectorP<TFitxPerfil> TEspacioTrabajo::*lista;
};
constexpr TListaXML kListasXML[] = {
    {"maps", &TEspacioTrabajo::mapas},   {"dems", &TEspacioTrabajo::relieves}, {"trks", &TEspacioTrabajo::tracks},
    {"wpts", &TEspacioTrabajo::balizas}, {"rtes", &TEspacioTrabajo::rutas},    {"cjts", &TEspacioTrabajo::espacios},
    {"photos", &TEspacioTrabajo::fotos},
};

void AnyadeFichero(TItemXML& padre, const TFitxPerfil& e) {
    TItemXML* f = padre.Nuevo_Item("file");
    f->Anyade_Item("name", e.nom.c_str(), true, -1, true);
    if (!e.visible) f->Anyade_Item_Int("visible", 0);
    if (e.transparencia != -1) f->Anyade_Item_Int("transp", e.transparencia);
}

void AnyadeReal(TItemXML& nodo, const char* nombre, double v, int decimales) {
    DString s;
    s.Dsprintf("%.*f", decimales, v);
    nodo.Anyade_Item(nombre, s.c_str(), true, -1, true);
}

// x and y in degrees of datum 0, single precision; z the altitude.
void AnyadePunto(TItemXML& padre, const char* nombre, const TPuntoCoord& p, bool con_z) {
    TItemXML* n = padre.Nuevo_Item(nombre);
    TPuntoCoord q = p;
    double x = 0, y = 0;
    if (q.Rellenado()) {
        q.Cambia_Sistema(-1, 0);
        q.A_Doubles(x, y);
    }
    AnyadeReal(*n, "x", static_cast<float>(x), kDecimalesXML);
    AnyadeReal(*n, "y", static_cast<float>(y), kDecimalesXML);
    if (con_z) AnyadeReal(*n, "z", p.altitude, kDecimalesXML);
}

// A file name of the XML form. The XML writer cannot put byte 0xFF into a UTF-8 document (no UTF-8 text
// holds it) and would write a stand-in for it, losing the name at the next save: read in UTF-8, the byte
// becomes the character it is in the 8-bit code pages, "\xC3\xBF", which a save and a read keep.
DString NombreXML(const char* texto) {
    std::string s = texto ? texto : "";
    if (GetProgramDefaultCodepage() == CP_UTF8_ORVAN) {
        for (size_t i = s.find('\xFF'); i != std::string::npos; i = s.find('\xFF', i + 2))
            s.replace(i, 1, "\xC3\xBF");
    }
    return DString(s.c_str());
}

// A point is taken only when both x and y are there and lie within the limits of the form.
bool LeePunto(TItemXML* nodo, TPuntoCoord& p, bool con_z) {
    if (!nodo) return false;
    TItemXML* ix = nodo->Busca_Item("x");
    TItemXML* iy = nodo->Busca_Item("y");
    if (!ix || !iy || ix == nodo || iy == nodo) return false;
    const double x = Datof(ix->valor.c_str()), y = Datof(iy->valor.c_str());
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kLongitudMaximaXML || std::fabs(y) > kLatitudMaximaXML)
        return false;
    TPuntoCoord q;
    q.De_Doubles(x, y);
    if (!q.Rellenado()) return false;
    q.Cambia_Sistema(0, -1);
    if (con_z) {
        TItemXML* iz = nodo->Busca_Item("z");
        if (iz) q.altitude = static_cast<float>(Datof(iz->valor.c_str()));
    }
    p = q;
    return true;
}

// Corner 1 or 2 of the view; unset while the view is not defined.
TPuntoCoord Esquina(const TRectCoord& r, int n) {
    if (!r.Rellenado()) return TPuntoCoord{};
    return (n == 1 ? r.esquina1 : r.esquina2).A_PuntoCoord();
}

bool EmpiezaPor(const char* s, const char* prefijo) {
    return std::strncmp(s, prefijo, std::strlen(prefijo)) == 0;
}

} // namespace

// ---- Saving ------------------------------------------------------------------------------------------------

void TEspacioTrabajo::DropMissing() {
    auto quita = [](VectorP<TFitxPerfil>& lista, bool direcciones) {
        for (int i = lista.Count() - 1; i >= 0; --i) {
            const char* n = lista[i]->nom.c_str();
            if (direcciones && (EmpiezaPor(n, "http://") || EmpiezaPor(n, "ecwp://"))) continue;
            if (!TFitxUtils::Verifica_Existencia_Archivo(lista[i]->nom)) lista.Elimina(i);
        }
    };
    quita(mapas, true);
    quita(tracks, false);
    quita(balizas, false);
    quita(relieves, false);
    quita(rutas, false);
}

void TEspacioTrabajo::CodificaNombres(VectorP<TFitxPerfil>& lista) const {
    for (int i = 0; i < lista.Count(); ++i) {
        TStringNomFitx& n = lista[i]->nom;
        TCarpetasConocidas::CodificaNomFitx(n);
        n.Quita_Path_ifposible(path);
    }
}

bool TEspacioTrabajo::Guarda(const TStringNomFitx& fichero, DString& error) {
    DropMissing();
    const bool texto = fichero.es_extension("PRF");
    if (!texto && !fichero.es_extension("CJT") && !fichero.es_extension("XCJT")) {
        error = kErrorFormato;
        error << fichero.c_str();
        return false;
    }
    path = fichero;
    for (auto* lista : {&mapas, &tracks, &balizas, &relieves, &rutas})
        CodificaNombres(*lista);
    return texto ? GuardaTexto(error) : GuardaXML(error);
}

bool TEspacioTrabajo::GuardaTexto(DString& error) {
    TEscritorLineas w;
    w.Linea(kVacio);
    w.Lista(tracks);
    w.Lista(relieves);
    w.Entero(kVersion);
    w.UTM(Esquina(rect_vista, 1));
    w.UTM(Esquina(rect_vista, 2));
    w.Lista(rutas);
    w.Lista(mapas);
    w.Linea(reservado1.c_str());
    w.Linea(reservado2.c_str());
    w.Lista(balizas);
    w.Linea(kVacio);
    w.Lista(fotos);
    w.Linea(logbook.nom.c_str());
    w.Entero(modo3D);
    if (modo3D != 0) {
        w.Real(angulo_x, kDecimalesAngulo);
        w.Real(angulo_z, kDecimalesAngulo);
        w.UTM(ojo);
        w.Real(ojo.altitude, kDecimalesAngulo);
        w.UTM(centro);
        w.Real(centro.altitude, kDecimalesAngulo);
    }
    w.Lista(espacios);

    TFicheroZVK f;
    if (!f.Abre(path, TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal, &error)) return false;
    if (!f.GuardaBytes(w.t.c_str(), w.t.strlen())) {
        f.CierraEx(false);
        TFicheroZVK::ComposeStringError(&error, true, path.c_str());
        return false;
    }
    return f.CierraEx(true, &error);
}

bool TEspacioTrabajo::GuardaXML(DString& error) {
    TItemXML raiz("XCJT");
    raiz.Anyade_Item_Int("version", kVersion);
    for (const TListaXML& l : kListasXML) {
        const VectorP<TFitxPerfil>& lista = this->*l.lista;
        if (lista.Count() == 0) continue;
        TItemXML* n = raiz.Nuevo_Item(l.nombre);
        for (int i = 0; i < lista.Count(); ++i)
            AnyadeFichero(*n, *lista[i]);
    }
    if (logbook.nom.strlen() > 0) AnyadeFichero(*raiz.Nuevo_Item("logbook"), logbook);
    TItemXML* vista = raiz.Nuevo_Item("view");
    vista->Anyade_Item_Int("mode3D", modo3D);
    AnyadeReal(*vista, "Xangle", angulo_x, kDecimalesAngulo);
    AnyadeReal(*vista, "Zangle", angulo_z, kDecimalesAngulo);
    TItemXML* rect = vista->Nuevo_Item("rect");
    AnyadePunto(*rect, "p1", Esquina(rect_vista, 1), false);
    AnyadePunto(*rect, "p2", Esquina(rect_vista, 2), false);
    AnyadePunto(*vista, "eye", ojo, true);
    AnyadePunto(*vista, "center", centro, true);
    TParserXML parser;
    return parser.Guarda_Fichero(path, raiz, &error);
}

// ---- Reading -----------------------------------------------------------------------------------------------

bool TEspacioTrabajo::Lee(const TStringNomFitx& fichero, DString& error) {
    if (fichero.es_extension("CJT") || fichero.es_extension("PRF")) {
        TFicheroZVK f;
        if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) return false;
        path = fichero;
        f.Lee_BOM();
        const char c = f.fgetc();
        if (c != 0) f.Unget(c);
        if (c == '<') {
            TItemXML raiz;
            TParserXML parser;
            if (!parser.Lee_Items(f, raiz, &error)) return false;
            return LeeXML(raiz);
        }
        return LeeTexto(f, error);
    }
    if (fichero.es_extension("XCJT")) {
        path = fichero;
        TItemXML raiz;
        TParserXML parser;
        if (!parser.Lee_Fichero(fichero, raiz, &error)) return false;
        return LeeXML(raiz);
    }
    error = kErrorFormato;
    error << fichero.c_str();
    return false;
}

bool TEspacioTrabajo::LeeTexto(TFicheroZVK& f, DString& error) {
    TLectorLineas r(f);
    DString primera = r.Linea();
    if (primera.strlen() > 0) {
        auto* e = new TFitxPerfil;
        e->nom = primera.c_str();
        mapas.Inserta(e);
    }
    r.Lista(tracks, false);
    r.Lista(relieves, false);
    DString linea_version = r.Linea();
    if (!TLectorLineas::EsNumero(linea_version.c_str())) r.danyado = true;
    auto danyado = [&] {
        error = kErrorDanyado;
        error << path.c_str();
        return false;
    };
    if (r.danyado) return danyado();
    if (linea_version.strlen() == 0) {
        ResuelveNombres();
        return true;
    }
    const long version = std::strtol(linea_version.c_str(), nullptr, 10);
    if (version > kVersion) {
        const char* t = Texto_Idioma_Seccion("DezorOZI", kTextoVersionPosterior);
        error = (t && *t) ? t : "The file was written by a later version of the program";
        return false;
    }
    TPuntoCoord p1, p2;
    const bool v1 = r.UTM(p1);
    const bool v2 = r.UTM(p2);
    if (v1 && v2) {
        rect_vista = TRectCoord(p1, p2);
        vista_definida = true;
    }
    if (version >= 2) r.Lista(rutas, false);
    if (version >= 3) r.Lista(mapas, true);
    if (version >= 4) {
        reservado1 = r.Linea();
        reservado2 = r.Linea();
    }
    if (version >= 4 && version <= 6) {
        DString wpt = r.Linea();
        if (wpt.strlen() > 0) {
            auto* e = new TFitxPerfil;
            e->nom = wpt.c_str();
            balizas.Inserta(e);
        }
    }
    if (version >= 7) r.Lista(balizas, true);
    if (version >= 5) r.Linea();
    if (version >= 6) r.Lista(fotos, true);
    if (version >= 8) logbook.nom = r.Linea().c_str();
    if (version >= 9) {
        modo3D = static_cast<int32_t>(std::strtol(r.Linea().c_str(), nullptr, 10));
        if (modo3D != 0) {
            angulo_x = static_cast<float>(Datof(r.Linea().c_str()));
            angulo_z = static_cast<float>(Datof(r.Linea().c_str()));
            TPuntoCoord o, c;
            const bool vo = r.UTM(o);
            o.altitude = static_cast<float>(Datof(r.Linea().c_str()));
            const bool vc = r.UTM(c);
            c.altitude = static_cast<float>(Datof(r.Linea().c_str()));
            if (vo && vc) {
                ojo = o;
                centro = c;
            } else {
                modo3D = 0;
            }
        }
    }
    if (version >= 10) r.Lista(espacios, true);
    if (r.danyado) return danyado();
    ResuelveNombres();
    return true;
}

bool TEspacioTrabajo::LeeXML(TItemXML& raiz) {
    for (const TListaXML& l : kListasXML) {
        TItemXML* n = raiz.Busca_Item(l.nombre);
        if (!n) continue;
        VectorP<TFitxPerfil>& lista = this->*l.lista;
        for (int i = 0; i < n->Numero_Items(); ++i) {
            TItemXML& f = n->Item(i);
            if (std::strcmp(f.nom.c_str(), "file") != 0) continue;
            const DString nombre = NombreXML(f.Atributo("name").c_str());
            if (nombre.strlen() == 0) continue;
            auto* e = new TFitxPerfil;
            e->nom = nombre.c_str();
            for (int k = 0; k < f.Numero_Items(); ++k) {
                const TItemXML& a = f.Item(k);
                if (std::strcmp(a.nom.c_str(), "visible") == 0)
                    e->visible = std::strtol(a.valor.c_str(), nullptr, 10) != 0;
                if (std::strcmp(a.nom.c_str(), "transp") == 0)
                    e->transparencia = static_cast<int32_t>(std::strtol(a.valor.c_str(), nullptr, 10));
            }
            lista.Inserta(e);
        }
    }
    if (TItemXML* lb = raiz.Busca_Item("logbook")) {
        if (TItemXML* f = lb->Busca_Item("file")) logbook.nom = NombreXML(f->Atributo("name").c_str()).c_str();
    }
    if (TItemXML* vista = raiz.Busca_Item("view")) {
        TPuntoCoord p1, p2;
        TItemXML* rect = vista->Busca_Item("rect");
        const bool v1 = rect && LeePunto(rect->Busca_Item("p1"), p1, false);
        const bool v2 = rect && LeePunto(rect->Busca_Item("p2"), p2, false);
        if (v1 && v2) {
            rect_vista = TRectCoord(p1, p2);
            vista_definida = true;
        }
        modo3D = static_cast<int32_t>(std::strtol(vista->Atributo("mode3D").c_str(), nullptr, 10));
        angulo_x = static_cast<float>(Datof(vista->Atributo("Xangle").c_str()));
        angulo_z = static_cast<float>(Datof(vista->Atributo("Zangle").c_str()));
        LeePunto(vista->Busca_Item("eye"), ojo, true);
        LeePunto(vista->Busca_Item("center"), centro, true);
    }
    ResuelveNombres();
    for (int i = 0, j = mapas.Count() - 1; i < j; ++i, --j)
        mapas.SwapItems(i, j);
    return true;
}

void TEspacioTrabajo::ResuelveNombres() {
    // A workspace of a copied or moved home may name its files by their old absolute paths: those are read in
    // this home (and written relative to the workspace when it is saved again), unless only the old file is
    // there (a workspace that names another home's files on purpose).
    const std::string casa = TCarpetasConocidas::Ret_Path_AppData().c_str();
    int mapeados = 0;
    for (auto* lista : {&mapas, &tracks, &balizas, &relieves, &rutas}) {
        for (int i = 0; i < lista->Count(); ++i) {
            TStringNomFitx& n = (*lista)[i]->nom;
            TCarpetasConocidas::DescodificaNomFitx(n);
            if (n.Path_Absoluto()) {
                bool mapeado = false;
                const std::string aqui = carpetas_casa::DesdeFichero(n.c_str(), casa, mapeado);
                const TStringNomFitx nuevo(aqui.c_str());
                if (mapeado &&
                    (TFitxUtils::Verifica_Existencia_Archivo(nuevo) || !TFitxUtils::Verifica_Existencia_Archivo(n))) {
                    n = nuevo;
                    ++mapeados;
                }
                continue;
            }
            TStringNomFitx resuelto = n;
            resuelto.Set_Path_del_Fitx(path);
            if (TFitxUtils::Verifica_Existencia_Archivo(resuelto)) n = resuelto;
        }
    }
    if (mapeados > 0) {
        DString linea("Workspace ");
        linea << path.c_str() << ": " << mapeados << " file(s) named in another home are read in this home ("
              << casa.c_str() << ")";
        RegistraComun(linea.c_str(), true);
    }
}
