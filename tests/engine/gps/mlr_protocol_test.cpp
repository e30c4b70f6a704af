// The MLR protocols, against packets and sentences made here by the layout the receivers use (no other
// program speaks it): the binary packet reader and its errors, the track and waypoint records, the
// proprietary sentences, the identification and the NMEA-mode track read on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/mlr_protocol.h"
#include "gps/protocols/protocol_list.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "test_support/receiver_link.h"
#include "test_support/wait_until.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"

namespace {

using test_support::Texto;

// This is the usual NMEA checksum, an XOR of the characters after the dollar sign. The receiver's
// own PMLR commands end in a different one, which Frase_PMLR adds.
std::string Frase(const std::string& cuerpo) {
    int x = 0;
    for (const char c : cuerpo)
        x ^= static_cast<unsigned char>(c);
    char cs[8];
    std::snprintf(cs, sizeof cs, "*%02X\r\n", x);
    return "$" + cuerpo + cs;
}

// Writes the highest byte first, so 10 becomes 00 00 00 0A. The value is made unsigned before the
// shift, so negative latitudes and longitudes keep their bit pattern.
std::string B32(int32_t v) {
    std::string t;
    for (int i = 0; i < 4; ++i)
        t += char(uint32_t(v) >> (24 - 8 * i));
    return t;
}

// Keeps the low 24 bits, highest byte first; 0x0001F4 gives 00 01 F4.
std::string B24(uint32_t v) {
    return std::string{char(v >> 16), char(v >> 8), char(v)};
}

// Angles are sent as fractions of a half turn: 180 degrees is 2 to the power 31, so 45 degrees is
// 536870912. The argument must stay below 180, which would no longer fit in 32 bits. Cutting off
// the fraction costs less than a ten-millionth of a degree, well inside the 1e-6 the tests allow.
int32_t Unidades(double grados) {
    return int32_t(grados * 2147483648.0 / 180.0);
}

// A track record: number, seconds since 1980-01-06, position, altitude field, satellites and link nibble.
std::string PuntoMLR(int n, uint32_t t, double lat, double lon, uint32_t alt, int sats, bool enlazado) {
    // The record is 2 + 4 + 4 + 4 + 3 + 1 = 18 bytes. The last byte holds the satellites in its
    // high half and 0 in the low half for a linked point, 1 for an unlinked one: 7 linked is 0x70,
    // 3 unlinked is 0x31.
    return std::string{char(n >> 8), char(n)} + B32(int32_t(t)) + B32(Unidades(lat)) + B32(Unidades(lon)) + B24(alt) +
           char((sats << 4) | (enlazado ? 0 : 1));
}

// The name must be exactly six characters, since nothing here pads it and a shorter one would
// shift the fields after it. The whole record is 6 + 4 + 4 + 4 + 3 + 1 = 22 bytes.
std::string BalizaMLR(const std::string& nombre6, double lat, double lon, uint32_t alt) {
    return nombre6 + std::string(4, '\0') + B32(Unidades(lat)) + B32(Unidades(lon)) + B24(alt) + '\0';
}

std::string Inicio(char tipo) {
    // The lengths are given explicitly, here and in the helpers below, so that zero bytes are
    // counted as data and do not end the string.
    return std::string("\x8B\x01", 2) + tipo + '\x01' + "DEBUT" + std::string(tipo == 'R' ? 12 : 4, '\0');
}
std::string Fin(char tipo) {
    return std::string("\x8B\x09", 2) + tipo + '\x01' + "FIN";
}
std::string Datos(char tipo, const std::vector<std::string>& registros) {
    // The number of records goes into a single byte, so a packet made here can hold at most 255.
    // Four zero bytes close the packet after the records.
    std::string t = std::string("\x8B\x02", 2) + tipo + '\x02' + '\0' + char(registros.size());
    for (const std::string& r : registros)
        t += r;
    return t + std::string(4, '\0');
}

TEST(MlrRecords, TrackAndWaypointRecords) {
    Carga_Tabla_Datums();
    // The altitude is a signed 24-bit number of tenths of a metre: 0xFFFFF6 is -10, so -1 m, and
    // 0x0001F4 is 500, so 50 m.
    struct Caso {
        uint32_t campo;
        float metros;
    } altitudes[] = {{0xFFFFF6, -1.0f}, {0x0001F4, 50.0f}, {0, 0.0f}};
    for (const Caso& c : altitudes) {
        TPuntVol p;
        const std::string r = PuntoMLR(1, 0, 45.5, -1.25, c.campo, 7, true);
        // The decoder is given no length, so the record must be complete, and r must live until
        // the call is over.
        Decodifica_Punto_MLR(reinterpret_cast<const uint8_t*>(r.data()), p);
        EXPECT_NEAR(p.punto.altitude, c.metros, 1e-4) << c.campo;
        EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(1980, 1, 6, 0, 0, 0).Segs1970());
        EXPECT_NEAR(p.punto.Latitud(), 45.5, 1e-6);
        EXPECT_NEAR(p.punto.Longitud(), -1.25, 1e-6);
        EXPECT_EQ(p.satelites, 7);
        EXPECT_TRUE(p.Tiene_Flag(kPuntoEnlazado));
    }
    TPuntVol p;
    const std::string r = PuntoMLR(1, 86400, 45.5, -1.25, 0, 3, false);
    Decodifica_Punto_MLR(reinterpret_cast<const uint8_t*>(r.data()), p);
    EXPECT_FALSE(p.Tiene_Flag(kPuntoEnlazado));
    // One day of 86400 s after the start of the count, 6 January 1980, is 7 January.
    EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(1980, 1, 7, 0, 0, 0).Segs1970());

    TBaliza b;
    // The literal is split because a hex escape takes all the hex digits that follow, and C and D
    // would be read as part of it. The control byte in the name becomes a blank and the blank at
    // the end is dropped, which gives AB CD.
    const std::string w = BalizaMLR(std::string("AB\x19"
                                                "CD ",
                                                6),
                                    43.7, 7.4, 0x0001F4);
    Decodifica_Baliza_MLR(reinterpret_cast<const uint8_t*>(w.data()), b);
    EXPECT_EQ(Texto(b.GetSubString(TBaliza::kNombre)), "AB CD");
    EXPECT_NEAR(b.punto.Latitud(), 43.7, 1e-6);
    EXPECT_FLOAT_EQ(b.punto.altitude, 50.0f);
}

