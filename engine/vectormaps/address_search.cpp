// Searches of the address index: cities by name tree or table scan, streets of a city with house
// numbers and crossings, POIs by name and category, the address along a road and the area at a point
// (see address_index.h). Every search runs under the index's lock.
#include "vectormaps/address_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "base/buffered_file.h"
#include "base/byte_order.h"

// Turns a query for a city, a street, a crossing or a point of interest into a result list, and a
// map point into an address or area. Busca picks the kind of search from the query's filled
// fields; a street search first settles the municipality number, then walks the street blocks that
// can hold it. Results are gathered with the best matches in front, cut to the limit and, when
// more exist, closed by an entry whose text is "...". The searches share the index's cached
// blocks, postcode tables and crossing list, so the public entries take the index's lock first and
// take the file's lock inside it.
TRecogeRedes RecogeRedes();

namespace {

// Sizes follow the record layout: the header is two uint16, four uint16 areas and two int16, so 2
// + 2 + 8 + 4 = 16 bytes. A segment is 4 + 4 bytes plus two int16 numbers (12) or, from version 4,
// four of them (16).
constexpr int kCabezaCalleAddressSearch = 16;
constexpr int kSegmentoAntiguoAddressSearch = 12;
constexpr int kSegmentoNuevoAddressSearch = 16;
// Limit of the tree search that resolves a city.
constexpr int kLimitePoblacion = 10;
// The text of a result that stands for more results.
constexpr const char* kMas = "...";
// Margin around a reference point of a POI search by point count (metres).
constexpr float kMargenPOIs = 50000.0f;
const AreaIdx kTipoArea;
const POIIdx kTipoPOI;

DString Normaliza(const DString& t, int codepage) {
    return ClaveDireccion(t, codepage);
}

// Holds a lock for the life of a scope, so the many early returns of the searches release it. A
// null lock is accepted and does nothing, because the index may be built without a file lock.
class TCierreAddressSearch {
public:
    explicit TCierreAddressSearch(TCriticalSectionZVK* s) : s_(s) {
        if (s_) s_->Entra();
    }
    ~TCierreAddressSearch() {
        if (s_) s_->Sale();
    }
    TCierreAddressSearch(const TCierreAddressSearch&) = delete;
    TCierreAddressSearch& operator=(const TCierreAddressSearch&) = delete;

private:
    TCriticalSectionZVK* s_;
};

// Puts the results in order of the length of one of their texts (shorter, closer to what was typed, first),
// keeping the order of equal lengths.
void OrdenaPorLongitud(VectorP<TGeoCode>& r, DString TGeoCode::*texto) {
    // The pointers leave r from the back and enter v at the front, so v starts in r's order and
    // the stable sort can keep ties as they were. The entries are moved, not copied: each pointer
    // taken out of r is put back into it.
    std::vector<TGeoCode*> v;
    while (r.Count() > 0) {
        v.insert(v.begin(), r[r.Count() - 1]);
        r.Extrae(r.Count() - 1);
    }
    std::stable_sort(v.begin(), v.end(), [texto](const TGeoCode* a, const TGeoCode* b) {
        return (a->*texto).strlen() < (b->*texto).strlen();
    });
    for (TGeoCode* g : v)
        r.Inserta(g);
}

void Vacia(VectorP<TGeoCode>& r) {
    r.Vacia(true);
}

// An area matches a searched country (normalised) when its own country is that one, or when it has none:
// a map cut from a region without its national boundary holds areas that no country contains.
bool PaisCoincide(const DString& pais_area, const DString& C) {
    // An empty C accepts only areas without a country. A caller for which an empty country means
    // "any" has to skip this check, as Busca_Poblaciones_Lineal does.
    return pais_area.IsEmpty() || pais_area == C;
}

} // namespace

DString ClaveDireccion(const DString& texto, int codepage) {
    DString r = texto;
    // The given code page is only a fallback: a text that already names its own keeps it, and the
    // sharp s is then looked for in that code page's bytes.
    if (r.GetCodepage() == 0 && codepage != 0) r.SetCodepage(codepage);
    const int cp = r.GetCodepage();
    r.A_Mayusculas();
    // The sharp s is typed "ss": written out before the accents are folded, which would leave one "s".
    std::string s = r.c_str() ? r.c_str() : "";
    // The search resumes two bytes after each replacement, which is the length of the "SS" just
    // written, whatever the length of the bytes replaced.
    auto cambia = [&s](const std::string& de, const char* a) {
        for (size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + 2))
            s.replace(i, de.size(), a);
    };
    // The bytes of the sharp s depend on the code page. Code pages outside these two branches are
    // left alone, since the byte DF can be another character there.
    if (cp == TFicheroZVK::kCpUtf8) {
        cambia("\xC3\x9F", "SS");     // U+00DF
        cambia("\xE1\xBA\x9E", "SS"); // U+1E9E, the capital
    } else if (cp == 1250 || cp == 1252 || cp == 1254 || cp == 1257 || (cp >= 28591 && cp <= 28594) || cp == 28599 ||
               cp == 28603 || cp == 28605) {
        cambia("\xDF", "SS"); // where the Latin code pages hold the sharp s
    }
    r = s.c_str();
    // The bytes went through a std::string, which carries no code page, so it is set again before
    // the folding that depends on it.
    r.SetCodepage(cp);
    r.SimplificaAcentosEnyesEtc();
    r.A_Mayusculas();
    return r;
}

int TIndiceGeoCodesMPVF::Busca(TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& siguientes,
                               const TPuntoCoord& referencia) {
    // The lock is held for the whole search, as the helpers below load and replace the shared
    // tables and caches without locking the index themselves.
    TCierreAddressSearch cierre(&seccion);
    Carga_Areas();
    // The order of these tests sets the priority: a category or a place name makes it a POI search
    // even if a street is given, and a query without either street field is a city search.
    if (q.categoria >= 0 || !q.lugar.IsEmpty()) return Busca_POIs(q, r, n, siguientes, flags, referencia);
    if (q.calle.IsEmpty() && q.calle_corta.IsEmpty())
        return version >= 5 ? Busca_Poblaciones(q, r, flags, n, siguientes)
                            : Busca_Poblaciones_Lineal(q, r, flags, n, siguientes);
    const int32_t propio = q.num_ciudad;
    int k = q.num_ciudad;
    // Zero counts as "no city chosen" here, as a negative number does, and the city is then
    // resolved from the country, name and postcode texts.
    if (k <= 0) {
        k = Busca_Poblacion(q.pais, q.ciudad, q.codigo_postal);
        if (k < 0) return -1;
        // Busca_Poblacion can find a city without regard to the country, by postcode or by its
        // table scan, so the country is compared here. A city that has a country is refused when
        // the query names another one or none.
        DString a = PaisArea(k), b = q.pais;
        a.A_Mayusculas();
        b.A_Mayusculas();
        // A city that lies in no country is taken whatever country was asked.
        if (!a.IsEmpty() && (b.IsEmpty() || a != b)) return -1;
    }
    // Streets are looked up under their municipality, so an area of a deeper level is replaced by
    // its parent. PadreArea gives -1 for no parent, which becomes area 0.
    if (NivelArea(k) > kNivelMunicipio) k = std::max(PadreArea(k), 0);
    // The prefix and suffix lists must be loaded before the street search, which turns the query's
    // street type into an index of these lists.
    Carga_Listas();
    const int c = Busca_Calles(q, r, flags, n, siguientes, k);
    q.num_ciudad = propio;
    return c;
}

