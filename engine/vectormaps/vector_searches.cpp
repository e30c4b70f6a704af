// Searches of a fast vector map over its own cells: POIs of a layer around a point (diamond rings of
// cells of the finest level), the object under a tap (cached cells only), the road, POI or address at a
// point (reverse geocoding), the address search behind the country check, and the road network's
// attribute at a point. The set of loaded maps, the viewer's hit test and the search pages call them.
//
// Rings: ring r around the cell (c, w) holds the cells (c', w') with |c' - c| + |w' - w| = r, visited
// row by row from w - r down to w + r and, in a row, by increasing column; ring 0 is the cell itself,
// ring 1 its four edge neighbours, ring 2 eight cells, ring r 4r cells. Near results come first, so a
// named search stops at the first ring with a match.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/dstring.h"
#include "geodesy/distances.h"
#include "geodesy/units.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"

namespace {

constexpr int32_t kCapaLugares = 11500;     // the layer of named places; its sub-layers count as it
constexpr int32_t kAnillosLugares = 8;      // rings searched for it by default
constexpr int32_t kAnillosPorDefecto = 10;  // rings searched for any other layer
constexpr int32_t kVersionGruposCapa = 24;  // from this format version a layer id xx00 names a group
constexpr int kFlagPunto = 4;               // GeoCodeEnPunto: a point object
constexpr int kFlagPOINombrado = 8;         // GeoCodeEnPunto: a named POI of the result's category
constexpr int kFlagDireccion = 16;          // GeoCodeEnPunto: the address (or area) there
constexpr int kFlagColocaLugares = 1;       // BuscaGeoCodes: place the found places on the map
constexpr double kRadioColocacion = 4000.0; // map units around a found result where it is placed
constexpr double kRadioDatosRed = 0.1;      // map units around the point for the network attribute
constexpr const char* kSinNombre = "...";   // a street or place without a name
constexpr float kMillasPorKm = 0.6213608f;  // single precision, as the limits are rounded with it
constexpr float kMsPorMph = 0.4470475f;

// The field a names entry pointer starts (the text before the next "|").
DString PrimerCampo(const char* s, int codepage) {
    DString t;
    // A null entry gives an empty text, so callers need not test for a missing name.
    for (; s && *s && *s != '|'; ++s)
        t << *s;
    t.SetCodepage(codepage);
    return t;
}

void ACodepage(TGeoCode& g, int codepage) {
    for (DString* t : {&g.lugar, &g.descripcion, &g.calle, &g.texto_categoria, &g.pais})
        if (!t->IsEmpty()) t->ChangeCodepage(codepage);
}

void ACodepage(VectorP<TGeoCode>& lista, int desde, int codepage) {
    // Starting at desde leaves alone the results that were in the list before, whose texts may be
    // in another code page.
    for (int i = desde; i < lista.Count(); ++i)
        ACodepage(*lista[i], codepage);
}

// Climbs from the layer through its parents, so the layer itself counts as being under its own id;
// a null layer gives false.
bool EstaBajo(const TCapaPolilineas* capa, int32_t id) {
    for (const TCapaPolilineas* c = capa; c != nullptr; c = c->Capa_Padre())
        if (c->id == id) return true;
    return false;
}

void PonIconos(VectorP<TGeoCode>& lista, const TCapasPolilineas* capas) {
    if (!capas) return;
    for (int i = 0; i < lista.Count(); ++i) {
        TGeoCode& g = *lista[i];
        // A result without a positive category, or with one the layer set does not know, keeps the
        // icon it had.
        if (g.categoria <= 0) continue;
        if (TCapaPolilineas* capa = capas->Busca_Capa(g.categoria)) {
            int indice = 0;
            TStringNomFitx fichero;
            g.icono = capa->GetIcon(indice, fichero);
        }
    }
}

DString EnMayusculas(DString t) {
    t.A_Mayusculas();
    return t;
}

} // namespace

// The class counts steps of 5 km/h and the result is in metres per second, -1 when there is no
// limit: class 10 is 50 km/h, about 13.9.
double TMapaVectorialFast::LimiteVelocidad(int clase) {
    if (clase <= 0) return -1.0;
    if (Unidades().Unidad_Por_Defecto(MAG_VELOCIDAD) == UNI_MPH) {
        const float mph = float(5 * clase) * kMillasPorKm;
        // Rounds to a multiple of 5 mph, upwards once the value is at least 1 past the lower
        // multiple. Class 16 is 80 km/h or 49.7 mph; 53.7 times 0.2 truncates to 10, so 50 mph.
        const int limite = 5 * int((mph + 4.0f) * 0.2f);
        return double(float(limite) * kMsPorMph);
    }
    return 5.0 * clase * (1.0 / 3.6);
}

