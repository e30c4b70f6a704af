// Folder settings of "gps.ini" that name folders inside the data root (the home): stored relative to it so
// that a copied or moved home keeps using its own folders. TConfig binds them (config_directorios.cpp);
// the conversions are free functions so the list settings and the tests share them.
#pragma once

#include <string>

#include "settings/typed_settings.h"

namespace carpetas_casa {

// The text stored for a folder value (one folder, or several separated by ";"): every folder inside the
// home begins with the home's folder macro instead of the home's path ("$(OrvandalData)/SarvikData/Data/");
// the rest is kept as it is.
std::string ParaFichero(const std::string& valor, const std::string& casa);
// The folder value of a stored text: the home's macro becomes the home's path; an absolute folder inside
// another home (below a "SarvikData" folder of it, or below a folder that holds one) is mapped into this
// home, and mapeado tells it. Every other entry is kept as it is.
std::string DesdeFichero(const std::string& texto, const std::string& casa, bool& mapeado);

} // namespace carpetas_casa

// A text setting holding folders inside the home, stored relative to it. A value read from the file that
// pointed into another home is mapped into this one, written back in its relative form at once (so the
// mapping happens once) and logged. Thread rules as TstringConfig.
class TCarpetaCasaConfig : public TstringConfig {
public:
    using TstringConfig::TstringConfig;
    using TstringConfig::operator=;

    void SetValorStr(const char* texto, bool escribe) override;
};
