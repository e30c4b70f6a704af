// The GPX and TCX writers' shared helpers (see xml_writing.h).
#include "tracks/xml_writing.h"

#include <cmath>
#include <cstdio>

#include "base/buffered_file.h"
#include "base/time_values.h"
#include "base/xml.h"

TItemXML* Elemento_XML(TItemXML& padre, const char* nombre, const char* valor) {
    TItemXML* n = padre.Nuevo_Item(nombre);
    n->atributo = false;
    if (valor != nullptr) n->valor = valor;
    return n;
}

DString Numero_XML(const char* formato, double v) {
    DString t;
    t.Dsprintf(formato, v);
    return t;
}

void Tiempo_XML(TItemXML& padre, const char* nombre, double segundos) {
    // Rounded to the millisecond; the fraction is written only when there is one, so whole-second
    // times keep the short form every reader knows.
    const double milis = std::round(segundos * 1000.0);
    const double enteros = std::floor(milis / 1000.0);
    const int ms = int(milis - enteros * 1000.0);
    TTempsUTC t;
    t.SetSegs1970(enteros);
    DString s;
    t.A_str_ISO8601(s);
    if (ms > 0 && s.strlen() > 0 && s.c_str()[s.strlen() - 1] == 'Z') {
        char fraccion[16]; // ".mmmZ" and room for any int the compiler cannot rule out
        std::snprintf(fraccion, sizeof fraccion, ".%03dZ", ms);
        DString con_fraccion = s.Mid(0, s.strlen() - 1);
        con_fraccion << fraccion;
        s = con_fraccion;
    }
    Elemento_XML(padre, nombre, s.c_str());
}

bool Altitud_Escribible(double altitud) {
    return std::isfinite(altitud) && altitud > kAltitudMinimaEscribible;
}

bool Escribe_Documento_XML(const TItemXML& raiz, const TStringNomFitx& fichero, DString& mensaje) {
    TParserXML escritor;
    DString error;
    if (!escritor.Guarda_Fichero(fichero, raiz, &error)) {
        mensaje = error;
        if (mensaje.IsEmpty()) TFicheroZVK::ComposeStringError(&mensaje, true, fichero.c_str());
        return false;
    }
    return true;
}
