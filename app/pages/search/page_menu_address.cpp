// The address search page (see page_menu_address.h).
#include "app/pages/search/page_menu_address.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/search/page_choose_country.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "base/buffered_file.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

// Finds an address in steps: the city, then the street, then a house number or a crossing. Keys
// from the screen and the keyboard meet in Teclea, which searches the index with the text as it
// would become and lets it change only when something matches. The places found are owned by
// results, and the list rows merely point at them. Elige copies a chosen row into address and
// moves to the next step through PasaA, whose command makes RefrescaTipo set up the page. Acepta
// ends the search by mode, and Cancela goes back a step or closes.
constexpr char kPaginaPageMenuAddress[] = "pageMenuAddress";
constexpr char kMas[] = "...";
constexpr char kBorra[] = "<";
constexpr int kTeclaEnterPageMenuAddress = 0x0D;
constexpr int kTeclaEscape = 0x1B;
constexpr int kTeclaBorrarPageMenuAddress = 0x08;
// The address index's search flag that answers a house number the street lacks with its numbers next to
// it (kBuscaNumerosCercanos of the engine's address index).
constexpr int kNumerosCercanos = 4;
// "The place could not be found on the maps".
constexpr char kTextoNoHallado[] = "{R172}";

// A result named "..." stands for no place of its own: Elige and Acepta refuse it.
bool EsMas(const DString& t) {
    return t == kMas;
}

// Null gives an empty text. The code page is set before the bytes are assigned.
DString Utf8MenuAddress(const char* s) {
    DString d;
    d.SetCodepage(TFicheroZVK::kCpUtf8);
    d = s ? s : "";
    return d;
}

DString MayusculasMenuAddress(const DString& t) {
    DString d(t);
    d.A_Mayusculas(true);
    return d;
}

// The text without its last character (a whole UTF-8 sequence).
DString SinUltimo(const DString& t) {
    std::string s = t.c_str() ? t.c_str() : "";
    if (s.empty()) return Utf8MenuAddress("");
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of the last character. "AÑ"
    // is 41 C3 91: n starts at 2, moves to 1 at C3, and the first byte, "A", is kept.
    size_t n = s.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return Utf8MenuAddress(s.substr(0, n).c_str());
}

// The last character of the text (a whole UTF-8 sequence).
DString Ultimo(const DString& t) {
    const std::string s = t.c_str() ? t.c_str() : "";
    const std::string resto = SinUltimo(t).c_str();
    // Whatever SinUltimo cut off: for "AÑ" one byte remains, so the text from byte 1 on, "Ñ", is
    // returned.
    return Utf8MenuAddress(s.substr(resto.size()).c_str());
}

} // namespace

TPageMenuAddress::TPageMenuAddress(TSarvikApp& app, const DString& title, int mode)
    : TPaginaDialogo(kPaginaPageMenuAddress), app(app), title(title), mode(mode) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageMenuAddress::~TPageMenuAddress() = default;

bool TPageMenuAddress::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                            const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A load from a node or a stream goes to the base class alone; the step and the typed texts
    // are not restored in that case.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMenuAddress);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lblSubTitle", lblSubTitle},
        {"btnChooseCountry", btnChooseCountry},
        {"lblStreet", lblStreet},
        {"boxStreet", boxStreet},
        {"txtValue", txtValue},
        {"lblValueDomain", lblValueDomain},
        {"boxChooseIntersection", boxChooseIntersection},
        {"ltbResult", ltbResult},
        {"lblResultCount", lblResultCount},
        {"kbdKeyboardBox", kbdKeyboardBox},
        {"btnOk", btnOk},
        {"boxContainer", boxContainer},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {&btnCancel, "", "cancel", "commonGoBack"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);

    if (btnOk) btnOk->enabled = 0;
    // The page writes the field itself through PonTexto, so a change of its value raises no
    // command.
    if (txtValue) txtValue->onCommandValueChanged = "";
    ServiciosBusqueda().liberaRaster(app);
    if (!title.IsEmpty() && lblTitle) lblTitle->label = title;
    if (kbdKeyboardBox) {
        // Teclea turns the input into capitals, so a shift key has no use here.
        if (kbdKeyboardBox->capitalKey) kbdKeyboardBox->capitalKey->visible = 0;
        const DString teclado = ServiciosBusqueda().tecladoPais(app);
        if (!teclado.IsEmpty()) kbdKeyboardBox->SetLayouts(teclado);
        kbdKeyboardBox->RebuildKeys();
    }
    // Without this capability the country button is hidden and no country is looked up, here or in
    // Teclea.
    if (ServiciosBusqueda().capacidades(app) & kCapacidadPaises) {
        TomaPais();
        if (btnChooseCountry) btnChooseCountry->visible = 1;
    } else {
        Muestra(btnChooseCountry, false);
    }
    // Loaded again (the theme changed, the day turned to night, the screen turned): the search goes on at its
    // step, with the city or street typed so far and the house number kept.
    const int32_t numero = address.numero;
    if (step == kNumero && kbdKeyboardBox) kbdKeyboardBox->ShowNumericKeys();
    // The refresh empties the text field. In the number step the number must be written back
    // before the Teclea call below, which reads address.numero from the field and would otherwise
    // set it to 0.
    PasaA(step);
    if (step == kNumero && numero != 0) {
        DString t;
        t << int(numero);
        PonTexto(t);
    }
    // An empty entry adds no character: it searches again with the text present, which fills the
    // list and the allowed keys.
    Teclea(DString());
    if (step == kCiudad && ltbResult && ltbResult->items.Count() == 0) MuestraRecientes();
    if (txtValue) SetFocus(txtValue, true);
    return loaded;
}