TEST(MlrRecords, ProprietarySentencesAndRates) {
    // The four digits at the end are the plain sum of all the characters, dollar sign and last
    // comma included. For $PMLR,06,00, that is 681, or 02A9 in hex.
    EXPECT_EQ(Texto(Frase_PMLR("$PMLR,24,02,0101,")), "$PMLR,24,02,0101,0399\r\n");
    EXPECT_EQ(Texto(Frase_PMLR("$PMLR,06,00,")), "$PMLR,06,00,02A9\r\n");
    EXPECT_EQ(Texto(Frase_PMLR("$PMLR,26,01,01,")), "$PMLR,26,01,01,0339\r\n");
    // Of the rates tried, 19200 and 38400 are kept, and both the higher 57600 and the lower 4800
    // turn into 38400.
    for (const auto& [dada, usada] :
         std::vector<std::pair<int, int>>{{57600, 38400}, {19200, 19200}, {38400, 38400}, {4800, 38400}})
        EXPECT_EQ(TProtocoloMLR::Velocidad_Normalizada(dada), usada) << dada;
}

class MlrProtocol : public test_support::ReceptorEnPty {
protected:
    void SetUp() override {
        test_support::ReceptorEnPty::SetUp();
        Carga_Tabla_Datums();
        AbreEnlace(4800);
    }
    // Reads one packet; the error's text, empty when it read.
    std::string Paquete(TPaqueteMLR& p, bool resincroniza) {
        try {
            Lee_Paquete_MLR(&enlace, p, resincroniza, nullptr);
            return "";
        } catch (const TErrorPr& e) {
            // The bar separates message and detail, so an expected text can be tied to one of
            // them: "Error MLR-1|" does not match MLR-10, and "|error MLR-7" must start the
            // detail. It also means that a failure is never an empty string.
            return Texto(e.mensaje) + "|" + Texto(e.detalle);
        }
    }
    TProtocoloMLR mlr;
    TProtocolo_MLR_Nmea nmea;
};