void TIndiceGeoCodesMPVF::Busca_Arbol_Areas(const DString& C, const DString& T, TBusquedaArbol& b) {
    auto busca = [&](const DString& pais, TBusquedaArbol& en) {
        // The file lock covers one tree search at a time. The file is shared with the rest of the
        // map, so the position found on entry is put back before the lock is released.
        TCierreAddressSearch cierre(bloqueo_);
        const int64_t vuelta = fichero_.PosActual64();
        if (pos_arbol_areas >= 0 && SituaFicheroIndice(fichero_, pos_arbol_areas)) {
            // Tree keys join country and name with "#": country FRANCE and text PAR search for
            // keys that begin with "FRANCE#PAR".
            DString patron = pais;
            patron << "#" << T;
            arbol_areas.Busca_Prefijo(patron.c_str(), en, version > 6);
        }
        SituaFicheroIndice(fichero_, vuelta);
    };
    busca(C, b);
    // With an empty country the search just made was already the one for areas without a country;
    // a second one would list them twice.
    if (C.IsEmpty()) return;
    // The areas without a country are keyed under an empty one.
    TBusquedaArbol sin_pais(fichero_, b.tipo, b.limite, b.codepage);
    // The second search shares the block cache of the first but has its own result lists, which
    // are then joined to b: the counts add up, the next letters are united and the damaged mark is
    // kept if either search set it.
    sin_pais.cache = b.cache;
    busca(DString(""), sin_pais);
    b.total += sin_pais.total;
    b.exactos += sin_pais.exactos;
    b.danyado = b.danyado || sin_pais.danyado;
    b.siguientes.insert(sin_pais.siguientes.begin(), sin_pais.siguientes.end());
    for (TstItem& e : sin_pais.exactas)
        b.exactas.push_back(std::move(e));
    for (TstItem& e : sin_pais.prefijos)
        b.prefijos.push_back(std::move(e));
}

int TIndiceGeoCodesMPVF::Busca_Poblaciones(TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& siguientes) {
    // A district takes the place of the city as the searched text when the query has one.
    const DString T = Normaliza(q.distrito.IsEmpty() ? q.ciudad : q.distrito, codepage);
    const DString C = Normaliza(q.pais, codepage);
    TBusquedaArbol b(fichero_, kTipoArea, n, codepage);
    b.cache = &bloques_arbol;
    Busca_Arbol_Areas(C, T, b);
    siguientes = b.Siguientes();
    siguientes.ExpandeEnyesStrassenEtc();
    // Six groups in the order they are listed: 0 to 2 for cities and 3 to 5 for districts. Within
    // each three come the names that begin with the typed text, those whose second word begins
    // with it, and the rest. For "PEDRO", "Pedro Abad" goes to the first and "San Pedro" to the
    // second.
    std::vector<std::unique_ptr<TGeoCode>> grupos[6];
    int contados = 0;
    bool desborde = false;
    const bool con_posicion = (flags & 3) != 0;
    auto clasifica = [&](std::unique_ptr<TGeoCode> g) {
        const DString& S = g->distrito.IsEmpty() ? g->ciudad : g->distrito;
        const int base = g->distrito.IsEmpty() ? 0 : 3;
        int grupo;
        if (S.strstrpos(T.c_str(), 0, false, true, true, S.GetCodepage()) == 0) {
            grupo = base;
        } else {
            const int w = S.Obten_Siguiente_Palabra(" ");
            grupo = w > 0 && S.strstrpos(T.c_str(), w, false, true, true, S.GetCodepage()) == w ? base + 1 : base + 2;
        }
        auto& v = grupos[grupo];
        // Each exact match goes to the front of its group, so among exact matches the last one
        // found is listed first.
        v.insert(v.begin(), std::move(g));
        ++contados;
    };
    auto hace = [&](int area, bool posicion) {
        auto g = std::make_unique<TGeoCode>(q);
        Rellena_Zona(area, *g, posicion);
        return g;
    };
    for (const TstItem& e : b.exactas)
        for (int32_t area : e.items) {
            // Level 7 and below are regions and countries, not places to search streets in.
            // NivelEfectivo is used instead of the stored level so that a childless region, which
            // it raises to 8, still counts as a place.
            if (NivelEfectivo(area) <= 7) continue;
            // The position is filled in just for the area that the query already names by number;
            // other exact matches get their texts without it.
            auto g = hace(area, con_posicion && area == q.num_ciudad);
            if (!PaisCoincide(Normaliza(g->pais, codepage), C)) continue;
            // A query that carries an area number accepts no other exact match, which tells apart
            // places of the same name.
            if (q.num_ciudad >= 0 && q.num_ciudad != area) continue;
            clasifica(std::move(g));
        }
    // Longer names are listed while there is room and the tree did not fill its limit. When it
    // did, they are listed only if the one possible next character is a space: the typed word is
    // then complete and the names found merely add words to it.
    const bool prefijos =
        (contados < n && int(b.prefijos.size()) < n) || (int(b.prefijos.size()) >= n && siguientes == " ");
    if (prefijos)
        for (const TstItem& e : b.prefijos)
            for (int32_t area : e.items) {
                // Once the limit is reached the loop only notes that something was left out,
                // without checking whether those areas would have passed the filters below.
                if (contados >= n) {
                    desborde = true;
                    continue;
                }
                if (NivelEfectivo(area) <= 7) continue;
                auto g = hace(area, con_posicion);
                if (!PaisCoincide(Normaliza(g->pais, codepage), C)) continue;
                const DString& S = g->distrito.IsEmpty() ? g->ciudad : g->distrito;
                const int w = S.Obten_Siguiente_Palabra(" ");
                const bool primera = S.strstrpos(T.c_str(), 0, false, true, true, S.GetCodepage()) == 0;
                const bool segunda =
                    w > 0 && S.strstrpos(T.c_str(), w, false, true, true, S.GetCodepage()) == w && !primera;
                auto& v = grupos[(g->distrito.IsEmpty() ? 0 : 3) + (primera ? 0 : segunda ? 1 : 2)];
                // Names matching at the second word go to the front of their group and the others
                // to the back, so in the first and third groups the exact matches stay ahead of
                // the longer names.
                if (segunda)
                    v.insert(v.begin(), std::move(g));
                else
                    v.push_back(std::move(g));
                ++contados;
            }
    for (auto& v : grupos)
        for (auto& g : v)
            r.Inserta(g.release());
    // The "..." entry tells the caller that the list may be incomplete. With flags set it is added
    // only after a real result, so that it never stands alone as an answer.
    if ((desborde || r.Count() >= n || int(b.prefijos.size()) >= n) && !T.IsEmpty() && (flags == 0 || r.Count() > 0)) {
        auto g = std::make_unique<TGeoCode>();
        g->ciudad = kMas;
        r.Inserta(g.release());
    }
    // With nothing typed the list is emptied, while the next letters in siguientes and the count
    // returned still stand.
    if (T.IsEmpty()) Vacia(r);
    return contados;
}

