// Lists of the ten most recently used entries of one kind (files, cities, datums ...), kept as one
// line of comma-separated texts in section "Files" of the settings file; the application rebuilds its
// menus from them.
#pragma once

#include "base/dstring.h"
#include "base/vectors.h"

class TConfiguracion;

// The stored form of a fixed number of texts: one line, the texts joined by "," (empty ones
// included, so ten empty texts are nine commas). A text holding a comma cannot be stored faithfully.
// Not bound to the settings file's list: profile switches, factory resets and lookups by section and
// key do not reach it, and it always reads and writes the main file. Used by its TConfigRecent only.
class TVecConfig {
public:
    TVecConfig(TConfiguracion& propietario, const char* seccion, const char* clave, const char* defecto, int numero);
    virtual ~TVecConfig();
    TVecConfig(const TVecConfig&) = delete;
    TVecConfig& operator=(const TVecConfig&) = delete;

    // Reads the line (or the default text when the file lacks the key) into the texts; once.
    void Carga();
    void Guarda();
    bool Cargado() const { return cargado_; }
    void Descarga() { cargado_ = false; }
    int Numero() const { return numero_; }
    DString& Texto(int i) { return textos_[static_cast<size_t>(i)]; }

private:
    bool cargado_ = false;
    DString* textos_ = nullptr;
    DString defecto_;
    int numero_;
    const char* seccion_;
    const char* clave_;
    TConfiguracion* propietario_;
};

// The ten most recent entries of one kind, most recent first; once loaded there are always ten, empty
// ones included. Any thread may call it: it holds its settings file's lock. The menu callback runs on
// the caller's thread, with that lock held.
class TConfigRecent {
public:
    static constexpr int kEntradas = 10;
    static constexpr const char* kSeccion = "Files";
    using TCallbackMenu = void (*)(int contexto, TConfigRecent* lista);

    // vincula is accepted for the callers' sake and has no effect.
    TConfigRecent(bool vincula, const char* clave, TConfiguracion& propietario, const char* defecto, char letra);
    ~TConfigRecent();
    TConfigRecent(const TConfigRecent&) = delete;
    TConfigRecent& operator=(const TConfigRecent&) = delete;

    void ReadRecents() const;
    int Numero() const;
    // Entry i exists and is not empty.
    bool ItemVisible(int i) const;
    // A copy of entry i; empty when there is none.
    DString Item(int i) const;
    // Records a use of the name: an entry equal to it ignoring case moves to the front unchanged,
    // else the name becomes the first entry and the tenth is dropped.
    void Nuevo_Archivo(const DString& nombre);
    // Removes the last entry equal to the name ignoring case; an empty entry takes the tenth place.
    void Saca_Archivo(const DString& nombre);
    void Clear();
    void Actu_Menu();
    void SetCallback(TCallbackMenu callback, int contexto);
    char GetLetra() const { return letra_; }
    const char* GetClave() const { return clave_; }

private:
    void Carga() const;  // under the lock
    void Guarda_Lista(); // under the lock
    void Llama_Menu();   // under the lock

    TCallbackMenu callback_ = nullptr;
    int contexto_ = 0;
    mutable VectorS<DString> entradas_{10, 5};
    mutable TVecConfig almacen_;
    const char* clave_;
    char letra_;
    TConfiguracion& propietario_;
};
