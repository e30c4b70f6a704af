// Files linked to elements (the files part, TVisorFicheros in viewer_files.h): the file a waypoint's link
// names, and a file opened for an element and linked to it. Both go through the open path, so a link never
// runs or loads a program. User-interface thread.
#include <cstring>
#include <memory>
#include <string>

#include "maps/map_index.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_kinds.h"
#include "model/elements/element_lifetime.h"
#include "viewer/viewer.h"
#include "viewer/viewer_files.h"
#include "waypoints/waypoint.h"

namespace {

constexpr const char* kOpcionSinDatosModif = " /noDatosModif";
// The data-modified flags of a newly linked element.
constexpr int kFlagsEnlazado = 26;

// Holds the element to link while its file opens: the link table drops the placeholder's link when the
// element goes, so its removal meanwhile is seen.
class TMarcadorEnlace {
public:
    explicit TMarcadorEnlace(TElementoGPS* enlazar) : marcador_(OBJ_NINGUNO, nullptr) {
        if (enlazar) TTablaLinksElemGPS::Linka(&marcador_, enlazar);
    }
    ~TMarcadorEnlace() { TTablaLinksElemGPS::Deleted(&marcador_); }
    TMarcadorEnlace(const TMarcadorEnlace&) = delete;
    TMarcadorEnlace& operator=(const TMarcadorEnlace&) = delete;
    TElementoGPS* Socio() const { return TTablaLinksElemGPS::GetOtro(&marcador_); }

private:
    TElementoGPS marcador_;
};

} // namespace

TElementoGPS* TVisorFicheros::Abre_Link_Baliza(TElementoGPS* elemento) {
    const auto* baliza = dynamic_cast<const TBaliza*>(elemento);
    if (!baliza) return nullptr;
    const DString enlace = baliza->GetSubString(TBaliza::kEnlace);
    if (enlace.IsEmpty()) return nullptr;
    const TStringNomFitx f(enlace.c_str());
    const bool direccion = std::strstr(enlace.c_str(), "://") != nullptr;
    if (!direccion && FileKindByExtension(f, -1, 0, false) >= 0)
        return Abre_Archivo(enlace.c_str(), nullptr, "", 0, -1);
    visor_.Abre_URL(enlace.c_str());
    return nullptr;
}

TElementoGPS* TVisorFicheros::Abre_Fichero_Link(const char* fichero, TElementoGPS* abierto, const char* opciones,
                                                TElementoGPS* enlazar) {
    TMarcadorEnlace marcador(enlazar);
    TElementoGPS* e = abierto;
    if (!e) {
        std::string opc = opciones ? opciones : "";
        if (enlazar) opc += kOpcionSinDatosModif;
        e = Abre_Archivo(fichero, nullptr, opc.c_str(), 0, -1);
        if (!e) return nullptr;
    }
    if (enlazar) {
        TElementoGPS* socio = marcador.Socio();
        if (socio && !visor_.Es_Elemento_Vivo(socio, -1)) socio = nullptr;
        // The element went away while the file opened: a map keeps its link with its entry of the map index.
        std::shared_ptr<TChartIndex> entrada;
        if (!socio && visor_.Datos())
            if (auto* indice = dynamic_cast<TIndiceMapas*>(&visor_.Datos()->Indice()))
                if ((entrada = indice->BuscaEntrada(e->Nombre()))) socio = entrada.get();
        if (socio) TTablaLinksElemGPS::Linka(socio, e);
        visor_.Datos_Modificados(e, kFlagsEnlazado);
        visor_.SetObjetoSeleccionado(e, -1);
    }
    return e;
}