int TIndiceGeoCodesMPVF::Busca_Poblaciones_Lineal(TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n,
                                                  DString& siguientes) {
    const DString T = Normaliza(q.distrito.IsEmpty() ? q.ciudad : q.distrito, codepage);
    DString C = q.pais;
    C.A_Mayusculas();
    const BMString bm(T.c_str());
    std::set<std::string> sig;
    int cuenta = 0, exactas = 0;
    // With bit 0 and a chosen city the scan starts at that area, so the chosen one is met before
    // any namesake later in the table.
    const int desde = (flags & 1) && q.num_ciudad > 0 ? q.num_ciudad : 0;
    for (int i = desde; i < num_areas; ++i) {
        if (NivelArea(i) <= 7) continue;
        const DString nombre = NombreArea(i);
        if (nombre.IsEmpty()) continue;
        const DString S = Normaliza(nombre, codepage);
        // The text may lie anywhere in the name, and an empty one matches every name at offset 0.
        const int o = T.IsEmpty() ? 0 : bm.Search(S.c_str(), S.strlen());
        if (o < 0) continue;
        if (!C.IsEmpty()) {
            DString p = PaisArea(i);
            p.A_Mayusculas();
            if (!PaisCoincide(p, C)) continue;
        }
        // A name that contains T and has the same length is T itself, so comparing lengths is
        // enough.
        const bool exacta = S.strlen() == T.strlen();
        if (exacta) ++exactas;
        // With bit 0 just exact names are taken. Otherwise names are listed up to n, and exact
        // ones are let in beyond n because they survive the cut at the end.
        if ((!(flags & 1) || exacta) && (r.Count() < n || exacta)) {
            auto g = std::make_unique<TGeoCode>(q);
            Rellena_Zona(i, *g, (flags & 3) != 0);
            if (flags & 3) {
                r.Inserta(g.release(), 0);
                // A search with bit 0 wants one place, so the first exact name ends the scan and
                // the count is that of the list.
                if (flags & 1) return r.Count();
            } else if (exacta) {
                r.Inserta(g.release(), 0);
            } else {
                r.Inserta(g.release());
            }
        }
        const int k = o + q.ciudad.strlen();
        if (k < S.strlen()) {
            DString c = S.GetNextChar(k);
            c.A_Mayusculas();
            sig.insert(c.c_str());
        }
        ++cuenta;
    }
    siguientes.Vacia();
    for (const std::string& s : sig)
        siguientes << s.c_str();
    siguientes.SetCodepage(codepage);
    // With more matches than n, only as many entries as there are exact names stay. Without flags
    // these are the exact names themselves, since they were inserted at the front. The count
    // returned is still the full one, so the caller can see that there were more.
    if (cuenta > n) {
        while (r.Count() > exactas)
            r.Elimina(r.Count() - 1);
    } else {
        OrdenaPorLongitud(r, &TGeoCode::ciudad);
    }
    return cuenta;
}

int TIndiceGeoCodesMPVF::Busca_Poblacion(const DString& pais, const DString& ciudad, const DString& postal) {
    // A postcode that is found decides alone and the city name is not looked at. The area it gives
    // may lie below the municipality level; Busca lifts it to its parent afterwards.
    if (!postal.IsEmpty() && Carga_Postales())
        for (int e = 0; e < num_postales; ++e)
            if (TextoPostal(e) == postal && size_t(e) < claves_postales.size()) return claves_postales[size_t(e)];
    const DString T = Normaliza(ciudad, codepage);
    const DString C = Normaliza(pais, codepage);
    // A match below the municipality level, such as a district, answers with its parent, since
    // streets are searched by municipality.
    auto respuesta = [&](int a) { return NivelArea(a) > kNivelMunicipio ? PadreArea(a) : a; };
    if (version >= 5) {
        TBusquedaArbol b(fichero_, kTipoArea, kLimitePoblacion, codepage);
        b.cache = &bloques_arbol;
        Busca_Arbol_Areas(C, T, b);
        for (const TstItem& e : b.exactas)
            for (int32_t a : e.items)
                if (NivelEfectivo(a) > 7) return respuesta(a);
    }
    // The table scan serves maps before version 5 and names the tree did not settle. It compares
    // names without the country, and when several areas share the name the last one in the table
    // wins.
    int encontrada = -1;
    for (int i = 0; i < num_areas; ++i) {
        if (NivelEfectivo(i) <= 7) continue;
        const DString S = Normaliza(NombreArea(i), codepage);
        if (S == T) encontrada = respuesta(i);
    }
    return encontrada;
}

// Where the results of a street record stand: a house (segment, fraction, number); without flag bit 0 the street
// alone (segment -1).
struct TIndiceGeoCodesMPVF::TColocacionCalle {
    int segmento;
    float fraccion;
    int32_t numero;
};

