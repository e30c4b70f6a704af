// The text input page: the keys a number mode enables, typing through key commands, cancelling with the
// discard question, the engine's answers, a rebuild after a rotation, closing every page above the first,
// copy and paste, and editing another page's text box.
#include <gtest/gtest.h>

#include <string>

#include "app/application/user_control_factory.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/label.h"
#include "app/elements/text_box.h"
#include "dialog_fixture.h"

namespace {

using namespace dialogtest;

class InputBox : public Dialogs {
protected:
    TPageInputBox* Pagina(const char* initial = "", int flags = 0, bool select = false, bool closeAll = false,
                          TPDAUIEngineElement* source = nullptr, const char* title = "") {
        return Abre<TPageInputBox>("TPageInputBox",
                                   {std::string(title), std::string(), std::string(initial), std::string(),
                                    static_cast<const void*>(source), int64_t(flags), int64_t(select),
                                    int64_t(closeAll), static_cast<const void*>(&evento)});
    }
    std::string Texto(TPageInputBox* p) { return p->txtValue->value.c_str(); }
    TFuncEvent evento;
};

struct CasoTeclas {
    int mode;
    const char* text;
    int caret;
    const char* keys;
};

TEST_F(InputBox, NumberModesEnableOnlyTheKeysThatMayComeNext) {
    const CasoTeclas casos[] = {
        {1, "12", 2, "1234567890.,"},
        {1, "1.2", 3, "1234567890"},
        {1, "1,2", 1, "1234567890"},
        {1, "", 0, "1234567890-"},
        {1, "-1", 0, "1234567890"},
        {3, "", 0, "1234567890."},
        {3, "12", 2, "1234567890."},
        {0, "12", 2, ""},
        {2, "12", 2, ""},
    };
    for (const CasoTeclas& c : casos)
        EXPECT_STREQ(TPageInputBox::TeclasPermitidas(c.mode, DString(c.text), c.caret).c_str(), c.keys)
            << c.mode << " '" << c.text << "' " << c.caret;
    TPageInputBox* p = Pagina("12", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->kbbKeyboardBox->enabledKeys.c_str(), "1234567890.,");
    Envia(p, "key46");
    EXPECT_EQ(Texto(p), "12.");
    EXPECT_STREQ(p->kbbKeyboardBox->enabledKeys.c_str(), "1234567890");
}

TEST_F(InputBox, TheLargeNumberModeRefusesTheMinusSign) {
    TPageInputBox* p = Pagina("", 3);
    Envia(p, "key45");
    Envia(p, "key55");
    EXPECT_EQ(Texto(p), "7");
}

TEST_F(InputBox, KeyCommandsTypeTheirCharacterAndNothingElse) {
    TPageInputBox* p = Pagina("");
    Envia(p, "key65");
    EXPECT_EQ(Texto(p), "A");
    for (const char* malo : {"key", "key-1", "key1114112", "key99999999999", "key12x", "key0"})
        Envia(p, malo);
    EXPECT_EQ(Texto(p), "A");
    Envia(p, "key128512"); // beyond the basic plane
    EXPECT_EQ(Texto(p), "A\xF0\x9F\x98\x80");
    Envia(p, "back");
    Envia(p, "space");
    EXPECT_EQ(Texto(p), "A ");
    EXPECT_TRUE(p->edited);
}

TEST_F(InputBox, CancelAfterTypingAsksAndNoKeepsTheText) {
    TPageInputBox* p = Pagina("");
    Envia(p, "key66");
    Envia(p, "cancel");
    auto* pregunta = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(pregunta, nullptr);
    EXPECT_EQ(pregunta->kind, TPageMessageBox::kPreguntaSiNo);
    EXPECT_TRUE(R().textos.empty());
    Envia(pregunta, "no");
    Tick();
    EXPECT_EQ(engine->TopPage(), p);
    EXPECT_EQ(Texto(p), "B");
    // Yes: the engine gets 0 and the typed text, and the page closes.
    Envia(p, "cancel");
    Envia(engine->TopPage(), "yes");
    Tick();
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1);
    ASSERT_EQ(R().textos.size(), 1u);
    EXPECT_EQ(R().textos[0].accepted, 0);
    EXPECT_EQ(R().textos[0].text, "B");
    // The page answers with its own copy of the engine's event.
    EXPECT_NE(R().textos[0].next, nullptr);
    // The discard question never answered the engine's message box.
    EXPECT_TRUE(R().botones.empty());
}

TEST_F(InputBox, CancelWithoutChangesOrWithFlag0x40ClosesAtOnce) {
    for (int flags : {0, 0x40}) {
        R().textos.clear();
        TPageInputBox* p = Pagina("start", flags);
        if (flags) Envia(p, "key67");
        Envia(p, "cancel");
        EXPECT_EQ(engine->TopPage(), p) << "closing waits for the tick";
        Tick();
        EXPECT_EQ(engine->pages.Count(), 1) << flags;
        ASSERT_EQ(R().textos.size(), 1u);
        EXPECT_EQ(R().textos[0].accepted, 0);
    }
}

