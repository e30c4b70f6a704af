// Photos: reading a picture's position, time and thumbnail from its Exif data, saving the position and
// the edited tags back, the photo's fields (its Exif tags among them), moves and dropped waypoints (their
// makers are registered by waypoints_hooks.cpp).
#include "waypoints/photos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/time_values.h"
#include "geodesy/exif_gps.h"
#include "geodesy/rect_coord.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "model/elements/element_clone.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "waypoints/waypoint.h"

namespace {

// The prefix of the registered Exif fields' keys.
constexpr const char* kPrefijoExif = "Exif::";
// Flags of Desplaza_a a photo answers: a check only, and "only when it has no position yet".
constexpr int kDesplazaPrueba = 0x02;
constexpr int kDesplazaSinPosicion = 0x04;

// Works on its own copy: Sustituye_Id_Idioma replaces a reference such as {W27} inside t. The
// result is returned by value, so callers use c_str() only within the same expression.
DString TextoFotos(const char* referencia) {
    DString t(referencia);
    IdiomaGPS().Sustituye_Id_Idioma(t);
    return t;
}

} // namespace

// ---- Construction ----

TFoto::TFoto(TElementoGPS* padre) : TElementoGPS(OBJ_FOTO, padre) {
    // A translated placeholder stands as the name until Lee or Copia_Posicion puts a real path
    // there.
    SetNombre(TStringNomFitx(TextoFotos("{W27}").c_str()));
}

TFoto::~TFoto() = default;

void TFoto::Copia_Posicion(TFoto& destino, const TFoto& fuente) {
    destino.SetNombre(fuente.Nombre());
    destino.posicion = fuente.posicion;
}

// The tag is written in decimal, so 34450 gives the key "Exif::34450". Tag_De_Campo parses that
// same form back, so prefix and number base must change in both places together.
TEnumCampo TFoto::Registra_Campo_Exif(uint16_t tag) {
    const std::string clave = kPrefijoExif + std::to_string(tag);
    return RegistraCampo(clave.c_str(), NombreTagExif(tag).c_str(), TEnumTipoMagnitudes(0), -1, -1, 1);
}

int TFoto::Tag_De_Campo(TEnumCampo campo) {
    const char* clave = Nombre_Campo_Registrado(campo);
    const size_t n = std::strlen(kPrefijoExif);
    if (!clave || std::strncmp(clave, kPrefijoExif, n) != 0) return -1;
    char* fin = nullptr;
    const long tag = std::strtol(clave + n, &fin, 10);
    // Refuses a key with no digits after the prefix, one with trailing characters ("Exif::12a")
    // and a number that does not fit 16 bits ("Exif::65536"). An overflowing number is refused
    // too, since strtol then returns its largest or smallest value.
    if (fin == clave + n || *fin || tag < 0 || tag > 0xFFFF) return -1;
    return int(tag);
}

// ---- Reading and saving ----

