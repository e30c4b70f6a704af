// What the map viewer and the data tree do to a track as an element: a click in edit mode adds a point, a
// drag moves one or hands its mark on, dropped waypoints and files are attached, points and marks are
// taken out, the memory use is reported. User-interface thread; the points change under the write block.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/program_language.h"
#include "base/string_format.h"
#include "model/elements/element_block.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// What an empty track counts for itself.
constexpr unsigned kMemoriaTrack = 1288;
// A dragged mark goes to the nearest point within this many metres.
constexpr float kDistanciaPasoBaliza = 10.0f;
// A waypoint's own circle decides its attach distance above this radius, metres.
constexpr float kRadioPropioMinimo = 1.0f;
// Flag of Desplaza_a: the drag only asks whether the object may move.
constexpr int32_t kDesplazaSoloPrueba = 2;

// {H n} texts of the attach answers.
enum : int {
    kTextoEnganchada = 704,     // attached, %d metres away
    kTextoDemasiadoLejos = 705, // no point within %d metres
    kTextoFicheroEnganchado = 706,
};

// A language text holding one "%d", filled with the number; a text with any other conversion does not
// reach printf: the number follows it.
DString TextoConNumero(int numero_texto, int valor) {
    const char* formato = IdiomaGPS().menu[numero_texto].c_str();
    DString texto;
    if (formato != nullptr && FormatoConversiones(formato, "d"))
        texto.Dsprintf(formato, valor);
    else
        texto << (formato != nullptr ? formato : "") << " " << valor;
    return texto;
}

} // namespace

bool TTrack::Incre_Extremos(TRectCoord& rect) {
    if (NumPuntos() > 1) return Extension_Rango(rect, -1, -1);
    if (!extension.Rellenado()) return false;
    rect.Incrementa_Rect(extension);
    return true;
}

bool TTrack::Click_Edit(const TPuntoCoord& punto, int64_t indice, TElementoGPS* /*elemento*/, DString& /*texto*/,
                        uint16_t /*palabra*/) {
    const int antes = NumPuntos();
    int64_t k = antes == 0 ? -1 : indice;
    TPuntVol nuevo;
    nuevo.punto.altitude = punto.altitude;
    nuevo.punto.lon = punto.lon;
    nuevo.punto.lat = punto.lat;
    const int64_t donde = k + 1;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Click_Edit");
        Anyade_Punto(nuevo, donde >= 0 && donde <= antes ? int(donde) : -1, true);
        // The flag at the start stops showing once the track is a line.
        if (NumPuntos() > 1 && !marcas.empty() && marcas.front().baliza != nullptr)
            marcas.front().baliza->PonFlag(kFlagVisible, false);
    }
    ++k;
    Cancela_Firma(1);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return k >= 1 && indice != antes;
}

bool TTrack::Desplaza_a(const TPuntoCoord& punto, int64_t indice, EFlagsDesplazaObj flags) {
    if (indice < 0 || indice >= NumPuntos()) return false;
    if ((int32_t(flags) & kDesplazaSoloPrueba) != 0) return true;
    const int a = int(indice);
    if (puntos_[size_t(a)].Contenedor_Baliza() != nullptr) {
        float d = 0.0f;
        const int j = Punto_Mas_Cercano(0, punto, kDistanciaPasoBaliza, false, d);
        if (j >= 0 && j != a && !puntos_[size_t(j)].baliza) {
            TThreadBlockElem bloqueo(this, true, "TTrack::Desplaza_a");
            TPuntVol& destino = puntos_[size_t(j)];
            puntos_[size_t(a)].Pasa_Baliza(destino);
            destino.baliza->punto = destino.punto;
            destino.baliza->tiempo = destino.tiempo;
            for (TMarcaTrack& m : marcas)
                if (m.baliza == destino.baliza.get()) m.indice = j;
            TeModifique(static_cast<TeModifiqueParam>(0));
            return true;
        }
    }
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Desplaza_a");
        TPuntVol& p = puntos_[size_t(a)];
        p.Asigna_Posicion(punto);
        Proyecta_Stock(p);
        Recalcula_Extension();
    }
    Cancela_Firma(1);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

