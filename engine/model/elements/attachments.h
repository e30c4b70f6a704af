// Attached files of a data object: TFitxCont, one attached file (a picture, sound, video, 3D object, page
// or other document) shown as an element of its own, and TContenedor, the owning object's holder of its
// attachments and of the proximity notices that route guidance consumes. The owner creates its container
// on demand and deletes it with itself. The container also keeps its owner's GPX extension elements
// (model/elements/gpx_extensions.h). The forms in which attachments travel inside files are attachment_records.cpp
// (records and lines) and attachment_blocks.cpp (the text-file block and the binary stream block).
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "model/elements/element.h"

class TContenedor;
class TExtensionGPXcont;
class TFicheroZVK;
class TItemXML;
class TValCampo;

// The kinds of attached file.
enum TTipoAdjunto : int32_t {
    ADJ_SIN_CLASIFICAR = 0,
    ADJ_SONIDO = 1,
    ADJ_IMAGEN = 2,
    ADJ_ICONO = 3, // a picture of icon size
    ADJ_PROGRAMA = 4,
    ADJ_3D = 5,
    ADJ_DOCUMENTO = 6,
    ADJ_VIDEO = 7,
    ADJ_IMAGEN_PEQUENYA = 8,
    ADJ_IMAGEN_ILEGIBLE = 9,
    ADJ_TEXTO = 10,
    ADJ_HTML = 11,
};

// One attached file. Its element name is the file's path: absolute, relative to the owner's file, an
// http(s) address or the bare name of a symbol. Its parent is the container's parent (the owning object).
class TFitxCont : public TElementoGPS {
public:
    TFitxCont(TContenedor* contenedor, TElementoGPS* padre);

    // The kind that the path's extension gives (letter case ignored).
    int Tipo_Por_Extension() const;
    // Classifies by the picture's size when its header can be read, else by extension (a picture that
    // cannot be read becomes ADJ_IMAGEN_ILEGIBLE). Called for unclassified attachments only.
    void Calcula_Tipo();
    // Whether the attachment serves a role: 3 guidance sound, 4 small picture, 5 any, 10 bitmap.
    bool Cumple_Tipo(int rol) const;
    // The kind, by extension while unclassified.
    int TipoEfectivo() const { return tipo != 0 ? tipo : Tipo_Por_Extension(); }

    bool IsFile() const override { return true; }
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    int Dragable(int, int) const override { return 3; }
    // Flags 0x400 or 0x40: 2000 only; else 151 (2000 checked with flag 0x80) and, unless read-only, the
    // editing commands 2001, 10, 1906 and 1907; true.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    // Copies path, aux, kind and text (not the fragment) into another attachment.
    bool Clonate(TParamsClonate& params) const override;
    // The kind's icon; pictures of icon or small size are their own bitmap when the symbol cache
    // holds it (an icon-size picture also gives its path).
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    float GetHeightOnTreeView() override;
    unsigned MemoriaUsada() override;

    // Appends the one-line record of this attachment; the path is made relative to the folder of the file
    // being written when it lies below it, else a configured folder becomes its macro.
    void Texto_Registro(DString& salida, const char* fichero_escrito) const;

    int32_t aux = 0;         // carried unchanged through the stored record forms
    int32_t tipo = 0;        // TTipoAdjunto; 0 until classified
    DString texto;           // description
    DString fragmento;       // the anchor that followed "#" in the path as read
    TContenedor* contenedor; // not owned
};

// A proximity notice of route guidance: announce code when distance metres before the manoeuvre.
struct TAvisoProximidad {
    float distancia = 0.0f;
    uint8_t codigo = 0;
};

// The attachments of one object, in insertion order (the order of every lookup), and its proximity
// notices in descending distance.
class TContenedor : public TElementoGPS {
public:
    explicit TContenedor(TElementoGPS* propietario);
    ~TContenedor() override;

    // Appends a new attachment (text may be null); marks nothing modified.
    TFitxCont* Anyade_Fichero(const char* path, const char* texto, int tipo);
    void Calcula_Tipos();

    // Lookups; the path ones answer an empty path when nothing matches.
    TStringNomFitx GetFichero(int rol) const;
    // For each ";"-separated extension in turn, the first attachment with it.
    TFitxCont* Busca_Por_Extensiones(const char* lista) const;
    TStringNomFitx GetFicheroExtensiones(const char* lista) const;
    TFitxCont* GetImagen() const;
    // By stored kind, then by the kind's extensions. Filtered: nothing once played, and the kind pass
    // passes over the sound that the live-position alarm plays without asking.
    TFitxCont* Busca_Tipo(int tipo, bool filtrado) const;
    TStringNomFitx GetFicheroTipo(int tipo) const;
    // The only attachment that is not a picture of icon or small size; none when there are several.
    TFitxCont* Unico_Adjunto() const;
    bool Hay_Otros_Tipos(int tipo) const;
    TFitxCont* Busca_Fichero(const char* path) const;
    DString Lista_Nombres() const;
    DString Primer_Texto() const;
    DString Texto() const;
    // Replaces the attachments and notices by copies of the other's (fragments are not copied).
    void Copia(const TContenedor& otro);
    // Takes the proximity notices now due at distance metres and speed (negative: unknown); see the
    // definition. distancia becomes the distance to announce.
    bool Siguiente_Aviso(float& distancia, uint8_t& codigo, float velocidad);