// Drops the elements but keeps step, address, typedCity and typedStreet, from which a later Load
// picks the search up. The rows point into results, so both are emptied here.
void TPageMenuAddress::Unload() {
    results.Vacia();
    if (ltbResult) ltbResult->items.Vacia();
    TPDAUIEngineElementPage::Unload();
    // The pointers are cleared because the elements do not outlive the base Unload; the methods
    // test them for null before use.
    lblTitle = lblSubTitle = btnChooseCountry = lblStreet = boxStreet = lblValueDomain = boxChooseIntersection =
        lblResultCount = btnOk = boxContainer = usercontrolBottomBar = btnCancel = btnScrollUp = btnScrollDown =
            nullptr;
    txtValue = nullptr;
    ltbResult = nullptr;
    kbdKeyboardBox = nullptr;
    ServiciosBusqueda().liberaGeocodes(app);
}

DString TPageMenuAddress::Texto() const {
    return txtValue ? Utf8MenuAddress(txtValue->value.c_str()) : Utf8MenuAddress("");
}

void TPageMenuAddress::PonTexto(const DString& text) {
    if (!txtValue) return;
    txtValue->value = text;
    // The caret goes behind the last byte, not the last character count: "AÑ" gives 3.
    txtValue->caret = text.c_str() ? int(std::strlen(text.c_str())) : 0;
    txtValue->anchor = -1;
    txtValue->RequestRepaint();
}

// Takes the service's current country, or the first one when the index is -1 or out of range. With
// no countries the address keeps the one it has and the result is false.
bool TPageMenuAddress::TomaPais() {
    std::vector<DString> paises;
    int actual = -1;
    ServiciosBusqueda().listaPaises(app, paises, actual);
    if (!paises.empty()) address.pais = paises[size_t(actual >= 0 && actual < int(paises.size()) ? actual : 0)];
    if (btnChooseCountry) btnChooseCountry->label = address.pais;
    return !paises.empty();
}

// An empty set would leave nothing to type, so it is widened to "*", the value used elsewhere to
// lift the restriction.
void TPageMenuAddress::Permite(const DString& keys) {
    if (kbdKeyboardBox) kbdKeyboardBox->SetEnabledKeys(keys.IsEmpty() ? DString("*") : keys);
}

void TPageMenuAddress::TeclaBorrar(bool on) {
    if (kbdKeyboardBox && kbdKeyboardBox->backKey) kbdKeyboardBox->backKey->enabled = on ? 1 : 0;
}

bool TPageMenuAddress::FilaElegida() const {
    return ltbResult && ltbResult->items.Count() > 0 && ltbResult->SelectedItem() != nullptr;
}

// Shows how many of the matches were taken, such as "(20/134)" for 20 places out of 134. With no
// results the label stays as it is, which lets NumeroExiste put its own message there.
void TPageMenuAddress::Cuenta(int matches) {
    if (!lblResultCount || results.Count() == 0) return;
    DString t;
    t << "(" << results.Count() << "/" << matches << ")";
    lblResultCount->label = t;
}

// The rows carry pointers to the places in results, so the two are emptied together.
void TPageMenuAddress::VaciaResultados() {
    results.Vacia();
    VaciaLista();
}

// Empties the rows only and leaves results alone. The index is reset too, so that it does not
// refer to a row that is gone.
void TPageMenuAddress::VaciaLista() {
    if (!ltbResult) return;
    ltbResult->items.Vacia();
    ltbResult->selectedIndex = -1;
}

