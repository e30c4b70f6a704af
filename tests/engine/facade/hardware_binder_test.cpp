// The hardware abstraction library's binding: which library the device model loads, the version and
// required-entry checks with their messages, the sleep-entry log line and the calls the engine makes.
#include "facade/hardware_binder.h"

#include <gtest/gtest.h>

#include <string>

#include "base/known_folders.h"
#include "base/system_helpers.h"
#include "platform/system_services.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

// What the fake reader below answers. It lives at file scope because the reader is handed over as
// a plain function, with no object to carry its state.
std::string g_modelo;
// False plays a failed read. The text is filled in all the same, so a test can show that the
// result counts and not just the text.
bool g_modelo_leido = true;
bool Modelo(std::string& modelo) {
    modelo = g_modelo;
    return g_modelo_leido;
}

// The binder is one object for the whole process, so what a test binds or caches would leak into
// the next one. The fixture therefore resets it on both sides of each test.
class Binder : public ::testing::Test {
protected:
    // Leaves the model empty but readable, so a test that does not set a model gets the common
    // OrvanHAL.so.
    void SetUp() override {
        g_modelo.clear();
        g_modelo_leido = true;
        TOrvanHALWrapper::SetLectorModelo(&Modelo);
        TOrvanHALWrapper::Inst().Reinicia();
    }
    void TearDown() override {
        // A null reader brings back the built-in one, which reads the device file, as the last
        // test here relies on.
        TOrvanHALWrapper::SetLectorModelo(nullptr);
        TOrvanHALWrapper::Inst().Reinicia();
    }
    static std::string Carpeta(const char* variante) { return std::string(ORVAN_TEST_HAL_DIR) + "/" + variante; }
    // A counter the stub library of the folder exports.
    static int Contador(const char* variante, const char* libreria, const char* nombre) {
        // Loading a path that is already loaded gives the same copy of the library with its
        // variables. That is how the counts caused by the engine become visible here while the
        // binder still holds it.
        void* m = LoadLibraryStr((Carpeta(variante) + "/" + libreria).c_str());
        // The two failure codes differ, -100 for a library that does not load and -200 for a
        // missing counter. Neither can pass for a count or for the -1 of an unset thread flag.
        if (!m) return -100;
        using F = int (*)();
        auto f = reinterpret_cast<F>(orvan_platform::LibrarySymbol(m, nombre));
        // The call must come before the library is released, because f points into its code.
        const int v = f ? f() : -200;
        // Gives back just the load made above; the binder's own hold on the library is not
        // touched.
        orvan_platform::FreeLibraryModule(m);
        return v;
    }
    bool Enlaza(const char* variante, DString& error) {
        return TOrvanHALWrapper::Inst().Enlaza(Carpeta(variante).c_str(), error);
    }
};

// The name must match in full and in letter case: a shorter, longer or lower-case one is refused.
// The last case has the right text but a failed read, and is refused too.
TEST_F(Binder, OnlyTheExactModelNameLoadsItsOwnLibrary) {
    struct Caso {
        const char* valor;
        bool leido;
        bool modelo;
    } casos[] = {{"QM-584", true, true},  {"QM-58", true, false},   {"QM5", true, false},    {"", true, false},
                 {"qm-584", true, false}, {"QM-5840", true, false}, {"QM-584", false, false}};
    for (const Caso& c : casos) {
        // Without the reset, the answer to the first case, true, would be repeated for the others.
        TOrvanHALWrapper::Inst().Reinicia();
        g_modelo = c.valor;
        g_modelo_leido = c.leido;
        EXPECT_EQ(TOrvanHALWrapper::Inst().EsModeloQM584(), c.modelo) << c.valor << " read " << c.leido;
    }
    // The answer is kept: a later change of the value is not seen.
    g_modelo = "QM-584";
    EXPECT_FALSE(TOrvanHALWrapper::Inst().EsModeloQM584());
}

TEST_F(Binder, TheModelQM584LoadsItsLibraryAndItStarts) {
    g_modelo = "QM-584";
    DString error;
    // The count is taken before binding and compared with one more afterwards, so the check holds
    // even if the library was already loaded and started.
    const int inits = Contador("complete", "OrvanHAL_QM584.so", "HAL_Stub_Inits");
    ASSERT_TRUE(Enlaza("complete", error)) << error.c_str();
    EXPECT_EQ(Contador("complete", "OrvanHAL_QM584.so", "HAL_Stub_Inits"), inits + 1);
    EXPECT_NE(TOrvanHALWrapper::Inst().Entrada("HAL_SetBacklight"), nullptr);
    EXPECT_EQ(TOrvanHALWrapper::Inst().Version(), "DUVARIPC2003_9");
    // Proves which file was bound: a library built without a model number would answer 0.
    EXPECT_EQ(Contador("complete", "OrvanHAL_QM584.so", "HAL_Stub_Modelo"), 584);
}

