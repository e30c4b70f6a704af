// The track element beyond its points: colour, pilot, logger and time data, the signature state, the
// element behaviour (children, searches, containers, unloading, clearing, icons, names) and the field
// values of one point as the point property page shows and edits them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "graphics/color.h"
#include "model/elements/attachment_manager.h"
#include "model/forms/coordinate_entry_form.h"
#include "model/forms/track_point_properties.h"
#include "settings/config.h"
#include "engine/tracks/track_point_fixture.h"
#include "tracks/igc_writer.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_plugins.h"
#include "tracks/route.h"

namespace {

using tracktest::Punto;

// 2021-06-01 10:00:00 UTC.
constexpr double kT0 = 1622541600.0;

// A track of n points 100 s apart along a meridian.
void Llena(TTrack& t, int n) {
    // Point 2, for example, lies at latitude 46.002 and altitude 502, 200 seconds after the start.
    // Many expected values below follow from this pattern.
    for (int i = 0; i < n; ++i) {
        TPuntVol p = Punto(7.0, 46.0 + 0.001 * i, 500.0f + float(i), kT0 + 100.0 * i);
        // Marks the time as measured; the field tests tell such a time (validity 1) from a derived
        // one (validity 2).
        p.Pon_Flag(kPuntoTiempoMedido, true);
        t.Anyade_Punto(p, -1, true);
    }
}

// A parent that answers the delete request as told and records what it was asked.
class TPadrePrueba : public TElementoGPS {
public:
    TPadrePrueba() : TElementoGPS(OBJ_TRACKS, nullptr) {}
    // It notes the request and answers, but deletes nothing. The tracks in these tests are local
    // variables, so a parent that really deleted them would destroy them twice.
    bool DeleteElement(TElementoGPS* e, int) override {
        pedidos.push_back(e);
        return acepta;
    }
    bool acepta = false;
    std::vector<TElementoGPS*> pedidos;
};

TEST(TrackElement, ANewTrackTakesTheNextDefaultColourSkippingWhite) {
    const int32_t cursor = TColoresIG::num_predeterminado_select;
    // White comes first on purpose: with the cursor at 0 the first track has to step over it to
    // entry 1, and the second takes entry 2.
    TColoresIG::Lee_Predeterminados("FFFFFF,0000FF,00FF00");
    TColoresIG::num_predeterminado_select = 0;
    TTrack a;
    TTrack b;
    EXPECT_EQ(a.color.col, 0x0000FFu) << "white is skipped";
    EXPECT_EQ(b.color.col, 0x00FF00u);
    EXPECT_EQ(a.color_relleno, 0xFFFFFFFFu);
    // The list is used up after two tracks, so the cursor wraps round to entry 0.
    a.Nuevo_Color(); // back at white: skipped again
    EXPECT_EQ(a.color.col, 0x0000FFu);
    // The colour travels when a track becomes a route and back.
    a.PonColorLinea(TColorIG(0x123456u));
    // The colour comes back through the reference, and the result says whether there was one to
    // give.
    TColorIG linea;
    ASSERT_TRUE(a.ColorLinea(linea));
    EXPECT_EQ(linea.col, 0x123456u);
    TColoresIG::Lee_Predeterminados("");
    TColoresIG::num_predeterminado_select = cursor;
}

TEST(TrackElement, PilotAndLoggerDataComeFromTheSettingsAndTheDevice) {
    TConfig& c = Config();
    const DString piloto = c.Defecto_Nombre_Piloto.d_str();
    const int peso = c.Peso_Piloto, equipo = c.Peso_Equipamiento;
    c.Defecto_Nombre_Piloto = "Ann Example";
    c.Peso_Piloto = 70;
    c.Peso_Equipamiento = 12;
    TTrack t;
    t.Lee_Datos_IGC_Config();
    EXPECT_STREQ(t.nombre_piloto.c_str(), "Ann Example");
    // The mass is pilot plus equipment, 70 + 12 = 82.
    EXPECT_DOUBLE_EQ(t.masa, 82.0);
    DString perfil;
    t.Texto_Perfil(perfil);
    // The profile text starts with the mass to six decimals, then age and sex (1 or 0). Those two
    // are read from the settings because the test does not set them; what follows them is left
    // unchecked.
    const std::string esperado =
        "82.000000," + std::to_string(int(c.Edad_Piloto)) + "," + std::to_string(bool(c.Sexo_Piloto) ? 1 : 0) + ",";
    EXPECT_EQ(std::string(perfil.c_str()).substr(0, esperado.size()), esperado);

    t.SetDatos_IGC("Vario", "2.1", "ext", "", "ID42");
    // Product and version are joined with two spaces.
    EXPECT_STREQ(t.producto_logger.c_str(), "Vario  2.1");
    EXPECT_STREQ(t.extension_logger.c_str(), "ext");
    EXPECT_STREQ(t.id_logger.c_str(), "ID42");
    EXPECT_STREQ(t.nombre_piloto.c_str(), "Ann Example") << "an empty pilot keeps the one there";
    // A pilot name that is not empty does replace the one taken from the settings.
    t.SetDatos_IGC("Vario", "2.1", "", "Bo", "");
    EXPECT_STREQ(t.Get_Nombre_Piloto().c_str(), "Bo");

    c.Defecto_Nombre_Piloto = piloto;
    c.Peso_Piloto = peso;
    c.Peso_Equipamiento = equipo;
}

TEST(TrackElement, LocalTimesUseTheTracksOwnDifferenceElseTheProgramWideOne) {
    const TDifTemps programa = Get_Diferencia_Horaria();
    // Two hours behind UTC, so the start at 10:00 reads as 8 o'clock until the track gets a
    // difference of its own.
    Set_Diferencia_Horaria(TDifTemps(-7200.0));
    TTrack t;
    Llena(t, 3);
    EXPECT_EQ(t.Inicio_Local().hora, 8);
    EXPECT_EQ(t.GetDifTemps().Segundos(), -7200.0);
    t.PonFlag(TElementoGPS::kFlagModificado, false);
    // The second argument decides whether the change marks the track as modified: 0 here, 1
    // further down.
    t.SetDifTemps(TDifTemps(3600.0), 0);
    EXPECT_FALSE(t.Modificado()) << "no notice asked";
    EXPECT_EQ(t.Inicio_Local().hora, 11);
    // The last of three points is 200 seconds after the start, which is 3 minutes 20 seconds past
    // the hour; point 1 is at 1 minute 40.
    EXPECT_EQ(t.Fin_Local().minuto, 3);
    TTempsLocal l;
    t.Tiempo_Local_Punto(l, 1);
    EXPECT_EQ(l.minuto, 1);
    t.SetDifTemps(TDifTemps(0.0), 1);
    EXPECT_TRUE(t.Modificado());
    EXPECT_EQ(t.Inicio_Local().hora, 10) << "an own difference of 0 still overrides the program's";
    TTrack vacio;
    // Without points there is no start, and the answer is an empty time rather than one in 1970.
    EXPECT_TRUE(vacio.Inicio_Local().Es_Vacio());
    Set_Diferencia_Horaria(programa);
}

TEST(TrackElement, SignatureKindAndCancelling) {
    // Expected kinds: 0 is no signature, 1 a signature being made by this program, 2 one that came
    // with the log. Kept text counts when the first state byte says it was read signed; a security
    // record counts even with all three bytes at 0. The second byte, signing again, turns the
    // answer to 1.
    struct Caso {
        const char* nombre;
        const char* g;
        const char* texto;
        uint8_t estado[3];
        int tipo;
    } kCasos[] = {
        {"nothing", "", "", {0, 0, 0}, 0},
        {"kept text, not read signed", "", "A...", {0, 0, 0}, 0},
        {"kept text read signed", "", "A...", {1, 0, 0}, 2},
        {"G record, signing again", "GOVPSIG2:AB", "", {1, 1, 0}, 1},
        {"G record as read", "GXYZ", "", {0, 0, 0}, 2},
    };
    for (const Caso& c : kCasos) {
        TTrack t;
        // The fields are set directly, without reading a log, because the kind is worked out from
        // them on each call.
        t.registro_g = c.g;
        t.texto_igc = c.texto;
        for (int i = 0; i < 3; ++i)
            t.estado_firma[i] = c.estado[i];
        EXPECT_EQ(t.Tipo_Firma(), c.tipo) << c.nombre;
    }
    // Kind 2 drops the signature data.
    TTrack leido;
    leido.registro_g = "GXYZ";
    leido.texto_igc = "AXXX";
    leido.cabeceras_igc[0] = "h";
    leido.estado_firma[0] = 1;
    // The security record, the kept text and the header lines all have to go. Leaving the record,
    // for example, would still give kind 2.
    EXPECT_TRUE(leido.Cancela_Firma(2));
    EXPECT_EQ(leido.Tipo_Firma(), 0);
    EXPECT_TRUE(leido.texto_igc.IsEmpty() && leido.cabeceras_igc[0].IsEmpty());
    // Kind 1 on a track that signs again starts a new signature.
    TTrack firmado;
    firmado.texto_igc = "AXXX";
    // The second byte is what sets this track apart from `leido` further down: with it, cancelling
    // starts over; without it, the signature is dropped.
    firmado.estado_firma[0] = firmado.estado_firma[1] = 1;
    EXPECT_TRUE(firmado.Cancela_Firma(1));
    // A short provisional record stands in the track while the new signature is running, and that
    // is enough for the kind to be 1.
    EXPECT_STREQ(firmado.registro_g.c_str(), "G___");
    EXPECT_NE(firmado.firmando, nullptr) << "the running signature is made";
    EXPECT_TRUE(firmado.texto_igc.IsEmpty());
    EXPECT_EQ(firmado.Tipo_Firma(), 1);
    // Kind 1 on a track read signed drops it.
    leido.texto_igc = "AXXX";
    leido.estado_firma[0] = 1;
    EXPECT_TRUE(leido.Cancela_Firma(1));
    EXPECT_EQ(leido.Tipo_Firma(), 0);
    // Signing switched off: nothing starts.
    TTrack apagado;
    // The third state byte switches signing off, so starting a signature must leave the security
    // record untouched.
    apagado.estado_firma[2] = 1;
    apagado.Inicia_Firma();
    EXPECT_TRUE(apagado.registro_g.IsEmpty());
    // The signature tags are settings (the older and the current one).
    const std::string viejo = Config().IGC_Signature_Old_Tag.d_str().c_str();
    const std::string actual = Config().IGC_Signature_Tag.d_str().c_str();
    EXPECT_TRUE(EsFirmaIGC((viejo + "0123").c_str()));
    EXPECT_TRUE(EsFirmaIGC((actual + "0123").c_str()));
    // Seven characters of the tag are too few to match, so a shortened record is not taken for a
    // signature of this program.
    EXPECT_FALSE(EsFirmaIGC(viejo.substr(0, 7).c_str()));
    EXPECT_FALSE(EsFirmaIGC(nullptr));
    // A track whose security record carries one of them is signed by us.
    TTrack nuestro;
    nuestro.registro_g = (actual + "ABCD").c_str();
    EXPECT_TRUE(nuestro.G_Es_Firma());
    nuestro.registro_g = "GXYZ";
    EXPECT_FALSE(nuestro.G_Es_Firma());
}

TEST(TrackElement, ChildrenAreTheTaskTheMarksAndTheAttachments) {
    TTrack t;
    Llena(t, 4);
    EXPECT_EQ(t.TieneHijos(), 0);
    TVectorElementosGPS nada;
    EXPECT_EQ(t.ObtenHijos_Adv(nada, nullptr), 0);

    // The mark hangs on point 2 and has the track as its parent; the photo goes into the mark's
    // own container, one level below the track's children.
    TRkBaliza* marca = t.PuntoMod(2)->Crea_Baliza(&t);
    TFitxCont* foto = marca->GetContenedor(0)->Anyade_Fichero("hut.jpg", "Hut", 0);
    t.tarea_declarada = std::make_unique<TRuta>(&t);
    t.CreateContenedor(nullptr);
    TFitxCont* propio = t.GetContenedor(-1)->Anyade_Fichero("notes.txt", nullptr, 0);
    // Files can also belong to a segment. They sit in the segment data of its first point, outside
    // both the marks and the track's own container.
    TDatosTramoTrack* tramo = t.PuntoMod(0)->Crea_Datos_Tramo();
    tramo->contenedor = std::make_unique<TContenedor>(&t);
    TFitxCont* del_tramo = tramo->contenedor->Anyade_Fichero("start.jpg", nullptr, 0);

    // The three are the task, the mark and the track's own attachment. The mark's photo and the
    // segment's file are not direct children, although the search below finds them.
    EXPECT_EQ(t.TieneHijos(), 3);
    TVectorElementosGPS hijos;
    // The order is fixed as well: task first, then marks, then attachments.
    ASSERT_EQ(t.ObtenHijos_Adv(hijos, nullptr), 3);
    EXPECT_EQ(hijos[0], t.tarea_declarada.get());
    EXPECT_EQ(hijos[1], marca);
    EXPECT_EQ(hijos[2], propio);
    // A type in the parameters narrows the list, so the task and the attachment drop out.
    TObtenHijosParams solo_marcas;
    solo_marcas.tipo = OBJ_BALIZA;
    TVectorElementosGPS marcas;
    ASSERT_EQ(t.ObtenHijos_Adv(marcas, &solo_marcas), 1);
    EXPECT_EQ(marcas[0], marca);

    // The search covers the track itself and goes down into marks and segments. The casts give the
    // list one common element type.
    for (const TElementoGPS* e : {static_cast<const TElementoGPS*>(&t), static_cast<const TElementoGPS*>(marca),
                                  static_cast<const TElementoGPS*>(foto), static_cast<const TElementoGPS*>(propio),
                                  static_cast<const TElementoGPS*>(del_tramo)})
        EXPECT_TRUE(t.Busca_Elemento_GPS(e));
    TTrack otro;
    EXPECT_FALSE(t.Busca_Elemento_GPS(&otro));
    EXPECT_FALSE(t.Busca_Elemento_GPS(nullptr));
    // A mark belongs to its point, and the track refuses to move it in the order of its children.
    EXPECT_FALSE(t.Desplaza_Orden_hijo(marca, 1));
}

TEST(TrackElement, TheContainerOfAPointIsItsMarksAndAnIndexWithoutPointGivesTheTracks) {
    TTrack t;
    Llena(t, 3);
    t.CreateContenedor(nullptr);
    t.PuntoMod(1)->Crea_Baliza(&t);
    // For a point the container is that of its mark; the track's own container, which exists here
    // too, must not be returned instead.
    EXPECT_EQ(t.GetContenedor(1), t.Punto(1)->Contenedor_Baliza());
    EXPECT_NE(t.GetContenedor(1), nullptr);
    EXPECT_EQ(t.GetContenedor(0), nullptr) << "a point without a mark has none";
    EXPECT_NE(t.GetContenedor(-1), nullptr);
    // Three points have indexes 0 to 2, so 3 is past the end and gives the same container as -1.
    EXPECT_EQ(t.GetContenedor(3), t.GetContenedor(-1));
}

TEST(TrackElement, ClearingEmptiesPointsAndTextsAndKeepsStyleAndLoggerData) {
    TTrack t;
    Llena(t, 5);
    t.nombre_track = "Ridge";
    t.descripcion = "Two\nlines";
    t.ancho = 5;
    t.producto_logger = "Vario  1";
    t.categorias[1].valor = 4;
    t.Vacia();
    EXPECT_EQ(t.NumPuntos(), 0);
    EXPECT_TRUE(t.nombre_track.IsEmpty());
    EXPECT_TRUE(t.descripcion.IsEmpty());
    EXPECT_EQ(t.ancho, 5);
    EXPECT_STREQ(t.producto_logger.c_str(), "Vario  1");
    EXPECT_EQ(t.categorias[1].valor, 4);
    // Clearing blocks writing while it works. A block left behind would be counted here.
    EXPECT_EQ(t.NumBloqueosEscritura(), 0) << "the write block is released";
}

TEST(TrackElement, UnloadingAsksTheParentToDeleteAndStaysShownWhenRefused) {
    TPadrePrueba padre;
    TTrack t(&padre);
    // Made visible first, so that a refused unload can be seen to leave the flag alone.
    t.PonFlag(TElementoGPS::kFlagVisible, true);
    EXPECT_FALSE(t.UnLoad());
    EXPECT_TRUE(t.TieneFlag(TElementoGPS::kFlagVisible));
    ASSERT_EQ(padre.pedidos.size(), 1u);
    EXPECT_EQ(padre.pedidos[0], &t);

    const bool reengancha = Config().ReengancharConElAnterior;
    Config().ReengancharConElAnterior = true;
    TTrack grabando(&padre);
    // Marks the track as the one being recorded, which is what makes unloading touch the re-join
    // setting.
    grabando.MarcaTrackLog();
    // The parent now agrees, but still deletes nothing, so `grabando` lives on until the end of
    // the test.
    padre.acepta = true;
    EXPECT_TRUE(grabando.UnLoad());
    EXPECT_FALSE(bool(Config().ReengancharConElAnterior)) << "a recording track stops being re-joined";
    Config().ReengancharConElAnterior = reengancha;
}

TEST(TrackElement, IconNamesTitleAndTimeOfTheElement) {
    TTrack t;
    int indice = -1;
    // Both outputs start with values that the call has to overwrite: the icon is given by index,
    // so the file name must come back empty.
    TStringNomFitx icono("x.bmp");
    EXPECT_EQ(t.GetIcon(indice, icono), nullptr);
    EXPECT_EQ(indice, 3);
    EXPECT_EQ(icono.strlen(), 0);
    t.MarcaTrackLog();
    t.GetIcon(indice, icono);
    // A recording track has an icon of its own, 26 instead of 3.
    EXPECT_EQ(indice, 26);

    // The two answers are independent. DXF, SHP and DGN have no natural name and ask for the
    // projection; DWG and CSV ask too but keep a natural name; TRK and GPX do not ask. The
    // upper-case DXF row shows that case does not matter.
    const struct {
        const char* fichero;
        bool natural;
        bool pregunta;
    } kCasos[] = {{"/d/a.trk", true, false}, {"/d/a.DXF", false, true}, {"/d/a.shp", false, true},
                  {"/d/a.dgn", false, true}, {"/d/a.dwg", true, true},  {"/d/a.csv", true, true},
                  {"/d/a.gpx", true, false}};
    for (const auto& c : kCasos) {
        TTrack f;
        f.SetNombre(TStringNomFitx(c.fichero));
        EXPECT_EQ(f.NombreElemNatural(), c.natural) << c.fichero;
        // This question goes by the name passed in, whereas the natural name is judged from the
        // name the track already has.
        EXPECT_EQ(f.RequierePreguntarProy(TStringNomFitx(c.fichero)), c.pregunta) << c.fichero;
    }

    TTrack con_tiempo;
    TTempsUTC inicio;
    // A track without points has no time to give, and says so by its result.
    EXPECT_FALSE(con_tiempo.GetElemTime(inicio));
    Llena(con_tiempo, 2);
    ASSERT_TRUE(con_tiempo.GetElemTime(inicio));
    EXPECT_DOUBLE_EQ(inicio.Segs1970(), kT0);

    con_tiempo.sin_marca_modificado = 1;
    // The flag itself stays set; just the answer of `Modificado()` changes. Once the keep-unmarked
    // flag is cleared the track counts as modified again.
    EXPECT_TRUE(con_tiempo.TieneFlag(TElementoGPS::kFlagModificado));
    EXPECT_FALSE(con_tiempo.Modificado()) << "the keep-unmarked flag hides the modified mark";
    con_tiempo.sin_marca_modificado = 0;
    EXPECT_TRUE(con_tiempo.Modificado());
}

TEST(TrackElement, ProfileAltitudesAreLearntFromTheLastPoint) {
    TTrack t;
    EXPECT_FALSE(t.Perfil_Con_Alturas());
    Llena(t, 2);
    EXPECT_TRUE(t.Perfil_Con_Alturas());
    // The answer is also stored in the track, in `con_altitud[1]`.
    EXPECT_EQ(t.con_altitud[1], 1);
    TTrack bajo;
    // An altitude of -9999 stands for none, so a track ending in such a point has no altitudes to
    // draw.
    bajo.Anyade_Punto(Punto(7.0, 46.0, -9999.0f, kT0), -1, true);
    EXPECT_FALSE(bajo.Perfil_Con_Alturas());
}

// ---- Field values at a point ----

TEST(TrackPointFields, IndexesAreClampedAndAnEmptyTrackAnswersNothing) {
    TTrack vacio;
    TValCampo v;
    // Old text is put in on purpose: even a call that fails has to clear it, or a page would go on
    // showing the value of another point.
    v.texto = "stale";
    EXPECT_FALSE(vacio.Retorna_Val_Campo_Punto(TEnumCampo(6), 0, v, TParamsRetValCampo(true, false, 0, 0, 0)));
    EXPECT_TRUE(v.texto.IsEmpty());

    TTrack t;
    Llena(t, 10);
    const TParamsRetValCampo si(true, false, 0, 0, 0);
    // Indexes out of range are pulled to the nearest end. -3 reads point 0 with altitude 500, and
    // 1000 reads point 9 with 509.
    ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(6), -3, v, si));
    EXPECT_DOUBLE_EQ(v.valor, 500.0);
    ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(6), 1000, v, si));
    EXPECT_DOUBLE_EQ(v.valor, 509.0);
}

