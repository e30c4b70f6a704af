// The program's language definition: the 26 sections (A "Idiomas" ... Z "RadIrevare") of "idioma.def",
// the start-up load with the configured language and mask, and the message formats it hands to the
// file layer, the HTTP client, the file utilities and the XML reader. Code everywhere fetches its texts
// here: IdiomaGPS().menu[372], or IdiomaGPS().Sustituye_Id_Idioma(text) for "{H372}" references.
#pragma once

#include <vector>

#include "base/language.h"

// Section "DezorOZI" ('E'): also keeps its text 20 after a load.
class TIdiomaGPS : public TIdiomaSeccion {
public:
    TIdiomaGPS() : TIdiomaSeccion("DezorOZI", 'E') {}
    const char* texto20 = nullptr;
};

// The one language definition of the program, created on first use (IdiomaGPS()) and living until the
// library unloads. Loads and language changes run on the user interface thread; texts may be read from
// any thread between loads.
class TIdiomaDefGPS : public TIdiomaDef {
public:
    static constexpr const char* kNombreProducto = "Orvandal Sarvik";
    static constexpr int kVarianteA = 4;
    static constexpr int kVarianteB = 1;
    static constexpr int kWarningTextoIdioma = 34001;

    TIdiomaDefGPS();
    ~TIdiomaDefGPS() override;

    // Start-up load of language n (-1 and other unknown numbers: the file's first language); the two
    // variant arguments are not used.
    bool Init2(int language, DString& error, int variant_a = 0, int variant_b = 0) override;
    bool Lee(DString& error, bool first) override;
    // Two-letter code of a language; negative: the configured one ("num_idioma").
    const char* NomCurtIdioma2(int language) override;
    void Revisa_Macros(TMacrosIdiomaDef& macros) override;
    // Warning 34001 with the text.
    void Error_Idioma(const char* text) override;
    // The extra font face a language needs ("simhei" for Chinese); negative: the configured language.
    static const char* ExtraFontsName(int language);
    // Reloads the texts for another language, with the configured mask of offered languages.
    void Cambia_Idioma_Configurado(int language);
    // Back to the state before the first load: no section registered, no text loaded, the dialog
    // buttons with their built-in texts. A load keeps a section's entry count, so tests that load
    // several language files into the program's one definition start each from here.
    void Reinicia();

    // Sections B to Z, in file order.
    TIdiomaWindows windows;
    TIdiomaPrinter printer;
    TIdiomaSeccion macros{"Macros", 'D'};
    TIdiomaGPS gps;
    TIdiomaSeccion orvan{"Competicion", 'F'};
    TIdiomaSeccion opciones{"Opciones", 'G'};
    TIdiomaSeccion menu{"Menu", 'H'};
    TIdiomaSeccion vuelos{"Vuelos", 'I'};
    TIdiomaSeccion rutas{"Rutas", 'J'};
    TIdiomaSeccion mapas{"Mapas", 'K'};
    TIdiomaSeccion balizas{"Balizas", 'L'};
    TIdiomaSeccion comm{"Comunicaciones", 'M'};
    TIdiomaSeccion relieves{"Relieves", 'N'};
    TIdiomaSeccion race{"Race", 'O'};
    TIdiomaSeccion olc{"OLC", 'P'};
    TIdiomaSeccion trackserver{"TrackServer", 'Q'};
    TIdiomaSeccion movingmap{"MovingMap", 'R'};
    TIdiomaSeccion graficas{"Graphs", 'S'};
    TIdiomaSeccion duvari_orvan_comm{"OrvanDuvariComm", 'T'};
    TIdiomaSeccion capas{"Layers", 'U'};
    TIdiomaSeccion tres_d{"3D", 'V'};
    TIdiomaSeccion fotos{"Fotos", 'W'};
    TIdiomaSeccion video{"Video", 'X'};
    TIdiomaSeccion project1{"Project1", 'Y'};
    TIdiomaSeccion radirevare{"RadIrevare", 'Z'};

private:
    // Sections A to Z, in file order.
    std::vector<TIdiomaSeccion*> Todas();
    void Registra_Secciones();
    // Hands the message formats to their receivers.
    void Instala_Textos();
};

// The program's language definition.
TIdiomaDefGPS& IdiomaGPS();

// Receiver of the two progress formats of transfers ("%d Kb transferred", "%s %s of %s %s transferred")
// that a language load hands over; false when it refuses them. Filled by the HTTP client
// (online/online_hooks.cpp) when the engine library loads; until then the formats are not handed over.
using TReceptorTextosTransferencia = bool (*)(const char* kb_format, const char* of_format);
void SetReceptorTextosTransferencia(TReceptorTextosTransferencia receptor);
TReceptorTextosTransferencia ReceptorTextosTransferencia();

// Text n of the section titled seccion ("DezorOZI", "Menu" ...), or null when the section or the text
// is missing; no warning. Fills the seams through which other subsystems ask for texts by section name.
const char* Texto_Idioma_Seccion(const char* seccion, int numero);
