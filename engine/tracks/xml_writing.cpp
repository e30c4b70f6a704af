// The GPX and TCX writers' shared helpers (see xml_writing.h).
#include "tracks/xml_writing.h"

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
    TTempsUTC t;
    t.SetSegs1970(segundos);
    DString s;
    t.A_str_ISO8601(s);
    Elemento_XML(padre, nombre, s.c_str());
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