// Answers from pois_celdas when it can, otherwise decodes the cell and reduces it. The store's key
// has only row and column, so callers must use one and the same level, the finest, or cells of
// different levels would be mixed up. Outside the grid it gives null.
std::shared_ptr<const TPuntosCeldaPOI> TMapaVectorialFast::PuntosCelda(const TLevelVectorialFast& nivel, int32_t fila,
                                                                       int32_t columna) {
    if (fila < 0 || fila >= nivel.filas || columna < 0 || columna >= nivel.columnas) return nullptr;
    if (auto p = pois_celdas.Busca(fila, columna)) return p;
    TBlockerCelda holder;
    TCeldaMPVF* celda = CacheCeldasMPVF::Busca_o_Lee(nivel, fila, columna, holder);
    // A failed read is not stored, so the next search tries the cell again; a cell without points
    // is stored as an empty list.
    if (!celda) return nullptr;
    const TDibVect& dib = celda->dib;
    TPuntosCeldaPOI puntos;
    for (int32_t i = 0; i < dib.NumObjetos(); ++i) {
        const TObjetoCelda& o = dib.Objeto(i);
        if (!o.capa || o.NumPuntos() != 1) continue;
        double xy[2];
        dib.GetPuntoMapa(o.primer_punto, xy[0], xy[1]);
        TPuntoCeldaPOI q;
        // A point that cannot be unprojected is left out for as long as the cell is kept.
        if (!proyeccion.Desproyecta_XY(xy, q.coord, datum)) continue;
        // From the map's datum to the working one, so that searches can measure distances to their
        // own point without converting.
        q.coord.Cambia_Sistema(datum, -1);
        q.capa = o.capa->id;
        // Worked out once here, so a search for named places tests a flag instead of climbing the
        // layer tree for each point.
        q.bajo_lugares = EstaBajo(o.capa, kCapaLugares);
        q.tipo = o.Tipo();
        q.nombre = PrimerCampo(dib.GetNombre(i), codepage);
        q.descripcion = PrimerCampo(dib.GetNombre2(i), codepage);
        q.descripcion.Trim();
        q.calle = PrimerCampo(dib.GetNombre3(i), codepage);
        puntos.push_back(std::move(q));
    }
    return pois_celdas.Guarda(fila, columna, std::move(puntos));
}