// The places of a street record's results for the number asked (flags: bit 0 houses, kBuscaNumerosCercanos the
// street's numbers next to a missing one); ns is the record's segment count, ts a segment's size.
std::vector<TIndiceGeoCodesMPVF::TColocacionCalle> TIndiceGeoCodesMPVF::Colocaciones_Calle(const uint8_t* rec, int tr,
                                                                                           int32_t version, int ns,
                                                                                           int ts, const TGeoCode& q,
                                                                                           int flags) {
    std::vector<TColocacionCalle> colocaciones;
    // Without bit 0 the street is wanted as a name only: the single placement has segment -1, so
    // Resultado_Calle looks up neither a road key nor a position.
    if (!(flags & 1)) {
        colocaciones.push_back({-1, 0.0f, q.numero});
    } else if (q.numero >= 1 || (flags & kBuscaNumerosCercanos)) {
        float f = 0;
        const int seg = Segmento_Numero(rec, tr, version, q.numero, f);
        if (seg >= 0) {
            colocaciones.push_back({seg, f, q.numero});
        } else if (flags & kBuscaNumerosCercanos) {
            // A number the street does not have: the street's own numbers next to it instead.
            int debajo = 0, encima = 0;
            Numeros_Cercanos(rec, tr, version, q.numero, debajo, encima);
            // A value of 0 means there is no number on that side. In a street holding the even
            // numbers 2 to 10, asking for 7 offers 6 and 8, and asking for 12 offers 10 alone.
            for (int otro : {debajo, encima}) {
                const int so = otro > 0 ? Segmento_Numero(rec, tr, version, otro, f) : -1;
                if (so >= 0) colocaciones.push_back({so, f, otro});
            }
            // A street without numbers offers itself, where its first segment starts (number 0).
            if (colocaciones.empty() && ns > 0 && kCabezaCalleAddressSearch + ts <= tr)
                colocaciones.push_back({0, 0.0f, 0});
        }
    } else {
        // No number asked: the street itself, at its number 1 or else where its first segment starts.
        float f = 0;
        int seg = Segmento_Numero(rec, tr, version, 1, f);
        if (seg < 0 && ns > 0 && kCabezaCalleAddressSearch + ts <= tr) {
            seg = 0;
            f = 0;
        }
        // The result keeps the number of the query, not the 1 used to find the place, so it does
        // not show a number nobody asked for.
        if (seg >= 0) colocaciones.push_back({seg, f, q.numero});
    }
    return colocaciones;
}

