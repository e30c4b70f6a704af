// What the user reads holds no placeholder: over every page description of the shipped skin, in English and
// in Spanish, no text an element shows when its page opens is a bare number, a missing text's mark or the bare
// product name outside a dialog's title, and every notice the track log's switch shows has words in both
// languages, and so has every language text the program's sources name.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "base/program_language.h"
#include "test_support/build_paths.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"
#include "tests/app/navpages/data_field_fixture.h"

namespace {

namespace fs = std::filesystem;

// The mark a missing language text shows.
constexpr const char* kTextoQueFalta = "_???_";

bool SoloCifras(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Why a text the user reads is a placeholder; empty when it is not. The product name is the title of a
// dialog whose opener gives none, and stands nowhere else.
std::string Marcador(const std::string& t, const std::string& id = "lblTitle") {
    if (SoloCifras(t)) return "a bare number";
    if (t == TIdiomaDefGPS::kNombreProducto && id != "lblTitle") return "the bare product name";
    if (t.find(kTextoQueFalta) != std::string::npos) return "a missing text";
    return "";
}

// Whether the page shows the element when it opens: it and every element above it are visible. Hidden
// templates and elements a page shows only on some condition are left out.
bool Mostrado(const TPDAUIEngineElement* e) {
    for (; e; e = e->parent)
        if (!e->visible) return false;
    return true;
}

class PlaceholderGuard : public datatest::DataFields {
protected:
    void SetUp() override {
        DataFields::SetUp();
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    }
    void TearDown() override {
        IdiomaGPS().Cambia_Idioma_Configurado(0);
        DataFields::TearDown();
    }
};

TEST_F(PlaceholderGuard, NoPageOfTheSkinShowsAPlaceholderText) {
    std::vector<std::string> paginas;
    for (const auto& f : fs::directory_iterator(std::string(ORVAN_DATA_DIR) + "/symbols/skins/default")) {
        const std::string nombre = f.path().filename().string();
        if (f.path().extension() == ".xml" && nombre.rfind("page", 0) == 0) paginas.push_back(f.path().stem().string());
    }
    ASSERT_GT(paginas.size(), 40u);
    for (int idioma : {0, 1}) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        for (const std::string& nombre : paginas) {
            TPDAUIEngineElementPage pagina(nombre.c_str());
            if (!pagina.LoadPage(engine, nullptr, nombre.c_str())) {
                ADD_FAILURE() << nombre << " does not load";
                continue;
            }
            VectorP<TPDAUIEngineElement> todos(64, 64, false);
            pagina.CollectDescendants(todos, false);
            for (int i = 0; i < todos.Count(); ++i) {
                if (!Mostrado(todos[i])) continue;
                DString texto(todos[i]->label);
                IdiomaGPS().Sustituye_Id_Idioma(texto);
                const std::string razon = Marcador(texto.c_str(), todos[i]->id.c_str());
                if (!razon.empty())
                    ADD_FAILURE() << nombre << ", language " << idioma << ": \"" << texto.c_str() << "\" ("
                                  << todos[i]->id.c_str() << ") is " << razon;
            }
        }
    }
}

TEST_F(PlaceholderGuard, EveryTrackLogNoticeHasWords) {
    // Section "Menu": recording started, paused, resumed, stopped.
    const int avisos[] = {684, 655, 656, 1126};
    for (int idioma : {0, 1}) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        for (int n : avisos) {
            const char* t = Texto_Idioma_Seccion("Menu", n);
            ASSERT_NE(t, nullptr) << "language " << idioma << ", text H" << n;
            EXPECT_TRUE(Marcador(t, "lblText").empty() && std::string(t).size() > 3)
                << "language " << idioma << ": " << t;
        }
    }
}

// Every language reference the program's sources name ("{H1313}" in a message box, a title, a setting's
// default or the comment beside the number the code reads) has words in both languages: a reference
// without a text shows an empty message box or an empty row. The product's name is the caption text {E1}.
TEST_F(PlaceholderGuard, EveryLanguageTextTheSourcesNameHasWordsInBothLanguages) {
    const test_support::Regex referencia(R"(\{([B-Z])([0-9]+)\})");
    std::map<std::string, std::string> referencias; // the reference and the first file naming it
    for (const char* carpeta : {"app", "engine", "tools/skin"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(ORVAN_SOURCE_DIR) / carpeta)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string texto = test_support::Slurp(e.path().string());
            for (test_support::RegexIterator it(texto, referencia), fin; it != fin; ++it)
                referencias.emplace(it->str(), e.path().lexically_relative(ORVAN_SOURCE_DIR).string());
        }
    }
    ASSERT_GT(referencias.size(), 500u);
    for (int idioma : {0, 1}) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        for (const auto& [ref, fichero] : referencias) {
            DString texto(ref.c_str());
            IdiomaGPS().Sustituye_Id_Idioma(texto);
            const std::string t = texto.c_str();
            EXPECT_TRUE(t != ref && !t.empty() && Marcador(t).empty())
                << ref << " (" << fichero << "), language " << idioma << ": \"" << t << "\"";
        }
    }
}

} // namespace