// Grows rings of cells around the point's cell and takes the matching points out of PuntosCelda.
// Results are added to those already in the list. A search by name ends at its first match; the
// others go on until the rings run out, enough results are found or the search is cancelled.
void TMapaVectorialFast::Busca_POIs(const TPuntoCoord& punto, int32_t capa, const DString& texto,
                                    VectorP<TGeoCode>& resultados, std::vector<TElementoGPS*>* elementos,
                                    TProgresoBusquedaPOIs* progreso, const char* nombre, int32_t anillos) {
    if (!capas || !capas->Busca_Capa(capa)) return;
    if (elementos) elementos->clear();
    if (niveles.empty() || !punto.Rellenado()) return;
    TLevelVectorialFast& nivel = *niveles[0];
    if (!nivel.cargado && !nivel.Lee_Cabecera()) return;
    int32_t c0 = 0, w0 = 0;
    if (!nivel.Celda_De_Punto(punto, c0, w0)) return;

    const int32_t n = anillos > 0 ? anillos : (capa == kCapaLugares ? kAnillosLugares : kAnillosPorDefecto);
    TProgresoBusquedaPOIs propio;
    TProgresoBusquedaPOIs& p = progreso ? *progreso : propio;
    p.total = 1 + 2 * int64_t(n) * (n - 1); // 1 + 4 + 8 + ... + 4(n - 1)
    p.visitadas = 0;
    // A group is recognised by a zero low byte and matches on the bits above it: 0x2A00 takes in
    // the layers 0x2A00 to 0x2AFF.
    const bool grupos = version >= kVersionGruposCapa && (capa & 0xFF) == 0;
    const int defecto = GetProgramDefaultCodepage();
    // Marks where this search's own results start, since the limit and the stop by name must not
    // count earlier ones.
    const int primero = resultados.Count();

    // One ring; false when the search was cancelled.
    auto anillo = [&](int32_t r) {
        const int antes = resultados.Count();
        for (int32_t w = w0 - r; w <= w0 + r; ++w) {
            // Row distance plus column distance is r, so d is what is left for the columns. In
            // ring 2, row w0 - 1 has d = 1 and visits c0 - 1 and c0 + 1; row w0 - 2 has d = 0 and
            // its two columns coincide, so it is visited once.
            const int32_t d = r - std::abs(w - w0);
            const int32_t columnas[2] = {c0 - d, c0 + d};
            for (int k = 0; k < (d == 0 ? 1 : 2); ++k) {
                if (p.cancelada.load()) return false;
                // Cells outside the grid count as visited too, which keeps the progress moving
                // near the map's edge; PuntosCelda gives null for them.
                ++p.visitadas;
                const std::shared_ptr<const TPuntosCeldaPOI> puntos = PuntosCelda(nivel, w, columnas[k]);
                if (!puntos) continue;
                for (const TPuntoCeldaPOI& o : *puntos) {
                    const bool coincide = o.capa == capa || (grupos && (o.capa >> 8) == (capa >> 8)) ||
                                          (capa == kCapaLugares && o.bajo_lugares);
                    if (!coincide) continue;
                    // An exact comparison, case and accents included, with the name as kept in the
                    // map's code page.
                    if (nombre && std::strcmp(o.nombre.c_str(), nombre) != 0) continue;
                    auto g = std::make_unique<TGeoCode>();
                    g->coord = o.coord;
                    g->lugar = o.nombre;
                    g->descripcion = o.descripcion;
                    g->categoria = o.tipo;
                    g->calle = o.calle;
                    g->distancia = punto.Distancia(o.coord, kDistanciaCirculoMaximo);
                    resultados.Inserta(g.release());
                    // One match is enough for a search by name: the loop over the cell ends here
                    // and the test after it leaves the ring, so such a search adds at most one
                    // result.
                    if (nombre) break;
                }
                if (nombre && resultados.Count() > antes) {
                    // Converts only what this ring added, so no text goes through the conversion
                    // from the map's code page twice.
                    ACodepage(resultados, antes, defecto);
                    return true;
                }
            }
        }
        ACodepage(resultados, antes, defecto);
        return true;
    };

    for (int32_t r = 0; r <= n; ++r) {
        // Tested between rings, so the ring that reaches the limit is still finished and the count
        // may pass it before the ordering and cutting below.
        if (resultados.Count() - primero >= TGeoCode::kMaxResultados || p.cancelada.load()) break;
        if (!anillo(r)) break;
        if (nombre && resultados.Count() > primero) return;
    }
    Ordena_Y_Corta_GeoCodes(resultados);
    PonIconos(resultados, capas);
    // The code page of the search text decides that of the results; 0 leaves them in the program's
    // default one. The whole list is converted, earlier results included.
    const int destino = texto.GetCodepage();
    if (destino != 0) ACodepage(resultados, 0, destino);
}

// Picks the level that suits the view's scale, then the nearest object in the point's cell, and
// packs the answer into two words. On each early return the selection is left as it came.
void TMapaVectorialFast::ElementoCercano(const TPuntoCoord& punto, TSeleccionMapaVectorial& seleccion, double radio,
                                         float escala_vista) {
    if (niveles.empty() || !punto.Rellenado()) return;
    TPuntoCoord q = punto;
    q.Cambia_Sistema(-1, datum);
    vector3D v;
    if (!proyeccion.Proyecta(q, v, datum)) return;
    size_t n = 0;
    // Stops at the first level with almost no scale or with one above the view's, and otherwise at
    // the last. With scales 5, 20 and 80, a view scale of 30 picks the third.
    while (n + 1 < niveles.size() && !(niveles[n]->escala < 1e-5f || niveles[n]->escala > escala_vista))
        ++n;
    TLevelVectorialFast& nivel = *niveles[n];
    if (!nivel.cargado && !nivel.Lee_Cabecera()) return;
    int32_t columna = 0, fila = 0;
    if (!nivel.Celda_De_Punto(punto, columna, fila)) return;
    TBlockerCelda holder;
    // Looks in the cache without reading, so a tap on a cell that is not loaded selects nothing
    // and does not wait for the file.
    TCeldaMPVF* celda = CacheCeldasMPVF::Busca(nivel, fila, columna, holder);
    if (!celda) return;
    const TDibVect::TResultadoBusqueda r =
        celda->dib.BuscaObjetoCerca(v.x, v.y, radio, escala_vista, false, 0.0, seleccion.puntos != 0);
    if (r.objeto < 0) return;
    // The object goes above the low 8 bits, which hold the level: object 300 of level 2 gives
    // 0x12C02. The second word has the row in its upper half and the column in its lower one, so
    // row 5, column 7 gives 0x50007.
    seleccion.palabra_a = int32_t((uint32_t(r.objeto) << 8) | (uint32_t(n) & 0xFF));
    seleccion.palabra_b = int32_t((uint32_t(fila) << 16) | (uint32_t(columna) & 0xFFFF));
    const double d = std::hypot(r.x - v.x, r.y - v.y);
    // Map units divided by the view's scale, truncated: 30 units at scale 10 give 3. Without a
    // positive scale the distance stays in map units.
    seleccion.distancia = int32_t(escala_vista > 0 ? d / escala_vista : d);
}

