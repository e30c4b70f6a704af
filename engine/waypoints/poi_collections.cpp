// The POI collection and its files (see poi_collections.h): mirroring the POI folder, importing the
// speed-camera folder, listing POIs around a point and choosing what is drawn.
#include "waypoints/poi_collections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/progress_monitor.h"
#include "geodesy/idc_coord.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_saver.h"
#include "model/dataset/geocode_results.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "layers/layer_files.h"

namespace {

// The codes of speed-camera categories, in the order they are looked for, with the layer each one
// names (language references of section G) and its place among the files.
struct TCategoriaRadar {
    const char* codigo;
    const char* capa;
    int posicion;
};
constexpr TCategoriaRadar kCategorias[] = {
    {"EC", "{G241}", 2}, {"LZC", "{G240}", 1}, {"CC", "{G239}", 3},
    {"FC", "{G238}", 0}, {"BP", "{G243}", 5},  {"BT", "{G244}", 4},
};
constexpr int kPosicionSinCategoria = 255;
// The plain speed-camera icon, and the speed limits whose signs may name a file's icon.
constexpr const char* kIconoRadar = "radar1";
constexpr int kLimiteMenor = 30;
constexpr int kLimiteMayor = 130;
// Files with more waypoints drop their texts to save memory.
constexpr int kMaxConTextos = 3000;
// Attachments added when the folder has no sound or alert picture of the file's own.
constexpr const char* kAdjuntoSonido = "a red_alert.wav,0";
constexpr const char* kAdjuntoImagen = "a radar3.png,1,2";

bool EsImagen(const TStringNomFitx& f) {
    return f.es_extension("bmp") || f.es_extension("png");
}
bool EsSonido(const TStringNomFitx& f) {
    return f.es_extension("wav") || f.es_extension("ogg") || f.es_extension("mp3");
}

// The entries of a folder in the order of its listing.
struct TEntrada {
    std::string nombre;
    bool carpeta;
};
std::vector<TEntrada> Entradas(const char* carpeta) {
    std::vector<TEntrada> v;
    orvan_platform::ListFolder(carpeta, [&](const char* nombre, bool es_carpeta, int64_t) {
        v.push_back({nombre, es_carpeta});
    });
    return v;
}

TStringNomFitx Une(const TStringNomFitx& carpeta, const char* nombre) {
    TStringNomFitx r;
    r.Set_Path_y_Fitx(carpeta.c_str(), nombre);
    return r;
}

void Texto_Monitor(TMonitorProc* monitor, const char* texto) {
    if (monitor) monitor->texto = texto;
}

} // namespace

void Categoria_Radar(const char* nombre, DString& capa, int& posicion) {
    const char* n = nombre ? nombre : "";
    for (const TCategoriaRadar& c : kCategorias) {
        const char* hallado = *n ? std::strstr(n + 1, c.codigo) : nullptr;
        if (hallado != nullptr) {
            capa = c.capa;
            posicion = c.posicion;
            return;
        }
    }
    capa = n;
    posicion = kPosicionSinCategoria;
}

// ---- TBalizasPOIs ----

TBalizasPOIs::TBalizasPOIs(TElementoGPS* padre, bool es_radar) : TBalizas(padre, 0), radar(es_radar ? 1 : 0) {
    SetRadar(es_radar);
}

bool TBalizasPOIs::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento != nullptr && elemento == capa) return true;
    return TBalizas::Busca_Elemento_GPS(elemento);
}