bool TFoto::Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/) {
    // The drawing thread reads the name, position and thumbnail under the read block.
    TThreadBlockElem bloque(this, true, "TFoto::Lee");
    SetNombre(fichero);
    if (!exif.Lee(fichero, error)) {
        error << " " << fichero.c_str();
        return false;
    }
    // From here on a missing position or date is no failure: their texts go to mensaje, which is
    // dropped, and the photo still loads.
    error.Vacia();
    DString mensaje;
    TPuntoCoord p;
    // Read through p, so posicion changes only when the Exif data gives a position.
    if (Get_GPS_Position(exif, p, mensaje)) posicion = p;
    TTempsLocal local;
    // Taking the offset from the local count gives UTC: with an offset of 3600 s, a local count of
    // 10000 is stored as 6400. Without a date, tiempo keeps its earlier value.
    if (exif.Get_Date(local, mensaje)) {
        // The camera's clock runs on the program's local time.
        tiempo = local.Segs1970() - Get_Diferencia_Horaria().Segundos();
    }
    // The embedded thumbnail is tried first, as it spares decoding the whole picture. It goes
    // through a temporary file because DecodificaJpegReducido takes a path.
    TStringNomFitx temporal;
    bool extraida = temporal.SetTempFile() && exif.ExtractThumbnail(temporal);
    if (extraida) {
        TDibIG leida;
        int w = 0, h = 0;
        DString e;
        // A thumbnail of 120 rows is decoded at full size, since even half would leave 60; one of
        // 240 rows is halved to 120. The size and error text are not used: a failure here only
        // leads to the fallback below.
        extraida = DecodificaJpegReducido(temporal, kFilasMiniatura, leida, w, h, e) && miniatura.Asigna(leida);
        if (extraida) miniatura.SetOrientation(exif.GetOrientation());
    }
    // Done before any of the returns below, so the temporary file goes away whether or not
    // extraction and decoding worked.
    if (*temporal.c_str()) orvan_platform::RemoveFile(temporal.c_str());
    if (extraida) {
        TeGuarde();
        return true;
    }
    // Without a usable embedded thumbnail one is made from the picture itself; if that fails too,
    // the whole read fails with its error text.
    if (!Miniatura_De_Imagen(error)) return false;
    TeGuarde();
    return true;
}

// Saves in three steps: the position goes into the Exif data in memory, the picture is copied when
// the target path differs from the current one, and exif.Guarda then writes to the target. After a
// copy the photo carries the new path, even if exif.Guarda fails.
bool TFoto::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* /*monitor*/,
                        const char* /*opciones*/) {
    if (posicion.Rellenado() && !Set_GPS_Position(exif, posicion)) error = "Error saving coordinates";
    if (std::strcmp(fichero.c_str(), Nombre().c_str()) != 0) {
        if (!TFitxUtils::Copy_File(Nombre(), fichero, false)) {
            error = "Error saving file";
            return false;
        }
        SetNombre(fichero);
    }
    const bool ok = exif.Guarda(fichero, error);
    if (ok) TeGuarde();
    return ok;
}

// ---- Element operations ----

bool TFoto::CanShowCloseX() const {
    return GetPadre() != nullptr && GetPadre()->Tipo_Obj() == OBJ_FOTOS;
}

bool TFoto::Incre_Extremos(TRectCoord& rect) {
    rect.Incrementa(posicion);
    return true;
}

// The check flag is tested first, so flags 0x06 answer true even for a photo that has a position,
// while 0x04 alone answers false for it. With neither flag the position is replaced.
bool TFoto::Desplaza_a(const TPuntoCoord& punto, int64_t /*indice*/, EFlagsDesplazaObj flags) {
    if (int(flags) & kDesplazaPrueba) return true;
    if ((int(flags) & kDesplazaSinPosicion) && posicion.Rellenado()) return false;
    {
        // The inner braces release the block before TeModifique is called.
        TThreadBlockElem bloque(this, true, "TFoto::Desplaza_a");
        posicion = punto;
    }
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

// Needs a target made beforehand and given in params; a null target, or one that is not a TFoto,
// gives false.
bool TFoto::Clonate(TParamsClonate& params) const {
    auto* destino = params.tipo == OBJ_FOTO ? dynamic_cast<TFoto*>(params.destino) : nullptr;
    if (!destino) return false;
    Copia_Posicion(*destino, *this);
    return true;
}

// The base runs first because its index is then replaced. The returned bitmap is the photo's own
// member, so the caller must not delete it; null leaves only the index to go by.
TDibIG* TFoto::GetIcon(int& indice, TStringNomFitx& fichero) {
    TElementoGPS::GetIcon(indice, fichero);
    indice = posicion.Rellenado() ? kIconoConPosicion : kIconoSinPosicion;
    return miniatura.Es_Ok(15) ? &miniatura : nullptr;
}

bool TFoto::Aceptas_Drag(TElementoGPS* elemento, bool bandera) {
    if (!elemento || !bandera) return false;
    return elemento->Tipo_Obj() == OBJ_TRACK || elemento->Tipo_Obj() == OBJ_BALIZA;
}

// Null means the child was not taken and is untouched. A non-null result is this photo, and the
// child has been deleted, so the caller must not use its pointer again.
TElementoGPS* TFoto::Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& /*error*/) {
    if (params.bandera) return nullptr;
    auto* baliza = dynamic_cast<TBaliza*>(hijo);
    if (!baliza || hijo->Tipo_Obj() != OBJ_BALIZA) return nullptr;
    {
        TThreadBlockElem bloque(this, true, "TFoto::Inserta_Hijo");
        posicion = baliza->punto;
        // The altitude is kept to two decimals, as its text shows it.
        char texto[64];
        // Rounding goes through text: 123.456 becomes "123.46" and is read back as 123.46. Both
        // calls follow the same C locale, so the decimal separator matches.
        std::snprintf(texto, sizeof texto, "%.2f", double(posicion.altitude));
        posicion.altitude = float(std::strtod(texto, nullptr));
    }
    TeModifique(static_cast<TeModifiqueParam>(0));
    // The dropped waypoint is used up: taken out of its list, then destroyed.
    if (TElementoGPS* padre = hijo->GetPadre()) padre->Saca_Hijo(hijo);
    delete hijo;
    return this;
}

