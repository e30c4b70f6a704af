// The map viewer core's command entry, selection and map tile switch (viewer.h). The friends commands
// are in viewer_friends.cpp.

#include "viewer/viewer.h"

#include "model/dataset/data_set.h"
#include "model/elements/element.h"
#include "model/elements/element_root.h"
#include "model/dataset/shell_services.h"
#include "model/dataset/tile_lists.h"
#include "base/program_language.h"
#include "settings/config.h"

TVisor_Orvandal_Comun::TVisor_Orvandal_Comun(TDatos_Orvandal* datos) : datos_(datos) {}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda(int comanda, TElementoGPS* elemento, const char* /*argumento*/) {
    switch (comanda) {
    case kComandaTilesMapa:
        Dibuja_Tiles_Mapa(elemento, -1);
        return true;
    case kComandaCita:
        Click_Command_Friends_Send_Cita(elemento, kMensajeCita);
        return true;
    case kComandaNuevoGasto:
        Click_Command_Friends_Send_Cita(elemento, kMensajeGasto);
        return true;
    case kComandaModificarGasto:
        Click_Command_Friends_ModifyGasto(elemento);
        return true;
    case kComandaListaGastos:
        Click_Command_Friends_Gastos(elemento);
        return true;
    case kComandaFotoGeneral:
        PideFoto(kFotoFichero, nullptr);
        return true;
    case kComandaFotoGasto:
        // The command comes from the photo field of the expense form: the picked file goes back to it.
        PideFoto(kFotoFichero, elemento);
        return true;
    default:
        return false;
    }
}

bool TVisor_Orvandal_Comun::Comanda_Marcada(int comanda) const {
    if (comanda == kComandaTilesMapa) return Config().Draw_Map_File_Tiles;
    return false;
}

void TVisor_Orvandal_Comun::SetObjetoSeleccionado(TElementoGPS* elemento, int /*subindice*/) {
    seleccionado_ = elemento;
}

void TVisor_Orvandal_Comun::ShowError(const char* texto) {
    ServiciosFachada().MensajeUsuario(texto, IdiomaGPS().gps[kTextoTituloMensajes].c_str(),
                                      TServiciosFachada::kMensajeError);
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
