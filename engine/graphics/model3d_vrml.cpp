// The VRML 97 subset reader and the KML stub of 3D models (TObjeto3D::Lee_WRL and Lee_KML, model3d.h).
//
// The reader is line-oriented and works on statements: one line (get_linea: blank lines skipped, ";"
// starts a comment, blanks trimmed), split at blanks into a name and a qualifier. A "{" or "[" after the
// first character opens a block: the text after it is read as the next line, and the block's body is
// every line up to the one where braces and brackets are both balanced again, joined with CR LF,
// without the closing character. Brackets are counted everywhere, also inside quoted strings; VRML "#"
// comments are not recognised.
//
//   first line                          dropped (the VRML header)
//   WorldInfo { ... }                   "entrypoint(WGS84): <lon> deg <lat> deg" in its text
//   Transform { translation x y z  children [ Shape {...} ... ] }
//   Shape { appearance X { texture Y { url "image" } material Z {...} }
//           geometry X { coord Y { point [ x y z, ... ] }  normal Y { vector [ x y z ] }
//                        texCoord Y { point [ u v, ... ] }  coordIndex [...] ... } }
//   anything else at top level          skipped with its block (also "DEF name Shape {...}")
//
// Every Shape becomes one polygon through all its coordinates (faces are never indexed), between a
// turn that maps VRML's y-up axes onto the model's z-up axes and its pop. A translation applies to
// every coordinate read after it in the file.
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/memory_file.h"
#include "base/vectors.h"
#include "graphics/matrix.h"
#include "graphics/model3d.h"
#include "graphics/model3d_elements.h"

namespace {

constexpr int kCuerpoMaximo = 9999900; // characters of one block's body
constexpr uint8_t kGrisVRML = 153;     // colour of VRML polygons (light grey)

// One statement: name, qualifier and, when it opened a block, its body.
struct TNodo {
    DString nombre;
    DString calificador;
    DString cuerpo;
    bool conCuerpo = false;
};

// The next statement of the source; false at its end (error emptied) or on a broken block (error set,
// or left alone for a block over the size limit).
bool LeeNodo(TFicheroZVK& f, TNodo& nodo, DString& error) {
    nodo = TNodo();
    DString linea;
    f.get_linea(linea);
    if (linea.is_null()) {
        error.Vacia();
        return false;
    }
    linea.Caracter_Final('\n');
    linea.Caracter_Final('\r');
    linea.Trim();
    const char* s = linea.c_str();
    int abre = -1;
    const int largo = linea.strlen();
    for (int i = 1; i < largo; ++i)
        if (s[i] == '{' || s[i] == '[') {
            abre = i;
            break;
        }
    DString cabecera = linea;
    if (abre > 0) {
        std::string resto(s + abre + 1);
        resto += '\n';
        f.Unget(resto.c_str());
        cabecera = linea.Mid(0, abre);
    }
    VectorS<DString> palabras;
    cabecera.Separa_En_Palabras(" \t", palabras, 3, false);
    if (palabras.Count() > 0) nodo.nombre = *palabras[palabras.Base()];
    if (palabras.Count() > 1) nodo.calificador = *palabras[palabras.Base() + 1];
    if (abre < 0) return true;

    nodo.conCuerpo = true;
    int llaves = s[abre] == '{' ? 1 : 0;
    int corchetes = s[abre] == '[' ? 1 : 0;
    std::string cuerpo;
    for (;;) {
        f.get_linea(linea);
        if (linea.is_null()) {
            error = "Syntax error VRML 5";
            return false;
        }
        linea.Caracter_Final('\n');
        linea.Caracter_Final('\r');
        linea.Trim();
        for (const char* p = linea.c_str(); *p; ++p) {
            if (*p == '{') ++llaves;
            if (*p == '}') --llaves;
            if (*p == '[') ++corchetes;
            if (*p == ']') --corchetes;
        }
        if (!cuerpo.empty()) cuerpo += "\r\n";
        cuerpo += linea.c_str();
        if (cuerpo.size() > size_t(kCuerpoMaximo)) return false;
        if (llaves == 0 && corchetes == 0) break;
    }
    if (cuerpo.empty() || (cuerpo.back() != '}' && cuerpo.back() != ']')) {
        error = "Syntax error VRML 4";
        return false;
    }
    cuerpo.pop_back();
    if (cuerpo.empty()) {
        error = "Syntax error VRML 3";
        return false;
    }
    nodo.cuerpo = cuerpo.c_str();
    return true;
}

// A text held in memory, read as a source of statements.
class TFuente {
public:
    explicit TFuente(const DString& texto)
        : datos(texto), f(TFicheroZVK::kLee | TFicheroZVK::kTexto, datos.c_str(), datos.strlen()) {}
    TFicheroZVK& operator*() { return f; }

private:
    DString datos;
    TFicheroZVKdatos f;
};

// The text after marca, cut at the first "]", CR, LF or double quote, trimmed and split at blanks into
// at most max words; empty when marca is absent.
std::vector<DString> PalabrasTras(const DString& cuerpo, const char* marca, int max) {
    std::vector<DString> out;
    const int p = cuerpo.strstr(marca);
    if (p < 0) return out;
    DString t(cuerpo.c_str() + p + std::strlen(marca));
    const int corte = t.strchrs(0, "]\r\n\"");
    if (corte >= 0) t = t.Mid(0, corte);
    t.Trim();
    VectorS<DString> lista;
    t.Separa_En_Palabras(" \t", lista, max, false);
    for (int i = 0; i < lista.Count(); ++i)
        out.push_back(*lista[i + lista.Base()]);
    return out;
}

// Blanks and line breaks off both ends, in any order.
void RecortaBlancos(DString& t) {
    for (int k = 0; k < 2; ++k) {
        t.Trim();
        t.Saca_Returns_AntesDespues();
    }
}

// A "point [ ... ]" or "vector [ ... ]" body: the name and the numbers. Throws the list's syntax errors.
DString LeeLista(const DString& cuerpo, const char* separadores, std::vector<double>& numeros) {
    numeros.clear();
    const int blanco = cuerpo.strchr(' ');
    if (blanco < 0) throw TXErrorObjeto3D("syntax error 1 in data [");
    DString nombre = cuerpo.Mid(0, blanco);
    DString resto(cuerpo.c_str() + blanco + 1);
    if (resto[0] != '[') throw TXErrorObjeto3D("syntax error 2 in data [");
    RecortaBlancos(resto);
    if (resto.Ultimo_Caracter() != ']') throw TXErrorObjeto3D("syntax error 2 in data [");
    resto = resto.Mid(1, resto.strlen() - 2);
    RecortaBlancos(resto);
    VectorS<DString> lista;
    resto.Separa_En_Palabras(separadores, lista, -1, false);
    for (int i = 0; i < lista.Count(); ++i)
        numeros.push_back(lista[i + lista.Base()]->atof());
    return nombre;
}

} // namespace