    int Count() const { return adjuntos.Count(); }
    TFitxCont* operator[](int i) const { return adjuntos[i]; }

    bool Retorna_Val_Campo_Global2(TEnumCampo, TValCampo&, const TParamsRetValCampo&) override { return false; }
    // The icon of the first icon-size picture; none without one.
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    // Accepts attachments only.
    TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) override;
    bool Saca_Hijo(TElementoGPS* hijo) override;
    unsigned MemoriaUsada() override;
    void SetPadre(TElementoGPS* padre) override;

    // ---- Attachment records in files (attachment_records.cpp) ----
    // One "A " (first owner) or "a " line per attachment, the extra one first, joined by CR LF.
    void Escribe_Lineas(DString& salida, bool primero, const char* fichero_escrito, const TFitxCont* extra = nullptr);
    // The same with the IGC prefixes "LXOV     TTA" (first owner) and "LXOV     TRA".
    void Escribe_Lineas_IGC(DString& salida, bool primero, const char* fichero_escrito,
                            const TFitxCont* extra = nullptr);
    // False, reading nothing, for a line without an attachment prefix; else reads its record.
    bool Lee_Linea_IGC(const char* linea);
    // Appends the attachment a record describes; never rejects a record for its content.
    bool Lee_Registro(const char* registro);
    // Makes a path read from a file usable: an existing absolute path or a web address stays; else the
    // name beside the file of the owner when it exists there; else the file of the symbol of that name
    // (an absolute path is tried as a picture); else it stays as it was.
    void Localiza_Fichero(TStringNomFitx& path) const;

    // The attachment block of a waypoint or track text file after its owner's line: "a path,0" per
    // attachment (only the path, relative below the written file's folder), then each extension
    // element (waiting ones loaded first; one that cannot be loaded is skipped) between "e" and "ee"
    // lines.
    void Escribe_Texto(TFicheroZVK& fichero);
    // The container's block of the binary element stream (mode 2), or of its text form (lines of
    // records after a two-character prefix). False with "Error, corrupted file, TContenedor::LeeStream"
    // in the context's error for a count, length or text the block cannot hold, or with the XML
    // reader's message for an extension that does not parse; what was read before stays.
    bool LeeStream(TFicheroStreamElementoGPS& contexto) override;
    // The binary block that LeeStream reads, at the context's version (mode 2 only); each attached file
    // is registered with the context. False, writing nothing more, for more than 255 extensions.
    bool GravaStream(TFicheroStreamElementoGPS& contexto) override;

    // Adds the attachments of the OziExplorer waypoint columns 24 (resolved), 23 and 22 (aux 5), in that
    // order, each when not blank; columns are counted from 1 as the format's layout does. Whether the
    // container holds an attachment afterwards.
    bool Lee_Columnas_Ozi(const VectorS<DString>& columnas);

    // ---- GPX extension elements (gpx_extensions.cpp) ----
    static constexpr int kWarningExtension = 16002;
    // Parses one element at the file's position and adds it, with its byte range when the file has a
    // path. False with "Error reading gpx extension:" and the parser's message on a parse error.
    bool Lee_Extension(TFicheroZVK& fichero, DString& error, DString& icono);
    // Adds a record for the element (copied when inicio < 0). For an element from a file (inicio > 0)
    // the property definitions' main field gives the title and their icon field the icon text.
    bool Anyade_Extension(const TItemXML& elemento, int inicio, int fin, DString& icono);
    // Parses again every record that waits, from the file of the element that persists the owner. A
    // range that does not fit the file, a file changed since it was read, or a parse error gives warning
    // 16002 and leaves that record and the ones after it waiting. True when none waits afterwards.
    bool Carga_Extensiones();
    TExtensionGPXcont* Busca_Extension(const char* nombre) const;
    // The record names, each followed by ";"; null when the container never had an extension.
    const char* Lista_Extensiones();
    // The node a field registered as "EXT/tag/tag[/ALL]" addresses in the element given, else in the
    // loaded records in order; todo is set for a final "ALL" (the whole subtree as text).
    TItemXML* Busca_Nodo_Extension(TEnumCampo campo, TItemXML* elemento, bool& todo);
    bool Valor_Campo_Extension(TEnumCampo campo, TValCampo& valor, TItemXML* elemento = nullptr);
    bool Campo_Extension_Editable(TEnumCampo campo);
    // Only a single node (never "ALL"): sets its value and marks the container modified.
    bool Modifica_Campo_Extension(TEnumCampo campo, const TValCampo& valor);
    int Numero_Extensiones() const;
    TExtensionGPXcont* Extension(int i) const;

    VectorP<TFitxCont> adjuntos{10, 10, true};
    VectorS<TAvisoProximidad> avisos{10, 10};
    DString titulo;
    bool reproducido = false; // set once the attachments were played on arrival

private:
    void EscribeLineasCon(DString& salida, const char* prefijo, const char* fichero_escrito, const TFitxCont* extra);

    VectorP<TExtensionGPXcont>* extensiones_ = nullptr; // owned; made on the first extension
    DString nombres_ext_;                               // the buffer of Lista_Extensiones
};
