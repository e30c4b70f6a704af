// Recent lists: loading the stored line, recording and removing entries, saving.
#include "settings/recent_lists.h"

#include <mutex>

#include "settings/settings_file.h"

// ---- TVecConfig ---------------------------------------------------------------------------------

TVecConfig::TVecConfig(TConfiguracion& propietario, const char* seccion, const char* clave, const char* defecto,
                       int numero)
    : defecto_(defecto ? defecto : ""), numero_(numero > 0 ? numero : 1), seccion_(seccion), clave_(clave),
      propietario_(&propietario) {}

TVecConfig::~TVecConfig() {
    delete[] textos_;
}

// Loads once, until Descarga clears the flag. A new load replaces the array, so references got
// from Texto() before it are no longer valid.
void TVecConfig::Carga() {
    if (cargado_) return;
    // Descarga leaves the old array in place, so it is freed here; on the first load the pointer
    // is null and nothing happens.
    delete[] textos_;
    textos_ = new DString[static_cast<size_t>(numero_)];
    DString linea;
    if (!propietario_->GetPrivateProfileString2(linea, seccion_, clave_)) linea = defecto_;
    // Empty texts keep their places; a text with more commas than places leaves the rest in the last.
    VectorS<DString> palabras;
    if (!linea.IsEmpty()) linea.Separa_En_Palabras(",", palabras, numero_, true);
    // Places without a word keep the empty text they were made with: "a,b" fills places 0 and 1
    // only.
    for (int i = 0; i < palabras.Count() && i < numero_; ++i)
        textos_[i] = *palabras[i + palabras.Base()];
    cargado_ = true;
}

// Needs an earlier Carga, because textos_ is null until then.
void TVecConfig::Guarda() {
    DString linea;
    for (int i = 0; i < numero_; ++i) {
        if (i > 0) linea << ",";
        linea << textos_[i].c_str();
    }
    propietario_->WritePrivateProfileString2(seccion_, clave_, linea.c_str());
}

// ---- TConfigRecent ------------------------------------------------------------------------------

TConfigRecent::TConfigRecent(bool, const char* clave, TConfiguracion& propietario, const char* defecto, char letra)
    : almacen_(propietario, kSeccion, clave, defecto, kEntradas), clave_(clave), letra_(letra),
      propietario_(propietario) {}

TConfigRecent::~TConfigRecent() = default;

// The store's loaded flag serves for both copies: entradas_ is filled only when the store has just
// read its line, one entry for each place, empty ones too.
void TConfigRecent::Carga() const {
    if (almacen_.Cargado()) return;
    almacen_.Carga();
    entradas_.Vacia();
    for (int i = 0; i < almacen_.Numero(); ++i)
        entradas_.Inserta(&almacen_.Texto(i));
}

void TConfigRecent::ReadRecents() const {
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    Carga();
}

int TConfigRecent::Numero() const {
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    Carga();
    return entradas_.Count();
}

bool TConfigRecent::ItemVisible(int i) const {
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    Carga();
    return i >= 0 && i < entradas_.Count() && !entradas_[i + entradas_.Base()]->IsEmpty();
}

DString TConfigRecent::Item(int i) const {
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    Carga();
    if (i < 0 || i >= entradas_.Count()) return DString();
    // The copy is made before the lock is released, so the caller's text does not change with the
    // list.
    return *entradas_[i + entradas_.Base()];
}

void TConfigRecent::Guarda_Lista() {
    Carga();
    const int n = almacen_.Numero();
    // Places beyond the end of entradas_ are written empty, so the line keeps its number of texts
    // even when the list was just emptied.
    for (int i = 0; i < n; ++i)
        almacen_.Texto(i) = i < entradas_.Count() ? *entradas_[i + entradas_.Base()] : DString();
    almacen_.Guarda();
}

void TConfigRecent::Llama_Menu() {
    // The lock is recursive, so the callback can call Item or Numero on this list from the same
    // thread.
    if (callback_) callback_(contexto_, this);
}

void TConfigRecent::Nuevo_Archivo(const DString& nombre) {
    if (nombre.IsEmpty()) return; // it would only move an empty entry to the front
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    DString texto(nombre);
    // Converted before the search, so that the comparison and a newly stored entry both use the
    // program's codepage.
    if (texto.GetCodepage() != GetProgramDefaultCodepage()) texto.ChangeCodepage(GetProgramDefaultCodepage());
    Carga();
    const int base = entradas_.Base();
    for (int i = 0; i < entradas_.Count(); ++i) {
        if (entradas_[i + base]->Strcmpi(texto.c_str()) != 0) continue;
        // Found: the stored form moves to the front unchanged.
        if (i > 0) {
            // Copied first, because Elimina takes the entry out of the list before it is put back
            // in front.
            DString guardado(*entradas_[i + base]);
            entradas_.Elimina(i + base);
            entradas_.Inserta(&guardado, base);
        }
        // Reached also when the entry was already first: the menu is still told and the line still
        // written.
        Llama_Menu();
        Guarda_Lista();
        return;
    }
    entradas_.Inserta(&texto, base);
    // With ten entries the insertion makes eleven, and the one at position 10, the oldest, goes.
    while (entradas_.Count() > kEntradas)
        entradas_.Elimina(entradas_.Count() - 1 + base);
    Guarda_Lista();
    Llama_Menu();
}

// An empty name matches the last empty entry, which is replaced by another, so the texts stay the
// same. The menu callback is not called here; Actu_Menu does that.
void TConfigRecent::Saca_Archivo(const DString& nombre) {
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    Carga();
    const int base = entradas_.Base();
    for (int i = entradas_.Count() - 1; i >= 0; --i) {
        if (entradas_[i + base]->Strcmpi(nombre.c_str()) != 0) continue;
        entradas_.Elimina(i + base);
        DString vacio;
        // Added at the end to bring the count back to what it was before the removal.
        entradas_.Inserta(&vacio);
        Guarda_Lista();
        return;
    }
}

void TConfigRecent::Clear() {
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    // Must come before Vacia: on a list not yet loaded, the Carga inside Guarda_Lista would bring
    // the old entries back and save them again.
    Carga();
    entradas_.Vacia();
    Guarda_Lista();
    // Forces the line just written to be read again, which gives entradas_ its ten entries back
    // after Vacia left none.
    almacen_.Descarga();
    Carga();
}

void TConfigRecent::Actu_Menu() {
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    Llama_Menu();
}

// Function and context change together under the lock, so Llama_Menu never pairs one with the
// other's older value. The callback is not run now, and a null one turns the calls off.
void TConfigRecent::SetCallback(TCallbackMenu callback, int contexto) {
    std::lock_guard<std::recursive_mutex> g(propietario_.Cerrojo());
    callback_ = callback;
    contexto_ = contexto;
}
