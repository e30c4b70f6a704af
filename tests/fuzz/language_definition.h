// The language definition the two language targets load: the languages section and the next two
// sections of the program's own definition, so that the start of the shipped "idioma.def" reads
// whole and short inputs reach every part of the reader.
#pragma once

#include <string>

#include "base/language.h"

class TIdiomaFuzz : public TIdiomaDef {
public:
    explicit TIdiomaFuzz(const std::string& folder) : TIdiomaDef("idioma.def") {
        Pon_Carpeta(folder.c_str());
        secciones_Anyade(idiomas);
        secciones_Anyade(windows);
        secciones_Anyade(printer);
    }
    ~TIdiomaFuzz() override { Fin(); }
    // Sets the language and its variants, then loads.
    bool Carga(int language, DString& error) {
        Init2(language, error, 4, 1);
        return Lee(error, true);
    }
    // The warnings of missing texts would only fill the log.
    void Error_Idioma(const char*) override {}

    // Every text of every section, each followed by a zero byte.
    std::string Textos() const {
        std::string t;
        for (int s = 0; s < secciones.Count(); ++s) {
            for (int i = 0; i < secciones[s]->Numero(); ++i)
                t += std::string(secciones[s]->lineas[i]->cc_str()) + '\0';
            t += '\n';
        }
        return t;
    }

    TIdiomaWindows windows;
    TIdiomaPrinter printer;
};