bool TBalizasPOIs::Prepara_Radar(TMonitorProc* monitor) {
    // Sorted for the latitude band of the proximity search, then kept in one block: a camera file is
    // large and never edited.
    Ordena(TBalizasBase::CompararLatitud);
    Agrupa();
    const TStringNomFitx fichero = Nombre();
    const TStringNomFitx carpeta = fichero.Obten_Carpeta();
    const DString base = fichero.nom_fitx_sinext();
    const std::string base3 = std::string(base.c_str()) + "3";
    const std::string base5 = std::string(base.c_str()) + "5";

    DString nombre_icono(kIconoRadar);
    bool con_imagen = false;
    bool con_sonido = false;
    bool con_imagen3 = false;
    for (const TEntrada& e : Entradas(carpeta.c_str())) {
        if (e.carpeta) continue;
        const TStringNomFitx f(e.nombre.c_str());
        const DString sin = f.nom_fitx_sinext();
        const std::string linea_base = std::string("a ") + e.nombre;
        if (sin == base.c_str() && e.nombre != fichero.nom_fitx_ext()) {
            if (EsImagen(f)) {
                con_imagen = true;
                nombre_icono = sin;
            } else if (EsSonido(f)) {
                LineaAdjunto((linea_base + ",0").c_str());
                con_sonido = true;
            }
        } else if (sin == base3.c_str() && EsImagen(f)) {
            if (!con_imagen) {
                con_imagen = true;
                nombre_icono = sin;
            }
            LineaAdjunto((linea_base + ",1,2").c_str());
            con_imagen3 = true;
        } else if (sin == base5.c_str() && EsImagen(f)) {
            LineaAdjunto((linea_base + ",1,8").c_str());
        }
    }
    if (!con_imagen)
        for (int n = kLimiteMenor; n <= kLimiteMayor; n += 10)
            if (std::strstr(base.c_str(), std::to_string(n).c_str()) != nullptr)
                nombre_icono = std::to_string(n).c_str();

    TDibIG* defecto = CacheBMP::GetSymbol(Une(carpeta, nombre_icono.c_str()).c_str(), false);
    const bool sin_textos = Count() > kMaxConTextos;
    for (int i = 0; i < Count(); ++i) {
        if (TMonitorProc::HayStop(monitor)) return false;
        TBaliza* b = At(i);
        if (b == nullptr) continue;
        if (b->Radio() < 1.0f) b->SetRadio(-1.0f);
        b->SetLimiteEscala(TVecBalizasPOIs::kEscalaPOIs);
        b->PonBit(TBaliza::kAtrNombre, false);
        b->PonBit(TBaliza::kAtrCirculo, false);
        b->SetSubString(TBaliza::kSimbolo, "");
        b->PonBit(TBaliza::kAtrIconoFallido, false);
        TDibIG* icono = defecto;
        if (const int g = b->Velocidad(); g > 0) {
            TDibIG* limite = CacheBMP::GetSymbol(Une(carpeta, std::to_string(g * 10).c_str()).c_str(), false);
            if (limite != nullptr) icono = limite;
        }
        b->icono = icono;
        if (sin_textos)
            for (int parte = 0; parte < TBaliza::kSubTextos; ++parte)
                b->SetSubString(parte, "");
    }
    if (!con_sonido) LineaAdjunto(kAdjuntoSonido);
    if (!con_imagen3) LineaAdjunto(kAdjuntoImagen);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

namespace {

// A position the strips can place (the others are always measured; a POI without one measures -1).
bool ConPosicion(const TPuntoCoord& p) {
    return p.Rellenado() && std::fabs(p.Latitud()) <= 90.0 && std::fabs(p.Longitud()) <= 180.0;
}

} // namespace

void TBalizasPOIs::TeModifique(TeModifiqueParam param) {
    cercania_cuenta = -1;
    cercania.clear();
    indice_cercania.Vacia();
    TBalizas::TeModifique(param);
}

void TBalizasPOIs::Cercanos(const TPuntoCoord& punto, std::vector<TCercano>& cercanos) const {
    // Only the nearest 50 can stay in the list: they are chosen first (ties kept in the file's order),
    // so that a file of thousands of POIs makes 50 results, not thousands.
    auto antes = [](const TCercano& a, const TCercano& b) {
        return a.distancia < b.distancia || (a.distancia == b.distancia && a.indice < b.indice);
    };
    const size_t maximo = size_t(TGeoCode::kMaxResultados);
    std::vector<TCercano>& c = cercanos;
    c.clear();
    if (Count() <= int(maximo)) {
        c.reserve(size_t(Count()));
        for (int i = 0; i < Count(); ++i)
            if (At(i) != nullptr) c.push_back({float(punto.Distancia(At(i)->punto, 1)), i});
    } else {
        // The positions copied once into an index that answers them nearest first; the walk stops once
        // the index's bound of the distance puts every further POI beyond the 50th nearest.
        const TBaliza* primero = At(0);
        const TBaliza* ultimo = At(Count() - 1);
        if (cercania_cuenta != Count() || cercania_extremos[0] != primero || cercania_extremos[1] != ultimo) {
            // Those without a valid position come first, outside the index: each is always measured.
            cercania.clear();
            cercania.reserve(size_t(Count()));
            for (int i = 0; i < Count(); ++i)
                if (const TBaliza* b = At(i); b != nullptr && !ConPosicion(b->punto))
                    cercania.push_back({b->punto, TPuntoCirculo(), i});
            cercania_sin_posicion = int(cercania.size());
            std::vector<TIndiceCercania::TPosicion> posiciones;
            posiciones.reserve(size_t(Count()));
            for (int i = 0; i < Count(); ++i)
                if (const TBaliza* b = At(i); b != nullptr && ConPosicion(b->punto)) {
                    cercania.push_back({b->punto, TPuntoCirculo(b->punto.A_PuntoReal()), i});
                    posiciones.push_back({b->punto.Latitud(), b->punto.Longitud()});
                }
            indice_cercania.Construye(posiciones);
            cercania_cuenta = Count();
            cercania_extremos[0] = primero;
            cercania_extremos[1] = ultimo;
        }
        // Every POI measured goes into the list; the 50 kept are chosen from it at the end.
        auto mide = [&](const TEntradaCercania& e) { c.push_back({float(punto.Distancia(e.punto, 1)), e.indice}); };
        for (int k = 0; k < cercania_sin_posicion; ++k)
            mide(cercania[size_t(k)]);
        if (!ConPosicion(punto)) {
            // A point without a position has no nearest: every POI is measured, as the distance answers.
            c.reserve(cercania.size());
            for (size_t k = size_t(cercania_sin_posicion); k < cercania.size(); ++k)
                mide(cercania[k]);
        } else {
            // The index's bound is the great circle's distance but for rounding; the distance itself hands
            // short ones (under 10 m) to the flat measure, which may come out shorter. So once the nearest
            // by the index are measured, every POI whose bound is within the worst kept is measured too,
            // widened by a margin that also keeps a POI whose distance could round to the worst's and win
            // on its index, and at least 10 m: the list is then what measuring every POI gives.
            constexpr double kHolgura = 1.0;        // m
            constexpr double kMinimoCirculo = 10.0; // m: under this the distance is not the great circle's
            // A few more than are kept, so that the second look is seldom needed.
            constexpr int kVecinosIndice = TGeoCode::kMaxResultados + 14;
            auto limite = [&](float peor) { return std::max(double(peor) * (1.0 + 1e-6), kMinimoCirculo) + kHolgura; };
            // The indexed POIs are measured from the point's sine and cosine, taken once: the same metres
            // as the distance's great circle (both positions are valid here).
            const TPuntoCirculo desde(punto.A_PuntoReal());
            const TEntradaCercania* indexados = cercania.data() + cercania_sin_posicion;
            auto mide_indexado = [&](const TIndiceCercania::THallado& h) {
                const TEntradaCercania& e = indexados[h.lugar];
                const float d = float(Distancia_Circulo_Maximo(desde, e.esfera));
                c.push_back({d, e.indice});
                return d;
            };
            std::vector<TIndiceCercania::THallado> hallados;
            indice_cercania.Cercanos(punto.Latitud(), punto.Longitud(), kVecinosIndice, hallados);
            // The 50 nearest by the bound are measured first: the worst of them is no nearer than the 50th
            // nearest, so that one of the others whose bound lies beyond what that still lets in is not.
            if (hallados.size() > maximo)
                std::nth_element(hallados.begin(), hallados.begin() + std::ptrdiff_t(maximo), hallados.end(),
                                 [](const auto& a, const auto& b) { return a.cota < b.cota; });
            c.reserve(size_t(cercania_sin_posicion) + hallados.size());
            double alcance = 0.0; // every POI nearer than this by the bound was measured
            float peor = 0.0f;
            for (size_t k = 0; k < hallados.size(); ++k) {
                const TIndiceCercania::THallado& h = hallados[k];
                alcance = std::max(alcance, h.cota);
                if (k < maximo)
                    peor = std::max(peor, mide_indexado(h));
                else if (h.cota <= limite(peor))
                    mide_indexado(h);
            }
            if (int(hallados.size()) == kVecinosIndice && c.size() >= maximo) {
                std::nth_element(c.begin(), c.begin() + std::ptrdiff_t(maximo - 1), c.end(), antes);
                const double hasta = limite(c[maximo - 1].distancia);
                if (hasta >= alcance) {
                    std::vector<int> medidos;
                    medidos.reserve(hallados.size());
                    for (const TIndiceCercania::THallado& h : hallados)
                        medidos.push_back(h.lugar);
                    std::sort(medidos.begin(), medidos.end());
                    indice_cercania.En_Radio(punto.Latitud(), punto.Longitud(), hasta, hallados);
                    for (const TIndiceCercania::THallado& h : hallados)
                        if (!std::binary_search(medidos.begin(), medidos.end(), h.lugar)) mide_indexado(h);
                }
            }
        }
    }
    if (c.size() > maximo) {
        std::nth_element(c.begin(), c.begin() + std::ptrdiff_t(maximo - 1), c.end(), antes);
        c.resize(maximo);
    }
    std::sort(c.begin(), c.end(), antes);
}

void TBalizasPOIs::Lista_Cercanos(const TPuntoCoord& punto, VectorP<TGeoCode>& resultado) const {
    std::vector<TCercano> c;
    Cercanos(punto, c);
    const size_t n = c.size();
    // The waypoints kept lie anywhere in memory: their loads are started together, before the results
    // are made one by one.
    for (size_t k = 0; k < n; ++k) {
        const TBaliza* b = At(c[k].indice);
        __builtin_prefetch(&b->punto);
        __builtin_prefetch(&b->icono);
        __builtin_prefetch(&b->TextoEmpaquetado());
    }
    const bool solos = resultado.Count() == 0;
    // Room for them all at once, not ten at a time; one name buffer serves every result.
    resultado.Reserve(resultado.Count() + int(n));
    TStringNomFitx nombre;
    for (size_t k = 0; k < n; ++k) {
        const TBaliza* b = At(c[k].indice);
        auto* g = new TGeoCode;
        g->distancia = c[k].distancia;
        g->coord = b->punto;
        g->nombre = b->GetSubString(TBaliza::kNombre);
        if (!g->nombre.is_null()) {
            nombre = g->nombre.c_str();
            g->SetNombre(nombre);
        }
        g->icono = b->icono;
        g->icono_buscado = true; // the POI's own icon, not a geocode symbol
        resultado.Inserta(g);
    }
    // Alone in the list, the results are already in their order and within the 50.
    if (!solos) Ordena_Y_Corta_GeoCodes(resultado);
}

// ---- TVecBalizasPOIs ----

TVecBalizasPOIs::TVecBalizasPOIs(TElementoGPS* padre) : TVecBalizas(padre) {
    SetNombre(TStringNomFitx(kNombre));
}

TVecBalizasPOIs::~TVecBalizasPOIs() {
    for (TCapasPolilineasMain* arbol : {capas_pois, capas_radares})
        if (arbol != nullptr && !Libera_Capas_Compartidas(Capas_Compartidas(), arbol)) delete arbol;
    capas_pois = capas_radares = nullptr;
}

bool TVecBalizasPOIs::Acepta(const TElementoGPS* elemento) const {
    return dynamic_cast<const TBalizas*>(elemento) != nullptr;
}

bool TVecBalizasPOIs::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (capas_pois != nullptr && capas_pois->Busca_Elemento_GPS(elemento)) return true;
    return TVecBalizas::Busca_Elemento_GPS(elemento);
}

