// Command lists: every menu, tool bar, key table, tools list and context menu is a list of command items
// (TItemComanda in a TVectorComandas). Elements build their context menus in code (SetMenuPopup,
// SetMenuRaro); four lists are read from and written to the command files the user customises
// (command_files.cpp: the main menu, the tool bar, the key table and the tools list, kept by the engine
// facade). The program shows the lists and runs the chosen item's command through the viewer.
//
// Files: commands.h (this), commands.cpp (items and list operations), command_files.cpp (the ".qxml"
// reader and writer and the lookup of user, skin and default files), command_catalogue.h (names,
// icons and flags of the command numbers).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "model/interfaces/system_numbers.h"

class TElementoGPS;
class TFicheroZVK;
class TItemXML;
class TVectorComandas;

// One entry of a command list: a numbered command with its label, argument, icon and key, or a
// submenu (a nested list the item owns). Two items are equal when their command and argument are.
class TItemComanda {
public:
    TItemComanda() = default;
    explicit TItemComanda(int32_t comando) : command(comando) {}
    // Copies every field; the submenu is duplicated, never shared.
    TItemComanda(const TItemComanda& otro);
    // Copies all but `inverse` and `habilitado`; a source submenu becomes a deep copy of it.
    TItemComanda& operator=(const TItemComanda& otro);
    virtual ~TItemComanda();

    bool operator==(const TItemComanda& otro) const;

    // The label, else the catalogue's name of the command.
    DString Nombre() const;
    // The item's key text: the command in decimal, "-" and the argument ("566-Windows|UIPagesOpenGL").
    DString GetId2() const;
    // Fills the item from an "Item" node (attributes or child elements of the same names); the
    // prototype flag and the user level ("proto", "adv") come out for the list's filters. True.
    bool Lee_XML(const TItemXML& nodo, DString& error, bool& proto, int& nivel);
    // Writes the item's fields into the node, in the file's attribute order. True.
    bool Guarda_XML(TItemXML& nodo) const;

    bool EsSubmenu() const { return submenu != nullptr; }

    int32_t command = -1; // command number (TComandasOrvandal); -1 only opens a submenu; 10 separator
    int32_t shortcut = 0; // virtual key code bound to the item (0 none); bit kTeclaModificada: modified
    DString name;         // own label (may hold {Xn} references); empty: the command's name
    DString param;        // text argument handed to the command
    bool marcado = false; // the list's selected (default) item
    int32_t valor = 0;    // the builder's own number; copied, never stored in files
    std::unique_ptr<TVectorComandas> submenu; // set for a submenu
    DString icon;                             // skin image of the command; empty: the command's standard icon
    DString view;                             // view text kept for the user interface
    bool inverse = false;
    bool habilitado = true; // cleared by the user interface to show the item greyed
    int32_t toolbutton = 0;
    int32_t toolgroup = 0;

    // The bit that marks a modified key; masked off where the key itself is tested.
    static constexpr int32_t kTeclaModificada = 0x2000;
};

// An owning list of command items. Built and read on the thread that shows the menu.
class TVectorComandas {
public:
    // Kinds: a plain list saved without a version, and a versioned command file (the four global lists).
    static constexpr int32_t kPlano = 1;
    static constexpr int32_t kVersionado = 2;

    TVectorComandas() = default;
    explicit TVectorComandas(const char* fichero, int32_t tipo = 0);
    // Copy: name, kind, version and a deep copy of the items.
    TVectorComandas(const TVectorComandas& otro);
    // Appends a deep copy of every item of the source (name, kind and version copied too).
    TVectorComandas& operator=(const TVectorComandas& otro);
    virtual ~TVectorComandas();

    // ---- Access ----
    int Count() const { return static_cast<int>(items_.size()); }
    bool Vacio() const { return items_.empty(); }
    TItemComanda& operator[](int i) { return *items_[static_cast<size_t>(i)]; }
    const TItemComanda& operator[](int i) const { return *items_[static_cast<size_t>(i)]; }
    // Deletes every item.
    void Vacia() { items_.clear(); }
    // Deletes the item at the position.
    void Elimina(int posicion);
    // Inserts an item the list then owns (-1 or past the end appends).
    TItemComanda& Inserta(std::unique_ptr<TItemComanda> item, int posicion = -1);