TEST_F(Binder, ACompleteLibraryBindsStartsAndHearsTheResult) {
    test_support::TempFolder tmp;
    // The capture has to be in place before binding, since the sleep-entry line is logged during
    // Enlaza.
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    DString error;
    const int inits = Contador("complete", "OrvanHAL.so", "HAL_Stub_Inits");
    ASSERT_TRUE(Enlaza("complete", error)) << error.c_str();
    EXPECT_EQ(Contador("complete", "OrvanHAL.so", "HAL_Stub_Inits"), inits + 1);
    EXPECT_NE(log.Text().find("f_SleepNotifyRegister found ok"), std::string::npos) << log.Text();
    // The bool reaches the library as an int, so true is read back as 1 and false as 0.
    TOrvanHALWrapper::Inst().Init_MSThread(true);
    EXPECT_EQ(Contador("complete", "OrvanHAL.so", "HAL_Stub_MSThread"), 1);
    TOrvanHALWrapper::Inst().Init_MSThread(false);
    EXPECT_EQ(Contador("complete", "OrvanHAL.so", "HAL_Stub_MSThread"), 0);
}

TEST_F(Binder, TheOpenGLVersionIsAcceptedWithoutChecksOrStart) {
    test_support::TempFolder tmp;
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    DString error;
    ASSERT_TRUE(Enlaza("opengl", error)) << error.c_str();
    EXPECT_TRUE(error.IsEmpty());
    // Zero also shows that the library and its counter were found, as a failed lookup would give
    // -100 or -200.
    EXPECT_EQ(Contador("opengl", "OrvanHAL.so", "HAL_Stub_Inits"), 0) << "HAL_INIT must not be called";
    // An entry the library lacks is answered with null even though the binding succeeded, so a
    // caller has to check before calling.
    EXPECT_EQ(TOrvanHALWrapper::Inst().Entrada("HAL_SetBacklight"), nullptr);
    EXPECT_NE(log.Text().find("f_SleepNotifyRegister NOT found"), std::string::npos) << log.Text();
}

// The binder is not reset between the cases, so a failed binding must also leave it able to try
// the next folder and give that folder's own message.
TEST_F(Binder, FailuresGiveTheirMessages) {
    struct Caso {
        const char* variante;
        const char* error;
    } casos[] = {
        {"noversion", "Error: OrvanHAL version (OLD - NO VERSION) is not the expected version (DUVARIPC2003_9)"},
        {"nobacklight", "Error: missing functions in OrvanHAL: HAL_SetBackight "},
        {"missing", TOrvanHALWrapper::kErrorCarga},
    };
    for (const Caso& c : casos) {
        DString error;
        EXPECT_FALSE(Enlaza(c.variante, error)) << c.variante;
        EXPECT_STREQ(error.c_str(), c.error) << c.variante;
    }
    EXPECT_EQ(Contador("noversion", "OrvanHAL.so", "HAL_Stub_Inits"), 0);
    EXPECT_EQ(Contador("nobacklight", "OrvanHAL.so", "HAL_Stub_Inits"), 0);
}

TEST_F(Binder, TheModelIsReadFromTheDeviceFileOfTheDataRoot) {
    // Takes out the fake reader that SetUp installed, or the file written below would not be
    // looked at.
    TOrvanHALWrapper::SetLectorModelo(nullptr);
    test_support::TempFolder tmp;
    TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
    // The first case has CRLF line ends and the others LF. The second has the right value under
    // another section, which must not count, and the third has just the start of the name.
    struct Caso {
        const char* texto;
        bool modelo;
    } casos[] = {{"[Ident]\r\nOrigName=QM-584\r\n", true},
                 {"[Other]\nOrigName=QM-584\n[Ident]\nName=x\n", false},
                 {"[Ident]\nOrigName=QM-58\n", false}};
    for (const Caso& c : casos) {
        test_support::Spit(tmp.Path(TOrvanHALWrapper::kFicheroRegistro), c.texto);
        // The new file text is seen only after a reset; otherwise the true of the first case would
        // stay for the second.
        TOrvanHALWrapper::Inst().Reinicia();
        EXPECT_EQ(TOrvanHALWrapper::Inst().EsModeloQM584(), c.modelo) << c.texto;
    }
    // The data root is shared by the whole process, so it must not go on pointing at this test's
    // temporary folder.
    TCarpetasConocidas::Set_this_Path_de_AppData("");
}

} // namespace