TEST(TrackPointFields, DatesAndTimesOfDayUtcAndLocal) {
    const TDifTemps programa = Get_Diferencia_Horaria();
    Set_Diferencia_Horaria(TDifTemps(0.0));
    TTrack t;
    Llena(t, 3);
    // Sixteen hours ahead: point 1 at 10:01:40 UTC becomes 02:01:40 on 2 June, so the UTC and
    // local date fields must differ.
    t.SetDifTemps(TDifTemps(16.0 * 3600.0), 0); // local time on the next day
    const TParamsRetValCampo params;
    TValCampo v;
    // Fields 1 and 2 are the UTC date and time, 34 and 35 the local ones. Besides the text, the
    // number carries the full moment in seconds since 1970.
    ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(1), 1, v, params));
    EXPECT_STREQ(v.texto.c_str(), "01-06-2021");
    EXPECT_DOUBLE_EQ(v.valor, kT0 + 100.0);
    EXPECT_EQ(v.valido, 1);
    ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(34), 1, v, params));
    EXPECT_STREQ(v.texto.c_str(), "02-06-2021");
    ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(35), 1, v, params));
    EXPECT_STREQ(v.texto.c_str(), "02:01:40");
    EXPECT_EQ(v.valido, 1);
    ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(2), 2, v, params));
    EXPECT_STREQ(v.texto.c_str(), "10:03:20");

    // A derived time is marked so.
    t.PuntoMod(2)->Pon_Flag(kPuntoTiempoMedido, false);
    ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(35), 2, v, params));
    EXPECT_EQ(v.valido, 2);

    // An untimed track shows the no-times text instead of a date in 1970.
    TTrack sin;
    sin.Anyade_Punto(Punto(7.0, 46.0, 500.0f, 0.0), -1, true);
    // The point's time is 0, so formatting it as a date would give 1970; this flag selects the
    // fixed text from the menu table instead.
    sin.sin_tiempos = 1;
    ASSERT_TRUE(sin.Retorna_Val_Campo_Punto(TEnumCampo(34), 0, v, params));
    EXPECT_EQ(v.valor, 0.0);
    EXPECT_STREQ(v.texto.c_str(), IdiomaGPS().menu[1269].c_str());
    EXPECT_EQ(v.valido, 2);
    Set_Diferencia_Horaria(programa);
}