TEST_F(MlrProtocol, PacketsGarbageAndCounts) {
    const std::string p1 = PuntoMLR(0, 10, 45, 1, 0, 5, true);
    // Nine bytes are the four of the header and DEBUT, so the zeros after them are left out and
    // the data packet follows directly. The later reads do not resynchronise, so each must begin
    // exactly where the one before it stopped.
    pty.Envia("xyz" + Inicio('T').substr(0, 9) + Datos('T', {p1, p1, p1}) + Fin('T'));
    TPaqueteMLR p;
    ASSERT_EQ(Paquete(p, true), ""); // the garbage before the first marker is skipped
    EXPECT_EQ(p.tipoMsg, TPaqueteMLR::kInicio);
    ASSERT_EQ(Paquete(p, false), "");
    EXPECT_EQ(p.tipoMsg, TPaqueteMLR::kDatos);
    ASSERT_EQ(p.datos.size(), 3u); // 3 x 18 + 4 bytes read
    ASSERT_EQ(Paquete(p, false), "");
    EXPECT_EQ(p.tipoMsg, TPaqueteMLR::kFin);
    EXPECT_EQ(Texto(p.Texto()), "npaq=9 TX=T tipoMsg=3 numdatos=0");
}

TEST_F(MlrProtocol, DamagedPacketsGiveTheirErrors) {
    // Each case breaks the packet a little further on: the marker, the type letter, the byte after
    // it, the word, and then the data. The last one announces 5 records, which need 5 x 18 + 4 =
    // 94 bytes, and sends 20.
    struct Caso {
        std::string bytes;
        bool resincroniza;
        const char* error;
    } casos[] = {
        {"junk!!" + Fin('T'), false, "Error MLR-1|"},
        {std::string("\x8B\x01Q\x01FIN", 7), false, "Error MLR-3 (TW car: 'Q')|"},
        {std::string("\x8B\x01T\x07"
                     "FIN",
                     7),
         false, "Error MLR-4|"},
        {std::string("\x8B\x01T\x01"
                     "DX",
                     6),
         false, "|error MLR-7"},
        {std::string("\x8B\x01T\x01"
                     "DEBXT",
                     9),
         false, "|error MLR-9"},
        {std::string("\x8B\x01T\x01\x05\x01", 6), false, "Error MLR-5|npaq=1 TX=T tipoMsg=0 numdatos=0"},
        {std::string("\x8B\x01T\x01\x00\x05", 6) + std::string(20, 'a'), false,
         "Error MLR-10|npaq=1 TX=T tipoMsg=0 numdatos=0"},
    };
    for (const Caso& c : casos) {
        // A failed read can leave the rest of its packet unread, and those bytes would be taken as
        // the start of the next case.
        enlace.Purge(false);
        pty.Envia(c.bytes);
        TPaqueteMLR p;
        const std::string e = Paquete(p, c.resincroniza);
        EXPECT_NE(e.find(c.error), std::string::npos) << e << " / " << c.error;
    }
}

// Counting PMLR as field 0, the name is made of fields 3, 6 and 7. The next two are stored in
// swapped order: field 5, the date, goes to text 1, and field 4 to text 2. The position sentence
// in front is passed over.
TEST_F(MlrProtocol, IdentificationTakesItsFields) {
    pty.Responde("$PMLR,26,01,01,0339", Frase("GPGGA,1") + Frase("PMLR,IDGPS,X,SP24XC 2.70,VL1,21/01/02,VOL,LIBRE"));
    TDatosReceptor receptor;
    TErrorPr e;
    ASSERT_TRUE(nmea.Identifica(nullptr, &receptor, &enlace, true, 0, e)) << Texto(e.mensaje);
    EXPECT_EQ(Texto(receptor.textos[TDatosReceptor::kNombre]), "SP24XC 2.70 VOL LIBRE");
    EXPECT_EQ(Texto(receptor.textos[1]), "21/01/02");
    EXPECT_EQ(Texto(receptor.textos[2]), "VL1");
    EXPECT_NE(pty.Escrito().find("$PMLR,06,00,02A9\r\n"), std::string::npos);
}

// With no fields after the date, the name is field 3 alone, with no trailing blanks.
TEST_F(MlrProtocol, FiveFieldsGiveTheThirdAlone) {
    pty.Responde("$PMLR,26,01,01,0339", Frase("PMLR,IDGPS,X,SP24XC,VL1,21/01/02"));
    TDatosReceptor receptor;
    TErrorPr e;
    ASSERT_TRUE(nmea.Identifica(nullptr, &receptor, &enlace, true, 0, e)) << Texto(e.mensaje);
    EXPECT_EQ(Texto(receptor.textos[TDatosReceptor::kNombre]), "SP24XC");
    EXPECT_EQ(Texto(receptor.textos[1]), "21/01/02");
    EXPECT_EQ(Texto(receptor.textos[2]), "VL1");
}