// Moves the found places into results, replacing the earlier ones, and lists them. results must be
// filled before Cuenta and RellenaLista, which both read it.
void TPageMenuAddress::TomaResultados(VectorP<TGeoCode>& halladas, int matches) {
    VaciaResultados();
    for (int i = 0; i < halladas.Count(); ++i)
        results.Inserta(halladas[i]);
    // Forgets the pointers without deleting the places: results owns them now, and a second
    // deletion by this vector would leave it with dead ones.
    halladas.Vacia(false);
    Cuenta(matches);
    RellenaLista();
}

// Changes the step and has RefrescaTipo set up the page for it. Load and EligeCruce write the text
// or the list after this call and count on the refresh having emptied them by then.
void TPageMenuAddress::PasaA(int32_t nuevo) {
    step = nuevo;
    RaiseCommand("refreshSearchType", 0, 0, false, 0);
}

// Repeats the last keystroke to rebuild the list and the allowed keys for a text: "MAD" puts "MA"
// in the field and types "D". If the search finds nothing, the field stays at the shortened text.
void TPageMenuAddress::RetecleaUltimo(const DString& texto) {
    const DString ultimo = Ultimo(texto);
    PonTexto(MayusculasMenuAddress(SinUltimo(texto)));
    Teclea(ultimo);
}

// Handles one typed character, "<" for a deletion, or an empty entry that searches the present
// text again. In the city, street and crossing steps a character that leads to no match is
// dropped, because the field is written only after a successful search. "_" stands for a space.
void TPageMenuAddress::Teclea(const DString& entrada) {
    if (lblResultCount) lblResultCount->label = "";
    DString input = entrada == "_" ? Utf8MenuAddress(" ") : Utf8MenuAddress(entrada.c_str());
    input = MayusculasMenuAddress(input);
    const bool borra = input == kBorra;
    TGeoCode q;
    VectorP<TGeoCode> halladas(5, 5, true);
    DString next;
    const DString texto = Texto();
    // The text as it would be after the key: "MAD" with "R" searches "MADR", with "<" it searches
    // "MA".
    const DString buscado =
        borra ? SinUltimo(texto)
              : Utf8MenuAddress(
                    (std::string(texto.c_str() ? texto.c_str() : "") + (input.c_str() ? input.c_str() : "")).c_str());
    const DString textoTrasBorrar = borra ? SinUltimo(texto) : texto;
    auto anyade = [&]() {
        DString t = borra ? SinUltimo(texto) : buscado;
        PonTexto(MayusculasMenuAddress(t));
    };
    if (step == kCiudad) {
        // A page opened while the map index was still being made has no country yet: the cities are searched
        // by country, so the list is asked again once there is one.
        if (address.pais.IsEmpty() && !entrada.IsEmpty() && (ServiciosBusqueda().capacidades(app) & kCapacidadPaises))
            TomaPais();
        q.pais = address.pais;
        q.ciudad = buscado;
        q.tipo_geocode = kGeoCodeResultado;
        // The result counts the matches, of which halladas receives at most a limited set, and
        // next receives the keys that may follow.
        const int n = ServiciosBusqueda().geocodeACoords(app, q, halladas, 0, kResultados, next);
        if (n <= 0 || halladas.Count() == 0) {
            // Only a deletion that leaves the field empty acts here; it goes back to the recent
            // cities. Any other entry without a match leaves text, list and keys untouched.
            if (textoTrasBorrar.IsEmpty() && borra) {
                PonTexto(Utf8MenuAddress(""));
                Permite("*");
                if (btnOk) btnOk->enabled = 0;
                TeclaBorrar(false);
                MuestraRecientes();
            }
        } else {
            TomaResultados(halladas, n);
            // False only for a deletion in a field that was already empty, where there is no text
            // to write.
            if (!texto.IsEmpty() || !borra) {
                anyade();
                Permite(next);
            } else {
                Permite("*");
            }
            if (btnOk) btnOk->enabled = FilaElegida() ? 1 : 0;
            TeclaBorrar(!Texto().IsEmpty());
            // An emptied field shows the recent cities instead of the cities just found.
            if (borra && Texto().IsEmpty()) MuestraRecientes();
        }
        // Kept so that RefrescaTipo can type it again when the page comes back to this step.
        typedCity = Texto();
    } else if (step == kCalle) {
        q.pais = address.pais;
        q.ciudad = address.ciudad;
        q.num_ciudad = address.num_ciudad;
        q.distrito = address.distrito;
        q.calle = buscado;
        // Deleting the last character skips the search, so the list is emptied rather than filled
        // with streets for an empty name.
        const int n =
            buscado.IsEmpty() && borra ? 0 : ServiciosBusqueda().geocodeACoords(app, q, halladas, 0, kResultados, next);
        if (n <= 0 || halladas.Count() == 0) {
            VaciaLista();
            if (textoTrasBorrar.IsEmpty() && borra) {
                PonTexto(Utf8MenuAddress(""));
                Permite("*");
                if (btnOk) btnOk->enabled = 1;
            }
        } else {
            TomaResultados(halladas, n);
            if (!texto.IsEmpty() || !borra) {
                anyade();
                Permite(next);
                if (btnOk) btnOk->enabled = FilaElegida() ? 1 : 0;
            } else {
                Permite("*");
                if (btnOk) btnOk->enabled = 1;
            }
        }
        TeclaBorrar(!Texto().IsEmpty());
        typedStreet = Texto();
    } else if (step == kNumero) {
        // The number is not looked up while it is typed; NumeroExiste does that on "ok".
        std::string s = texto.c_str() ? texto.c_str() : "";
        if (borra) {
            // Removing one byte is enough, since this step types digits only.
            if (!s.empty()) s.pop_back();
        } else if (input.strlen() == 1 && input.c_str()[0] >= '0' && input.c_str()[0] <= '9') {
            // A house number fits in 32 bits: longer digit runs are not typed.
            if (s.size() < 9) s += input.c_str();
        }
        PonTexto(Utf8MenuAddress(s.c_str()));
        Permite("*");
        TeclaBorrar(!s.empty());
        if (btnOk) btnOk->enabled = 1;
        // An empty field gives 0, which means no house number.
        address.numero = s.empty() ? 0 : int32_t(std::strtol(s.c_str(), nullptr, 10));
        address.coord = TPuntoCoord(); // the position found for another number does not hold
        VaciaResultados();
    } else if (step == kCruce) {
        q.pais = address.pais;
        q.ciudad = address.ciudad;
        q.num_ciudad = address.num_ciudad;
        q.distrito = address.distrito;
        q.calle = address.calle;
        q.calle_corta = address.calle_corta;
        // An empty crossing goes to the search as one space, while the field itself is still
        // written from the empty text.
        q.cruce = buscado.IsEmpty() ? Utf8MenuAddress(" ") : buscado;
        const int n = ServiciosBusqueda().geocodeACoords(app, q, halladas, 0, kResultados, next);
        // Without a match nothing changes, so the key is dropped and the list stays.
        if (n > 0 && halladas.Count() > 0) {
            TomaResultados(halladas, n);
            anyade();
            Permite(borra && Texto().IsEmpty() ? DString("*") : next);
            if (btnOk) btnOk->enabled = 1;
            TeclaBorrar(!Texto().IsEmpty());
        }
    }
    Relayout();
}