// ---- The point property page on a real track ----

// Detaches the program's one point node from a track that dies with the test.
struct Suelta {
    ~Suelta() { TManagerTramos::Muestra(nullptr, 0)->SetPadre(nullptr); }
};

TEST(TrackPointPage, DateAndTimeAreShownButNotEditable) {
    Suelta suelta;
    TTrack t;
    Llena(t, 3);
    // The page works on a single shared node. This call points it at the track and at point 2, and
    // the track is then reached through its point-access interface.
    TManagerTramos* n = TManagerTramos::Muestra(&t, 2);
    EXPECT_EQ(n->puntos, static_cast<TAccesoPuntosTrack*>(&t));
    TValCampo fecha, hora;
    ASSERT_TRUE(n->Retorna_Val_Campo_Global2(CAMPO_FECHA, fecha, TParamsRetValCampo()));
    ASSERT_TRUE(n->Retorna_Val_Campo_Global2(CAMPO_HORA, hora, TParamsRetValCampo()));
    EXPECT_FALSE(fecha.texto.IsEmpty());
    EXPECT_FALSE(hora.texto.IsEmpty());
    EXPECT_EQ(n->Campo_Global_Editable(CAMPO_FECHA), 0);
    EXPECT_EQ(n->Campo_Global_Editable(CAMPO_HORA), 0);
}

