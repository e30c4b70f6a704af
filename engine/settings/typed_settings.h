// Typed settings: one value bound to a section and key of a settings file, read lazily on first use
// and written whenever its typed value changes. The numbers, booleans and texts are here; enciphered
// texts (secret_settings.h), dates (time_settings.h), fonts and pens (drawing_settings.h) and the
// list and coordinate texts (composite_settings.h) derive from them. Members of the settings table
// (config.h).
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "base/dstring.h"
#include "graphics/color.h"

class TConfiguracion;

// Geodesy reads the datum and the coordinate system for every point: reading a setting already read must
// not take a lock.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<float>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// Base of the typed settings. Safe to read and assign from any thread: the lazy read and every
// assignment run under the owner's lock, and the values are atomic (texts have a lock of their own),
// so that reading a setting already read takes no lock at all.
//
// A setting made without the bind flag has no section, key or owner: it lives in memory only.
class TvarConfig {
public:
    TvarConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, bool por_perfil);
    virtual ~TvarConfig();
    TvarConfig(const TvarConfig&) = delete;
    TvarConfig& operator=(const TvarConfig&) = delete;

    // Parses a text into the value; with the flag the change goes through the typed assignment and is
    // written, without it (reading the file) only the value changes.
    virtual void SetValorStr(const char* texto, bool escribe);
    // The value as text for the option pages.
    virtual void GetValorStr(DString& texto);
    // The default, set with write.
    virtual void ResetValor() = 0;
    // Marks the setting unread: its next use reads the file again.
    virtual void ReInit() { leido_.store(false, std::memory_order_release); }

    // Refreshes the value from the file when it has not been read since construction or ReInit. Inline:
    // once read, a read of a setting is two atomic loads (geodesy reads the datum for every point).
    void ReadVal() {
        if (!leido_.load(std::memory_order_acquire)) LeeDelFichero();
    }
    bool Leido() const { return leido_.load(std::memory_order_acquire); }
    const char* GetSeccion() const { return seccion_; }
    const char* GetClau() const { return clave_; }
    bool PorPerfil() const { return por_perfil_; }
    TConfiguracion* Propietario() const { return propietario_; }

protected:
    // Writes the text of the value where the setting reads it from.
    void Escribe(const char* texto);
    // The typed assignment of the number and boolean settings: reads first; when v differs from the
    // value, stores it and writes texto(v), under the owner's lock (defined and used in the .cpp only).
    template <class T, class Texto> void Asigna(std::atomic<T>& valor, T v, Texto texto);
    TConfiguracion* propietario_;

private:
    void LeeDelFichero();

    const char* seccion_;
    const char* clave_;
    std::atomic<bool> leido_{false};
    bool leyendo_ = false; // under the owner's lock: the file's text is being stored
    bool por_perfil_;
};

// Integer setting: decimal in the file ("0x" prefixes hexadecimal when read).
class TintConfig : public TvarConfig {
public:
    TintConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, int defecto,
               bool por_perfil = false);
    explicit TintConfig(int valor);

    int GetValor() {
        ReadVal();
        return valor_.load(std::memory_order_acquire);
    }
    operator int() { return GetValor(); }
    virtual TintConfig& operator=(int v);
    // The value plus or minus one through the virtual assignment (limits and profiles apply).
    int operator++();
    int operator--();
    void SetValorStr(const char* texto, bool escribe) override;
    void GetValorStr(DString& texto) override;
    void ResetValor() override;
    // "key = value", for logs.
    DString Str_Inf();
    int Defecto() const { return defecto_; }

protected:
    // The text the file receives for v.
    virtual std::string TextoFichero(int v) const;
    std::atomic<int> valor_;
    int defecto_;
};

// Integer setting whose assignments are clamped to [minimo, maximo] (no limits while both are 0). A
// value read from the file is taken as it is.
class TintConfigRange : public TintConfig {
public:
    using TintConfig::TintConfig;
    using TintConfig::operator=;
    TintConfig& operator=(int v) override;
    void SetLimites(int minimo, int maximo);
    int Minimo() const { return minimo_.load(std::memory_order_relaxed); }
    int Maximo() const { return maximo_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> minimo_{0};
    std::atomic<int> maximo_{0};
};

// The setting that selects the user profile: assigning a new number loads that profile in the owner
// (TConfiguracion::LoadProfile), then stores it in the main file. Reading it loads nothing.
class TintConfigProfile : public TintConfig {
public:
    using TintConfig::TintConfig;
    using TintConfig::operator=;
    TintConfig& operator=(int v) override;
};

// Colour setting (0x00BBGGRR, red in the low byte), written "0x%08X"; its text for the option pages is
// decimal.
class TcolorConfig : public TintConfig {
public:
    TcolorConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, TColorIG defecto,
                 bool por_perfil = false);
    using TintConfig::operator=;
    TcolorConfig& operator=(TColorIG c);

