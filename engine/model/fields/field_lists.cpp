// Field lists: entries, their text form in both directions and the fixed lists of the engine.
//
// Text form: items separated by ",", each "field", "field:option" or, for a registered field,
// "field:option:key:name:magnitude:object type" with every ":" inside key and name written ";". A text
// of two or more groups "label:items;label:items" gives each group's entries its group index. Because a
// registered key written with ";" would otherwise split the text into groups, a text is read as groups
// only when no ";"-part starts like a field number; lists written here (which start with a field) thus
// always read back whole.
#include "model/fields/field_lists.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_language.h"
#include "model/fields/field_ids.h"
#include "settings/config.h"

namespace {

// The parts are views into texto, so the text has to outlive them. With vacias true, "a,,b" gives
// three parts and even an empty text gives one, which is why LeeItems can read partes[0]
// unchecked; with vacias false, "a,,b" gives two.
std::vector<std::string_view> Separa(std::string_view texto, char separador, bool vacias) {
    std::vector<std::string_view> partes;
    size_t desde = 0;
    for (;;) {
        const size_t p = texto.find(separador, desde);
        const std::string_view parte =
            texto.substr(desde, p == std::string_view::npos ? std::string_view::npos : p - desde);
        if (vacias || !parte.empty()) partes.push_back(parte);
        if (p == std::string_view::npos) break;
        // After a trailing separator desde equals the text's length; substr still accepts that and
        // yields one last empty part.
        desde = p + 1;
    }
    return partes;
}

// The decimal number a text starts with (0 when it starts otherwise), false when it does not fit in 32 bits.
bool NumeroInicial(std::string_view texto, int32_t& numero) {
    // strtoll needs a terminated string and a view has no terminator, hence the copy.
    const std::string s(texto.substr(0, 24));
    char* fin = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &fin, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    numero = int32_t(v);
    return true;
}

// Unlike NumeroInicial this never rejects: "99999999999" becomes 2147483647 and text without a
// number becomes 0. Where the value does not even fit 64 bits, strtoll returns its own limit,
// which the clamp then narrows.
int32_t NumeroAcotado(std::string_view texto) {
    const std::string s(texto.substr(0, 24));
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Undoes the replacement that operator>> makes in keys and names, so that their colons do not
// count as part separators.
DString ConDosPuntos(std::string_view texto) {
    std::string s(texto);
    std::replace(s.begin(), s.end(), ';', ':');
    return DString(s.c_str());
}

bool EmpiezaComoNumero(std::string_view s) {
    return !s.empty() && ((s[0] >= '0' && s[0] <= '9') || s[0] == '-' || s[0] == '+');
}

// Appends to campos without emptying it. An item needs six parts to count as a registered field;
// with fewer, whatever follows the option is ignored. For example "21:3" adds field 21 with option
// 3, and "21" adds it with option -1.
void LeeItems(TCampos& campos, std::string_view items, int grupo) {
    for (std::string_view item : Separa(items, ',', false)) {
        const std::vector<std::string_view> partes = Separa(item, ':', true);
        int32_t campo = 0;
        int32_t opcion = -1;
        if (!NumeroInicial(partes[0], campo)) continue;
        if (partes.size() >= 2) opcion = NumeroAcotado(partes[1]);
        if (partes.size() >= 6) {
            const DString clave = ConDosPuntos(partes[2]);
            const DString nombre = ConDosPuntos(partes[3]);
            // The number written in the text is replaced by the one RegistraCampo returns, so for
            // a registered field the key, not the stored number, decides which field is added.
            campo = RegistraCampo(clave.c_str(), nombre.c_str(), TEnumTipoMagnitudes(NumeroAcotado(partes[4])),
                                  NumeroAcotado(partes[5]), -1, 1);
        }
        // Covers both a negative number in the text and a negative result from RegistraCampo.
        if (campo < 0) continue;
        TDatosCampo& d = campos.Anyade(TEnumCampo(campo));
        d.opcion = opcion;
        d.grupo = grupo;
    }
}

// Removes every top-level entry of the field.
void EliminaTodos(TCampos& campos, int campo) {
    // Going backwards keeps the positions still to be visited unchanged after each removal.
    for (int i = campos.Count() - 1; i >= 0; --i)
        if (campos.Dato(i).campo == campo) campos.Elimina_Posicion(i);
}

} // namespace

// ---- TDatosCampo -----------------------------------------------------------------------------------

TDatosCampo::TDatosCampo(const TDatosCampo& otro) {
    *this = otro;
}

TDatosCampo::~TDatosCampo() {
    delete sub_;
}

// Makes a deep copy: the sublist is copied through TCampos::operator=, which copies each entry
// with the copy constructor and so comes back here for the next level down.
TDatosCampo& TDatosCampo::operator=(const TDatosCampo& otro) {
    // Without this check BorraSubCampos would delete the very sublist that is about to be copied.
    if (this == &otro) return *this;
    campo = otro.campo;
    reservado1 = otro.reservado1;
    reservado2 = otro.reservado2;
    opcion = otro.opcion;
    grupo = otro.grupo;
    titulo = otro.titulo;
    texto1 = otro.texto1;
    ordenable = otro.ordenable;
    editable = otro.editable;
    mostrar = otro.mostrar;
    // Deletes whatever sub_ points to, so the copy constructor, which works through this operator,
    // depends on sub_ already being null.
    BorraSubCampos();
    if (otro.sub_) {
        sub_ = new TCampos;
        *sub_ = *otro.sub_;
    }
    return *this;
}

// Creates the sublist on first use, so even a mere read leaves an empty list behind; SubCampos()
// is the way to look without creating one.
TCampos& TDatosCampo::GetCampos() {
    if (!sub_) sub_ = new TCampos;
    return *sub_;
}

void TDatosCampo::Anyade(TEnumCampo c) {
    GetCampos().Anyade(c);
}

// Setting the pointer to null lets GetCampos build a new list later and keeps the destructor from
// deleting the old one twice.
void TDatosCampo::BorraSubCampos() {
    delete sub_;
    sub_ = nullptr;
}

// Empty groups are dropped here just as in operator<<, so the group index stored in an entry picks
// the matching label. With "A:21;B:41", group 1 gives "B". An index out of range, including the -1
// of ungrouped entries, leaves texto as it was; a group without a colon makes it empty.
void TDatosCampo::GetDescripcionGrupo(int grupo, DString& texto) {
    const DString lista = Config().Fields_List_MovingMap.d_str();
    const std::string s(lista.c_str());
    const std::vector<std::string_view> partes = Separa(s, ';', false);
    if (grupo < 0 || size_t(grupo) >= partes.size()) return;
    const std::string_view parte = partes[size_t(grupo)];
    const size_t dos_puntos = parte.find(':');
    texto = dos_puntos == std::string_view::npos ? "" : std::string(parte.substr(0, dos_puntos)).c_str();
    IdiomaGPS().Sustituye_Id_Idioma(texto);
}

// ---- TCampos ---------------------------------------------------------------------------------------

TCampos& TCampos::operator=(const TCampos& otro) {
    // Assigning a list to itself would otherwise empty the source before it is copied.
    if (this == &otro) return *this;
    Vacia();
    for (int i = 0; i < otro.Count(); ++i)
        Inserta(new TDatosCampo(otro.Dato(i)));
    return *this;
}

// A position that is negative or not below Count() appends. Duplicates are not checked. The
// returned reference is to the new entry itself, so callers can go on filling it in, as LeeItems
// does.
TDatosCampo& TCampos::Anyade(TEnumCampo campo, const char* titulo, int posicion) {
    auto* d = new TDatosCampo(campo);
    if (titulo) d->titulo = titulo;
    if (posicion < 0 || posicion >= Count())
        Inserta(d);
    else
        Inserta(d, posicion);
    return *d;
}

int TCampos::Busca(TEnumCampo campo) const {
    for (int i = 0; i < Count(); ++i)
        if (Dato(i).campo == campo) return i;
    return -1;
}

// Null means either that the field is not in the top level or that its entry has no sublist.
TCampos* TCampos::BuscaSubM(TEnumCampo campo) const {
    const int i = Busca(campo);
    return i < 0 ? nullptr : Dato(i).SubCampos();
}

// Searches depth first: the sublist of an earlier entry is searched before later top-level
// entries, so the result can differ from the entry Busca finds.
TDatosCampo* TCampos::BuscaDatoCampo(TEnumCampo campo) const {
    for (int i = 0; i < Count(); ++i) {
        TDatosCampo& d = Dato(i);
        if (d.campo == campo) return &d;
        if (d.SubCampos())
            if (TDatosCampo* s = d.SubCampos()->BuscaDatoCampo(campo)) return s;
    }
    return nullptr;
}

// Removes only the first top-level match; EliminaTodos takes out repeated ones.
void TCampos::Elimina(TEnumCampo campo) {
    const int i = Busca(campo);
    if (i >= 0) Elimina_Posicion(i);
}

// The base class is named explicitly because Elimina in this class takes a field, not a position.
void TCampos::Elimina_Posicion(int posicion) {
    if (posicion >= 0 && posicion < Count()) VectorP<TDatosCampo>::Elimina(posicion);
}

void TCampos::Swap(int a, int b) {
    if (a != b) SwapItems(a, b);
}

// Sorts the range by group and then by field name, comparing bytes, so capitals come before small
// ASCII letters. A negative limit stands for that end of the list; on an empty list ultimo becomes
// -1 and nothing happens.
void TCampos::ReordenaAlpha(int primero, int ultimo, bool /*bandera*/) {
    if (primero < 0) primero = 0;
    if (ultimo < 0 || ultimo >= Count()) ultimo = Count() - 1;
    if (primero >= ultimo) return;
    struct TClave {
        int32_t grupo;
        std::string nombre;
        TDatosCampo* dato;
    };
    std::vector<TClave> claves;
    for (int i = primero; i <= ultimo; ++i) {
        DString nombre;
        Nombre_Campo(Dato(i).campo, nombre, 0);
        claves.push_back({Dato(i).grupo, nombre.c_str(), &Dato(i)});
    }
    std::stable_sort(claves.begin(), claves.end(), [](const TClave& a, const TClave& b) {
        if (a.grupo != b.grupo) return a.grupo < b.grupo;
        return a.nombre < b.nombre;
    });
    // The entries are taken out rather than deleted, since claves still points to them. For the
    // range 2 to 4, positions 4, 3 and 2 are emptied in that order, and the sorted entries then go
    // back in at 2, 3 and 4.
    for (int i = ultimo; i >= primero; --i)
        Extrae(i);
    for (size_t k = 0; k < claves.size(); ++k)
        Inserta(claves[k].dato, primero + int(k));
}

// Moves the entries of each sublist to just behind their parent: three children of entry 2 land at
// 3, 4 and 5. Walking backwards means the moved entries are not visited, so only one level is
// flattened and their own sublists stay.
void TCampos::Cancela_Forma_Arbol() {
    for (int i = Count() - 1; i >= 0; --i) {
        TCampos* sub = Dato(i).SubCampos();
        if (!sub) continue;
        const int n = sub->Count();
        for (int k = 0; k < n; ++k) {
            TDatosCampo* d = (*sub)[0];
            sub->Extrae(0);
            Inserta(d, i + 1 + k);
        }
    }
}

// Adds to the entries already present. "A:21,22;B:41:2" gives fields 21 and 22 group 0, and field
// 41 group 1 with option 2.
TCampos& TCampos::operator<<(const char* texto) {
    if (!texto) return *this;
    const std::string s(texto);
    const std::vector<std::string_view> partes = Separa(s, ';', false);
    bool agrupado = partes.size() >= 2;
    for (std::string_view p : partes)
        if (EmpiezaComoNumero(p)) agrupado = false;
    if (!agrupado) {
        LeeItems(*this, s, -1);
        return *this;
    }
    // g also counts groups that are skipped below, which keeps it in step with
    // GetDescripcionGrupo.
    for (size_t g = 0; g < partes.size(); ++g) {
        const std::string_view p = partes[g];
        // The shortest useful group, such as "A:5", has three characters.
        if (p.size() < 3 || p.find(':') == std::string_view::npos) continue;
        LeeItems(*this, p.substr(p.find(':') + 1), int(g));
    }
    return *this;
}

// Appends to texto without clearing it. Titles, groups and sublists are not written. The comma
// after the last item does no harm, as LeeItems drops empty items.
const TCampos& TCampos::operator>>(DString& texto) const {
    for (int i = 0; i < Count(); ++i) {
        const TDatosCampo& d = Dato(i);
        texto << int(d.campo);
        // A registered field writes its option even when it is -1, because the key has to be the
        // third part.
        if (d.opcion > 0 || d.campo >= kPrimerCampoRegistrado) texto << ":" << int(d.opcion);
        if (const char* clave = Nombre_Campo_Registrado(d.campo)) {
            DString k(clave), nombre;
            Texto_Campo_Registrado(d.campo, nombre);
            int tipo = -1;
            Tipo_Campo_Registrado(d.campo, tipo);
            k.Sustituye(':', ';');
            nombre.Sustituye(':', ';');
            texto << ":" << k << ":" << nombre << ":" << int(Magnitud_Campo(d.campo)) << ":" << tipo;
        }
        texto << ",";
    }
    return *this;
}

// flags matters only when no list is configured: bit 1 adds the first half, bit 2 the second half,
// the POI type fields and the registered fields. The removals and the sort at the end apply to a
// configured list too.
void TCampos::Set_Campos_Disponibles_MovingMap(int flags) {
    constexpr int kTipoMovilMovingMap = 12;
    Vacia();
    const DString ajuste = Config().Fields_List_MovingMap.d_str();
    if (!ajuste.IsEmpty()) {
        *this << ajuste.c_str();
        Campos_Registrados_Por_Tipo(*this, kTipoMovilMovingMap);
    } else {
        static const int kMitad1[] = {21, 41, 337, 338, 47,  300, 301, 304, 305, 64,
                                      65, 59, 86,  549, 366, 313, 66,  339, 373, 395};
        static const int kMitad2[] = {
            302, 303, 307,  306,  22,   152,  350,  72,   321,  80,   19,   62,   74,  308, 317, 334, 89,
            90,  363, 91,   92,   17,   39,   25,   46,   95,   96,   309,  310,  311, 314, 372, 318, 319,
            601, 607, 608,  609,  602,  605,  606,  57,   37,   58,   1502, 1503, 61,  335, 63,  68,  69,
            75,  76,  88,   312,  315,  316,  70,   79,   71,   346,  124,  186,  83,  85,  99,  98,  73,
            81,  82,  2207, 2609, 2601, 2602, 2603, 2604, 2605, 2606, 2607, 2608, 611, 610, 824, 853, 867,
            838, 612, 330,  2103, 347,  348,  364,  340,  341,  342,  344,  133,  352, 351};
        if (flags & 1)
            for (int c : kMitad1)
                Anyade(TEnumCampo(c));
        if (flags & 2) {
            for (int c : kMitad2)
                Anyade(TEnumCampo(c));
            const DString tipos = Config().DistToNext_Poi_Types.d_str();
            // Only the number of configured types counts, up to five: "3,8,9" adds three
            // consecutive fields starting at CAMPO_PRIMER_TIPO_POI.
            const size_t n = std::min<size_t>(Separa(tipos.c_str(), ',', false).size(), 5);
            for (size_t k = 0; k < n; ++k)
                Anyade(TEnumCampo(CAMPO_PRIMER_TIPO_POI + int(k)));
            Campos_Registrados_Por_Tipo(*this, kTipoMovilMovingMap);
        }
    }
    if (!Config().IsANTPlus)
        for (int c : {CAMPO_PULSO, CAMPO_CADENCIA, CAMPO_VELOCIDAD_SENSOR, CAMPO_SENSOR_PORCENTAJE,
                      CAMPO_SENSOR_PORCENTAJE2, CAMPO_SENSOR_CUENTA2, CAMPO_SENSOR_CUENTA})
            EliminaTodos(*this, c);
    // Has to follow the filling: field 74, for one, is in kMitad2 and is taken out again here.
    for (int c : {522, 523, 524, 525, 526, 56, 74, 44, 93})
        EliminaTodos(*this, c);
    ReordenaAlpha(-1, -1, false);
}

// The list is not sorted afterwards, so the order of these calls is the order of the entries.
void TCampos::Set_Campos_Status() {
    Vacia();
    Anyade(CAMPO_ESTADO_CONTROL);
    if (!Config().UIPageMenuHideExitButton) Anyade(CAMPO_ESTADO_APAGAR);
    Anyade(CAMPO_ESTADO_VOLUMEN);
    if (Config().BatteryType.GetValor() == 0) Anyade(CAMPO_BATERIA);
    Anyade(CAMPO_CALIDAD_SENAL);
    if (Config().UIBrightness.GetValor() == 0) Anyade(CAMPO_ESTADO_BRILLO);
    if (Config().IsANTPlus) Anyade(CAMPO_ANT);
    Anyade(CAMPO_ESTADO_AMIGOS);
    Anyade(CAMPO_ESTADO_PERFIL);
}

// Does not empty the list first, unlike the two functions above, so existing entries stay in
// front.
void TCampos::Set_Campos_Disponibles_Colorv() {
    constexpr int kTipoPuntoTrack = 33;
    for (int c : {6, 3, 10, 4, 12, 36, 8, 9, 74, 27, 31, 32, 33, 60, 38, 35, 2, 13, 43, 44, 376, 377, 378})
        Anyade(TEnumCampo(c));
    Campos_Registrados_Por_Tipo(*this, kTipoPuntoTrack);
}