// The sentence has a good checksum but OTHER where IDGPS belongs. The refusal comes back as false
// with the message in e, not as an exception.
TEST_F(MlrProtocol, AnotherProprietaryAnswerIsRefused) {
    pty.Responde("$PMLR,26,01,01,0339", Frase("PMLR,OTHER,1,2,3"));
    TDatosReceptor receptor;
    TErrorPr e;
    EXPECT_FALSE(nmea.Identifica(nullptr, &receptor, &enlace, true, 0, e));
    EXPECT_EQ(Texto(e.mensaje), "Error MLR-16");
}

TEST_F(MlrProtocol, NmeaModeTrackStopsAtTheRepeatedFirstPoint) {
    // The HOUSE waypoint comes before the track and must not become a point of it. TR0000 coming
    // round again ends the read and is not added, so four track sentences give three points.
    std::vector<std::string> t = {Frase("GPWPL,4300.000,N,00700.000,E,HOUSE Xdesc")};
    for (const char* n : {"0000", "0001", "0002", "0000"})
        t.push_back(Frase(std::string("GPWPL,4300.000,N,00700.000,E,TR") + n + " A 000123 101010 010203"));
    // The receiver sends once the read says it waits for the first point, that is after the reset's purge.
    struct Vigia : TEventoGPSb {
        test_support::PseudoTerminal* pty = nullptr;
        std::string lineas;
        bool Post(uint32_t mensaje, uint64_t wparam, intptr_t) override {
            const char* texto = reinterpret_cast<const char*>(uintptr_t(wparam));
            // The message number is tested first, because the parameter is used as a pointer to
            // text for the status message alone.
            if (mensaje == WM_COMM_ESTADO && std::string(texto).find("TR0000") != std::string::npos) pty->Envia(lineas);
            return false;
        }
        bool PostIfNotPending(uint32_t, uint64_t, intptr_t) override { return false; }
    } vigia;
    vigia.pty = &pty;
    for (const std::string& l : t)
        vigia.lineas += l;
    // The progress object is given a pointer to vigia, which therefore has to be declared before
    // it and stay alive during the read.
    TProgresoComm progreso(&vigia, nullptr);
    VectorP<TTrack> tracks(1, 1, true);
    tracks.Inserta(new TTrack());
    nmea.Lee_Tracks(&progreso, tracks, &enlace, false);
    ASSERT_EQ(tracks[0]->NumPuntos(), 3);
    EXPECT_FLOAT_EQ(tracks[0]->Punto(2)->punto.altitude, 123.0f);
}

TEST_F(MlrProtocol, BinaryTrackAskedAt57600GoesAt38400) {
    // This changes the configured rate alone; the link itself was opened at 4800 in SetUp, and
    // that is the rate it must be back at after the failed read.
    enlace.velocidadConfigurada = 57600;
    VectorP<TTrack> tracks(1, 1, true);
    tracks.Inserta(new TTrack());
    // The receiver never starts: the read fails and the receiver is put back to its normal mode.
    EXPECT_THROW(mlr.Lee_Tracks(nullptr, tracks, &enlace, false), TErrorPr);
    const std::string escrito = pty.Escrito();
    EXPECT_NE(escrito.find("$PMLR,24,02,0101,0399\r\n"), std::string::npos) << escrito;
    EXPECT_EQ(enlace.Velocidad(), 4800);
}

TEST_F(MlrProtocol, ModelAndNotes) {
    // With no link there is no model to compare, and the answer is yes. With one, the receiver's
    // text decides: SP24XC 2.70 is accepted and SP20 is not.
    EXPECT_TRUE(mlr.Modelo_Receptor(nullptr));
    enlace.textoReceptor = "SP24XC 2.70";
    EXPECT_TRUE(mlr.Modelo_Receptor(&enlace));
    enlace.textoReceptor = "SP20";
    EXPECT_FALSE(mlr.Modelo_Receptor(&enlace));
    // The note for operation 7 is returned through texto3, so the text is checked after the call
    // that fills it.
    EXPECT_TRUE(mlr.Nota_Operacion(7));
    EXPECT_EQ(Texto(mlr.texto3), test_support::TextoComm(36));
    EXPECT_FALSE(mlr.Nota_Operacion2(7));
    EXPECT_THROW(mlr.Operacion_Extra(nullptr, &enlace), TErrorPr);
}

} // namespace