// The flags choose how the object is found: next point object, POI by name and category, or, with
// neither flag, the nearest road. The rest fills the result from that object in the same way for
// all three. resultado is also input, because the search by name reads lugar and categoria from
// it.
bool TMapaVectorialFast::GeoCodeEnPunto(const TPuntoCoord& punto, double radio, TGeoCode& resultado, int flags,
                                        float escala_capas, double rumbo) {
    if (niveles.empty() || !punto.Rellenado()) return false;
    TLevelVectorialFast& nivel = *niveles[0];
    if (!nivel.cargado && !nivel.Lee_Cabecera()) return false;
    int32_t c0 = 0, w0 = 0;
    if (!nivel.Celda_De_Punto(punto, c0, w0)) return false;
    TPuntoCoord q = punto;
    q.Cambia_Sistema(-1, datum);
    vector3D v;
    if (!proyeccion.Proyecta(q, v, datum)) return false;

    TBlockerCelda holder;
    TCeldaMPVF* celda = CacheCeldasMPVF::Busca_o_Lee(nivel, w0, c0, holder);
    if (!celda) return false;

    int32_t objeto = -1;
    float posicion = -1.0f;
    double cx = v.x, cy = v.y;
    if (flags & kFlagPunto) {
        if (celda->dib.BuscaPuntoCerca(v.x, v.y, objeto, posicion)) {
            celda->dib.GetPuntoMapa(celda->dib.Objeto(objeto).primer_punto, cx, cy);
        } else {
            objeto = -1;
        }
    } else if (flags & kFlagPOINombrado) {
        DString buscado = resultado.lugar;
        // The cell's names are in the map's code page, so the wanted name is converted before
        // folding. The steps after it match NombreNormalizado, without which the comparison in
        // BuscaPOICerca would fail.
        buscado.ChangeCodepage(codepage);
        buscado.A_Mayusculas();
        buscado.SimplificaAcentosEnyesEtc();
        buscado.A_Mayusculas();
        auto busca = [&](TCeldaMPVF& c) {
            // BuscaPOICerca resumes after the index it is given, so each cell has to start from -1
            // or its first objects would be skipped.
            objeto = -1;
            return c.dib.BuscaPOICerca(v.x, v.y, objeto, posicion, radio, buscado.c_str(), resultado.categoria, &cx,
                                       &cy);
        };
        // Neighbours are read only when the point's own cell has no match, which covers a POI just
        // across a cell border.
        if (!busca(*celda)) {
            objeto = -1;
            // The eight neighbours, rows and columns inside the level only.
            for (int32_t w = w0 - 1; w <= w0 + 1 && objeto < 0; ++w) {
                if (w < 0 || w >= nivel.filas) continue;
                for (int32_t c = c0 - 1; c <= c0 + 1; ++c) {
                    if ((w == w0 && c == c0) || c < 0 || c >= nivel.columnas) continue;
                    TBlockerCelda otro;
                    TCeldaMPVF* vecina = CacheCeldasMPVF::Busca_o_Lee(nivel, w, c, otro);
                    if (vecina && busca(*vecina)) {
                        // The hold passes to the neighbour before otro ends with this turn of the
                        // loop; celda is still used below and needs a holder that lives as long as
                        // the method.
                        holder.Libera();
                        holder.Block(vecina);
                        celda = vecina;
                        break;
                    }
                    objeto = -1;
                }
            }
        }
    } else {
        // Roads only and no point objects, so the heading can decide between close roads.
        const TDibVect::TResultadoBusqueda r =
            celda->dib.BuscaObjetoCerca(v.x, v.y, radio, escala_capas, true, rumbo, false);
        objeto = r.objeto;
        posicion = r.posicion;
        cx = r.x;
        cy = r.y;
    }

    if (objeto < 0) {
        // With no object found, the address flag still allows an answer from the index for the
        // area around the point.
        if ((flags & kFlagDireccion) && indice) return indice->Zona_En(punto, resultado);
        return false;
    }

    const TDibVect& dib = celda->dib;
    const TObjetoCelda& o = dib.Objeto(objeto);
    resultado.fuente = nombre_fichero.nom_fitx_ext();
    double xy[2] = {cx, cy};
    TPuntoCoord coord;
    // The result moves to the nearest point of the object found; if that cannot be unprojected,
    // the coordinate it had stays.
    if (proyeccion.Desproyecta_XY(xy, coord, datum)) {
        coord.Cambia_Sistema(datum, -1);
        resultado.coord = coord;
    }
    const char* calle = dib.GetNombre3(objeto);
    // The third name is the street when the object has one; otherwise the object's first name
    // serves, as for a road.
    resultado.calle = calle ? PrimerCampo(calle, codepage) : PrimerCampo(dib.GetNombre(objeto), codepage);
    if (resultado.calle.IsEmpty()) resultado.calle = kSinNombre;
    resultado.id_enlace = int32_t(o.LinkId());
    // A category given by the caller was the search filter and stays; only an open one is filled
    // from the object.
    if ((flags & kFlagPOINombrado) && resultado.categoria < 0) resultado.categoria = o.Tipo();
    resultado.descripcion = PrimerCampo(dib.GetNombre2(objeto), codepage);
    resultado.descripcion.Trim();
    resultado.velocidad_maxima = LimiteVelocidad(o.Velocidad());
    if (posicion >= 0.0f) {
        // The table must exist before DireccionEn, which gives -1 without it. The call goes
        // through celda because dib is a const reference.
        celda->dib.PreparaDirecciones();
        resultado.rumbo = dib.DireccionEn(objeto, posicion);
    }
    resultado.sentido_unico = o.SentidoUnico() ? 1 : (o.sentido_contrario ? 255 : 0);
    resultado.tunel = o.tunel ? 1 : 0;
    resultado.bandera = o.Carretera() ? 1 : 0; // the object is a road: the live position's street checks
    double fraccion = posicion;
    // Turns a vertex number into a share of the object's vertices: position 2 of 5 points is 2 / 4
    // = 0.5. With two points the divisor would be 1, so the position already is the share.
    if (o.NumPuntos() > 2) fraccion /= double(o.NumPuntos() - 1);
    if ((flags & kFlagDireccion) && indice) indice->Direccion_En(punto, resultado.id_enlace, fraccion, resultado);
    // Comes after Direccion_En so that the texts it writes are converted together with those of
    // the cell.
    ACodepage(resultado, GetProgramDefaultCodepage());
    return true;
}

