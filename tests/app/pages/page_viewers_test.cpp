// The attachment and photo viewers: the application's callbacks routing attachments and photos to the map
// page's banner or a viewer, the attachment list with its wrap-around and withdrawal by key, each kind's
// view, images fetched from a loopback server (and a failed one), large photos reduced, the mark point
// removed from the photo file with every other tag kept, and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <iterator>
#include <set>
#include <vector>
#include <string>

#include "app/elements/image_box.h"
#include "app/elements/zoomable_image_box.h"
#include "app/platform/sound_output.h"
#include "base/rich_text.h"
#include "graphics/exif.h"
#include "online/file_download.h"
#include "online_fixture.h"
#include "settings/config.h"
#include "tests/app/elements/widget_fixture.h"
#include "tests/test_support/loopback_http_server.h"
#include "tests/test_support/temp_folder.h"

namespace {

using namespace onlinetest;

class AttachmentViewer : public Online {
protected:
    // The viewer's buttons as the classic skin has them (a test run before may have left the new style on).
    void SetUp() override {
        Online::SetUp();
        App().newStyleSkin = false;
    }
    TPageAttachmentViewer* Visor() { return Arriba<TPageAttachmentViewer>(); }
    void Adjunta(intptr_t key, const std::string& file, const char* text, int kind) {
        App().ShowAttachment(reinterpret_cast<TElementoGPS*>(key), file.c_str(), text, kind);
    }
};

TEST_F(AttachmentViewer, SmallOrMissingPicturesGoToTheBannerAndLargerOnesToTheViewer) {
    App().mapPage = root;
    Adjunta(1, Data("edge64.png"), "small", 2);
    EXPECT_TRUE(App().bannerShown);
    EXPECT_STREQ(App().bannerFile.c_str(), Data("edge64.png").c_str());
    EXPECT_EQ(Visor(), nullptr);
    Adjunta(1, Data("nothere.png"), "missing", 2);
    EXPECT_EQ(Visor(), nullptr);
    // A kind below 1 sets the banner's length: hidden for lengths below 1.
    Adjunta(1, Data("edge64.png"), "hide", 0);
    EXPECT_FALSE(App().bannerShown);
    EXPECT_EQ(Visor(), nullptr);
    Adjunta(1, Data("edge65.png"), "one past", 2);
    ASSERT_NE(Visor(), nullptr);
    EXPECT_STREQ(Visor()->lblTitle->label.c_str(), "1/1 one past");
    // An open viewer receives the next one.
    Adjunta(2, Data("note.txt"), "text", 1);
    EXPECT_EQ(Cuantas<TPageAttachmentViewer>(), 1);
    EXPECT_EQ(Visor()->attachments.size(), 2u);
    // Without the map page a small picture is dropped.
    App().mapPage = nullptr;
    App().bannerShown = false;
    Adjunta(3, Data("edge64.png"), "small", 2);
    EXPECT_FALSE(App().bannerShown);
    EXPECT_EQ(Visor()->attachments.size(), 2u);
}

TEST_F(AttachmentViewer, SecondAttachmentEnablesPreviousAndNextAndLeavesTheFirstShown) {
    Adjunta(5, Data("note.txt"), "caption", 1);
    TPageAttachmentViewer* v = Visor();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(Visible(v->btnNext));
    EXPECT_STREQ(v->lblTitle->label.c_str(), "1/1 caption");
    Adjunta(5, Data("edge65.png"), "caption", 2);
    EXPECT_TRUE(Visible(v->btnNext));
    EXPECT_TRUE(Visible(v->btnPrevious));
    EXPECT_STREQ(v->lblTitle->label.c_str(), "1/2 caption");
    EXPECT_TRUE(Visible(v->boxText));
    Envia(v, "next");
    EXPECT_STREQ(v->lblTitle->label.c_str(), "2/2 caption");
    EXPECT_TRUE(Visible(v->boxImage));
    Envia(v, "next");
    EXPECT_STREQ(v->lblTitle->label.c_str(), "1/2 caption");
    Envia(v, "previous");
    EXPECT_STREQ(v->lblTitle->label.c_str(), "2/2 caption");
}

TEST_F(AttachmentViewer, WithdrawingByKeyMovesToTheFirstLeftAndKeyZeroClosesThePage) {
    Adjunta(1, Data("note.txt"), "a", 1);
    Adjunta(2, Data("note.txt"), "b", 1);
    Adjunta(2, Data("note.txt"), "c", 1);
    TPageAttachmentViewer* v = Visor();
    Envia(v, "next");
    Envia(v, "next");
    EXPECT_EQ(v->current, 2);
    Adjunta(2, "", "", TPageAttachmentViewer::kRetira);
    EXPECT_EQ(v->attachments.size(), 1u);
    EXPECT_EQ(v->current, 0);
    EXPECT_STREQ(v->lblTitle->label.c_str(), "1/1 a");
    // A key that is not there removes nothing.
    Adjunta(9, "", "", TPageAttachmentViewer::kRetira);
    EXPECT_EQ(v->attachments.size(), 1u);
    Adjunta(3, Data("note.txt"), "d", 1);
    Adjunta(0, "", "", TPageAttachmentViewer::kRetira);
    EXPECT_TRUE(v->attachments.empty());
    EXPECT_TRUE(v->closing);
}

TEST_F(AttachmentViewer, EachKindShowsItsOwnBox) {
    Adjunta(1, Data("note.txt"), "t", 1);
    TPageAttachmentViewer* v = Visor();
    TConversorTextoEnriquecido texto{TStringNomFitx(Data("note.txt").c_str())};
    EXPECT_STREQ(v->lblText->label.c_str(), texto.Texto());
    EXPECT_NE(std::string(v->lblText->label.c_str()).find("A text attachment."), std::string::npos);
    Adjunta(1, Data("beep.wav"), "s", 3);
    Adjunta(1, Data("marked.jpg"), "o", 100);
    Adjunta(1, Data("note.txt"), "odd", 7);
    Envia(v, "next");
    EXPECT_TRUE(Visible(v->boxAudio));
    EXPECT_FALSE(Visible(v->boxText));
    EXPECT_TRUE(Visible(v->btnPlay));
    Envia(v, "play");
    ASSERT_EQ(Reg().sonidos.size(), 1u);
    EXPECT_EQ(Reg().sonidos[0], Data("beep.wav"));
    Envia(v, "next");
    EXPECT_TRUE(Visible(v->boxAttachment));
    EXPECT_TRUE(Reg().externos.empty());
    // The opener asks the user and may be refused: nothing else happens then.
    Reg().abreExterno = false;
    Envia(v, "play");
    ASSERT_EQ(Reg().externos.size(), 1u);
    EXPECT_EQ(Reg().externos[0], Data("marked.jpg"));
    // An unknown kind shows nothing: the title and box stay.
    Envia(v, "next");
    EXPECT_STREQ(v->lblTitle->label.c_str(), "3/4 o");
    EXPECT_TRUE(Visible(v->boxAttachment));
}

// The program's own sound table: the WAV reaches SDL's audio device, whose disk driver writes what it
// plays to a file (44.1 kHz stereo 16-bit samples).
TEST_F(AttachmentViewer, ASoundPlaysThroughTheProgramsSoundOutput) {
    const std::string salida = test_support::ProcessTempFolder().MakeFolder("sound") + "/played.raw";
    std::filesystem::remove(salida);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", salida.c_str(), 1);
    orvan_app_platform::InstallSoundOutput();
    SetServiciosAdjuntos(nullptr);
    Adjunta(1, Data("beep.wav"), "s", 3);
    TPageAttachmentViewer* v = Visor();
    ASSERT_NE(v, nullptr);
    Envia(v, "play");
    // 0.2 s of sound, then silence: half a second of output holds all of it.
    const bool escrito = test_support::WaitUntil(
        [&] { return std::filesystem::exists(salida) && std::filesystem::file_size(salida) >= 44100u * 4u / 2u; });
    orvan_app_platform::RemoveSoundOutput();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(escrito) << "nothing reached the audio device";
    std::ifstream f(salida, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The frames between the first and the last loud one: the tone's 0.2 s.
    long primera = -1, ultima = -1;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int16_t m = static_cast<int16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        if (std::abs(int(m)) < 10000) continue;
        const long trama = long(i / 4);
        if (primera < 0) primera = trama;
        ultima = trama;
    }
    ASSERT_GE(primera, 0) << "only silence was played";
    EXPECT_NEAR(double(ultima - primera) / 44100.0, 0.2, 0.01);
}

TEST_F(AttachmentViewer, LargePictureIsReducedAndActualSizeShowsOneHundredPercent) {
    Adjunta(1, Data("large3000.jpg"), "big", 2);
    TPageAttachmentViewer* v = Visor();
    ASSERT_NE(v->imgImage->imageBitmap, nullptr);
    EXPECT_EQ(v->imgImage->imageBitmap->Width(), 2048);
    EXPECT_EQ(std::abs(v->imgImage->imageBitmap->Height()), 1365);
    EXPECT_LT(v->imgImage->zoom, 1.0f);
    Envia(v, "viewOriginal");
    Envia(v, "refreshControls");
    EXPECT_STREQ(v->lblZoom->label.c_str(), "100 %");
}

TEST_F(AttachmentViewer, PictureAtAnAddressShowsLoadingThenFits) {
    std::string png;
    {
        FILE* f = std::fopen(Data("edge65.png").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            png.append(buf, n);
        std::fclose(f);
    }
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{{"/pic.png", png}},
                                            std::map<std::string, std::string>{{"/pic.png", "image/png"}});
    ASSERT_TRUE(server.Ok());
    server.SetStatus("/broken.png", 500);
    engine->tempPath = test_support::ProcessTempFolder().MakeFolder("downloads").c_str();
    Adjunta(1, server.Url("/pic.png"), "web", 2);
    TPageAttachmentViewer* v = Visor();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(Visible(v->imgLoading));
    EXPECT_FALSE(Visible(v->imgImage));
    ASSERT_TRUE(Espera([&] { return Visible(v->imgImage); }));
    EXPECT_FALSE(Visible(v->imgLoading));
    ASSERT_NE(v->imgImage->imageBitmap, nullptr);
    EXPECT_EQ(v->imgImage->imageBitmap->Width(), 65);
    // A failed download shows the error picture rather than the loading one.
    Adjunta(1, server.Url("/broken.png"), "broken", 2);
    Envia(v, "next");
    EXPECT_TRUE(Visible(v->imgLoading));
    ASSERT_TRUE(Espera([&] { return Visible(v->imgImage); }));
    EXPECT_FALSE(Visible(v->imgLoading));
    ASSERT_NE(v->imgImage->imageBitmap, nullptr);
    TDibIG* error = v->resources.GetBitmap("commonError");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(v->imgImage->imageBitmap->Width(), error->Width());
    EXPECT_NE(v->imgImage->imageBitmap->Width(), 65);
}

TEST_F(AttachmentViewer, DeletingTheMarkPointKeepsEveryOtherTag) {
    const std::string copia = test_support::ProcessTempFolder().MakeFolder("mark") + "/marked.jpg";
    std::filesystem::copy_file(Data("marked.jpg"), copia, std::filesystem::copy_options::overwrite_existing);
    Adjunta(1, copia, "mark", 2);
    TPageAttachmentViewer* v = Visor();
    ASSERT_NE(v->imgImage->imageBitmap, nullptr);
    TPointIG punto;
    ASSERT_TRUE(v->imgImage->imageBitmap->LeeMarkPoint_Exif(punto));
    EXPECT_EQ(punto.x, 40);
    EXPECT_EQ(punto.y, 30);
    Envia(v, "deletePoint");
    // The file now reads as exiftool's own removal of the one tag, which gives the unmarked photo back
    // (tests/data/online_pages/make_fixtures.sh).
    TJpegExif hecho, referencia;
    DString error;
    ASSERT_TRUE(hecho.Lee(TStringNomFitx(copia.c_str()), error)) << error.c_str();
    ASSERT_TRUE(referencia.Lee(TStringNomFitx((std::string(ORVAN_TEST_DATA) + "/bitmaps/IMG_2065.JPG").c_str()), error))
        << error.c_str();
    EXPECT_FALSE(hecho.LeeMarkPoint(punto));
    // Every tag (directory, key, type, count and value), in any order.
    auto etiquetas = [](const TJpegExif& e) {
        std::multiset<std::string> s;
        for (int i = 0; i < e.Count(); ++i) {
            const TTifTag* t = e.Tag(i);
            std::string v = std::to_string(t->directory) + "/" + std::to_string(t->key) + "/" +
                            std::to_string(t->type) + "/" + std::to_string(t->count) + "/";
            // Pointers to other directories and the maker note hold offsets that differ between writers, and
            // the thumbnail offset, and our writer signs the photo as its software (keys as the reader gives them,
            // bytes exchanged).
            if (t->key == 0x2588 || t->key == 0x05A0 || t->key == 0x7C92 || t->key == 0x3101 || t->key == 0x0102)
                continue;
            if (t->data) v.append(reinterpret_cast<const char*>(t->data.get()), size_t(t->DataBytes()));
            s.insert(v);
        }
        return s;
    };
    const std::multiset<std::string> a = etiquetas(hecho), b = etiquetas(referencia);
    std::vector<std::string> solo;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(solo));
    for (const std::string& t : solo)
        ADD_FAILURE() << "tag differs: " << t.substr(0, t.find('/', t.find('/', t.find('/') + 1) + 1));
}