    // ---- Building ----
    // Clears the list, then appends copies of the source's items.
    void Asigna(const TVectorComandas& otra);
    // Inserts an item at the position (-1 appends). A marked item clears the marks of the others first.
    // Null texts stay empty; the last flag is kept for the user interface (unused).
    TItemComanda& Anyade_Comanda(int32_t comando, bool marcado = false, const char* etiqueta = nullptr,
                                 const char* param = nullptr, const char* icono = nullptr, int posicion = -1,
                                 bool flag = false);
    TVectorComandas& operator<<(int32_t comando);
    // Appends the command unless an item with that command is present.
    void Anyade_Comanda_norep(int32_t comando);
    // Appends a submenu item owning the list (made with new).
    TItemComanda& Anyade_Popup(const char* etiqueta, TVectorComandas* lista, int32_t comando = -1);
    // Appends a submenu item holding a copy of the list.
    TItemComanda& Anyade_Popup(const char* etiqueta, const TVectorComandas& lista, int32_t comando = -1);
    // Without como_submenu as Anyade (lista, null); with it, one submenu item labelled with the source's
    // file name holding a copy of the source.
    void Anyade(const TVectorComandas& lista, bool como_submenu);
    // Appends copies of the source's items (command, key, label, param, mark, icon and submenu). With an
    // element, an item whose param holds "+menu+" or "+submenu+" is replaced by what the element's
    // SetMenuRaro adds for it.
    void Anyade(const TVectorComandas& lista, TElementoGPS* elemento = nullptr);
    // Appends an operator= copy of every item of the source.
    void Anyade_Vector_Copia(const TVectorComandas& lista);
    // Adds a group of commands once: false (nothing changed) when every command of the source is here;
    // else the present ones are removed, a separator and the group appended.
    bool Anyade_Cjto_Comandas(const TVectorComandas& lista);
    // Appends a sort submenu under the title: one command 409 per field, labelled with the field's name,
    // the field number in decimal as its argument.
    void Anyade_Submenu_Sort(const char* titulo, const std::vector<int>& campos);

    // ---- Searching and editing ----
    // Removes the last item with the command; false when none.
    bool Elimina_Comanda(int32_t comando);
    // Removes one item of each properties command (751, 451, 653, 767, 851, 151, 354).
    void Elimina_Comanda_Propiedades();
    int Busca(int32_t comando) const;
    int Busca(const TItemComanda& item) const;
    // Depth first: an equal item of the list, else inside its submenu, before the next item.
    TItemComanda* BuscaI(const TItemComanda& item);
    // The key of the first item with the command and argument; 0 when none.
    int32_t Busca_Tecla_Comm(int32_t comando, const char* param) const;
    int32_t GetComandaDefault() const;
    void SetComandaDefault(int32_t comando);
    // A properties command, 850 or nothing marked: marks 123 when present, then 157 when present.
    void SetSelectedZoomToTalVez();
    // False, with "Fast Key file with error, in this command:" and the command's name, when a key (less
    // the modified bit) is a digit, a capital letter, a keypad digit or F1.
    bool Verifica_Teclas_Ok(DString& error) const;
    // Whether some item holds a submenu.
    bool TieneSubItems() const;

    // ---- Command files (command_files.cpp) ----
    // Clears the list and reads the node's "Item" children, dropping prototype-only items outside
    // prototype mode, items the settings model's conditions reject and items above the user level. True.
    bool Lee_Vector_XML(const TItemXML& nodo, DString& error);
    // Appends one "Item" per item but the prototype "Debug" submenu (3015).
    void Guarda_Vector_XML(TItemXML& nodo) const;
    // Parses the open file; the "version" attribute and the items. False (list unchanged) when it does not
    // parse.
    bool Lee_Vector_XML(TFicheroZVK& fichero, DString& error);
    // Writes a "Menu" tree at the depth; a versioned list is stamped with the program's version. False when
    // a write failed.
    bool Guarda_Vector_XML(TFicheroZVK& fichero, int profundidad);
    // Reads one ".qxml" file; false (list unchanged) for another extension (empty error) or a file that
    // does not open or parse (its error text).
    bool Lee(const TStringNomFitx& fichero, DString& error);
    // Writes the list to a ".qxml" file through a temporary copy that replaces the file only when whole;
    // false for another extension or a failed write (the old file then kept).
    bool Guarda(const TStringNomFitx& fichero);
    // Saves under the list's file name in the application-data folder (which the name keeps).
    bool GuardaXML();
    void Guarda() { GuardaXML(); }
    // The read with lookup: skin file, user file (a "_ONROAD"/"_OFFROAD" variant falls back to the common
    // one), then the program folder's default; the newer default merged into an older user file. Lee ()
    // reports a failure as warning 59001.
    bool Lee();
    bool Lee(DString& error);
    // Resets the list to the program folder's default file; the user's file moves to ".bak" (it is
    // written again at the next save). Nothing changes when the default does not read.
    void LoadDefault(DString& error);

    TStringNomFitx nombre; // the list's command-file name (a full path once read or saved)
    int32_t kind = 0;
    int32_t version = 0;

private:
    static void SetNomDefault(TStringNomFitx& fichero);
    static void SetPath_Personalized(TStringNomFitx& fichero, bool flag);
    void Merge_With_New_Default();
    void Anyade_Menu_Debug();

    std::vector<std::unique_ptr<TItemComanda>> items_;
};

// The program's version number stamped on versioned command files and compared by the merge of a newer
// default file. The engine facade fills it when the library loads; until then files are stamped 0 and no
// default is merged.
using TVersionProgramaComandas = int (*)();
void SetVersionProgramaComandas(TVersionProgramaComandas funcion);
int VersionProgramaComandas();