// Lists the cities chosen before, read again from the settings. RellenaLista words the rows by
// step, so step must be kCiudad when this is called.
void TPageMenuAddress::MuestraRecientes() {
    results.Vacia();
    TConfigRecent& recientes = Config().Recent_Cities;
    recientes.ReadRecents();
    for (int i = 0; i < recientes.Numero(); ++i) {
        const DString entrada = recientes.Item(i);
        auto g = std::make_unique<TGeoCode>();
        // An entry that cannot be turned into a place is skipped and freed; for the others results
        // takes ownership.
        if (GeocodeDeEntradaReciente(entrada, *g)) results.Inserta(g.release());
    }
    RellenaLista();
}

// Rebuilds the rows from results. In the city and street steps it also selects the first row and
// copies its place into address, so a call here changes the address and not just the display.
void TPageMenuAddress::RellenaLista() {
    if (!ltbResult) return;
    ltbResult->items.Vacia();
    ltbResult->selectedIndex = -1;
    for (int i = 0; i < results.Count(); ++i) {
        const TGeoCode& g = *results[i];
        DString t;
        const char* imagen = "commonStreet";
        if (step == kCiudad) {
            imagen = "commonCity";
            if (!g.distrito.IsEmpty()) {
                // A district comes first with its city in brackets, as in "Gracia (Barcelona,
                // 08012)"; a city without one reads "Barcelona (08012)".
                t << g.distrito << " (" << g.ciudad;
                if (!g.codigo_postal.IsEmpty()) t << ", " << g.codigo_postal;
                t << ")";
            } else {
                t << g.ciudad;
                if (!g.codigo_postal.IsEmpty()) t << " (" << g.codigo_postal << ")";
            }
        } else if (step == kNumero && g.numero > 0) {
            t << g.calle << " " << int(g.numero); // a number the street has, offered for one it lacks
        } else {
            t = g.calle;
        }
        // The row borrows the pointer. Elige finds its place through it, so results must not be
        // emptied while the row is in use.
        auto* fila = new TPDAUIEngineElementListBox::TListBoxItem(t.c_str(), resources.GetBitmap(imagen), results[i]);
        ltbResult->items.Inserta(fila);
    }
    ltbResult->scrollBar.position = 0;
    // The numbers offered for one the street lacks wait for the user's choice.
    if (step != kCruce && step != kNumero && ltbResult->items.Count() > 0) {
        ltbResult->selectedIndex = 0;
        // In the city step the next keys still search the country the page shows: a recent city of another
        // country (or a city that lies in none) in the first row does not move the search there.
        const DString pais = address.pais;
        // The address follows the first row, so the fields the index filled in, such as
        // num_ciudad, come along.
        address = *results[0];
        if (step == kCiudad && !pais.IsEmpty()) address.pais = pais;
    }
    if (btnOk) btnOk->enabled = FilaElegida() ? 1 : 0;
    ltbResult->RequestRepaint();
}