TEST(TrackPointPage, AttachmentsOpenOnlyAtASegmentStartAndReachItsFiles) {
    Carga_Tabla_Datums(); // finding the segment of a point may rebuild the segment table
    Suelta suelta;
    TTrack t;
    Llena(t, 4);
    // Segment data on point 2 is what makes it the start of a segment. Point 1 has none, so the
    // page offers no attachments there.
    t.PuntoMod(2)->Crea_Datos_Tramo();
    TManagerTramos* n = TManagerTramos::Muestra(&t, 1);
    EXPECT_EQ(n->Retorna_Val_Campo_Elemento(CAMPO_ADJUNTOS), nullptr);
    EXPECT_EQ(t.TramoDePuntoTrack(1), nullptr);
    // An index past the end gives no segment either, just like a point inside one.
    EXPECT_EQ(t.TramoDePuntoTrack(9), nullptr);

    n = TManagerTramos::Muestra(&t, 2);
    auto* manager = dynamic_cast<TContenedorManager*>(n->Retorna_Val_Campo_Elemento(CAMPO_ADJUNTOS));
    ASSERT_NE(manager, nullptr);
    // Files added through the page land in the segment data of the point.
    ASSERT_TRUE(n->CreateContenedor(nullptr));
    TContenedor* c = n->GetContenedor(-1);
    ASSERT_NE(c, nullptr);
    // The page keeps no files itself: the container it hands out is the very one owned by the
    // segment data, so a file added through it is already in the track.
    EXPECT_EQ(c, t.Punto(2)->tramo->contenedor.get());
    c->Anyade_Fichero("col.jpg", nullptr, 0);
    EXPECT_EQ(t.Punto(2)->tramo->contenedor->Count(), 1);
    manager->SetPadre(nullptr);
}