int TIndiceGeoCodesMPVF::Busca_Calles(TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& siguientes, int k) {
    siguientes.Vacia();
    // Answers -1 both for an empty text and for one that is not in the list, and -1 filters
    // nothing: an unknown type or suffix does not rule out any street.
    auto posicion = [](const std::vector<DString>& l, const DString& t) {
        if (t.IsEmpty()) return -1;
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i] == t) return int(i);
        return -1;
    };
    int P = posicion(prefijos, q.prefijo);
    const int X = posicion(sufijos, q.sufijo);
    DString Q = Normaliza(q.calle_corta.IsEmpty() ? q.calle : q.calle_corta, codepage);
    // The type is split off the typed text only when the query gives neither a short street name
    // nor a known prefix, as either of them already separates the two.
    if (q.calle_corta.IsEmpty() && P < 0) Separa_Tipo_Tecleado(P, Q);
    const int J = Q.strlen();
    const BMString bm(Q.c_str());
    // The street types as typed before a name ("AVENUE ", "L " for "L'"): a typed text that begins one matches
    // every street of that type, so that a whole name can be typed letter by letter from its type.
    std::vector<std::string> tipos_tecleados(prefijos.size());
    if (q.calle_corta.IsEmpty() && P < 0 && J > 0)
        for (size_t i = 0; i < prefijos.size(); ++i) {
            const DString normal = Normaliza(prefijos[i], codepage);
            std::string t = normal.c_str() ? normal.c_str() : "";
            if (!t.empty() && t.back() != ' ') t += ' ';
            // A type that comes down to a lone space is left empty, and an empty entry is never
            // matched below.
            if (t.size() > 1) tipos_tecleados[i] = t;
        }
    std::set<std::string> sig;
    int cuenta = 0, exactas = 0, sufijas = 0;
    std::vector<uint8_t> cruce;
    const int ts = version >= 4 ? kSegmentoNuevoAddressSearch : kSegmentoAntiguoAddressSearch;
    // The walk ends as soon as cruce holds a record: a crossing search needs one street, the first
    // whose name equals the typed text.
    for (int m = 0; m < num_bloques && cruce.empty(); ++m) {
        const int clave = ClaveBloque(m);
        // Blocks are ordered by key area, and a block may run on into the areas up to the next
        // block's key. With keys 3, 7, 12 and k = 9, block 0 is skipped because 7 < 9, block 2
        // because 12 > 9, and block 1 is read. When several blocks have the key k, all of them are
        // read.
        if (clave > k || (m + 1 < num_bloques && ClaveBloque(m + 1) < k)) continue;
        int64_t tam = 0;
        const uint8_t* datos = Carga_Bloque(m, k, &tam);
        if (datos == nullptr) continue;
        const int registros = CuentaBloque(m);
        int64_t o = 0;
        for (int i = 0; i < registros && cruce.empty(); ++i) {
            if (o + kCabezaCalleAddressSearch > tam) break;
            const uint8_t* rec = datos + o;
            const int tr = LoadLE16(rec);
            if (tr < kCabezaCalleAddressSearch || o + tr > tam) break; // a record of size 0 or past the block ends it
            o += tr;
            int area = LoadLE16(rec + 4);
            // The record belongs to the last non-zero of its four areas: 3, 41, 0, 0 gives 41. A
            // block can hold streets of several municipalities, hence the comparison with k.
            for (int a = 0; a < 4; ++a)
                if (LoadLE16(rec + 4 + 2 * a)) area = LoadLE16(rec + 4 + 2 * a);
            if (area != k) continue;
            const int ns = LoadLE16(rec + 2);
            const int inicio_nombre = kCabezaCalleAddressSearch + ns * ts;
            // The name follows the segments, so a segment count that leaves no room for it inside
            // the record makes the record unusable.
            if (inicio_nombre >= tr) continue;
            const char* nombre_bruto = reinterpret_cast<const char*>(rec + inicio_nombre);
            // The length is bounded by the end of the record, so a name without its closing zero
            // is not read beyond it.
            const size_t largo_nombre = strnlen(nombre_bruto, size_t(tr - inicio_nombre));
            // The name as searched, made once while the run of blocks stays loaded.
            auto [pos_nombre, nuevo] = nombres_calles.try_emplace(rec - cache.data());
            DString& N = pos_nombre->second;
            if (nuevo) {
                DString crudo = std::string(nombre_bruto, largo_nombre).c_str();
                crudo.SetCodepage(codepage);
                N = ClaveDireccion(crudo, codepage);
            }
            const int E = J == 0 ? 0 : bm.Search(N.c_str(), N.strlen());
            const int pr = int16_t(LoadLE16(rec + 12)), su = int16_t(LoadLE16(rec + 14));
            const std::string* tipo = nullptr; // the street's type, when the typed text is the start of it
            // When the name does not hold the typed text, the text may still be the start of the
            // street's type: "AVEN" begins "AVENUE " and matches all streets of that type.
            if (E < 0 && pr >= 0 && size_t(pr) < tipos_tecleados.size()) {
                const std::string& t = tipos_tecleados[size_t(pr)];
                if (!t.empty() && size_t(J) <= t.size() && t.compare(0, size_t(J), Q.c_str()) == 0) tipo = &t;
            }
            if (E < 0 && !tipo) continue;
            if (P >= 0 && pr != P) continue;
            if (X >= 0 && su != X) continue;
            const std::vector<TColocacionCalle> colocaciones = Colocaciones_Calle(rec, tr, version, ns, ts, q, flags);
            // The whole record is copied because the crossings are searched after the loops, and
            // the copy does not depend on the cached blocks. Having it filled is also what stops
            // both loops.
            if (!q.cruce.IsEmpty() && !tipo && N.strlen() == J) cruce.assign(rec, rec + tr);
            if (!colocaciones.empty()) {
                // E is 0 or more whenever tipo is null, so equal lengths mean equal texts. A
                // "sufija" match reaches the end of the name: "PAPALINS" (8) is found at 4 in "DES
                // PAPALINS" (12), and 12 - 4 = 8.
                const bool exacta = !tipo && N.strlen() == J;
                const bool sufija = !tipo && !exacta && N.strlen() - E == J;
                if (exacta)
                    ++exactas;
                else if (sufija)
                    ++sufijas;
                for (const TColocacionCalle& c : colocaciones) {
                    // Beyond n only exact and name-ending matches are still listed, as these are
                    // the ones the cut below can keep.
                    if (!(r.Count() < n || exacta || sufija)) break;
                    auto g = Resultado_Calle(q, rec, tr, std::string(nombre_bruto, largo_nombre), pr, su, k, c);
                    // A record's results keep their order (the number below before the one above).
                    const int orden = int(&c - colocaciones.data());
                    // Exact matches go to the front, name-ending ones behind them and the rest to
                    // the back. The cut below removes from the back, so it depends on this order.
                    if (exacta)
                        r.Inserta(g.release(), std::min(orden, r.Count()));
                    else if (sufija)
                        r.Inserta(g.release(), std::min(exactas + orden, r.Count()));
                    else
                        r.Inserta(g.release());
                }
                // The letter that may come next is taken from the type while it is half typed
                // ("AVEN" gives "U"), from the start of the name once type and space are complete,
                // and otherwise from just after the match. The set leaves one of each, in order.
                if (tipo && size_t(J) < tipo->size())
                    sig.insert(tipo->substr(size_t(J), 1));
                else if (tipo && N.strlen() > 0)
                    sig.insert(N.GetNextChar(0).c_str());
                else if (!tipo && J + E < N.strlen())
                    sig.insert(N.GetNextChar(J + E).c_str());
                // Counts streets, not results: a street that offers two neighbouring numbers adds
                // 1.
                ++cuenta;
            }
        }
    }
    if (!q.cruce.IsEmpty() && !cruce.empty()) {
        cuenta = Busca_Cruces(cruce.data(), q, r, n);
        // Crossings replace the street count, and counting them all as exact keeps the cut below
        // from dropping them, up to 2 * n.
        exactas = cuenta;
        sufijas = 0;
    }
    for (const std::string& s : sig)
        siguientes << s.c_str();
    siguientes.SetCodepage(codepage);
    if (cuenta > n) {
        // With too many matches, fewer than two typed letters list nothing and only the next
        // letters help. Otherwise the exact and name-ending ones stay: with n = 20 and 35 matches,
        // 3 exact and 4 name-ending, 7 are kept.
        const int quedan = J < 2 ? 0 : std::min(exactas + sufijas, 2 * n);
        while (r.Count() > quedan)
            r.Elimina(r.Count() - 1);
    } else {
        OrdenaPorLongitud(r, &TGeoCode::calle);
    }
    // The list is shorter than the count after a cut, and the "..." entry says so. It carries the
    // query's city, district and city number so that it still belongs to that city.
    if (r.Count() < cuenta && !Q.IsEmpty() && (flags == 0 || r.Count() > 0)) {
        auto g = std::make_unique<TGeoCode>();
        g->calle = kMas;
        g->ciudad = q.ciudad;
        g->distrito = q.distrito;
        g->num_ciudad = q.num_ciudad;
        r.Inserta(g.release());
    }
    return cuenta;
}

// One result of a street record: the street's full name (type, name, suffix) at the place c, with its number range.
std::unique_ptr<TGeoCode> TIndiceGeoCodesMPVF::Resultado_Calle(const TGeoCode& q, const uint8_t* rec, int tr,
                                                               const std::string& crudo, int pr, int su, int k,
                                                               const TColocacionCalle& c) {
    const int ts = version >= 4 ? kSegmentoNuevoAddressSearch : kSegmentoAntiguoAddressSearch;
    // Starting from a copy of the query carries over its country, city and other fields; the
    // street fields are cleared because they are built again from the record.
    auto g = std::make_unique<TGeoCode>(q);
    g->calle.Vacia();
    g->prefijo.Vacia();
    g->sufijo.Vacia();
    if (pr >= 0 && pr < int(prefijos.size()) && !prefijos[size_t(pr)].IsEmpty()) {
        g->prefijo = prefijos[size_t(pr)];
        g->calle << g->prefijo;
        // A type that ends in an apostrophe joins the name directly, as in "L'Olivier"; others are
        // separated by a space.
        if (g->prefijo.Ultimo_Caracter() != '\'') g->calle << " ";
    }
    g->calle_corta = crudo.c_str();
    g->calle << crudo.c_str();
    if (su >= 0 && su < int(sufijos.size()) && !sufijos[size_t(su)].IsEmpty()) {
        g->sufijo = sufijos[size_t(su)];
        g->calle << " " << g->sufijo;
    }
    for (DString* t : {&g->ciudad, &g->calle, &g->calle_corta, &g->prefijo})
        t->SetCodepage(codepage);
    g->num_ciudad = k;
    g->numero = c.numero;
    if (c.segmento >= 0) {
        const uint8_t* sg = rec + kCabezaCalleAddressSearch + c.segmento * ts;
        g->id_enlace = int32_t(LoadLE32(sg));
        TPuntoCoord p;
        // When the house cannot be placed the result stays valid and keeps the coordinate that
        // came with the query.
        if (Posicion_Casa(sg, c.fraccion, k, p)) g->coord = p;
    }
    if (version >= 4) {
        // The numbers the ranges hold: a last number of the other parity only bounds its side.
        int mn = 0, mx = 0;
        Numeros_Extremos(rec, tr, version, mn, mx);
        g->numero_minimo = mn;
        g->numero_maximo = mx;
    }
    return g;
}