TEST_F(InputBox, OkAnswersTheEngineWithTheText) {
    TPageInputBox* p = Pagina("ab", 0, true);
    Envia(p, "key67"); // replaces the selected initial text
    Envia(p, "ok");
    EXPECT_STREQ(p->resultText.c_str(), "C");
    Tick();
    ASSERT_EQ(R().textos.size(), 1u);
    EXPECT_EQ(R().textos[0].accepted, 1);
    EXPECT_EQ(R().textos[0].text, "C");
}

// The extended request opens the same page with the opener's options record copied in instead of a
// continuation: the page keeps its own copy while the opener's changes, and OK answers as the plain request
// does; a plain request carries no record.
TEST_F(InputBox, TheExtendedRequestKeepsItsOwnCopyOfTheOptionsRecord) {
    int opener = 0;
    TOpcionesEntradaTexto options;
    options.objeto = &opener;
    options.texto1 = "first";
    options.texto2 = "second";
    options.valor1 = 1, options.valor2 = 2, options.valor3 = 3, options.valor4 = 4;
    options.bandera2 = true;
    App().ShowInputTextEx("Altitude", "Height:", "1250", "m", 2, false, options);
    auto* p = dynamic_cast<TPageInputBox*>(engine->TopPage());
    ASSERT_NE(p, nullptr);
    options.texto1 = "changed";
    options.valor1 = 9;
    ASSERT_TRUE(p->hasOptions);
    EXPECT_EQ(p->options.objeto, &opener);
    EXPECT_STREQ(p->options.texto1.c_str(), "first");
    EXPECT_STREQ(p->options.texto2.c_str(), "second");
    EXPECT_EQ(p->options.valor1, 1);
    EXPECT_EQ(p->options.valor3, 3);
    EXPECT_EQ(p->options.valor4, 4);
    EXPECT_FALSE(p->options.bandera1);
    EXPECT_TRUE(p->options.bandera2);
    EXPECT_STREQ(p->title.c_str(), "Altitude");
    EXPECT_STREQ(p->units.c_str(), "m");
    EXPECT_EQ(p->flags, 2) << "the numeric keyboard";
    Envia(p, "ok");
    EXPECT_STREQ(p->resultText.c_str(), "1250");
    Tick();
    ASSERT_EQ(R().textos.size(), 1u);
    EXPECT_EQ(R().textos[0].accepted, 1);
    EXPECT_EQ(R().textos[0].text, "1250");

    App().ShowInputText("Name", "", "a", "", 0, false, nullptr);
    auto* plain = dynamic_cast<TPageInputBox*>(engine->TopPage());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->hasOptions);
}

TEST_F(InputBox, TextAndCaretSurviveARotation) {
    TPageInputBox* p = Pagina("");
    for (const char* k : {"key65", "key66", "key67", "left"})
        Envia(p, k);
    EXPECT_EQ(p->txtValue->caret, 2);
    engine->OnResize(0, 0, 480, 800);
    p->Reload();
    Envia(p, "load");
    ASSERT_NE(p->txtValue, nullptr);
    EXPECT_EQ(Texto(p), "ABC");
    EXPECT_EQ(p->txtValue->caret, 2);
}

TEST_F(InputBox, CloseAllLeavesOnlyTheFirstPage) {
    // The viewer's signpost is a user control: without the factory the viewer stops the engine.
    InstalaFactoriaUserControls(App(), *engine);
    Abre<TPageTextViewer>("TPageTextViewer", {std::string("t"), std::string("x"), int64_t(0)});
    TPageInputBox* p = Pagina("x", 0, false, true);
    ASSERT_EQ(engine->pages.Count(), 3);
    ASSERT_FALSE(engine->shutingDown);
    Envia(p, "ok");
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1);
}

TEST_F(InputBox, CopyAndPasteOnlyWithTheirSetting) {
    TPageInputBox* p = Pagina("text", 0, true);
    EXPECT_FALSE(p->btnCopy->visible);
    EXPECT_FALSE(p->btnPaste->visible);
    Envia(p, "cancel");
    Tick();
    Config().UIKeyboardCopyPasteButtons = true;
    p = Pagina("text", 0, true);
    EXPECT_TRUE(p->btnCopy->visible);
    EXPECT_TRUE(p->btnPaste->visible);
    // Copy is offered only while text is selected; paste inserts the clipboard's text.
    EXPECT_TRUE(p->btnCopy->enabled);
    Envia(p, "copy");
    EXPECT_EQ(engine->clipboard, "text");
    Envia(p, "right");
    EXPECT_FALSE(p->btnCopy->enabled);
    engine->clipboard = "more";
    Envia(p, "paste");
    EXPECT_EQ(Texto(p), "textmore");
}

