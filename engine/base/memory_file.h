// TFicheroZVKdatos: a TFicheroZVK whose bytes live in memory instead of a back end, for building a
// file's contents before storing them and for reading blocks already in memory with the typed layer.
#pragma once

#include <cstdint>

#include "base/buffered_file.h"

// Owned by its user; one thread at a time. Usable at construction, without Abre.
class TFicheroZVKdatos : public TFicheroZVK {
public:
    static constexpr int32_t kCapacidadInicial = 1000;

    // For writing: an owned buffer of 1000 bytes that grows by growth extra bytes (plus 1000).
    TFicheroZVKdatos(uint32_t modo, int32_t growth);
    // For reading a caller's bytes, which are not copied and not owned.
    TFicheroZVKdatos(uint32_t modo, const void* data, int32_t length);
    ~TFicheroZVKdatos() override;

    // New contents (not copied; freed with free() at destruction when owned). The previous buffer is
    // not freed.
    void Set_Datos_Lectura(void* data, int32_t length, bool owned);
    // Hands over the buffer (free() it) and its length; the file is left empty.
    uint8_t* Cierra_Retornando_Ptr(int32_t& length);
    // The buffer and its length; the file is emptied but keeps the buffer, which stays valid until the
    // next write or the destruction.
    uint8_t* Vacia_Retornando_Ptr(int32_t& length);
    void Vacia() { longitud = posicion = 0; }
    const uint8_t* cPtr() const { return buffer + posicion; }
    int32_t LenQueda() const { return longitud - posicion; }
    int32_t Len() const { return longitud; }
    int32_t Capacidad() const { return capacidad; }
    void Rebobina() { posicion = 0; }

    char fgetc_dir() override;
    bool Posicionate(int32_t pos) override;
    int32_t PosActual() override { return posicion; }
    int64_t PosActual64() override { return posicion; }
    int32_t FileSize() override { return longitud; }
    bool eof() override { return posicion > longitud; }
    bool PonTokenBin(const void* buffer, int32_t n, TMonitorProc* monitor = nullptr, int32_t block = 0) override;
    bool LeeTokenBin(void* buffer, int32_t n, TMonitorProc* monitor = nullptr, int32_t block = 0,
                     int32_t* count = nullptr) override;

private:
    void ActuLenMax(int64_t needed);

    int32_t capacidad = 0;
    int32_t longitud = 0;
    int32_t posicion = 0;
    uint8_t* buffer = nullptr;
    bool propio = false;
    int32_t crecimiento = 0;
};
