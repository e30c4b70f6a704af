// The four global command lists the user customises: the main menu, the tool bar, the key table and
// the tools list (commands.h for the lists and their files). Made when the engine library loads
// (RegistraHooksFacade), read by the program at start-up in the order tool bar, main menu, key table,
// tools list, and deleted by the engine interface's destructor. User-interface thread.
#pragma once

class TVectorComandas;

// The lists, null before they are made and after they are deleted.
TVectorComandas* ComandasMenuPrincipal(); // "SvMenuMAIN.qxml"
TVectorComandas* ComandasToolBar();       // "SvMenuTOOLBAR.qxml"
TVectorComandas* ComandasTeclas();        // "SvKeys.qxml"
TVectorComandas* ComandasTools();         // "SvTools.qxml"

// Makes the lists that do not exist yet, bound to their files and empty, in the order above.
void Crea_Listas_Comandas();
// Deletes the four lists (and the main lists kept by Relee_Menu_Principal).
void Borra_Listas_Comandas();
// Reads the main menu's command file again into a new list that takes the old one's place. Open menu pages
// hold entries of the old list on their stacks, so it is kept until Libera_Menus_Retirados, which the
// program calls once the next data notice has reached every page (a menu that sees a new main list starts
// afresh). A file that does not read leaves the old list in place; false then.
bool Relee_Menu_Principal();
// Deletes the main lists that Relee_Menu_Principal replaced.
void Libera_Menus_Retirados();