// Takes the selected row as the answer to the current step. The city and street steps move on; the
// number and crossing steps raise "ok" to finish.
void TPageMenuAddress::Elige() {
    if (!ltbResult) return;
    TPDAUIEngineElementListBox::TListBoxItem* fila = ltbResult->SelectedItem();
    // The pointer is looked up in results before it is read, so a row whose place has been deleted
    // is refused.
    if (!fila || !fila->userData || results.Busca(static_cast<TGeoCode*>(fila->userData)) < 0) return;
    const TGeoCode& r = *static_cast<TGeoCode*>(fila->userData);
    if (step == kCiudad) {
        if (EsMas(r.ciudad)) return;
        // Copied before VaciaResultados, which deletes the place r refers to; r must not be read
        // after that call. The other branches keep the same order.
        address = r;
        if (!address.pais.IsEmpty()) ServiciosBusqueda().reCalculaCoord(app, address);
        Config().Recent_Cities.Nuevo_Archivo(EntradaReciente(address));
        VaciaResultados();
        Permite("*");
        // A recent city may lie in another country, so the default country follows the city
        // chosen.
        ServiciosBusqueda().setDefaultCountry(app, address.pais.c_str());
        PasaA(kCalle);
        if (txtValue) SetFocus(txtValue, true);
    } else if (step == kCalle) {
        if (EsMas(r.ciudad) || EsMas(r.calle)) return;
        address = r;
        VaciaResultados();
        Permite("*");
        // RefrescaTipo leaves the keyboard alone in the number step, so the digits are brought up
        // here; Load does the same.
        if (kbdKeyboardBox) kbdKeyboardBox->ShowNumericKeys();
        PasaA(kNumero);
        if (txtValue) SetFocus(txtValue, true);
    } else if (step == kCruce) {
        if (EsMas(r.ciudad) || EsMas(r.calle)) return;
        address = r;
        RaiseCommand("ok", 0, 0, false, 0);
    } else if (step == kNumero) {
        if (EsMas(r.calle)) return;
        address = r;
        DString t;
        if (r.numero > 0) t << int(r.numero);
        PonTexto(Utf8MenuAddress(t.c_str()));
        // With the list empty, Acepta finds no chosen row and goes on to finish. Otherwise it
        // would raise this command again.
        VaciaResultados();
        RaiseCommand("ok", 0, 0, false, 0);
    }
}

// Tells whether "ok" may go on. That holds outside the number step, with no number typed, with no
// street, or when the position is already known. Otherwise the number must be found on the street;
// if it is not, numbers near it are listed, false is returned and the page stays open.
bool TPageMenuAddress::NumeroExiste() {
    if (step != kNumero || Texto().IsEmpty() || address.calle.IsEmpty() || address.coord.Rellenado()) return true;
    const TServiciosBusqueda& s = ServiciosBusqueda();
    // A typed "0" is not looked up at all and goes straight to the offer. A successful lookup
    // stores the position in address.
    if (address.numero >= 1 && s.reCalculaCoord(app, address)) return true;
    // Not found: the street's numbers next to the typed one (or the street itself) are offered.
    TGeoCode q(address);
    // The search uses a copy without a position, so the typed address is not replaced by the
    // offer.
    q.coord = TPuntoCoord();
    VectorP<TGeoCode> halladas(5, 5, true);
    DString next;
    s.geocodeACoords(app, q, halladas, kNumerosCercanos | 1, kResultados, next);
    TomaResultados(halladas, halladas.Count());
    // Written after TomaResultados, whose count would overwrite the message.
    if (lblResultCount) lblResultCount->label = Traduce(*this, kTextoNoHallado);
    Muestra(ltbResult, true);
    // RellenaLista turned "ok" off because no offered number is preselected; it is turned on again
    // so that the user can correct the number and retry.
    if (btnOk) btnOk->enabled = 1;
    return false;
}