bool TFoto::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int /*n*/) {
    comandas.Anyade_Comanda(COMANDA_VER_FOTO, true, TextoFotos("{W23}").c_str());
    comandas.Anyade_Comanda(COMANDA_PROPIEDADES, false, TextoFotos("{H54}").c_str());
    comandas.Anyade_Comanda(COMANDA_MOSTRAR_ELEMENTO, false, TextoFotos("{E78}").c_str());
    if (!TieneFlagMenu(flags, MENU_REDUCIDO)) {
        comandas.Anyade_Comanda(COMANDA_MOSTRAR_EN_EXPLORADOR, false, TextoFotos("{E181}").c_str());
        // Photos inside a folder get no close entry. One whose parent is the set, or that has no
        // parent, does get it, as the cast then gives null.
        if (!dynamic_cast<TFotos*>(GetPadre()))
            comandas.Anyade_Comanda(COMANDA_CERRAR_ELEMENTO, false, TextoFotos("{B4}").c_str());
    }
    return true;
}

float TFoto::GetHeightOnTreeView() {
    DString campos;
    Config().Campos_Resumen_Track_.GetValorStr(campos);
    return *campos.c_str() ? 2.6f : -1.0f;
}

// The time is written to t even when the answer is false. The limit of 1.0 turns away the 0 that
// stands for an unknown time.
bool TFoto::GetElemTime(TTempsUTC& t) {
    t.SetSegs1970(tiempo);
    return tiempo >= 1.0 && t.Es_Valido();
}

bool TFoto::Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) {
    TCampos campos;
    campos << Config().Campos_Resumen_Waypoint.c_str();
    Pinta_Lista_Campos(dc, rect, campos, params);
    return true;
}

void TFoto::Obten_Campos_Props(TCampos& campos) {
    campos.Anyade(CAMPO_FOTO_FICHERO);
    campos.Anyade(CAMPO_FOTO_POSICION);
    campos.Anyade(CAMPO_IMAGEN_OBJETO);
    bool comentario = false;
    for (int i = 0; i < exif.Count(); ++i) {
        const uint16_t tag = exif.Tag(i)->key;
        campos.Anyade(Registra_Campo_Exif(tag));
        comentario = comentario || tag == kTagComentario;
    }
    // The comment is offered even when the picture has none, so that one can be typed in;
    // Modifica_Campo_Global2 then creates the tag.
    if (!comentario) campos.Anyade(Registra_Campo_Exif(kTagComentario));
}

