// The map viewer core's command entry, selection and map tile switch (viewer.h). The friends commands
// are in viewer_friends.cpp.

#include "viewer/viewer.h"

#include "model/dataset/data_set.h"
#include "model/elements/element.h"
#include "model/elements/element_root.h"
#include "model/dataset/shell_services.h"
#include "model/interfaces/system_numbers.h"
#include "model/dataset/tile_lists.h"
#include "base/program_language.h"
#include "settings/config.h"

TVisor_Orvandal_Comun::TVisor_Orvandal_Comun(TDatos_Orvandal* datos) : datos_(datos) {}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda(int comanda, TElementoGPS* elemento, const char* /*argumento*/) {
    switch (comanda) {
    case COMANDA_TESELAS_MAPA:
        Dibuja_Tiles_Mapa(elemento, -1);
        return true;
    case COMANDA_CITA:
        Click_Command_Friends_Send_Cita(elemento, kMensajeCita);
        return true;
    case COMANDA_NUEVO_GASTO:
        Click_Command_Friends_Send_Cita(elemento, kMensajeGasto);
        return true;
    case COMANDA_MODIFICAR_GASTO:
        Click_Command_Friends_ModifyGasto(elemento);
        return true;
    case COMANDA_LISTA_GASTOS:
        Click_Command_Friends_Gastos(elemento);
        return true;
    case COMANDA_FOTO_GENERAL:
        PideFoto(kFotoFichero, nullptr);
        return true;
    case COMANDA_FOTO_GASTO:
        // The command comes from the photo field of the expense form: the picked file goes back to it.
        PideFoto(kFotoFichero, elemento);
        return true;
    default:
        return false;
    }
}

bool TVisor_Orvandal_Comun::Comanda_Marcada(int comanda) const {
    if (comanda == COMANDA_TESELAS_MAPA) return Config().Draw_Map_File_Tiles;
    return false;
}

void TVisor_Orvandal_Comun::SetObjetoSeleccionado(TElementoGPS* elemento, int /*subindice*/) {
    seleccionado_ = elemento;
}

void TVisor_Orvandal_Comun::ShowError(const char* texto) {
    ServiciosFachada().MensajeUsuario(texto, IdiomaGPS().gps[kTextoTituloMensajes].c_str(), MENSAJE_ERROR);
}

void TVisor_Orvandal_Comun::Notifica(TElementoGPS* elemento) {
    const auto tipo = static_cast<EFlgaDatosModificados>(0);
    if (elemento)
        elemento->Post_DatosModificados(elemento, tipo);
    else if (TVisorRaiz* raiz = GetVisorRaiz())
        raiz->Post_DatosModificados(nullptr, tipo);
}

TElementoGPS* TVisor_Orvandal_Comun::Amigos() const {
    return datos_ ? datos_->Friends() : nullptr;
}

void TVisor_Orvandal_Comun::Dibuja_Tiles_Mapa(TElementoGPS* elemento, int modo) {
    TElementoGPS* mapa = elemento ? elemento->GetPadreTipo(OBJ_MAPA) : nullptr;
    if (!mapa) return;
    if (modo == -1)
        Config().Draw_Map_File_Tiles = !Config().Draw_Map_File_Tiles;
    else
        Config().Draw_Map_File_Tiles = modo != 0;
    if (!Config().Draw_Map_File_Tiles) return;
    // The map lists its tile list among its children; the list reads its entries once.
    TVectorElementosGPS hijos;
    mapa->ObtenHijos_Adv(hijos, nullptr);
    for (int i = 0; i < hijos.Count(); ++i)
        if (auto* lista = dynamic_cast<TManagerTileList*>(hijos[i])) lista->Carga_Tiles(nullptr);
}
