// The makers of the menu and dialog pages by class name, registered with the application's page registry
// (page_makers.h) at program start, before the entry. Running it again changes nothing.
#pragma once

void RegisterDialogPages();
// The attachment and photo viewers and the online pages' makers (online_pages_registration.cpp), run by
// RegisterDialogPages.
void RegistraPaginasEnLinea();
// The map point chooser, the course and distance page and the recent destinations page's makers
// (place_pages_registration.cpp), run by RegisterDialogPages.
void RegistraPaginasLugar();
// The location source chooser, route planning and itinerary pages' makers
// (planning_pages_registration.cpp), run by RegisterDialogPages.
void RegistraPaginasPlanificacion();