// The reading of one VRML file into its model.
struct TObjeto3D::TLectorVRML {
    TObjeto3D& m;
    DString& error;

    bool Shape(const DString& cuerpo);
    bool Transform(const DString& cuerpo);
    bool Geometria(const DString& cuerpo, TElementoPolygon3D& p);
    bool Apariencia(const DString& cuerpo, TElementoPolygon3D& p);
};

bool TObjeto3D::TLectorVRML::Apariencia(const DString& cuerpo, TElementoPolygon3D& p) {
    TFuente src(cuerpo);
    TNodo n;
    while (LeeNodo(*src, n, error)) {
        if (n.nombre == "material") continue;
        if (n.nombre != "texture") {
            error = "unknown appearance ";
            error << n.nombre;
            return false;
        }
        const int u = n.cuerpo.strstr("url \"");
        const int fin = u < 0 ? -1 : n.cuerpo.strchr(u + 5, '"');
        if (fin < 0) {
            error = "Texture string not found";
            return false;
        }
        DString imagen = n.cuerpo.Mid(u + 5, fin - (u + 5));
        DString errTextura;
        if (!m.texturas.Anyade(imagen.c_str(), m.nombreFichero, false, 0, 0, errTextura, m.cargaTexturas != 0)) {
            error = errTextura;
            return false;
        }
        p.textura = m.texturas.Actual();
    }
    return true;
}