TEST(TrackPointPage, EditingTheCommentStoresItInThePointsMarkAndMarksTheTrackModified) {
    Suelta suelta;
    TTrack t;
    Llena(t, 3);
    // Adding points may leave the track marked as modified; cleared here so that the later check
    // speaks for the comment edit alone.
    t.PonFlag(TElementoGPS::kFlagModificado, false);
    TManagerTramos* n = TManagerTramos::Muestra(&t, 1);
    DString error;
    TValCampo comentario;
    comentario.SetString("Spring here");
    ASSERT_TRUE(n->Modifica_Campo_Global2(CAMPO_COMENTARIO, comentario, error)) << error.c_str();
    EXPECT_TRUE(t.Modificado());
    // The point had no mark, so the edit makes one to hold the comment. The last check shows that
    // a neighbouring point does not get one.
    ASSERT_NE(t.Punto(1)->baliza, nullptr);
    EXPECT_EQ(t.Punto(1)->baliza->GetPadre(), &t) << "the mark made for the edit belongs to the track";
    TValCampo leido;
    ASSERT_TRUE(n->Retorna_Val_Campo_Global2(CAMPO_COMENTARIO, leido, TParamsRetValCampo()));
    EXPECT_STREQ(leido.texto.c_str(), "Spring here");
    EXPECT_EQ(t.Punto(0)->baliza, nullptr);
}