// Checks that the map covers the country, lets the index search, then refines what it found:
// places are moved onto their POI, and addresses are checked against the country. Every return
// after the conversion has to go through restaura, or the caller's query would keep the map's code
// page.
bool TMapaVectorialFast::BuscaGeoCodes(TGeoCode& query, VectorP<TGeoCode>& resultados, int flags, int maximo,
                                       DString& texto, const TPuntoCoord& referencia) {
    // The query's texts in the map's code page; they are given back as they came.
    DString* textos[] = {&query.pais, &query.ciudad, &query.calle, &query.cruce, &query.lugar, &query.calle_corta};
    std::vector<DString> originales;
    for (DString* t : textos) {
        originales.push_back(*t);
        t->ChangeCodepage(codepage);
    }
    // The country text's code page stands for the whole query and is the one the new results are
    // given back in.
    const int codepage_query = originales[0].GetCodepage();
    auto restaura = [&]() {
        for (size_t k = 0; k < originales.size(); ++k)
            *textos[k] = originales[k];
    };
    const DString pais = originales[0];

    // With no country in the query, or no regions in the map, the check is skipped and the index
    // is searched.
    if (!query.pais.IsEmpty() && !regiones.empty()) {
        const DString buscado = EnMayusculas(query.pais);
        bool cubierto = false;
        for (const TRegionMapa& r : regiones) {
            if (EnMayusculas(r.nombre) == buscado) {
                cubierto = true;
                break;
            }
            if (!r.nombre_usuario.IsEmpty() && EnMayusculas(r.nombre_usuario) == buscado) {
                // A match on the user's name for the region is replaced by the map's own name, the
                // form in which the index then gets it.
                query.pais = EnMayusculas(r.nombre);
                cubierto = true;
                break;
            }
        }
        if (!cubierto) {
            restaura();
            return false;
        }
    }
    cuenta_busqueda = 0;
    if (!indice) {
        restaura();
        return false;
    }
    const int primero = resultados.Count();
    const int cuenta = indice->Busca(query, resultados, flags, maximo, texto, referencia);
    cuenta_busqueda = cuenta;

    if (!query.lugar.IsEmpty() && (flags & kFlagColocaLugares)) {
        for (int i = primero; i < resultados.Count(); ++i) {
            TGeoCode& g = *resultados[i];
            if (g.lugar == kSinNombre) continue;
            // Stands only if the placement fails; on success GeoCodeEnPunto writes the street of
            // the object it finds.
            g.calle = query.calle;
            if (GeoCodeEnPunto(g.coord, kRadioColocacion, g, kFlagPOINombrado, 0.0f, -1.0)) {
                // The placement may have moved the coordinate, so the distance is measured again.
                g.distancia = referencia.Distancia(g.coord, kDistanciaCirculoMaximo);
            }
            if (g.categoria >= 0 && capas) {
                if (TCapaPolilineas* capa = capas->Busca_Capa(g.categoria)) capa->Nom__Elemento(g.texto_categoria);
            }
            if (!query.pais.IsEmpty()) g.pais = pais;
        }
    } else {
        bool quitados = false;
        // Runs backwards because removing an element shifts those after it, which have already
        // been visited.
        for (int i = resultados.Count() - 1; i >= primero; --i) {
            TGeoCode& g = *resultados[i];
            g.fuente = Nombre().c_str();
            if (query.lugar.strlen() > 1 && !query.pais.IsEmpty()) {
                // Called for the country it may fill in: the same name can lie across a border in
                // a map of several countries.
                GeoCodeEnPunto(g.coord, kRadioColocacion, g, kFlagDireccion, 0.0f, -1.0);
                // A result whose country stays unknown is kept; only a different, known one
                // removes it.
                if (!g.pais.IsEmpty() && EnMayusculas(g.pais) != EnMayusculas(pais)) {
                    resultados.Elimina(i);
                    quitados = true;
                }
            }
        }
        if (quitados && resultados.Count() == primero) texto = "";
    }
    PonIconos(resultados, capas);
    if (codepage_query != 0) ACodepage(resultados, primero, codepage_query);
    restaura();
    // A count of zero is a search that worked and found nothing, so it returns true; only a
    // negative count is a failure.
    return cuenta >= 0;
}