// A whole street typed with its type ("Avenue des Papalins"): the records keep the type apart, so it is searched
// as that prefix (P) and the rest (Q).
void TIndiceGeoCodesMPVF::Separa_Tipo_Tecleado(int& P, DString& Q) {
    const std::string texto = Q.c_str() ? Q.c_str() : "";
    for (size_t i = 0; i < prefijos.size(); ++i) {
        const std::string tipo = Normaliza(prefijos[i], codepage).c_str();
        // The type must be followed by a space and at least one more character. "AVENUE D" becomes
        // the type plus "D", while "AVENUE " stays whole and is matched as a typed type by
        // Busca_Calles. If no type fits, P and Q are left as they were.
        if (tipo.empty() || texto.size() <= tipo.size() + 1 || texto.compare(0, tipo.size(), tipo) != 0 ||
            texto[tipo.size()] != ' ')
            continue;
        P = int(i);
        Q = texto.substr(tipo.size() + 1).c_str();
        Q.SetCodepage(codepage);
        break;
    }
}

bool TIndiceGeoCodesMPVF::Posicion_Casa(const uint8_t* s, float fraccion, int k, TPuntoCoord& p) {
    if (datos == nullptr) return false;
    std::vector<TPuntoCoord> linea;
    const int32_t clave = int32_t(LoadLE32(s));
    bool ok = false;
    TPuntoCoord nodo;
    // The segment's second field is its node. Its position tells the road data where to look for
    // the road, which spares a search over the whole municipality.
    if (datos->NumRedes() != 0 && datos->PosicionNodo(int32_t(LoadLE32(s + 4)), nodo))
        ok = datos->Polilinea(clave, 1, nodo, nodo, linea);
    // Without a network, or for a road the network does not hold (a footway has no node), the road
    // line is looked for inside the municipality's rectangle.
    if (!ok) {
        const TRectCoordF r = RectArea(k);
        TPuntoCoord a, b;
        a.De_Floats(r.x1, r.y1);
        b.De_Floats(r.x2, r.y2);
        linea.clear();
        ok = datos->Polilinea(clave, 2, a, b, linea);
    }
    if (!ok || linea.empty()) return false;
    double total = 0;
    for (size_t i = 1; i < linea.size(); ++i)
        total += linea[i - 1].Distancia(linea[i], 2);
    // The distance still to walk along the line. With stretches of 30 and 50 and fraction 0.5 it
    // is 40: the first stretch leaves 10, and the point lies 10 / 50 = 0.2 along the second.
    double falta = total * std::clamp(double(fraccion), 0.0, 1.0);
    for (size_t i = 1; i < linea.size(); ++i) {
        const double d = linea[i - 1].Distancia(linea[i], 2);
        // Repeated points give a stretch of length 0, which is passed over to avoid dividing by
        // zero.
        if (d >= falta && d > 0) {
            const double t = falta / d;
            p.lon = int32_t(double(linea[i - 1].lon) + t * double(linea[i].lon - linea[i - 1].lon));
            p.lat = int32_t(double(linea[i - 1].lat) + t * double(linea[i].lat - linea[i - 1].lat));
            return true;
        }
        falta -= d;
    }
    // Reached by a line of a single point or of no length, or when rounding leaves a small
    // remainder after the last stretch; the line's end is then the answer.
    p = linea.back();
    return true;
}

int TIndiceGeoCodesMPVF::Busca_Cruces(const uint8_t* rec, TGeoCode& q, VectorP<TGeoCode>& r, int n) {
    // The walk below reads segments in the 16-byte form, which exists from version 4.
    if (version < 4) return 0;
    const DString Y = q.cruce;
    Vacia(r);
    // A crossing search has two steps. "*" collects all crossings of the street into cruces, and a
    // later call with another text filters that kept list without looking at its own street
    // record, so "*" has to come first for each new street.
    if (Y == "*") {
        // The old list is dropped before the road data is checked, so if the networks are not
        // available the crossings of an earlier street do not remain.
        cruces = std::make_unique<VectorP<TGeoCode>>(50, 50, true);
        TRecogeRedes recoge = RecogeRedes();
        if (recoge == nullptr || datos == nullptr || !recoge(mapa)) return 0;
        std::vector<int32_t> nodos;
        const int ns = LoadLE16(rec + 2);
        const int tr = LoadLE16(rec);
        // Each segment gives the node stored after its road key. The street's far end is in no
        // segment, so it is asked of the road data through the last segment's key.
        for (int s = 0; s < ns && kCabezaCalleAddressSearch + (s + 1) * kSegmentoNuevoAddressSearch <= tr; ++s)
            nodos.push_back(int32_t(LoadLE32(rec + kCabezaCalleAddressSearch + s * kSegmentoNuevoAddressSearch + 4)));
        int32_t fin = 0;
        if (ns > 0 && kCabezaCalleAddressSearch + ns * kSegmentoNuevoAddressSearch <= tr &&
            datos->NodoFinal(
                int32_t(LoadLE32(rec + kCabezaCalleAddressSearch + (ns - 1) * kSegmentoNuevoAddressSearch)), fin))
            nodos.push_back(fin);
        for (int32_t nodo : nodos) {
            std::vector<DString> nombres;
            TPuntoCoord p;
            if (!datos->NombresEnNodo(nodo, nombres)) continue;
            datos->PosicionNodo(nodo, p);
            for (const DString& nombre : nombres) {
                // The street itself is among the names at its own nodes and is left out. A road
                // that meets it at several nodes is kept once, at the first of them.
                if (nombre.IsEmpty() || nombre == q.calle) continue;
                bool ya = false;
                for (int i = 0; i < cruces->Count() && !ya; ++i)
                    ya = (*cruces)[i]->calle == nombre;
                if (ya) continue;
                auto g = std::make_unique<TGeoCode>();
                g->pais = q.pais;
                g->ciudad = q.ciudad;
                g->pais.SetCodepage(codepage);
                g->ciudad.SetCodepage(codepage);
                // The crossing road takes the street field and the searched street goes to cruce,
                // so filtering by typed text compares the other road's name.
                g->calle = nombre;
                g->cruce = q.calle;
                g->coord = p;
                cruces->Inserta(g.release());
            }
        }
    }
    if (!cruces) return 0;
    int cuenta = 0, listados = 0;
    for (int i = 0; i < cruces->Count(); ++i) {
        TGeoCode* c = (*cruces)[i];
        c->calle.SetCodepage(codepage);
        DString U = c->calle;
        U.A_Mayusculas();
        U.SimplificaAcentosEnyesEtc();
        int desde = 0;
        for (int paso = 0; paso <= U.strlen(); ++paso) {
            const int e = Y.IsEmpty() ? -1 : U.strstrpos(Y.c_str(), desde);
            if (e >= 0 || Y == "*" || Y == " ") {
                // r receives copies because cruces keeps its own entries for the next filter.
                // Listing stops at n while the count goes on, so the caller can tell that there
                // are more.
                if (listados < n) r.Inserta(new TGeoCode(*c));
                ++listados;
                ++cuenta;
            }
            if (e < 0) break;
            desde = e + std::max(1, Y.strlen());
        }
    }
    return cuenta;
}