TCapasPolilineasMain* TVecBalizasPOIs::Crea_Arbol(const TStringNomFitx& carpeta, const char* fichero) {
    auto* arbol = new TCapasPolilineasMain(this);
    arbol->fichero_referencia = Une(carpeta, fichero);
    if (orvan_platform::IsRegularFile(arbol->fichero_referencia.c_str())) {
        DString error;
        // An unreadable layer file leaves the tree empty, without a message.
        if (!arbol->Lee_Fichero(arbol->fichero_referencia, error, "", nullptr)) arbol->Vacia();
    }
    return arbol;
}

TBalizasPOIs* TVecBalizasPOIs::Carga_Fichero(const TStringNomFitx& ruta, bool radar, TMonitorProc* monitor) {
    auto* f = new TBalizasPOIs(nullptr, radar);
    DString error;
    // Through the data set's loader: without a monitor of the caller's it runs as a slow process with a
    // progress display of its own.
    if (!GuardaElementos().Lee_Elemento(f, ruta, error, monitor == nullptr, "", monitor)) {
        delete f;
        return nullptr;
    }
    return f;
}

void TVecBalizasPOIs::Carga_Total(TMonitorProc* monitor) {
    Carga_POIs(monitor);
    Carga_Radares(monitor);
}

void TVecBalizasPOIs::Carga_POIs(TMonitorProc* monitor) {
    Texto_Monitor(monitor, "");
    if (TMonitorProc::HayStop(monitor)) return;
    DString ruta;
    Config().POIsFolder(ruta);
    const TStringNomFitx carpeta(ruta.c_str());
    if (!orvan_platform::IsDirectory(carpeta.c_str())) return;
    if (capas_pois == nullptr) capas_pois = Crea_Arbol(carpeta, kFicheroPOIs);
    Sincroniza_Carpeta(carpeta, *capas_pois, monitor);
}