int TFoto::Campo_Global_Editable(TEnumCampo campo) const {
    return int(campo) == CAMPO_FOTO_POSICION || Tag_De_Campo(campo) == kTagComentario ? 1 : 0;
}

bool TFoto::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    valor.texto.Vacia();
    valor.valor = 0.0;
    try {
        switch (int(campo)) {
        case CAMPO_FECHA_HORA: {
            TTempsUTC utc;
            utc.SetSegs1970(tiempo);
            const TTempsLocal local(utc);
            DString t;
            local.A_str_aaaa_mm_dd_Hora(t, true);
            valor.SetString(t.c_str());
            // Text and number both hold local time here, although tiempo itself is kept in UTC.
            valor.valor = local.Segs1970();
            Prepara_String_Campo(campo, valor, params);
            return true;
        }
        case CAMPO_FOTO_FICHERO:
            valor.SetString(Nombre().nom_fitx_ext());
            Prepara_String_Campo(campo, valor, params);
            return true;
        case CAMPO_FOTO_POSICION: {
            DString t;
            posicion.Coord_a_String(t);
            valor.SetString(t.c_str());
            // Points at the live member, not a copy, so it is valid only while the photo exists;
            // the same holds for the bitmap of CAMPO_IMAGEN_OBJETO.
            valor.objeto = &posicion;
            return true;
        }
        case CAMPO_IMAGEN_OBJETO:
            valor.bitmap = &miniatura;
            return true;
        default:
            break;
        }
        const int tag = Tag_De_Campo(campo);
        if (tag >= 0) {
            // The first directory that holds the tag wins. A tag found in none, such as a comment
            // not yet written, falls through to the base class.
            for (int d : {kExifIFD0, kExifDirExif, kExifDirGPS}) {
                const int i = exif.Busca_Tag(d, uint16_t(tag));
                if (i < 0) continue;
                valor.SetString(exif.Tag(i)->ValorATexto().c_str());
                return true;
            }
        }
        return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, params);
    } catch (...) {
        valor.texto = "Undef. error in TFoto::Retorna_Val_Campo_Global2";
        return false;
    }
}

// A true result does not mean something was changed: fields that are not Exif tags, and tags other
// than the comment and the resolution ones, also return true untouched.
bool TFoto::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& /*error*/) {
    if (int(campo) == CAMPO_FOTO_POSICION) return false;
    const int tag = Tag_De_Campo(campo);
    if (tag < 0) return true;
    bool encontrado = false;
    for (int d : {kExifIFD0, kExifDirExif, kExifDirGPS}) {
        const int i = exif.Busca_Tag(d, uint16_t(tag));
        if (i < 0) continue;
        if (tag == kTagResolucionX || tag == kTagResolucionY || tag == kTagUnidadResolucion) {
            // Resolution values come from the number, not the text, and lose their fraction: 300.7
            // is stored as 300. Only the first directory holding the tag is changed.
            const uint16_t v = uint16_t(int(valor.valor));
            exif.Set_Tag(d, uint16_t(tag), kTiffShort, 1, &v);
            TeModifique(static_cast<TeModifiqueParam>(0));
            return true;
        }
        if (tag == kTagComentario) {
            TTifTag* t = exif.Tag(i);
            // The count includes the closing zero, so "abc" is stored with 4. The tag keeps its
            // type, and the loop goes on, so a comment present in several directories is updated
            // in each.
            t->Set(t->type, int(std::strlen(valor.texto.c_str())) + 1, valor.texto.c_str());
            TeModifique(static_cast<TeModifiqueParam>(0));
            encontrado = true;
        }
    }
    if (tag == kTagComentario && !encontrado) {
        // A comment found nowhere is created as text in the Exif directory; an empty one still has
        // a count of 1.
        exif.Set_Tag(kExifDirExif, uint16_t(tag), kTiffAscii, int(std::strlen(valor.texto.c_str())) + 1,
                     valor.texto.c_str());
        TeModifique(static_cast<TeModifiqueParam>(0));
    }
    return true;
}