int TTrack::Distancia_Enganche(const TBaliza& baliza, float& distancia) const {
    distancia = Config().Wpt_Distance_Atach_ToTrack;
    if (baliza.Radio() > kRadioPropioMinimo) distancia = baliza.Radio();
    float d = 0.0f;
    return Punto_Mas_Cercano(0, baliza.punto, distancia, false, d);
}

bool TTrack::Balizas_Enganchables(const TBalizasBase& lista) const {
    for (int i = 0; i < lista.Count(); ++i) {
        const TBaliza* b = lista.At(i);
        float d = 0.0f;
        if (b != nullptr && Distancia_Enganche(*b, d) < 0) return false;
    }
    return true;
}

TRkBaliza* TTrack::Baliza_De_Punto(int indice) const {
    const TPuntVol* p = Punto(indice);
    if (p == nullptr || p->Contenedor_Baliza() == nullptr) return nullptr;
    for (const TMarcaTrack& m : marcas)
        if (m.indice == indice) return m.baliza;
    return nullptr;
}

TElementoGPS* TTrack::Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) {
    if (hijo == nullptr) return nullptr;
    if (hijo->Tipo_Obj() == OBJ_FICHERO_ADJUNTO) {
        CreateContenedor(this);
        return contenedor_->Inserta_Hijo(hijo, params, error);
    }
    if (params.bandera) return nullptr;
    if (auto* fichero = dynamic_cast<TBalizas*>(hijo); fichero != nullptr && hijo->Tipo_Obj() == OBJ_LISTA_BALIZAS) {
        int enganchadas = 0;
        DString texto;
        // Backwards, so that taking one out leaves the positions still to visit where they were.
        for (int i = fichero->Count() - 1; i >= 0; --i) {
            TBaliza* b = fichero->At(i);
            if (b == nullptr) continue;
            float d = 0.0f;
            if (Distancia_Enganche(*b, d) < 0) continue;
            fichero->Suelta(i);
            if (Inserta_Hijo(b, params, texto) != nullptr)
                ++enganchadas;
            else
                fichero->Inserta(b, i, false);
        }
        error = IdiomaGPS().menu[kTextoFicheroEnganchado].c_str();
        // A file that keeps waypoints too far to attach stays its owner's: freeing it would lose them.
        if (enganchadas == 0 || fichero->Count() > 0) return nullptr;
        delete hijo;
        return this;
    }
    auto* baliza = dynamic_cast<TBaliza*>(hijo);
    if (baliza == nullptr || hijo->Tipo_Obj() != OBJ_BALIZA) return nullptr;
    float limite = 0.0f;
    const int i = Distancia_Enganche(*baliza, limite);
    if (i < 0) {
        error = TextoConNumero(kTextoDemasiadoLejos, int(limite));
        return nullptr;
    }
    TPuntVol& p = puntos_[size_t(i)];
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Inserta_Hijo");
        p.Copia_Baliza(*baliza, this);
    }
    TeModifique(static_cast<TeModifiqueParam>(0));
    const double d = baliza->punto.Distancia(p.punto, 1);
    error = "@";
    error << TextoConNumero(kTextoEnganchada, std::isfinite(d) ? int(d) : 0).c_str();
    delete baliza;
    return p.baliza.get();
}

void TTrack::Saca_Hijo_Destr(TElementoGPS* hijo) {
    if (hijo == nullptr || hijo->Tipo_Obj() != OBJ_BALIZA) return;
    marcas.erase(std::remove_if(marcas.begin(), marcas.end(), [&](const TMarcaTrack& m) { return m.baliza == hijo; }),
                 marcas.end());
}

bool TTrack::Elimina_SubObjeto(int indice) {
    if (Punto(indice) == nullptr) return false;
    Borra_Punto(indice, false, false);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

unsigned TTrack::MemoriaUsada() {
    unsigned total = kMemoriaTrack;
    for (const TPuntVol& p : puntos_)
        total += p.MemoriaUsada();
    return total;
}