void TVecBalizasPOIs::Sincroniza_Carpeta(const TStringNomFitx& carpeta, TCapasPolilineas& capas,
                                         TMonitorProc* monitor) {
    const TCapasPolilineas* raiz = capas.Conjunto_Raiz();
    std::vector<TCapaPolilineas*> libres;
    for (int i = 0; i < capas.capas.Count(); ++i)
        if (capas.capas[i]->Subcapas() == nullptr) libres.push_back(capas.capas[i]);
    std::vector<TCapaPolilineas*> carpetas;
    auto reclama = [&](TCapaPolilineas* capa) {
        libres.erase(std::remove(libres.begin(), libres.end(), capa), libres.end());
    };

    for (const TEntrada& e : Entradas(carpeta.c_str())) {
        if (e.carpeta) {
            if (e.nombre.empty() || e.nombre[0] == '.') continue;
            const int32_t id = capas.Anyade_Capa(e.nombre.c_str(), true, 0.0f, nullptr, nullptr, 1.0f, -1);
            TCapaPolilineas* capa = raiz->Busca_Capa(id);
            if (capa == nullptr) continue;
            reclama(capa);
            carpetas.push_back(capa);
            const TStringNomFitx sub = Une(carpeta, e.nombre.c_str());
            TStringNomFitx icono = Une(sub, e.nombre.c_str());
            icono.Cambia_Ext("bmp");
            capa->nombre_icono = icono.c_str();
            Sincroniza_Carpeta(sub, *capa->Crea_Subcapas(), monitor);
            continue;
        }
        const TStringNomFitx ruta = Une(carpeta, e.nombre.c_str());
        if (ruta.es_extension("txt")) continue;
        Texto_Monitor(monitor, e.nombre.c_str());
        TBalizasPOIs* f = Carga_Fichero(ruta, false, monitor);
        if (f == nullptr) continue;
        if (f->Count() == 0) {
            delete f;
            continue;
        }
        f->Ordena(TBalizasBase::CompararLatitud);
        f->SetSimboloDefecto(true);
        f->Simbolo_Fichero(ruta);
        f->TeModifique(static_cast<TeModifiqueParam>(0));
        // The file's symbols and scale limits were made here: saving it would overwrite the user's file.
        f->SetSaveProhibido(true);
        Anyade(f, -1, true);
        const int32_t id = capas.Anyade_Capa(ruta.nom_fitx_sinext().c_str(), true, 0.0f, nullptr, nullptr, 1.0f, -1);
        f->capa = raiz->Busca_Capa(id);
        reclama(f->capa);
        for (int i = 0; i < f->Count(); ++i)
            if (TBaliza* b = f->At(i); b != nullptr && b->LimiteEscala() <= 0.0f) b->SetLimiteEscala(kEscalaPOIs);
    }
    for (TCapaPolilineas* capa : libres)
        capas.Elimina_Capa(capa);
    for (TCapaPolilineas* capa : carpetas) {
        if (capa->Subcapas() != nullptr && capa->Subcapas()->capas.Count() > 0) continue;
        if (auto* conjunto = dynamic_cast<TCapasPolilineas*>(capa->GetPadre())) conjunto->Elimina_Capa(capa);
    }
    recargar_iconos = 1;
}

