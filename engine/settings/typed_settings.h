// Typed settings: one value bound to a section and key of a settings file, read lazily on first use
// and written whenever its typed value changes. Members of the settings table (config.h).
#pragma once

#include <atomic>
#include <mutex>

#include "base/dstring.h"

class TConfiguracion;

// Base of the typed settings. Safe to read and assign from any thread: the lazy read and every
// assignment run under the owner's lock, and the values are atomic.
class TvarConfig {
public:
    TvarConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, bool por_perfil);
    virtual ~TvarConfig();
    TvarConfig(const TvarConfig&) = delete;
    TvarConfig& operator=(const TvarConfig&) = delete;

    // Parses a text into the value; with the flag the change is written.
    virtual void SetValorStr(const char* texto, bool escribe);
    virtual void GetValorStr(DString& texto);
    virtual void ResetValor() = 0;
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

protected:
    // Writes the text of the value to the owner's file.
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
    bool por_perfil_;
};

// Integer setting.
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
    void SetValorStr(const char* texto, bool escribe) override;
    void GetValorStr(DString& texto) override;
    void ResetValor() override;

protected:
    std::atomic<int> valor_;
    int defecto_;
};

// Single-precision setting.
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
    void SetValorStr(const char* texto, bool escribe) override;
    void GetValorStr(DString& texto) override;
    void ResetValor() override;

private:
    std::atomic<float> valor_;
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
    DString d_str();
    operator const char*() { return cc_str(); }
    operator DString() { return d_str(); }
    bool operator==(const char* t) { return Strcmp_Valor(t) == 0; }
    bool operator!=(const char* t) { return Strcmp_Valor(t) != 0; }
    bool Readed() const { return Leido(); }

    TstringConfig& operator=(const char* t);
    TstringConfig& operator=(const DString& t);
    void SetValorStr(const char* texto, bool escribe) override;
    void GetValorStr(DString& texto) override;
    void ResetValor() override;

private:
    int Strcmp_Valor(const char* t);
    mutable std::recursive_mutex cerrojo_valor_;
    DString valor_;
    const char* defecto_actual_; // non-null while the value is the default
    const char* defecto_;
};