// In the city and street steps a selected row makes "ok" mean "take this row and go on". With no
// row selected, or in the crossing step, the address is completed and used as mode says.
void TPageMenuAddress::Acepta() {
    if (ltbResult && ltbResult->visible && FilaElegida()) {
        // The crossing step must not raise the selection command: Elige answers it with "ok"
        // there, and the two would call each other without end.
        if (step != kCruce) {
            RaiseCommand("resultListElementSelected", 0, 0, false, 0);
            return;
        }
        auto* fila = ltbResult->SelectedItem();
        auto* r = fila ? static_cast<TGeoCode*>(fila->userData) : nullptr;
        if (r && results.Busca(r) >= 0 && !EsMas(r->ciudad) && !EsMas(r->calle)) address = *r;
    }
    // A house number the street does not have is not placed anywhere: the page stays with the offer.
    if (!NumeroExiste()) return;
    address.tipo_geocode = kGeoCodeResultado;
    const TServiciosBusqueda& s = ServiciosBusqueda();
    // A street (and house number) taken from the list has no position yet: it is placed before it is
    // navigated to, made home or handed to the engine, which all need one.
    const bool actua = mode == kNavegar || mode == kCasa || mode == kResponde;
    // kDevuelve is not among these modes, so the opener can receive a street that has no position.
    if (actua && step != kCruce && !address.calle.IsEmpty() && !address.coord.Rellenado())
        s.reCalculaCoord(app, address);
    switch (mode) {
    case kNavegar:
        s.navegaA(app, address);
        // The page closes here only when the route overview reports false.
        if (!s.vistaGeneralRuta(app)) Close(1);
        break;
    case kCasa:
        s.fijaCasa(app, address);
        Close(1);
        break;
    case kResponde:
        s.respondePregunta(app, 1, address);
        Close(1);
        break;
    case kDevuelve:
        Close(1);
        break;
    case kMuestraEnMapa:
        // The position is worked out again even if there is one, except for a crossing, which
        // keeps the one from its row.
        if (step != kCruce) s.reCalculaCoord(app, address);
        s.seleccionaEnMapa(app, address);
        // The place is selected first, so that the centring command finds it.
        app.ExecuteCommandById(COMANDA_CENTRAR);
        Close(1);
        break;
    default:
        break;
    }
}

// Goes back one step: number and crossing return to the street, the street to the city, and the
// city closes the page with 0.
void TPageMenuAddress::Cancela() {
    switch (step) {
    case kCiudad:
        VaciaResultados();
        Permite("*");
        // The engine gets the answer 0 whatever the mode; an accepted address in kResponde gets 1.
        ServiciosBusqueda().respondePregunta(app, 0, address);
        Close(0);
        return;
    case kCalle:
        VaciaResultados();
        Permite("*");
        step = kCiudad; // the recent cities are listed as the city step lists them
        MuestraRecientes();
        // The refresh types typedCity again if there is one, and the cities it finds then replace
        // the recent ones.
        PasaA(kCiudad);
        break;
    case kNumero:
        PasaA(kCalle);
        break;
    default:
        VaciaResultados();
        Permite("*");
        PasaA(kCalle);
        break;
    }
    if (txtValue) SetFocus(txtValue, true);
}