void TVecBalizasPOIs::Carga_Radares(TMonitorProc* monitor) {
    if (TMonitorProc::HayStop(monitor)) return;
    DString ruta;
    Config().RadarsFolder(ruta);
    const TStringNomFitx carpeta(ruta.c_str());
    if (!orvan_platform::IsDirectory(carpeta.c_str())) return;
    if (capas_radares == nullptr) capas_radares = Crea_Arbol(carpeta, kFicheroRadares);
    for (const TEntrada& e : Entradas(carpeta.c_str())) {
        if (TMonitorProc::HayStop(monitor)) return;
        if (e.carpeta) continue;
        const TStringNomFitx fichero = Une(carpeta, e.nombre.c_str());
        // The pictures, sounds and layer file beside the camera files are not camera files.
        if (EsImagen(fichero) || EsSonido(fichero) || fichero.es_extension("qlayb")) continue;
        TBalizasPOIs* f = Carga_Fichero(fichero, true, monitor);
        if (f == nullptr) continue;
        if (!f->Prepara_Radar(monitor)) {
            delete f;
            continue;
        }
        DString nombre_capa;
        Categoria_Radar(fichero.nom_fitx_sinext().c_str(), nombre_capa, f->posicion_categoria);
        // Before the first camera file of a later category: the categories keep their order without
        // empty places in the list.
        int posicion = Count();
        for (int i = 0; i < Count(); ++i) {
            const auto* otro = dynamic_cast<const TBalizasPOIs*>((*this)[i]);
            if (otro != nullptr && otro->radar && otro->posicion_categoria > f->posicion_categoria) {
                posicion = i;
                break;
            }
        }
        f->SetSaveProhibido(true);
        Anyade(f, posicion, true);
        const int32_t id = capas_radares->Anyade_Capa(nombre_capa.c_str(), true, 0.0f, nullptr, nullptr, 1.0f, -1);
        f->capa = capas_radares->Busca_Capa(id);
    }
}

