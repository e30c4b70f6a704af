// Command lists: the items of a context menu or tool bar that elements build (SetMenuPopup, SetMenuRaro)
// and the viewer and the program's menus show and execute.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TVectorComandas;

// One entry of a command list: a command with its check mark, texts and argument, or a submenu (a
// nested list, owned by the item). Copying an item copies its submenu.
class TItemComanda {
public:
    TItemComanda() = default;
    TItemComanda(const TItemComanda& otro);
    TItemComanda& operator=(const TItemComanda& otro);
    ~TItemComanda();

    int comando = 0;                          // command number; for a submenu the command it carries (0 none)
    bool marcado = false;                     // check mark
    std::string etiqueta;                     // label, also the title of a submenu
    std::string texto;                        // display text; empty: the catalogue's name of the command
    std::string datos;                        // argument text handed to the command
    int numero = 0;                           // numeric argument
    int flag = 0;                             // display switches
    std::unique_ptr<TVectorComandas> submenu; // set for a submenu

    bool EsSubmenu() const { return submenu != nullptr; }
};

// An owning list of command items. Built and read on the thread that shows the menu.
class TVectorComandas {
public:
    explicit TVectorComandas(std::string nombre = std::string(), int tipo = 0);
    TVectorComandas(const TVectorComandas& otro) = default;
    TVectorComandas& operator=(const TVectorComandas& otro) = default;

    // Appends a command; an item with its check mark set clears the marks of the items already there,
    // so at most one item of a list is checked.
    TItemComanda& Anyade_Comanda(int comando, bool marcado = false, const char* etiqueta = nullptr,
                                 const char* texto = nullptr, const char* datos = nullptr, int numero = 0,
                                 int flag = 0);
    // Appends a submenu titled with the label holding a copy of the sub-list, carrying the command.
    TItemComanda& Anyade_Popup(const char* etiqueta, const TVectorComandas& sublista, int comando = 0);
    // Appends copies of the items of another list, each with the flag added to its own.
    void Anyade(const TVectorComandas& lista, int flag = 0);
    // Appends a sort submenu titled with the title: one item per field, the field number as its numeric
    // argument; the submenu item carries kFlagOrdenar so that the menu sorts by the chosen field.
    void Anyade_Submenu_Sort(const char* titulo, const std::vector<int>& campos);
    // Appends the command with default flags, no texts and no icon.
    TVectorComandas& operator<<(int comando);

    const std::string& Nombre() const { return nombre_; }
    int Tipo() const { return tipo_; }
    int Count() const { return static_cast<int>(items_.size()); }
    bool Vacio() const { return items_.empty(); }
    const TItemComanda& operator[](int i) const { return items_[static_cast<size_t>(i)]; }

    // Flag of a sort submenu item.
    static constexpr int kFlagOrdenar = 0x1000;

private:
    std::string nombre_;
    int tipo_ = 0;
    std::vector<TItemComanda> items_;
};
