// The 3DI reader: the system's own text format of 3D models (TObjeto3D::Lee_3DI, model3d.h).
//
// A file is one command per line, read with TFicheroZVK::get_linea (blank lines skipped, ";" starts a
// comment, a line "VOID" or the end of the file ends the reading, at most 19999 characters a line):
//
//   #define NAME=TEXT          macro: later lines have NAME (whole words) replaced by TEXT, in order of
//                              definition; a define sees the earlier ones already replaced
//   NAME=VALUE                 command, NAME in any case; "POP" (in capitals) may stand alone
//
//   VERSION=any                CENTER=[x,y,z]      COLOR=(r,g,b)          LINEWIDTH=n    SCALE=s
//   XORIENTATIONVIEW=i         ZORIENTATIONVIEW=i  RENDER=i (cones solid)
//   TEXTURET=file[,alpha[,parameter[,flag]]]       texture of the elements that follow
//   TRIANGLE=[p]:[p]:[p]       QUAD=[p]:[p]:[p]:[p]   LINE=[p]:[p]
//   CONE=[p0]:[p1]:r0:r1       CYLINDER=[p0]:[p1]:r   SPHERE=[c]:r   ELIPSOID=[c]:[a1]:[a2]:r1:r2:r3
//   DISK=[c]:[n]:r             CIRCLE=[c]:[n]:r       PRISM=[c]:[sx,sy,sz]:x   CUBE=[c]:s:x
//   XTRUSION=[o]|profile|route[|flip]   profile [p]:[p]:...; route [p]:s:[p]:s:...
//   REVOLUTION=[a]|[b]|profile
//   PUSHSCALE=s   PUSHTRANS=[x,y,z]   PUSHTURN=[ax,ay,az]|degrees   POP
//
// Errors: a line without "=" or with an unknown name is reported and skipped; a thrown element, colour
// or point error, and a texture that does not load, stop the reading; meshes that cannot be built are
// reported and dropped. Messages start with the file's line number (counted from 1). Elements read
// before an error stay in the model.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "graphics/model3d.h"
#include "graphics/model3d_elements.h"
#include "graphics/model3d_meshes.h"