void TVecBalizasPOIs::Lista_Categoria(const TPuntoCoord& punto, int32_t id_capa, VectorP<TGeoCode>& resultado,
                                      TVectorElementosGPS& capas) {
    if (capas_pois == nullptr) return;
    if (id_capa == 0) {
        for (int i = 0; i < capas_pois->capas.Count(); ++i)
            capas.Inserta(capas_pois->capas[i]);
        return;
    }
    TCapaPolilineas* q = capas_pois->Busca_Capa(id_capa);
    if (q == nullptr) return;
    const int total = q->Total_Elementos();
    if (TCapasPolilineas* sub = q->Subcapas())
        for (int i = 0; i < sub->capas.Count(); ++i)
            if (total == 0 || sub->capas[i]->Total_Elementos() != 0) capas.Inserta(sub->capas[i]);
    for (int i = 0; i < Count(); ++i) {
        const auto* f = dynamic_cast<const TBalizasPOIs*>((*this)[i]);
        if (f != nullptr && f->capa == q) {
            f->Lista_Cercanos(punto, resultado);
            return;
        }
    }
}

void TVecBalizasPOIs::Ficheros_Visibles(VectorP<TBalizasPOIs>& visibles) {
    const bool radares = Config().ShowRADAR_alert != 0;
    for (int i = 0; i < Count(); ++i) {
        auto* f = dynamic_cast<TBalizasPOIs*>((*this)[i]);
        if (f == nullptr) continue;
        if (f->capa != nullptr && !f->capa->Visible_Escala(0.0f, 0)) continue;
        if (f->radar && !radares) continue;
        visibles.Inserta(f);
    }
}

void TVecBalizasPOIs::Pinta(IDCcoord& dc) {
    // The three-dimensional view shows no points of interest.
    if (dc.Tipo() == IDCcoord::kTipo3D) return;
    VectorP<TBalizasPOIs> visibles(10, 10, false);
    Ficheros_Visibles(visibles);
    for (int i = 0; i < visibles.Count(); ++i) {
        TBalizasPOIs* f = visibles[i];
        f->Pinta_Elemento(dc, nullptr, nullptr);
        if (f->icono_recordado == nullptr && f->Count() > 0 && f->At(0) != nullptr) {
            // The layer shows the icon its file's first waypoint had loaded at the last drawing; a
            // waypoint without one yet is asked again at the next drawing.
            TBaliza* primera = f->At(0);
            TDibIG* icono = primera->icono;
            f->icono_recordado = icono;
            primera->Carga_Icono();
            if (f->capa != nullptr && icono != nullptr) {
                f->capa->estilo_dia.icono = icono;
                f->capa->nombre_icono = primera->GetSubString(TBaliza::kSimbolo);
            }
        }
    }
    if (recargar_iconos && capas_pois != nullptr) {
        capas_pois->Recarga_Iconos();
        recargar_iconos = 0;
    }
}