// Sets texts, visibility, keyboard and buttons for the current step and drops the parts of the
// address that belong to later steps. It does not change step, so it can be run again for the same
// one.
void TPageMenuAddress::RefrescaTipo() {
    // Each step starts with an empty field; the city and street steps then type their remembered
    // text again.
    PonTexto(Utf8MenuAddress(""));
    Muestra(boxStreet, false);
    if (lblResultCount) {
        lblResultCount->visible = 1;
        lblResultCount->label = "";
    }
    if (btnChooseCountry) btnChooseCountry->enabled = step == kCiudad ? 1 : 0;
    const bool tercera = TercerDisenyo(engine);
    if (txtValue) txtValue->onlyAcceptKeyCharNumbers = step == kNumero ? 1 : 0;
    if (step == kCiudad) {
        if (lblTitle) {
            lblTitle->visible = 1;
            lblTitle->label = Traduce(*this, "{E279}");
        }
        if (lblSubTitle) lblSubTitle->label = "";
        address.numero = 0;
        address.calle = "";
        Muestra(lblValueDomain, false);
        Muestra(boxChooseIntersection, false);
        if (kbdKeyboardBox) kbdKeyboardBox->ShowLetterKeys();
        if (btnChooseCountry) {
            btnChooseCountry->label = address.pais;
            btnChooseCountry->enabled = 1;
        }
        if (tercera && btnOk) btnOk->enabled = FilaElegida() ? 1 : 0;
        // Comes last in the branch because Teclea sets the list, the allowed keys and "ok" from
        // the search, and resets made after it would undo that.
        if (!typedCity.IsEmpty()) RetecleaUltimo(typedCity);
    } else if (step == kCalle) {
        if (lblSubTitle) {
            lblSubTitle->visible = 1;
            lblSubTitle->label = Traduce(*this, "{U65}");
        }
        Muestra(lblTitle, false);
        Muestra(lblValueDomain, false);
        Muestra(boxChooseIntersection, false);
        if (ltbResult) ltbResult->visible = 1;
        VaciaLista();
        if (kbdKeyboardBox) kbdKeyboardBox->ShowLetterKeys();
        address.numero = 0;
        if (btnChooseCountry) {
            btnChooseCountry->label = address.ciudad;
            if (tercera) btnChooseCountry->visible = 1;
        }
        if (tercera && btnOk) btnOk->enabled = 1;
        results.Vacia();
        TeclaBorrar(false);
        // As in the city step, this follows the clearing of results and the delete key, which the
        // search then sets anew.
        if (!typedStreet.IsEmpty()) RetecleaUltimo(typedStreet);
    } else if (step == kNumero) {
        VaciaResultados();
        if (lblSubTitle) {
            lblSubTitle->visible = 1;
            lblSubTitle->label = Traduce(*this, "{E273}");
        }
        if (lblValueDomain) {
            // Shows the street's range as "[1..95]" for 1 and 95; when both limits are 0 no range
            // is known and the label is hidden.
            if (address.numero_minimo != 0 || address.numero_maximo != 0) {
                DString t;
                t << "[" << int(address.numero_minimo) << ".." << int(address.numero_maximo) << "]";
                lblValueDomain->label = t;
                lblValueDomain->visible = 1;
            } else {
                lblValueDomain->visible = 0;
            }
        }
        Muestra(ltbResult, true);
        if (lblStreet) lblStreet->label = address.calle;
        Muestra(lblTitle, false);
        if (btnChooseCountry) {
            if (tercera) {
                btnChooseCountry->label = address.calle;
                btnChooseCountry->visible = 0;
                if (btnOk) btnOk->enabled = 1;
            } else {
                btnChooseCountry->label = address.pais;
            }
        }
        // Shown in this step alone, so the crossing search starts from a street already chosen.
        Muestra(boxChooseIntersection, true);
        TeclaBorrar(false);
    } else {
        if (lblSubTitle) {
            DString t;
            t << address.ciudad;
            if (!address.distrito.IsEmpty()) t << " > " << address.distrito;
            t << " / " << address.calle;
            lblSubTitle->visible = 1;
            lblSubTitle->label = t;
        }
        if (kbdKeyboardBox) kbdKeyboardBox->ShowLetterKeys();
        Muestra(ltbResult, true);
        Muestra(lblValueDomain, false);
        Muestra(boxChooseIntersection, false);
        Muestra(lblTitle, false);
        address.numero = 0;
        if (tercera) {
            if (btnOk) btnOk->enabled = 1;
            Muestra(btnChooseCountry, false);
        }
        VaciaResultados();
        TeclaBorrar(!Texto().IsEmpty());
    }
    if (txtValue) SetFocus(txtValue, true);
    Relayout();
}

// Lists crossings of the chosen street before anything is typed. The step changes first, since the
// refresh empties results and sets the house number to 0, which keeps the number out of the
// search.
void TPageMenuAddress::EligeCruce() {
    PasaA(kCruce);
    // Stays in address until a chosen crossing replaces the whole address.
    address.cruce = "*";
    VectorP<TGeoCode> halladas(5, 5, true);
    DString next;
    const int n = ServiciosBusqueda().geocodeACoords(app, address, halladas, 0, kResultados, next);
    if (n > 0 && halladas.Count() > 0) {
        TomaResultados(halladas, n);
        TeclaBorrar(false);
    }
    if (txtValue) SetFocus(txtValue, true);
}

// Starts the search over in the chosen country. Nothing changes if the chooser was cancelled or
// the country cannot be made the default.
void TPageMenuAddress::CambiaPais(TPDAUIEngineCommand& command) {
    auto* pagina = dynamic_cast<TPageChooseCountry*>(command.sender);
    if (!pagina || command.result != 1) return;
    if (!ServiciosBusqueda().setDefaultCountry(app, pagina->country.c_str())) return;
    address = TGeoCode();
    address.pais = pagina->country;
    if (kbdKeyboardBox) kbdKeyboardBox->ShowLetterKeys();
    Permite("*");
    VaciaResultados();
    // Both texts are cleared before PasaA; otherwise the refresh would type the old city into the
    // new country's search.
    typedCity = "";
    typedStreet = "";
    address.numero = 0;
    PasaA(kCiudad);
    Teclea(DString());
    // Recent cities fill the list only if the empty search gave none.
    if (ltbResult && ltbResult->items.Count() == 0) MuestraRecientes();
}