TEST(TrackPointPage, ThePositionIsEditedInThePointAndItsMarkFollows) {
    Suelta suelta;
    TTrack t;
    Llena(t, 3);
    t.PuntoMod(1)->Crea_Baliza(&t);
    TManagerTramos* n = TManagerTramos::Muestra(&t, 1);
    auto* form = dynamic_cast<TCoordsManager*>(n->Retorna_Val_Campo_Elemento(CAMPO_COORDENADAS));
    ASSERT_NE(form, nullptr);
    // The form is given the address of the point's own position, so what the user types goes
    // straight into the track.
    EXPECT_EQ(form->punto, &t.PuntoMod(1)->punto);
    // Stands in for typing in the form: the position changes in place before the page is told
    // about it.
    t.PuntoMod(1)->punto.De_Doubles(8.5, 47.25);
    DString error;
    // The value passed is empty because the new position is already in the point. The call's work
    // is to carry it over to the mark and to judge again whether the point is valid.
    ASSERT_TRUE(n->Modifica_Campo_Global2(CAMPO_COORDENADAS, TValCampo(), error));
    EXPECT_NEAR(t.Punto(1)->baliza->punto.Longitud(), 8.5, 1e-6);
    EXPECT_NEAR(t.Punto(1)->baliza->punto.Latitud(), 47.25, 1e-6);
    EXPECT_TRUE(t.Punto(1)->Tiene_Flag(kPuntoValido));
    // An edit that leaves the position out of range leaves the point invalid.
    t.PuntoMod(1)->punto.De_Doubles(8.5, 120.0);
    ASSERT_TRUE(n->Modifica_Campo_Global2(CAMPO_COORDENADAS, TValCampo(), error));
    EXPECT_FALSE(t.Punto(1)->Tiene_Flag(kPuntoValido));
    form->SetPadre(nullptr);
}