int TIndiceGeoCodesMPVF::Busca_POIs(TGeoCode& q, VectorP<TGeoCode>& r, int n, DString& siguientes, int flags,
                                    const TPuntoCoord& referencia) {
    const DString N = Normaliza(q.lugar, codepage);
    char prefijo[16] = "????";
    if (q.categoria >= 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", unsigned(q.categoria));
        if (std::strlen(hex) == 4) {
            std::memcpy(prefijo, hex, 5);
            if (prefijo[2] == '0' && prefijo[3] == '0') prefijo[2] = prefijo[3] = '?';
        }
    }
    if (pos_pois < 0) return -1;
    TCierreAddressSearch cierre(bloqueo_);
    TFicheroZVK& f = fichero_;
    const int64_t vuelta = f.PosActual64();
    int32_t pos_arbol = 0;
    uint8_t cabeza[4];
    TCodigoPuntosPOI codigo;
    // Failed exits go through here so that the shared file's position is restored; the lock is
    // released on return.
    auto fuera = [&](int v) {
        SituaFicheroIndice(f, vuelta);
        return v;
    };
    uint8_t b12[12];
    // The section starts with the tree's position (4 bytes), four single bytes for flags and point
    // coding, and the two base coordinates (8 bytes). The single bytes go to cabeza, so b12 holds
    // the three integers side by side.
    if (!SituaFicheroIndice(f, pos_pois) || !f.LeeBytes(b12, 4) || !f.LeeBytes(cabeza, 4) || !f.LeeBytes(b12 + 4, 8))
        return fuera(-1);
    pos_arbol = int32_t(LoadLE32(b12));
    flags_pois = cabeza[0];
    codigo.bits_x = cabeza[1];
    codigo.bits_y = cabeza[2];
    codigo.desplazamiento = cabeza[3];
    codigo.base_lon = int32_t(LoadLE32(b12 + 4));
    codigo.base_lat = int32_t(LoadLE32(b12 + 8));
    // The tree starting right after this header means that there are no POI records in between,
    // which is answered like a map without POIs.
    if (f.PosActual64() == pos_arbol) return fuera(-1);
    const bool con_categoria = flags_pois & 1;
    DString patron;
    // Only when bit 0 of the flags is set do the keys begin with the four category characters;
    // otherwise the pattern is the name alone and the category does not filter.
    if (con_categoria) patron << prefijo;
    patron << N;
    TBusquedaArbol b(f, kTipoPOI, n, codepage);
    b.cache = &bloques_arbol;
    if (!SituaFicheroIndice(f, pos_arbol)) return fuera(-1);
    arbol_pois.Busca_Prefijo(patron.c_str(), b, version >= 7);
    // Keeps r in order of distance, nearest first; an entry goes before those at the same
    // distance.
    auto inserta = [&](TGeoCode* g) {
        int i = 0;
        while (i < r.Count() && r[i]->distancia < g->distancia)
            ++i;
        r.Inserta(g, i);
    };
    bool por_puntos = false, desborde = false;
    auto resultado = [&](const TRegistroPOI& reg, int categoria, const TPuntoCoord& p) {
        auto g = std::make_unique<TGeoCode>();
        g->coord = p;
        g->puntos = reg.num_puntos;
        g->lugar = reg.nombre;
        g->lugar.SetCodepage(codepage);
        g->categoria = categoria;
        g->fuente = nombre_fichero;
        g->distancia = referencia.Distancia(p, 2);
        return g;
    };
    for (const TstItem& e : b.exactas) {
        int categoria = -1;
        if (con_categoria && e.clave.strlen() >= 4) categoria = DString(e.clave.Mid(0, 4)).ahextoi();
        for (int32_t pos : e.items) {
            TRegistroPOI reg;
            if (!SituaFicheroIndice(f, pos) || !Lee_Registro(reg, f, codigo, false) || reg.puntos.empty()) continue;
            // Without a point count in the query each POI gives one result, at its first point.
            // One with several points has its distance set to -1 only after it is inserted, so its
            // place in the list comes from the real distance.
            if (q.puntos < 1) {
                auto g = resultado(reg, categoria, reg.puntos[0]);
                TGeoCode* h = g.release();
                inserta(h);
                if (reg.num_puntos > 1) h->distancia = -1.0;
                continue;
            }
            // The query asks for the points of one POI: its point count picks the record among
            // those of the same name, while 1 fits any of them and searches around the query's own
            // coordinate instead of the reference.
            if (!(reg.num_puntos == q.puntos || q.puntos == 1) || Normaliza(reg.nombre, codepage) != N) continue;
            por_puntos = true;
            const TPuntoCoord ref = q.puntos == 1 ? q.coord : referencia;
            // The record was first read with false, enough for its name and count; it is read
            // again with true before all of its points are walked.
            if (!Lee_Registro(reg, f, codigo, true)) continue;
            TRectCoord zona;
            zona.Incrementa(ref);
            zona.Incrementa_Margen(kMargenPOIs);
            VectorS<TGeoCode> cerca(10, 10);
            for (const TPuntoCoord& p : reg.puntos)
                if (zona.Contiene(p) || cerca.Count() < 2 * n) {
                    auto g = resultado(reg, categoria, p);
                    g->puntos = 1;
                    g->distancia = ref.Distancia(p, 2);
                    cerca.Inserta(g.get());
                }
            Ordena_Por_Distancia(cerca);
            for (int i = 0; i < cerca.Count() && i < 2 * n; ++i) {
                auto* g = new TGeoCode(*cerca[i]);
                // The nearest points were chosen around the query's coordinate, but the distance
                // shown, and the order in r, are from the reference point.
                if (q.puntos == 1) g->distancia = referencia.Distancia(g->coord, 2);
                inserta(g);
            }
        }
    }
    // Longer names are added only when no POI was expanded into its points, there is room left and
    // the tree did not fill its limit.
    if (!por_puntos && r.Count() < n && int(b.prefijos.size()) < n)
        for (const TstItem& e : b.prefijos) {
            int categoria = -1;
            if (con_categoria && e.clave.strlen() >= 4) categoria = DString(e.clave.Mid(0, 4)).ahextoi();
            size_t usados = 0;
            for (int32_t pos : e.items) {
                if (r.Count() >= n) break;
                ++usados;
                TRegistroPOI reg;
                if (!SituaFicheroIndice(f, pos) || !Lee_Registro(reg, f, codigo, false) || reg.puntos.empty()) continue;
                auto g = resultado(reg, categoria, reg.puntos[0]);
                TGeoCode* h = g.release();
                inserta(h);
                if (reg.num_puntos > 1) h->distancia = -1.0;
            }
            // Entries left unread because the list was full count as overflow, which brings the
            // "..." entry below.
            if (usados < e.items.size()) desborde = true;
        }
    if ((desborde || r.Count() >= (por_puntos ? 2 * n : n) || int(b.prefijos.size()) >= n) && !N.IsEmpty() &&
        (flags == 0 || r.Count() > 0)) {
        auto g = std::make_unique<TGeoCode>();
        g->lugar = kMas;
        g->lugar.SetCodepage(codepage);
        r.Inserta(g.release());
    }
    SituaFicheroIndice(f, vuelta);
    siguientes = b.Siguientes();
    siguientes.ExpandeEnyesStrassenEtc();
    // This is the tree's count of matches, which can exceed the results listed.
    return int(b.total);
}

