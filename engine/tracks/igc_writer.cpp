// The signature of the files this program writes and the default IGC names of a track.
//
// Signature line: the tag (nine characters, first letter replaced by 'G' or 'F') and the MD5 of the
// signed bytes followed by the salt, as 32 upper-case hexadecimal digits. Salt and tags are the
// settings "Tracks"/"IGC_Signature_Salt", "IGC_Signature_Tag" and "IGC_Signature_Old_Tag".
#include "tracks/igc_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/time_values.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

constexpr size_t kLargoEtiqueta = 9;    // characters of a signature tag
constexpr size_t kLargoNombreCorto = 7; // the short name before the flight character

std::string Hex(const uint8_t d[16]) {
    static const char kCifras[] = "0123456789ABCDEF";
    std::string t;
    for (int i = 0; i < 16; ++i) {
        t += kCifras[d[i] >> 4];
        t += kCifras[d[i] & 15];
    }
    return t;
}

std::string Ajuste(TstringConfig& c) {
    return c.d_str().c_str();
}

// Year, month and day of a day count since 1970-01-01 (proleptic Gregorian calendar).
void FechaDeDias(int64_t z, int& anyo, int& mes, int& dia) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    dia = int(doy - (153 * mp + 2) / 5 + 1);
    mes = int(mp < 10 ? mp + 3 : mp - 9);
    anyo = int(yoe + era * 400 + (mes <= 2 ? 1 : 0));
}

void Fecha(double segundos, int& anyo, int& mes, int& dia) {
    FechaDeDias(int64_t(std::floor(segundos / 86400.0)), anyo, mes, dia);
}

// 0-9, then A, B, ... (past Z the characters that follow in the code table).
char Caracter(int n) {
    if (n < 0) n = 0;
    return n < 10 ? char('0' + n) : char('A' + (n - 10));
}

double Inicio(const TTrack& t) {
    const TPuntVol* p = t.Punto(0);
    if (p != nullptr && p->Tiempo_Valido()) return p->tiempo;
    return t.inicio_guardado.Es_Valido() ? t.inicio_guardado.Segs1970() : 0.0;
}

} // namespace

void TFirmaIGC::Actualiza(const void* datos, size_t longitud) {
    const auto* p = static_cast<const uint8_t*>(datos);
    while (longitud > 0) {
        const uint32_t n = uint32_t(std::min<size_t>(longitud, 1u << 30));
        md5_.Actualiza(p, n);
        p += n;
        longitud -= n;
    }
}

std::string TFirmaIGC::Linea(char letra) const {
    TMd5 copia = md5_;
    const std::string sal = Ajuste(Config().IGC_Signature_Salt);
    copia.Actualiza(sal.data(), uint32_t(sal.size()));
    uint8_t d[16];
    copia.Finaliza(d);
    std::string tag = Ajuste(Config().IGC_Signature_Tag);
    if (!tag.empty()) tag[0] = letra;
    return tag + Hex(d);
}

bool EsFirmaIGC(const char* texto) {
    if (texto == nullptr) return false;
    for (TstringConfig* c : {&Config().IGC_Signature_Tag, &Config().IGC_Signature_Old_Tag}) {
        const std::string tag = Ajuste(*c);
        if (tag.size() == kLargoEtiqueta && std::strncmp(texto, tag.c_str(), tag.size()) == 0) return true;
    }
    return false;
}

bool FirmaVerifica(const char* datos, size_t longitud, const char* texto_g) {
    const std::string tag = Ajuste(Config().IGC_Signature_Tag);
    if (texto_g == nullptr || tag.size() != kLargoEtiqueta || std::strncmp(texto_g, tag.c_str(), tag.size()) != 0)
        return false;
    std::string resto;
    for (const char* p = texto_g + tag.size(); *p; ++p)
        if (*p != 'G' && *p != '\r' && *p != '\n' && *p != '\t' && *p != ' ') resto += *p;
    TFirmaIGC firma;
    firma.Actualiza(datos, longitud);
    const std::string linea = firma.Linea('G');
    return resto == linea.substr(tag.size());
}

DString Nombre_IGC_Corto(double inicio, int vuelo) {
    int anyo = 1970, mes = 1, dia = 1;
    if (inicio > 1.0) Fecha(inicio, anyo, mes, dia);
    std::string t;
    t += char('0' + anyo % 10);
    t += Caracter(mes);
    t += Caracter(dia);
    std::string nombre = Ajuste(Config().Default_IGC_Name);
    if (nombre.size() < 4) nombre = "x" + nombre;
    t += nombre;
    if (t.size() > kLargoNombreCorto) t.resize(kLargoNombreCorto);
    t += Caracter(vuelo);
    return DString(t.c_str());
}

DString Nombre_IGC_Largo(double inicio_local, int vuelo) {
    int anyo = 1970, mes = 1, dia = 1;
    if (inicio_local > 1.0) Fecha(inicio_local, anyo, mes, dia);
    DString t;
    t.Dsprintf("%04d-%02d-%02d-OVP-%s-%02d", anyo, mes, dia, Ajuste(Config().Default_IGC_Name).substr(0, 200).c_str(),
               vuelo);
    return t;
}

DString Nombre_IGC_Corto(const TTrack& track, int vuelo) {
    return Nombre_IGC_Corto(Inicio(track), vuelo);
}

DString Nombre_IGC_Largo(const TTrack& track, int vuelo) {
    const double inicio = Inicio(track);
    const double dif = track.vuelo.con_dif_horaria ? track.vuelo.dif_horaria : Get_Diferencia_Horaria().Segundos();
    return Nombre_IGC_Largo(inicio > 1.0 ? inicio + dif : 0.0, vuelo);
}
