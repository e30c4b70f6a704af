// What a track carries for the flight-log and exchange formats beyond its points: the IGC identification
// and header texts, the signature state of the file it was read from, its fix-extension columns, and
// the style values of OziExplorer track files. A member of TTrack (TTrack::vuelo); the IGC and PLT
// readers fill it and the IGC writer reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "tracks/track_point.h"

struct TDatosVuelo {
    // Colour word of the track's line (0x00BBGGRR); the default is the program's track red.
    static constexpr uint32_t kColorDefecto = 0x000000FFu;

    // ---- Identification and header texts (A and H records) ----
    DString id_a1, id_a2;       // the two identification texts of the A record
    DString id_extension;       // the A record's text after "|"
    DString piloto;             // HFPLT
    DString lugar;              // HFSIT
    DString tipo_planeador;     // HxGTY
    DString id_planeador;       // HxGID
    DString id_competicion;     // HFCID
    DString clase_competicion;  // HFCCL
    DString segundo_tripulante; // HFSCM
    DString sensor_presion;     // HFPRS
    DString cabeceras[2];       // other header records, verbatim, each line with its line break
    DString icono, icono_3d, email, id_usuario, polar, aterrizaje, nombre_corto, enlace;
    DString comentario; // L records of no meaning of ours, one line each with its line break

    // ---- Style ----
    uint32_t color = kColorDefecto;
    int32_t plt_tipo = 0;    // OziExplorer track type
    int32_t plt_relleno = 0; // OziExplorer fill style

    // ---- Time zone of the log (HFTZO) ----
    bool con_dif_horaria = false;
    double dif_horaria = 0.0; // seconds added to UTC for local time

    // ---- The file as read ----
    std::string registro_a;                 // the A record line with its line break
    std::string registro_i;                 // the I record line with its line break
    std::string texto_g;                    // the G records, joined without line breaks
    std::string fichero;                    // another logger's signed file, kept to be written back unchanged
    bool con_g = false;                     // the file carried a G record
    bool firmando = false;                  // the log is signed by this program
    bool longitud_uniforme = true;          // every B record had the same length
    int64_t pos_resumen = -1;               // file position of the COORDBOX summary text, -1 none
    std::vector<TCampoPuntVol> extensiones; // the I record's columns

    // Clears what the reader sets before reading a file.
    void LimpiaLectura() {
        fichero.clear();
        con_dif_horaria = false;
        con_g = false;
        firmando = false;
        registro_a.clear();
        texto_g.clear();
        for (DString& c : cabeceras)
            c.Vacia();
    }
};