namespace {

constexpr int kLineaMaxima = 19999; // characters of a line, also after macro replacement
constexpr const char kDefine[] = "#define ";

bool EsLetraPalabra(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Replaces the whole-word occurrences of nombre in texto by valor (the word test looks at the text as
// already replaced, as DString::Sustituye does). False, texto unchanged, when the result would pass
// the line limit.
bool ReemplazaPalabra(DString& texto, const DString& nombre, const DString& valor) {
    const char* s = texto.c_str();
    const char* a = nombre.c_str();
    const int n = texto.strlen(), la = nombre.strlen(), lv = valor.strlen();
    if (la == 0 || n < la || std::strcmp(a, valor.c_str()) == 0) return true;
    std::string out;
    int cuenta = 0;
    int i = 0;
    while (i <= n - la) {
        bool m = std::memcmp(s + i, a, size_t(la)) == 0;
        if (m) {
            const bool antes = !out.empty() && EsLetraPalabra(static_cast<unsigned char>(out.back()));
            const bool despues = i + la < n && EsLetraPalabra(static_cast<unsigned char>(s[i + la]));
            m = !antes && !despues;
        }
        if (m) {
            out.append(valor.c_str(), size_t(lv));
            i += la;
            ++cuenta;
        } else {
            out += s[i++];
        }
        if (out.size() > size_t(kLineaMaxima)) return false;
    }
    if (cuenta == 0) return true;
    out.append(s + i, size_t(n - i));
    if (out.size() > size_t(kLineaMaxima)) return false;
    texto = out.c_str();
    return true;
}

int32_t EnteroTruncado(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(v);
}

using Fabrica = std::unique_ptr<TElementoObj3D> (*)(TObjeto3D*);
template <class T> std::unique_ptr<TElementoObj3D> Crea(TObjeto3D* o) {
    return std::make_unique<T>(o);
}

struct TComandoElemento {
    const char* nombre;
    Fabrica crea;
};

const TComandoElemento kElementos[] = {
    {"TRIANGLE", Crea<TElementoTriang3D>},
    {"QUAD", Crea<TElementoQuad3D>},
    {"CONE", Crea<TElementoCono3D>},
    {"CYLINDER", Crea<TElementoCylinder3D>},
    {"SPHERE", Crea<TElementoEsfera3D>},
    {"ELIPSOID", Crea<TElementoElipsoide3D>},
    {"DISK", Crea<TElementoDisco>},
    {"CIRCLE", Crea<TElementoCircle>},
    {"PRISM", Crea<TElementoPrisma3D>},
    {"CUBE", Crea<TElementoCubo3D>},
    {"LINE", Crea<TElementoLinea>},
    {"XTRUSION", Crea<TElementoXtrusion>},
    {"REVOLUTION", Crea<TElementoRevolution>},
    {"PUSHSCALE", Crea<TElementoPushScale>},
    {"PUSHTRANS", Crea<TElementoPushTrans>},
    {"PUSHTURN", Crea<TElementoPushTurn>},
    {"POP", Crea<TElementoPop>},
};

} // namespace

bool TObjeto3D::Lee_3DI(const TStringNomFitx& fichero, DString& error) {
    error.Vacia();
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) {
        if (error.is_null()) TFicheroZVK::ComposeStringError(&error, false, fichero.nom_total());
        return false;
    }
    nombreFichero = fichero;
    return Lee_3DI_Fichero(f, error);
}

bool TObjeto3D::Procesa_Define(DString& linea, bool& consumida, DString& error) {
    consumida = false;
    auto expande = [&](DString& t) {
        for (const TDefine3Di& d : defines)
            if (!ReemplazaPalabra(t, d.nombre, d.valor)) {
                error = "Line too long after macro replacement";
                return false;
            }
        return true;
    };
    if (linea.StartsWith(kDefine)) {
        DString resto(linea.c_str() + std::strlen(kDefine));
        auto partes = model3d::Campos(resto, '=', -1);
        if (partes.size() == 2) {
            consumida = true;
            DString valor = partes[1];
            if (!expande(valor)) return false;
            if (!partes[0].is_null() && !valor.is_null()) defines.push_back(TDefine3Di{partes[0], valor});
            return true;
        }
    }
    return expande(linea);
}

bool TObjeto3D::Lee_3DI_Fichero(TFicheroZVK& f, DString& error) {
    Vacia();
    TColorIG color(255, 255, 255);
    int32_t ancho = 1;
    bool fallo = false;
    DString linea;
    for (;;) {
        const int32_t numero = f.get_linea(linea) + 1;
        if (linea.is_null()) break;
        linea.Caracter_Final('\n');
        linea.Caracter_Final('\r');
        try {
            bool consumida = false;
            DString errDefine;
            if (!Procesa_Define(linea, consumida, errDefine)) {
                error << numero << ": " << errDefine << "\r\n";
                fallo = true;
                continue;
            }
            if (consumida) continue;
            auto partes = model3d::Campos(linea, '=', -1);
            DString nombre, valor;
            if (partes.size() >= 2) {
                nombre = partes[0];
                valor = partes[1];
            } else if (linea == "POP") {
                nombre = "POP";
            } else {
                error << numero << ": '=' needed in line " << linea << "\r\n";
                fallo = true;
                continue;
            }
            nombre.A_Mayusculas();

            const TComandoElemento* comando = nullptr;
            for (const auto& c : kElementos)
                if (nombre == c.nombre) comando = &c;
            if (comando) {
                std::unique_ptr<TElementoObj3D> e = comando->crea(this);
                e->textura = texturas.Actual();
                const int antes = error.strlen();
                e->Lee(valor, error);
                if (error.strlen() != antes) continue; // the element reported its problem and is dropped
                e->color = color;
                e->lineWidth = ancho;
                e->lineaFuente = numero;
                Anyade(std::move(e));
            } else if (nombre == "VERSION") {
            } else if (nombre == "CENTER") {
                origen = model3d::LeeCoord(valor);
            } else if (nombre == "COLOR") {
                color = model3d::LeeColor(valor);
            } else if (nombre == "TEXTURET") {
                auto t = model3d::Campos(valor, ',', -1);
                DString imagen = t.empty() ? DString() : t[0];
                imagen.Saca_Comillas();
                const int alpha = t.size() > 1 ? t[1].atoi() : 0;
                const int parametro = t.size() > 2 ? t[2].atoi() : -1;
                const int flag = t.size() > 3 ? t[3].atoi() : 1;
                DString errTextura;
                if (!texturas.Anyade(imagen.c_str(), nombreFichero, alpha != 0, parametro, uint8_t(flag), errTextura,
                                     true)) {
                    error << numero << ": " << errTextura << "\r\n";
                    return false;
                }
                if (alpha) texturaAlpha = 1;
            } else if (nombre == "LINEWIDTH") {
                ancho = EnteroTruncado(std::strtod(valor.c_str(), nullptr));
            } else if (nombre == "SCALE") {
                escala = std::strtod(valor.c_str(), nullptr);
            } else if (nombre == "XORIENTATIONVIEW") {
                xOrientationView = valor.atoi() != 0;
            } else if (nombre == "ZORIENTATIONVIEW") {
                zOrientationView = valor.atoi() != 0;
            } else if (nombre == "RENDER") {
                solido = valor.atoi() != 0;
            } else {
                error << numero << ": Undefined command:" << nombre << "\r\n";
                fallo = true;
            }
        } catch (const TXErrorObjeto3D& e) {
            error << numero << ": " << e.mensaje << "\r\n";
            return false;
        }
    }
    if (pushDepth > 0) {
        error = "POPs needed!";
        return false;
    }
    return !fallo;
}
