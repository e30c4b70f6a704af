// TOrvanHALWrapper: binds the device maker's hardware abstraction library ("OrvanHAL.so", or
// "OrvanHAL_QM584.so" on the model "QM-584") by the names of its entry points, checks its version and
// the entries the engine requires, and starts it. The engine interface's Inicializa1 binds it once; the
// device services look their entries up here afterwards. One global object, user-interface thread.
//
// The entries the engine calls itself (C linkage, in the library):
//   int  HAL_OrvanHAL_Version(char* texto, int capacidad)  fills a NUL-terminated version text
//   int  HAL_INIT(void)                                    non-zero when the library's modules started
//   void HAL_Init_MSThread(int enlazado)                   told whether the binding succeeded
// Every other entry need only exist under its name; its arguments are the library's.
#pragma once

#include <cstddef>
#include <string>

#include "base/dstring.h"

class TOrvanHALWrapper {
public:
    static constexpr const char* kLibreria = "OrvanHAL.so";
    static constexpr const char* kLibreriaQM584 = "OrvanHAL_QM584.so";
    // The device model whose own library is loaded, as the registry value "\Ident" / "OrigName" names it;
    // a value this short or shorter never names a model.
    static constexpr const char* kModeloQM584 = "QM-584";
    static constexpr size_t kLongitudMinimaModelo = 4;
    // The registry stand-in: this file of the data root, section "Ident", key "OrigName".
    static constexpr const char* kFicheroRegistro = "device.ini";
    // Version texts: the expected one is kVersionBase "_" kVersionNumero; a library without the version
    // entry reports kVersionSinEntrada; kVersionOpenGL is accepted without further checks.
    static constexpr const char* kVersionBase = "DUVARIPC2003";
    static constexpr int kVersionNumero = 9;
    static constexpr const char* kVersionSinEntrada = "OLD - NO VERSION";
    static constexpr const char* kVersionOpenGL = "MORLECCA_3DOPENGL";
    static constexpr const char* kErrorCarga =
        "Error loading OrvanHAL.dll (possible causes: OrvanHAL.dll doesn't exist or missing functions in OS DLL)";
    static constexpr const char* kErrorVersion = "Error: OrvanHAL version (%s) is not the expected version (%s)";
    static constexpr const char* kErrorFaltan = "Error: missing functions in OrvanHAL: %s";
    static constexpr const char* kErrorInit = "Error initializing OrvanHAL modules";
    // Entry points in lookup order, with whether the binding needs them.
    struct TEntrada {
        const char* nombre;
        bool requerida;
    };
    static constexpr int kNumEntradas = 78;
    static const TEntrada kEntradas[kNumEntradas];

    static TOrvanHALWrapper& Inst();
    TOrvanHALWrapper();
    TOrvanHALWrapper(const TOrvanHALWrapper&) = delete;
    TOrvanHALWrapper& operator=(const TOrvanHALWrapper&) = delete;

    // Loads the library of the device from the program's folder, looks every entry up, checks the
    // version and the required entries and starts the library. False with the error text; the entries
    // found stay bound either way. The library stays loaded for the life of the process.
    bool Enlaza(const char* carpeta, DString& error);
    // Calls "HAL_Init_MSThread" with the binding's result when the library has it.
    void Init_MSThread(bool enlazado);
    // Whether the device is the model "QM-584" (read once, then cached).
    bool EsModeloQM584();
    // The bound entry of the name; null when missing or not bound.
    void* Entrada(const char* nombre) const;
    bool Cargada() const { return modulo_ != nullptr; }
    const std::string& Version() const { return version_; }

    // Reads the device's model name; the default reads the registry stand-in. For tests.
    using TLectorModelo = bool (*)(std::string& modelo);
    static void SetLectorModelo(TLectorModelo lector);
    // Forgets the cached model and the bound entries (the library stays loaded). For tests.
    void Reinicia();

private:
    void* modulo_ = nullptr;
    void* entradas_[kNumEntradas] = {};
    int modelo_ = -1; // -1 not probed, 1 "QM-584", 0 another
    std::string version_;
};