TEST_F(InputBox, ASourceTextBoxGetsTheTextTheCaretAndItsCommand) {
    // The source's page: a label "for" the text box gives the title.
    auto* fuentePagina = new Abridor();
    engine->ShowPage(fuentePagina, nullptr, false);
    auto* etiqueta = new TPDAUIEngineElementLabel();
    etiqueta->SetAttribute("for", "12");
    etiqueta->label = "Name:";
    auto* fuente = new TPDAUIEngineElementTextBox();
    fuente->id = "12";
    fuente->onCommand = "nameChanged";
    fuente->value = "old";
    fuentePagina->AddChild(etiqueta);
    fuentePagina->AddChild(fuente);
    TPageInputBox* p = Pagina("old", 0, false, false, fuente);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->lblTitle->label.c_str(), "Name ");
    Envia(p, "key33");
    Envia(p, "ok");
    EXPECT_STREQ(fuente->value.c_str(), "old!");
    EXPECT_EQ(fuente->caret, 4);
    EXPECT_NE(std::find(fuentePagina->received.begin(), fuentePagina->received.end(), "nameChanged"),
              fuentePagina->received.end());
    // The engine asked for nothing: no answer would end a request it has waiting.
    EXPECT_TRUE(R().textos.empty());
    Tick();
    // A source whose page went away is left alone.
    TPageInputBox* q = Pagina("x", 0, false, false, fuente);
    engine->pages.Elimina_Ptr(fuentePagina);
    Envia(q, "ok");
    Tick();
    delete fuentePagina;
}

// A properties page rebuilds its rows when its element changes (a new fix, say) while the keyboard page is
// open: what the user typed goes to the row's new text box, known by its name, and not nowhere.
TEST_F(InputBox, TheTextGoesToTheTextBoxThatTookTheSourcesPlace) {
    auto* fuentePagina = new Abridor();
    engine->ShowPage(fuentePagina, nullptr, false);
    auto Caja = [&](const char* name, const char* value) {
        auto* t = new TPDAUIEngineElementTextBox();
        t->name = name;
        t->onCommand = "nameChanged";
        t->value = value;
        fuentePagina->AddChild(t);
        return t;
    };
    TPDAUIEngineElementTextBox* vieja = Caja("textbox:701", "Pharmacie");
    Caja("textbox:702", "other");
    TPageInputBox* p = Pagina("Pharmacie", 0, true, false, vieja);
    ASSERT_NE(p, nullptr);
    // The rows rebuilt: the old box is gone, a new one of the same name holds the old value.
    fuentePagina->RemoveChild(vieja); // deletes it
    TPDAUIEngineElementTextBox* nueva = Caja("textbox:701", "Pharmacie");
    for (const char* k : {"key74", "key111", "key115", "key101"})
        Envia(p, k);
    Envia(p, "ok");
    EXPECT_STREQ(nueva->value.c_str(), "Jose");
    EXPECT_NE(std::find(fuentePagina->received.begin(), fuentePagina->received.end(), "nameChanged"),
              fuentePagina->received.end());
    Tick();
    // A rebuilt page without a box of that name takes nothing.
    TPageInputBox* q = Pagina("x", 0, false, false, nueva);
    fuentePagina->RemoveChild(nueva);
    Envia(q, "key33");
    Envia(q, "ok");
    Tick();
}

TEST_F(InputBox, AReplyCommandReachesItsOpenerWithThePageAsSender) {
    TPDAUIEngineCommand reply(root, "nameEnd");
    App().ShowInputBox("Title", "", "abc", "", 0, false, reply);
    auto* p = dynamic_cast<TPageInputBox*>(engine->TopPage());
    ASSERT_NE(p, nullptr);
    Envia(p, "ok");
    ASSERT_EQ(root->received, std::vector<std::string>{"nameEnd"});
    EXPECT_EQ(root->senders[0], p);
    EXPECT_EQ(root->results[0], 1);
    EXPECT_EQ(p->resultText, DString("abc"));
}

TEST_F(InputBox, BadInputGivesADefinedPage) {
    const std::string grande(100000, 'y');
    for (const char* t : {"%s%n", "\xC3\x28\xFF", grande.c_str()}) {
        TPageInputBox* p = Pagina(t, -1);
        ASSERT_NE(p, nullptr);
        Envia(p, "key65");
        Envia(p, "ok");
        Tick();
    }
    ASSERT_EQ(R().textos.size(), 3u);
    EXPECT_EQ(R().textos[0].text, "%s%nA");
}

} // namespace
