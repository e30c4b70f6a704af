// What the program's dialogs are titled, opener by opener: the engine's message boxes and questions, the text,
// choice and list inputs, the text viewer, the quit question and the wait box. A dialog whose opener names it
// shows that name; a combo box's list shows the name of the field it chooses; one opened without a name shows
// the program's name, never an empty title or another dialog's title left over.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/elements/button.h"
#include "app/elements/combo_box.h"
#include "app/elements/label.h"
#include "base/program_language.h"
#include "dialog_fixture.h"

namespace {

using namespace dialogtest;

class DialogTitles : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    }
    // The title the page on top shows, in the user's words (this engine leaves text references to the reader);
    // "<none>" without a title label.
    std::string Titulo() {
        TPDAUIEngineElementPage* arriba = engine->TopPage();
        TPDAUIEngineElement* t = arriba && arriba != root ? arriba->FindElementById("lblTitle", false) : nullptr;
        if (!t) return "<none>";
        DString texto(t->label);
        IdiomaGPS().Sustituye_Id_Idioma(texto);
        return texto.c_str();
    }
    // Closes every page above the opener.
    void Limpia() {
        while (engine->pages.Count() > 0 && engine->TopPage() != root) {
            TPDAUIEngineElementPage* top = engine->TopPage();
            engine->pages.Elimina_Ptr(top);
            delete top;
        }
    }
};

TEST_F(DialogTitles, EachDialogShowsTheNameItsOpenerGivesElseTheProgramsName) {
    const std::string programa = TIdiomaDefGPS::kNombreProducto;
    VectorS<DString> opciones(4, 4);
    const DString uno("One"), dos("Two");
    opciones.Inserta(&uno);
    opciones.Inserta(&dos);
    auto* combo = new TPDAUIEngineElementComboBox;
    combo->onCommand = "picked";
    root->AddChild(combo);
    // Combos that a label or a button of their page names (its "for" is the combo's id), as a properties
    // row's title names its choice; the names sit in another box than the combos.
    auto* fila = new TPDAUIEngineElementBox;
    root->AddChild(fila);
    auto Nombrado = [&](TPDAUIEngineElement* nombre, DString& para) {
        auto* c = new TPDAUIEngineElementComboBox;
        c->onCommand = "picked";
        root->AddChild(c);
        c->EnsureId();
        para = c->id;
        fila->AddChild(nombre);
        return c;
    };
    auto* etiqueta = new TPDAUIEngineElementLabel;
    etiqueta->label = "Route algorithm";
    TPDAUIEngineElementComboBox* porEtiqueta = Nombrado(etiqueta, etiqueta->forId);
    auto* boton = new TPDAUIEngineElementButton;
    boton->label = "Vehicle";
    TPDAUIEngineElementComboBox* porBoton = Nombrado(boton, boton->forId);
    // A label for another element names nothing here.
    auto* otra = new TPDAUIEngineElementLabel;
    otra->label = "Something else";
    otra->forId = "elsewhere";
    fila->AddChild(otra);
    struct Caso {
        const char* dialogo;
        std::function<void(TSarvikApp&)> abre;
        std::string titulo;
    };
    const Caso casos[] = {
        // The engine's requests carry their caption (a GPS error names the receiver's transfer, and so on).
        {"engine error with a caption",
         [](TSarvikApp& a) { a.ShowMessageBox("No GPS answers", "GPS transfer", 0x1000 | 0x2000, 0, nullptr); },
         "GPS transfer"},
        {"engine question with a caption",
         [](TSarvikApp& a) { a.ShowMessageBox("Delete it?", "Waypoints", 0x1000 | 4, 0, nullptr); }, "Waypoints"},
        {"engine information without a caption",
         [](TSarvikApp& a) { a.ShowMessageBox("Done", "", 0x1000, 0, nullptr); }, programa},
        {"engine text input with a title",
         [](TSarvikApp& a) { a.ShowInputText("Waypoint name", "Name:", "WPT1", "", 0, false, nullptr); },
         "Waypoint name"},
        {"engine text input without a title",
         [](TSarvikApp& a) { a.ShowInputText("", "Name:", "WPT1", "", 0, false, nullptr); }, programa},
        {"choice among options with a title",
         [&](TSarvikApp& a) { a.ShowAskRadio("Route kind", "Which one?", &opciones, 0, false, nullptr); },
         "Route kind"},
        {"text viewer with a title", [](TSarvikApp& a) { a.ShowTextView(DString("Some text"), DString("Notes"), 1); },
         "Notes"},
        {"text viewer without a title", [](TSarvikApp& a) { a.ShowTextView(DString("Some text"), DString(""), 1); },
         programa},
        // A combo box's list page is opened without a name: the name of the field the combo edits, which a
        // label or button of its page gives; for a combo named nowhere, the page file's title, the program's.
        {"a combo box's list named by a label", [&](TSarvikApp& a) { a.ShowComboChooser("", porEtiqueta); },
         "Route algorithm"},
        {"a combo box's list named by a button", [&](TSarvikApp& a) { a.ShowComboChooser("", porBoton); }, "Vehicle"},
        {"a combo box's list with a title", [&](TSarvikApp& a) { a.ShowComboChooser("Units", porBoton); }, "Units"},
        {"a combo box's list named nowhere", [&](TSarvikApp& a) { a.ShowComboChooser("", combo); }, programa},
        // The quit question has no title of its own.
        {"quit question", [](TSarvikApp& a) { a.ExecuteCommandById(506); }, programa},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dialogo);
        c.abre(App());
        ASSERT_NE(engine->TopPage(), root) << "nothing opened";
        EXPECT_EQ(Titulo(), c.titulo);
        Limpia();
    }
}

} // namespace