bool TIndiceGeoCodesMPVF::Direccion_En(const TPuntoCoord& punto, int32_t clave, double fraccion, TGeoCode& g) {
    TCierreAddressSearch cierre(&seccion);
    Carga_Areas();
    int visto = -1;
    bool hallado = false;
    // Rectangles of neighbouring municipalities overlap, so each one that contains the point is
    // tried until the road object turns up in its street blocks. The area of a record is not
    // compared, as the road key decides.
    for (int k = Zona_Siguiente(-1, punto, kNivelMunicipio, kNivelMunicipio); k >= 0 && !hallado;
         k = Zona_Siguiente(k, punto, kNivelMunicipio, kNivelMunicipio)) {
        visto = k;
        for (int m = 0; m < num_bloques && !hallado; ++m) {
            if (ClaveBloque(m) > k || (m + 1 < num_bloques && ClaveBloque(m + 1) < k)) continue;
            int64_t tam = 0;
            const uint8_t* datos_bloque = Carga_Bloque(m, k, &tam);
            if (datos_bloque == nullptr) continue;
            int64_t o = 0;
            for (int i = 0; i < CuentaBloque(m) && !hallado; ++i) {
                if (o + kCabezaCalleAddressSearch > tam) break;
                const uint8_t* rec = datos_bloque + o;
                const int tr = LoadLE16(rec);
                if (tr < kCabezaCalleAddressSearch || o + tr > tam) break;
                o += tr;
                // The first side of the first segment of that road object.
                RecorreLados(rec, tr, version, [&](const TLadoCalle& l) {
                    if (l.clave != clave || l.lado != 0) return true;
                    const double f = std::clamp(fraccion, 0.0, 1.0);
                    // The number is interpolated between the side's ends and then moved to its
                    // parity. From 1 to 21 at 0.25 it is 0.75 + 5.25 = 6, which becomes 5; from 20
                    // down to 10 it is 17.5, cut to 17, which becomes 18.
                    g.numero = int32_t((1.0 - f) * l.primero + f * l.ultimo);
                    // A side of the newer form holds its first number's parity: a number of the other one (a
                    // last number only bounds the side) moves to its neighbour toward the first.
                    if (l.numerado && l.paso == 2 && (g.numero & 1) != (l.primero & 1))
                        g.numero += g.numero < l.primero ? 1 : -1;
                    hallado = true;
                    return false;
                });
            }
        }
    }
    // The last municipality tried gives the city, path, postcode and country even when no house
    // number was found, so g can be partly filled although the answer is false.
    if (visto >= 0) {
        g.ciudad = NombreArea(visto);
        g.ruta_zonas = RutaArea(visto);
        Carga_Postales();
        g.codigo_postal = TextoPostal(PostalArea(visto));
        g.pais = SuperiorArea(visto);
    }
    // The cached run is dropped here, unlike in a street search, which leaves it loaded for the
    // next letter typed.
    Libera_Bloques();
    return hallado;
}

bool TIndiceGeoCodesMPVF::Zona_En(const TPuntoCoord& punto, TGeoCode& g) {
    TCierreAddressSearch cierre(&seccion);
    Carga_Areas();
    int mejor = Zona_Siguiente(-1, punto, 1, kNivelMunicipio);
    if (mejor < 0) return false;
    int ultimo = mejor;
    // Keeps the deepest area containing the point and stops at a municipality. The walk goes on
    // from the last area seen, not from the best one, so no area is visited twice; among areas of
    // the same level the first stays.
    while (NivelArea(mejor) < kNivelMunicipio) {
        const int s = Zona_Siguiente(ultimo, punto, 1, kNivelMunicipio);
        if (s < 0) break;
        ultimo = s;
        if (NivelArea(s) > NivelArea(mejor)) mejor = s;
    }
    // Without a municipality the area's own name closes the path, giving for example "France >
    // Bretagne", and the city is left as it was. This path is appended to the text already in g,
    // whereas a municipality's path replaces it.
    if (NivelArea(mejor) != kNivelMunicipio) {
        DString ruta = RutaArea(mejor);
        if (!ruta.IsEmpty()) ruta << " > ";
        ruta << NombreArea(mejor);
        g.ruta_zonas << ruta;
    } else {
        g.ciudad = NombreArea(mejor);
        g.ruta_zonas = RutaArea(mejor);
        Carga_Postales();
        g.codigo_postal = TextoPostal(PostalArea(mejor));
    }
    for (DString* t : {&g.ciudad, &g.ruta_zonas, &g.codigo_postal})
        t->SetCodepage(codepage);
    return true;
}