TEST_F(AttachmentViewer, BadInputLeavesAWorkingPage) {
    Adjunta(0, Data("note.txt"), "zero key", 1);
    Adjunta(-1, Data("note.txt"), "minus key", 1);
    TPageAttachmentViewer* v = Visor();
    ASSERT_NE(v, nullptr);
    Adjunta(1, Data("note.txt"), "seven", 7);
    Adjunta(1, Data("note.txt"), "minus five", -5);
    EXPECT_EQ(v->attachments.size(), 4u);
    for (int i = 0; i < 10000; ++i)
        v->UpdateAttachment(i + 10, DString(Data("note.txt").c_str()), DString("many"), 1);
    EXPECT_EQ(v->attachments.size(), 10004u);
    Envia(v, "showPageInitialStepsEnd");
    EXPECT_STREQ(v->lblTitle->label.c_str(), "10004/10004 many");
    v->UpdateAttachment(-1, DString(), DString(), TPageAttachmentViewer::kRetira);
    EXPECT_EQ(v->attachments.size(), 10003u);
    // A broken picture shows the error picture.
    const std::string roto = test_support::ProcessTempFolder().MakeFolder("broken") + "/cut.jpg";
    std::filesystem::copy_file(Data("large3000.jpg"), roto, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(roto, 600);
    v->UpdateAttachment(99, DString(roto.c_str()), DString("cut"), 2);
    Envia(v, "showPageInitialStepsEnd");
    EXPECT_NE(v->imgImage->imageBitmap, nullptr);
    Envia(v, "viewOriginal");
    Envia(v, "zoomIn");
    Envia(v, "zoomOut");
    Envia(v, "markPoint");
    Envia(v, "deletePoint");
}

// The bytes of a PNG whose header says w x h and whose picture data is missing.
std::string CabeceraPng(uint32_t w, uint32_t h) {
    auto be = [](std::string& s, uint32_t v) {
        for (int i = 3; i >= 0; --i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    std::string ihdr = "IHDR";
    be(ihdr, w);
    be(ihdr, h);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : ihdr) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    be(png, 13);
    png += ihdr;
    be(png, ~crc);
    return png;
}

// Pictures that cannot be shown: each viewer shows the error picture or nothing, and stays usable.
TEST_F(AttachmentViewer, BrokenOrImpossiblePicturesLeaveWorkingViewers) {
    const std::string carpeta = test_support::ProcessTempFolder().MakeFolder("badpictures");
    const auto escribe = [&](const char* nombre, const std::string& bytes) {
        const std::string ruta = carpeta + "/" + nombre;
        std::ofstream(ruta, std::ios::binary) << bytes;
        return ruta;
    };
    const auto trozo = [&](const char* fichero, size_t n) {
        std::ifstream f(Data(fichero), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        return bytes.substr(0, std::min(n, bytes.size()));
    };
    const std::string ficheros[] = {
        escribe("empty0x0.png", CabeceraPng(0, 0)),   escribe("huge.png", CabeceraPng(100000, 100000)),
        escribe("wide.png", CabeceraPng(100000, 1)),  escribe("cut.png", trozo("edge65.png", 60)),
        escribe("cut.svg", trozo("drawing.svg", 90)), escribe("nothing.jpg", "")};
    for (const std::string& f : ficheros) {
        Adjunta(1, f, "bad", 2);
        TPageAttachmentViewer* v = Visor();
        ASSERT_NE(v, nullptr) << f;
        Envia(v, "showPageInitialStepsEnd");
        TDibIG* error = v->resources.GetBitmap("commonError");
        ASSERT_NE(error, nullptr);
        if (f.find(".svg") == std::string::npos) {
            EXPECT_EQ(v->imgImage->imageBitmap, error) << f;
        }
        for (const char* orden : {"viewOriginal", "viewFull", "zoomIn", "zoomOut", "markPoint", "deletePoint"})
            Envia(v, orden);
        App().ShowPhotoView(f.c_str(), "bad", 1);
        TPageImageViewer* p = Arriba<TPageImageViewer>();
        ASSERT_NE(p, nullptr) << f;
        for (const char* orden : {"viewOriginal", "viewFull", "zoomIn", "markPoint", "deletePoint"})
            Envia(p, orden);
        Envia(p, "cancel");
        Adjunta(0, "", "", TPageAttachmentViewer::kRetira);
        engine->CloseMarkedPages(false);
        EXPECT_EQ(Visor(), nullptr);
    }
}

class ImageViewer : public Online {};

TEST_F(ImageViewer, TypeZeroClosesEveryViewerAndHidesTheBanner) {
    App().mapPage = root;
    App().ShowPhotoView(Data("large3000.jpg").c_str(), "one", 1);
    App().ShowPhotoView(Data("marked.jpg").c_str(), "", 1);
    EXPECT_EQ(Cuantas<TPageImageViewer>(), 2);
    TPageImageViewer* v = Arriba<TPageImageViewer>();
    EXPECT_STREQ(v->lblTitle->label.c_str(), "marked.jpg");
    App().ShowPhotoView(Data("edge64.png").c_str(), "small", 2);
    EXPECT_TRUE(App().bannerShown);
    App().ShowPhotoView("", "", 0);
    EXPECT_EQ(Cuantas<TPageImageViewer>(), 0);
    EXPECT_FALSE(App().bannerShown);
    // Type 3 always opens the page.
    App().ShowPhotoView(Data("edge64.png").c_str(), "small", 3);
    EXPECT_EQ(Cuantas<TPageImageViewer>(), 1);
}

TEST_F(ImageViewer, LargePhotoIsReducedAndDrawingGoesToThePlainBox) {
    App().ShowPhotoView(Data("large3000.jpg").c_str(), "big", 1);
    TPageImageViewer* v = Arriba<TPageImageViewer>();
    ASSERT_NE(v->imgImageZoomable->imageBitmap, nullptr);
    EXPECT_EQ(v->imgImageZoomable->imageBitmap->Width(), 2048);
    Envia(v, "viewOriginal");
    Envia(v, "refreshControls");
    EXPECT_STREQ(v->lblZoom->label.c_str(), "100 %");
    App().ShowPhotoView(Data("drawing.svg").c_str(), "svg", 1);
    TPageImageViewer* s = Arriba<TPageImageViewer>();
    EXPECT_FALSE(Visible(s->imgImageZoomable));
    EXPECT_TRUE(Visible(s->imgImageBox));
    EXPECT_NE(s->imgImageBox->imageBitmap, nullptr);
    // Zoom and mark act on the hidden box and change nothing visible.
    Envia(s, "zoomIn");
    Envia(s, "markPoint");
    EXPECT_TRUE(Visible(s->imgImageBox));
}

// drawing.png is the drawing as rsvg-convert draws it at 120 x 80 (make_fixtures.sh). The page's plain box,
// as the page lays it out, draws it fitted and centred in its content: sampled back at 120 x 80 it is the
// reference's picture but for the anti-aliased edges.
TEST_F(ImageViewer, ADrawingIsPaintedAsTheReferenceRendererDrawsIt) {
    App().ShowPhotoView(Data("drawing.svg").c_str(), "svg", 1);
    TPageImageViewer* s = Arriba<TPageImageViewer>();
    ASSERT_NE(s, nullptr);
    auto* caja = dynamic_cast<TPDAUIEngineElementImageBox*>(s->imgImageBox);
    ASSERT_NE(caja, nullptr);
    const TDibIG* referencia = s->resources.GetFileBitmap(Data("drawing.png").c_str());
    ASSERT_NE(referencia, nullptr);
    const int w = referencia->Width(), h = std::abs(referencia->Height());
    // The box alone, its content's top left corner at the canvas's.
    const TRectIG c = caja->ContentRect(0, 0);
    const int cw = c.right - c.left, ch = c.bottom - c.top;
    ASSERT_GE(cw, w);
    ASSERT_GE(ch, h);
    widgettest::Canvas canvas(cw, ch);
    caja->Paint(canvas.device.dc, -c.left, -c.top);
    const double escala = std::min(double(cw) / w, double(ch) / h);
    const double ox = (cw - w * escala) / 2, oy = (ch - h * escala) / 2;
    long suma = 0, distintos = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const TPointIG p(int(ox + (x + 0.5) * escala), int(oy + (y + 0.5) * escala));
            const TColorIG a = canvas.device.img.GetRasterizer()->GetPixel(p);
            const TColorIG b = referencia->GetPixel(x, y);
            const int d =
                std::max({std::abs(a.Red() - b.Red()), std::abs(a.Green() - b.Green()), std::abs(a.Blue() - b.Blue())});
            suma += d;
            distintos += d > 40;
        }
    }
    // The canvas keeps 5-6 bits a channel: up to 8 levels off anywhere.
    EXPECT_LE(double(suma) / (w * h), 8.0);
    EXPECT_LE(distintos, w * h / 50) << "pixels far from the reference";
}

TEST_F(ImageViewer, PhotoAtAnAddressOpensEmptyAndFitsWhenItArrives) {
    std::string jpg;
    {
        FILE* f = std::fopen(Data("marked.jpg").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            jpg.append(buf, n);
        std::fclose(f);
    }
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{{"/photo.jpg", jpg}},
                                            std::map<std::string, std::string>{{"/photo.jpg", "image/jpeg"}});
    ASSERT_TRUE(server.Ok());
    App().ShowPhotoView(server.Url("/photo.jpg").c_str(), "web", 1);
    TPageImageViewer* v = Arriba<TPageImageViewer>();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->urlImage, nullptr);
    EXPECT_EQ(v->imgImageZoomable->imageBitmap, v->urlImage.get());
    ASSERT_TRUE(Espera([&] { return v->urlImage->isOk(); }))
        << v->urlImage->State() << " " << v->urlImage->LastError().c_str();
    EXPECT_EQ(v->urlImage->Width(), 256);
    EXPECT_LT(v->imgImageZoomable->zoom, 3.0f);
}

TEST_F(ImageViewer, LongPressOpensNoMenuWithTheSettingOff) {
    App().ShowPhotoView(Data("marked.jpg").c_str(), "p", 1);
    TPageImageViewer* v = Arriba<TPageImageViewer>();
    const bool antes = bool(Config().UIElementCanShowContextMenu);
    Config().UIElementCanShowContextMenu = false;
    Envia(v, "showContextMenu");
    EXPECT_EQ(Arriba<TPageImageViewer>(), v);
    EXPECT_EQ(engine->TopPage(), v);
    Config().UIElementCanShowContextMenu = true;
    Envia(v, "showContextMenu");
    EXPECT_NE(engine->TopPage(), v);
    Config().UIElementCanShowContextMenu = antes;
}

} // namespace
