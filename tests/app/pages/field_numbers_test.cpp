// The pages, map controls and elements read the data fields by the catalogue's names (field_ids.h): none of
// their sources defines a field constant of its own whose number the catalogue names. A constant of a number
// the catalogue has no name for (a field that only the program's pages use) is allowed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "model/fields/field_ids.h"
#include "test_support/build_paths.h"
#include "test_support/regex.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(FieldNumbers, NoPageOrControlNamesAFieldTheCatalogueNames) {
    std::map<int64_t, std::string> catalogo;
    for (const TNumeroNombrado& n : kNombresCampos)
        catalogo.emplace(n.valor, n.nombre);
    const test_support::Regex constante(R"(\b(kCampo(?!s[A-Z])\w*)\s*=\s*(-?\d+)\b)");
    std::string propias;
    int leidos = 0;
    for (const char* carpeta : {"app/pages", "app/navpages", "app/elements"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(test_support::SourceFolder()) / carpeta)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            ++leidos;
            const std::string texto = test_support::Slurp(e.path().string());
            for (test_support::RegexIterator m(texto, constante), fin; m != fin; ++m) {
                const auto hallado = catalogo.find(std::stoll((*m)[2].str()));
                if (hallado != catalogo.end())
                    propias += e.path().lexically_relative(test_support::SourceFolder()).string() + ": " +
                               (*m)[1].str() + " = " + (*m)[2].str() + " is " + hallado->second + "\n";
            }
        }
    }
    EXPECT_GT(leidos, 100) << "the sources were not found under " << test_support::SourceFolder();
    EXPECT_TRUE(propias.empty()) << propias;
}

} // namespace