void TPageMenuAddress::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (key == kTeclaEnterPageMenuAddress && (step == kCiudad || step == kCalle) && ltbResult &&
        ltbResult->items.Count() > 0) {
        // With the focus outside the list, Enter takes the first row; inside it, the row the user
        // moved to.
        if (focused != ltbResult) ltbResult->selectedIndex = 0;
        RaiseCommand("resultListElementSelected", 0, 0, false, 0);
        handled = true;
        return;
    }
    if (key == kTeclaEnterPageMenuAddress && step == kNumero) {
        RaiseCommand("ok", 0, 0, false, 0);
        handled = true;
        return;
    }
    // Backspace takes the same path as the screen's delete key, so list and allowed keys follow
    // the shortened text.
    if (key == kTeclaBorrarPageMenuAddress && txtValue) {
        Teclea(Utf8MenuAddress(kBorra));
        handled = true;
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

void TPageMenuAddress::OnKeyChar(int key, bool& handled, bool& suppressed) {
    // Every character typed on the page goes through the typing routine, so that only what the index
    // continues is typed.
    const std::string s = TextoDeCodigo(key);
    // Control codes are left out; Enter and Backspace act on key down instead.
    if (!s.empty() && key >= 0x20) Teclea(Utf8MenuAddress(s.c_str()));
    handled = true;
    (void)suppressed;
}

void TPageMenuAddress::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (key == kTeclaEscape) {
        RaiseCommand("cancel", 0, 0, false, 0);
        handled = true;
        return;
    }
    TPDAUIEngineElementPage::OnKeyUp(key, handled, suppressed);
}

void TPageMenuAddress::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        if (kbdKeyboardBox) {
            // Nothing is typed yet when the page opens. TeclaBorrar turns the delete key on again
            // once there is text.
            for (TPDAUIEngineElement* k : {static_cast<TPDAUIEngineElement*>(kbdKeyboardBox->leftKey),
                                           static_cast<TPDAUIEngineElement*>(kbdKeyboardBox->rightKey),
                                           static_cast<TPDAUIEngineElement*>(kbdKeyboardBox->backKey),
                                           static_cast<TPDAUIEngineElement*>(kbdKeyboardBox->spaceKey)})
                if (k) k->enabled = 0;
        }
        return;
    }
    if (n == "cancel") {
        Cancela();
        return;
    }
    if (n == "ok") {
        Acepta();
        return;
    }
    if (n == "refreshSearchType") {
        RefrescaTipo();
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        if (kbdKeyboardBox) kbdKeyboardBox->RebuildKeys();
        return;
    }
    if (n == "chooseCountry") {
        auto* p = new TPageChooseCountry(app);
        // Set before the chooser is shown, so that its closing comes back as "chooseCountryEnd"
        // with the chooser as sender, from which CambiaPais reads the name.
        p->closeCommand = TPDAUIEngineCommand(nullptr, "chooseCountryEnd");
        if (engine) engine->ShowPage(p, nullptr, false);
        return;
    }
    if (n == "chooseCountryEnd") {
        CambiaPais(command);
        return;
    }
    if (n == "chooseIntersection") {
        EligeCruce();
        return;
    }
    if (n == "resultListElementSelected") {
        Elige();
        return;
    }
    if (n == "refreshEnabledKeys") {
        const DString t = Texto();
        if (!t.IsEmpty()) {
            // Typing the last character again makes the search return the keys that may follow.
            RetecleaUltimo(t);
        } else {
            Permite("*");
        }
        return;
    }
    if (n == "space" || n == "back" || n.StartsWith("key")) {
        if (n == "space") {
            Teclea(Utf8MenuAddress(" "));
        } else if (n == "back") {
            Teclea(Utf8MenuAddress(kBorra));
        } else {
            // The key's code is taken from the command's name and turned into text; "space" and
            // "back" were handled before by name.
            const std::string c = TextoDeCodigo(CodigoDeTecla(n));
            // Control codes type nothing.
            if (!c.empty() && static_cast<unsigned char>(c[0]) >= 0x20) Teclea(Utf8MenuAddress(c.c_str()));
        }
        RequestRepaint();
        return;
    }
    OnCommandDialogo(*this, boxContainer, command);
}
