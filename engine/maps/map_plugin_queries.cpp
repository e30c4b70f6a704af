// The address query of a map through its format plug-in: the plug-in reads the map file's data at a
// point and hands each item back as a waypoint record.
#include <cmath>
#include <mutex>

#include "maps/map.h"
#include "maps/map_plugins.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// The point asked last, shared by every map: the user asks about one place at a time.
std::mutex g_ultimo_lock;
bool g_hay_ultimo = false;
double g_ultimo_lon = 0.0;
double g_ultimo_lat = 0.0;

// One item of the plug-in: reuses the list's only waypoint, else appends a new one; 0 when the record
// cannot be a waypoint.
int32_t RecibeDato(TPeticionDatosPlugIn* peticion, int32_t /*valor*/, const TRegistroBaliza* registro) {
    auto* lista = peticion && registro ? dynamic_cast<TBalizasBase*>(peticion->destino) : nullptr;
    if (lista == nullptr) return 0;
    if (lista->Count() == 1) return lista->At(0)->Asigna_Datos(*registro, 0) ? 1 : 0;
    auto* b = new TBaliza(lista);
    if (!b->Asigna_Datos(*registro, 0)) {
        delete b;
        return 0;
    }
    lista->Inserta(b, -1, true);
    return 1;
}

} // namespace

bool TMapa::InfoDireccion_PlugIn(const TStringNomFitx& fichero, double lon, double lat, float radio,
                                 TBalizasBase& resultado, int32_t modo, DString& error) {
    {
        std::lock_guard lock(g_ultimo_lock);
        const bool mismo = g_hay_ultimo && g_ultimo_lon == lon && g_ultimo_lat == lat;
        g_hay_ultimo = true;
        g_ultimo_lon = lon;
        g_ultimo_lat = lat;
        if (mismo && modo == 0 && resultado.Count() > 0) return true;
    }
    if (modo == 0) resultado.Vacia();
    DString opciones;
    opciones.Dsprintf("/posX=%f /posY=%f /rad=%f /readMode=%d", lon, lat, double(radio), modo);
    TPeticionDatosPlugIn peticion;
    peticion.destino = &resultado;
    peticion.recibe = RecibeDato;
    peticion.opciones = opciones.c_str();
    return TListaMapasPlugIn::Inst().Read_Data(fichero, error, peticion);
}