namespace {
// Null until SetAtributoRedMapa sets it; while it is null, DatosRedEnPunto answers false before
// touching any cell.
TAtributoRedMapa g_atributo_red = nullptr;
} // namespace

void SetAtributoRedMapa(TAtributoRedMapa funcion) {
    g_atributo_red = funcion;
}

TAtributoRedMapa AtributoRedMapa() {
    return g_atributo_red;
}

bool TMapaVectorialFast::DatosRedEnPunto(const TPuntoCoord& punto, int32_t& atributo) {
    if (!g_atributo_red || niveles.empty() || !punto.Rellenado()) return false;
    TLevelVectorialFast& nivel = *niveles[0];
    if (!nivel.cargado && !nivel.Lee_Cabecera()) return false;
    int32_t columna = 0, fila = 0;
    if (!nivel.Celda_De_Punto(punto, columna, fila)) return false;
    TBlockerCelda holder;
    // Unlike the tap search, this one reads the cell when it is not cached, so the call may wait
    // for the file.
    TCeldaMPVF* celda = CacheCeldasMPVF::Busca_o_Lee(nivel, fila, columna, holder);
    if (!celda) return false;
    TPuntoCoord q = punto;
    q.Cambia_Sistema(-1, datum);
    vector3D v;
    if (!proyeccion.Proyecta(q, v, datum)) return false;
    // BuscaObjetoCerca raises radii under 2 to 2 map units, so that is the reach here. The heading
    // 0.0 leaves direction out of the choice.
    const TDibVect::TResultadoBusqueda r =
        celda->dib.BuscaObjetoCerca(v.x, v.y, kRadioDatosRed, 1.0f, true, 0.0, false);
    if (r.objeto < 0) return false;
    // The search took roads only, so the object has a link identifier to hand over. What the
    // function returns is the method's answer.
    return g_atributo_red(*this, int32_t(celda->dib.Objeto(r.objeto).LinkId()), punto, atributo);
}
