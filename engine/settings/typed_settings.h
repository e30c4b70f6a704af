// Typed settings: one value bound to a section and key of a settings file, read lazily on first use
// and written whenever its typed value changes. Members of the settings table (config.h).
#pragma once

#include <atomic>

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

    // Refreshes the value from the file when it has not been read since construction or ReInit.
    void ReadVal();
    const char* GetSeccion() const { return seccion_; }
    const char* GetClau() const { return clave_; }
    bool PorPerfil() const { return por_perfil_; }

protected:
    // Writes the text of the value to the owner's file.
    void Escribe(const char* texto);
    TConfiguracion* propietario_;

private:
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

    int GetValor();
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

    operator float();
    TfloatConfig& operator=(float v);
    void SetValorStr(const char* texto, bool escribe) override;
    void GetValorStr(DString& texto) override;
    void ResetValor() override;

private:
    std::atomic<float> valor_;
    float defecto_;
};