    TColorIG AsTColorIG() { return TColorIG(static_cast<uint32_t>(GetValor())); }
    operator TColorIG() { return AsTColorIG(); }
    unsigned AsInt() { return static_cast<unsigned>(GetValor()); }

protected:
    std::string TextoFichero(int v) const override;
};

// Single-precision setting, written "%.010f" of the value widened to double.
class TfloatConfig : public TvarConfig {
public:
    TfloatConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, float defecto,
                 bool por_perfil = false);
    explicit TfloatConfig(float valor);

    operator float() {
        ReadVal();
        return valor_.load(std::memory_order_acquire);
    }
    TfloatConfig& operator=(float v);
    // 1 / value, cached; 0 while the value is within 1e-7 of zero.
    float Inverse();
    void SetValorStr(const char* texto, bool escribe) override;
    void GetValorStr(DString& texto) override;
    void ResetValor() override;
    DString Str_Inf();
    float Defecto() const { return defecto_; }

private:
    std::atomic<float> valor_;
    std::atomic<float> inversa_{0.0f}; // 0: not computed
    float defecto_;
};

// Boolean setting, stored as "0" or "1"; any non-zero number reads as true.
class TboolConfig : public TvarConfig {
public:
    TboolConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, bool defecto,
                bool por_perfil = false);
    explicit TboolConfig(bool valor);

    operator bool() {
        ReadVal();
        return valor_.load(std::memory_order_acquire);
    }
    TboolConfig& operator=(bool v);
    void SetValorStr(const char* texto, bool escribe) override;
    void GetValorStr(DString& texto) override;
    void ResetValor() override;
    bool Defecto() const { return defecto_; }

private:
    std::atomic<bool> valor_;
    bool defecto_;
};

// Text setting. While the value is the default, the default text is handed out; CR and LF are
// stored in the file as the bytes 0xFE and 0xFF so that the value stays on one line, while the value
// kept in memory keeps its line breaks. Readers get a copy (d_str) or a pointer that stays valid
// until the setting next changes (c_str): texts shared between threads should be read with d_str.
class TstringConfig : public TvarConfig {
public:
    TstringConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                  const char* defecto, bool por_perfil = false);
    explicit TstringConfig(const char* valor);

    virtual const char* cc_str();
    const char* c_str() { return cc_str(); }
    DString d_str() { return TextoActual(); }
    operator const char*() { return cc_str(); }
    operator DString() { return d_str(); }
    bool operator==(const char* t) { return TextoActual().Strcmp(t) == 0; }
    bool operator!=(const char* t) { return TextoActual().Strcmp(t) != 0; }
    bool Readed() const { return Leido(); }

    TstringConfig& operator=(const char* t);
    TstringConfig& operator=(const DString& t);
    TstringConfig& operator=(TstringConfig& t);
    // The value without blanks and tabs at either end, set with write.
    void Trim();
    void SetValorStr(const char* texto, bool escribe) override;
    void GetValorStr(DString& texto) override;
    void ResetValor() override;
    const char* Defecto() const { return defecto_; }

protected:
    // A copy of the current text (what d_str and the comparisons give).
    virtual DString TextoActual();
    // The text as stored: the value, or the default text while it is the default. Under cerrojo_valor_.
    const char* Guardado() const { return defecto_actual_ ? defecto_actual_ : valor_.c_str(); }
    // Writes a text, with CR and LF replaced, unless the setting has no section.
    void EscribeTexto(const char* texto);

    mutable std::recursive_mutex cerrojo_valor_;
    DString valor_;
    const char* defecto_actual_; // non-null while the value is the default
    const char* defecto_;
};

// A DString compared with or given the current text of a text setting.
inline bool operator==(const DString& a, TstringConfig& b) {
    return b == a.c_str();
}