bool TObjeto3D::TLectorVRML::Geometria(const DString& cuerpo, TElementoPolygon3D& p) {
    static const char* const kIgnorados[] = {"convex", "normalPerVertex", "normalIndex", "coordIndex", "texCoordIndex"};
    TFuente src(cuerpo);
    TNodo n;
    std::vector<double> v;
    while (LeeNodo(*src, n, error)) {
        bool ignorado = false;
        for (const char* k : kIgnorados)
            ignorado = ignorado || n.nombre == k;
        if (ignorado) continue;
        if (n.nombre == "coord") {
            if (LeeLista(n.cuerpo, " \r\n", v) != "point") throw TXErrorObjeto3D("Error 1 in Point [...]");
            if (v.size() % 3 != 0) throw TXErrorObjeto3D("Error 2 in Point [...] ");
            for (size_t i = 0; i < v.size(); i += 3)
                p.puntos.push_back(vector3D(v[i], v[i + 1], v[i + 2]) + m.traslacion);
        } else if (n.nombre == "texCoord") {
            if (LeeLista(n.cuerpo, " \r\n,", v) != "point") throw TXErrorObjeto3D("Error 1 in Point [...]");
            if (v.size() % 2 != 0) throw TXErrorObjeto3D("Error 2 in Point [...] ");
            p.texCoords.insert(p.texCoords.end(), v.begin(), v.end());
        } else if (n.nombre == "normal") {
            if (LeeLista(n.cuerpo, " \r\n", v) == "vector" && v.size() == 3) p.normal = vector3D(v[0], v[1], v[2]);
        } else {
            error = "unknown geometry ";
            error << n.nombre;
            return false;
        }
    }
    return true;
}

bool TObjeto3D::TLectorVRML::Shape(const DString& cuerpo) {
    auto p = std::make_unique<TElementoPolygon3D>(&m);
    p->color = TColorIG(kGrisVRML, kGrisVRML, kGrisVRML);
    TFuente src(cuerpo);
    TNodo n;
    while (LeeNodo(*src, n, error)) {
        bool bien;
        if (n.nombre == "appearance")
            bien = Apariencia(n.cuerpo, *p);
        else if (n.nombre == "geometry")
            bien = Geometria(n.cuerpo, *p);
        else {
            error = "unknown shape ";
            error << n.nombre;
            bien = false;
        }
        if (!bien) return false;
    }
    p->lineWidth = 1;
    p->lineaFuente = -1;
    m.Anyade(std::move(p));
    return true;
}

bool TObjeto3D::TLectorVRML::Transform(const DString& cuerpo) {
    auto t = PalabrasTras(cuerpo, "translation", 3);
    if (t.size() == 3) m.traslacion = vector3D(t[0].atof(), t[1].atof(), t[2].atof());
    const int c = cuerpo.strstr("children");
    if (c < 0) return true;
    TFuente src(DString(cuerpo.c_str() + c));
    TNodo n;
    if (LeeNodo(*src, n, error) && n.nombre == "children") {
        TFuente hijos(n.cuerpo);
        TNodo h;
        while (LeeNodo(*hijos, h, error))
            if (h.nombre == "Shape" && !Shape(h.cuerpo)) break;
    }
    return error.is_null();
}

bool TObjeto3D::Lee_WRL(const TStringNomFitx& fichero, DString& error) {
    error.Vacia();
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) {
        if (error.is_null()) TFicheroZVK::ComposeStringError(&error, false, fichero.nom_total());
        return false;
    }
    nombreFichero = fichero;
    Vacia();
    DString cabecera;
    f.get_linea(cabecera);
    auto giro = std::make_unique<TElementoPushTurn>(this);
    giro->PonMatriz(TMatriz4::Rotation(vector3D(1, 0, 0), kPi / 2));
    Anyade(std::move(giro));
    pushDepth = 1;
    TLectorVRML lector{*this, error};
    try {
        TNodo n;
        while (LeeNodo(f, n, error)) {
            bool seguir = true;
            if (n.nombre == "WorldInfo") {
                auto w = PalabrasTras(n.cuerpo, "entrypoint(WGS84):", 4);
                if (w.size() == 4 && w[1] == "deg" && w[3] == "deg") {
                    puntoEntrada[0] = w[0].atof();
                    puntoEntrada[1] = w[2].atof();
                }
            } else if (n.nombre == "Transform") {
                seguir = lector.Transform(n.cuerpo);
            } else if (n.nombre == "Shape") {
                seguir = lector.Shape(n.cuerpo);
            }
            if (!seguir) break;
        }
        Anyade(std::make_unique<TElementoPop>(this));
        pushDepth = 0;
    } catch (const TXErrorObjeto3D& e) {
        error << e.mensaje << "\r\n";
        return false;
    }
    return error.is_null();
}

bool TObjeto3D::Lee_KML(const TStringNomFitx& fichero, DString& error) {
    error.Vacia();
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) {
        if (error.is_null()) TFicheroZVK::ComposeStringError(&error, false, fichero.nom_total());
        return false;
    }
    f.Cierra();
    return true;
}
