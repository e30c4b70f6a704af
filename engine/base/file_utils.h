// TFitxUtils: the engine's file-system operations as static functions: existence (also of members of
// zip archives and pack files), deletion, moves and copies, folder creation, free space, sizes and
// times, MD5 and CRC-32 check values, extraction of packs and the size texts of progress lines.
// Called from almost every subsystem and, through the exported class, by the application program.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"

class TMonitorProc;
class TTemps;

class TFitxUtils {
public:
    // What FileMd5 and FileCrc32 do with the check value at the end of the file.
    enum FileCheckAction { kGenera = 0, kAnyade = 1, kComprueba = 2 };
    static constexpr int32_t kBytesMd5 = 16;  // raw digest appended to a file
    static constexpr int32_t kBytesCrc32 = 4; // little-endian 32-bit value appended to a file
    static constexpr int32_t kBloqueCheck = 4096;

    // Existence and attributes.
    static bool Verifica_Existencia_Archivo(const TStringNomFitx& path);
    static bool Verifica_Existencia_Carpeta(const TStringNomFitx& path, bool folder_part = false);
    static bool Existe_Carpeta(const TStringNomFitx& path, bool folder_part = false);
    static bool Existe_Fichero(const TStringNomFitx& path);
    static bool Verifica_Existencia_Unidad(const TStringNomFitx& path);
    static bool Verifica_Existencia_Archivo_Sin_Extension(const TStringNomFitx& path);
    static bool Existe_Contenedor(const TStringNomFitx& path);
    static bool Es_Solo_Lectura(const TStringNomFitx& path);
    static bool Es_Oculto(const TStringNomFitx& path);

    // Changes to the file system.
    static bool Delete_File(const TStringNomFitx& path);
    static bool Move_File(const TStringNomFitx& from, const TStringNomFitx& to);
    static bool Rename_File(const TStringNomFitx& from, const TStringNomFitx& to) { return Move_File(from, to); }
    static bool Borra_Carpeta_Vacia(const TStringNomFitx& path);
    // Copies nothing and answers true when to exists and fail_if_exists is set.
    static bool Copy_File(const TStringNomFitx& from, const TStringNomFitx& to, bool fail_if_exists);
    static bool Copy_FileEx(const TStringNomFitx& from, const TStringNomFitx& to, DString* error, bool overwrite,
                            TMonitorProc* monitor, bool through_temporary);
    static bool Copy_File_Si_Cambia(const TStringNomFitx& from, const TStringNomFitx& to);
    // Creates the folder (with folder_part: the path's folder part) and every missing parent.
    static bool Crea_Carpeta(const TStringNomFitx& path, bool folder_part = false);
    static bool SplitFile(const TStringNomFitx& pack, const TStringNomFitx& folder, bool overwrite, DString* error,
                          TMonitorProc* monitor);
    static bool Extrae_Fichero_Pack(TStringNomFitx& path, const TStringNomFitx& folder);
    static bool Borra_Extraidos(const TStringNomFitx& folder);

    // Sizes, times, space.
    static int64_t Tamanyo_Fichero(const TStringNomFitx& path);
    static bool Fecha_Fichero(const TStringNomFitx& path, TTemps& time);
    static bool Disk_Free(const TStringNomFitx& path, int64_t& kilobytes);
    static bool Check_FileSize2(const TStringNomFitx& path, int64_t expected);

    // Check values of the bytes [start, end) of a file (end < 0: its size); action as FileCheckAction.
    // digest receives the 16 raw bytes (and a zero after them).
    static bool FileMd5(const TStringNomFitx& path, DString& digest, const char* prefix, int action, int64_t start = 0,
                        int64_t end = -1);
    static bool FileCrc32(const TStringNomFitx& path, uint32_t& value, int action, TMonitorProc* monitor = nullptr,
                          int64_t start = 0, int64_t end = -1);

    // Texts.
    static void Texto_Tamanyo(int64_t value, DString& text, bool in_kilobytes = false);
    static void Texto_Progreso(const TMonitorProc* monitor, const char* format, DString& text,
                               bool in_kilobytes = false);
    static void GetExtensionFromFilter(const char* filter, int index, DString& extension);
    // The words "from" and "to" of the progress texts; the language load supplies them (held by pointer).
    static void Pon_Textos(const char* from, const char* to);
    static const char* Texto_De();
    static const char* Texto_A();
};