TEST(TrackPointPage, APointPastTheEndIsRefusedWithAReason) {
    TTrack t;
    Llena(t, 2);
    DString error;
    // Unlike reading a value, editing does not pull the index to the nearest point, since that
    // would change a point nobody chose.
    EXPECT_FALSE(t.ModificaCampoPuntoTrack(5, TEnumCampo(97), TValCampo(0, "x", nullptr), error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(t.CoordPuntoTrack(-1), nullptr);
    EXPECT_EQ(t.NumPuntosTrack(), 2);
}

} // namespace

namespace {

TEST(TrackElement, TheListingLeavesOutTracksWhoseCategoryFailsTheFilter) {
    TConfig& c = Config();
    const int antes = c.Filtro_Categoria_Dificultad;
    c.Filtro_Categoria_Dificultad = 3;
    // With the filter at 3, a difficulty of 2 fails and 3 passes. A track with -1 stays listed,
    // because it has no value to compare.
    const struct {
        int dificultad;
        bool visible;
    } kCasos[] = {{2, false}, {3, true}, {-1, true}};
    for (const auto& caso : kCasos) {
        TTrack t;
        t.SetNombre(TStringNomFitx("/elsewhere/a.gpx"));
        // The difficulty category is found by its field, so the test does not depend on its place
        // in the list.
        for (TCategoriaTrack& cat : t.categorias)
            if (cat.campo == kCategoriaDificultad) cat.valor = caso.dificultad;
        EXPECT_EQ(t.Visible_Modificable(), caso.visible) << caso.dificultad;
    }
    c.Filtro_Categoria_Dificultad = antes;
}

// A track whose point list is not editable (a track of a read-only list, as some loaders make it).
class TTrackNoEditable : public TTrack {
public:
    TTrackNoEditable() { editable_ = false; }
};

TEST(TrackElement, ClipboardAnswersFollowEditingAndForbiddenSaving) {
    // The answers follow three steps. A track that is not editable gives 1 whatever is asked, even
    // with saving forbidden. An editable one gives 2 for request 2, unless saving is forbidden.
    // The remaining cases give 0.
    const struct {
        const char* caso;
        bool editable;
        bool sin_guardar;
        int peticion;
        int opcion;
        int respuesta;
    } kCasos[] = {
        {"editable, cut", true, false, 2, -1, 2},
        {"editable, cut, any option", true, false, 2, 7, 2},
        {"editable, drag request", true, false, 1, -1, 0},
        {"editable, other request", true, false, 3, -1, 0},
        {"editable, no request", true, false, 0, 0, 0},
        {"editable, saving forbidden", true, true, 2, -1, 0},
        {"not editable, cut", false, false, 2, -1, 1},
        {"not editable, drag request", false, false, 1, -1, 1},
        {"not editable, saving forbidden", false, true, 2, -1, 1},
    };
    for (const auto& c : kCasos) {
        std::unique_ptr<TTrack> t = c.editable ? std::make_unique<TTrack>() : std::make_unique<TTrackNoEditable>();
        Llena(*t, 3);
        t->SetSaveProhibido(c.sin_guardar);
        TElementoGPS& e = *t;
        EXPECT_EQ(e.PuedeCopiarCortarPegarBorrar(c.peticion, c.opcion), c.respuesta) << c.caso;
    }
}

// A plug-in list that reads waypoint files of one extension.
class TPlugInsPrueba : public TLectorPlugInBalizas {
public:
    bool AceptaFichero(const TStringNomFitx& fichero) override { return fichero.es_extension("xyz"); }
    // Needed to complete the interface. The tests ask just whether a file is accepted, and a call
    // here would report failure.
    bool Lee_Wpts(const TStringNomFitx&, TPeticionDatosPlugIn&, DString&, DString& error) override {
        error = "not used";
        return false;
    }
};

// Puts a plug-in list in place for one test and restores the one registered before.
class TConPlugIns {
public:
    // The previous list is remembered before the new one takes its place. The list is not owned,
    // so it has to outlive this object.
    explicit TConPlugIns(TLectorPlugInBalizas* lector) : antes_(LectorPlugInBalizas()) {
        SetLectorPlugInBalizas(lector);
    }
    ~TConPlugIns() { SetLectorPlugInBalizas(antes_); }

private:
    TLectorPlugInBalizas* antes_;
};

TEST(TrackElement, FilesOfAPlugInFormatHaveNoNaturalName) {
    // A plug-in extension loses its natural name while a list is registered, in either case of
    // letters. Without a list, a.xyz is natural again. DXF stays unnatural by its own rule, and
    // a.xyz.gpx counts as GPX because the last extension decides.
    const struct {
        const char* fichero;
        bool con_plugins;
        bool natural;
    } kCasos[] = {{"/d/a.xyz", true, false},   {"/d/a.XYZ", true, false}, {"/d/a.trk", true, true},
                  {"/d/a.dxf", true, false},   {"/d/a.xyz", false, true}, {"/d/a", true, true},
                  {"/d/a.xyz.gpx", true, true}};
    TPlugInsPrueba plugins;
    for (const auto& c : kCasos) {
        // Made anew in each pass, so the registration ends before the next row; null stands for a
        // program without plug-ins.
        TConPlugIns registro(c.con_plugins ? &plugins : nullptr);
        TTrack t;
        t.SetNombre(TStringNomFitx(c.fichero));
        EXPECT_EQ(t.NombreElemNatural(), c.natural) << c.fichero << (c.con_plugins ? " with" : " without");
    }
}

} // namespace
