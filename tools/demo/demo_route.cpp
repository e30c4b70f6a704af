// The road route the program's router finds between places on a vector map, as the navigation drive of the
// demonstration is made from it (make_navigation.sh).
//
// Usage: orvan_demo_route MAP LON LAT LON LAT [LON LAT ...]
//
// MAP is a vector map file (data/maps/monaco.mpvf). The places are searched leg by leg, each from the end of
// the one before, on the map's road network with the routing settings' defaults, as the live navigation
// searches a route to a destination. Each node of the route is printed as "LONGITUDE LATITUDE" (decimal
// degrees, WGS 84), one a line, the legs joined; "# leg N: M m" lines give each leg's length.
//
// Errors go to standard error with exit status 1 (2 for bad usage). ORVAN_DATA_DIR names the folder of the
// program's data (the datum table), as for the program.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "maps/map_set.h"
#include "model/dataset/device_data_set.h"
#include "platform/program_dir.h"
#include "routing/network/map_set_routing.h"
#include "routing/search/route_request.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "viewer/device_viewer.h"

namespace {

namespace fs = std::filesystem;

int Error(const std::string& texto) {
    std::fprintf(stderr, "orvan_demo_route: %s\n", texto.c_str());
    return 1;
}

bool Numero(const char* texto, double limite, double& v) {
    char* fin = nullptr;
    v = std::strtod(texto, &fin);
    return fin != texto && *fin == '\0' && std::isfinite(v) && std::fabs(v) <= limite;
}

// A data root of its own for the run: the viewer makes its data folders there.
class CarpetaTemporal {
public:
    CarpetaTemporal() {
        std::string plantilla = (fs::temp_directory_path() / "orvan_demo_route_XXXXXX").string();
        if (::mkdtemp(plantilla.data()) != nullptr) ruta_ = plantilla;
    }
    ~CarpetaTemporal() {
        std::error_code e;
        if (!ruta_.empty()) fs::remove_all(ruta_, e);
    }
    const std::string& Ruta() const { return ruta_; }

private:
    std::string ruta_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 6 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: orvan_demo_route MAP LON LAT LON LAT [LON LAT ...]\n");
        return 2;
    }
    std::vector<TPuntoCoord> lugares;
    for (int i = 2; i + 1 < argc; i += 2) {
        double lon = 0, lat = 0;
        if (!Numero(argv[i], 180.0, lon) || !Numero(argv[i + 1], 90.0, lat)) {
            std::fprintf(stderr, "orvan_demo_route: \"%s %s\" is not a longitude and a latitude\n", argv[i],
                         argv[i + 1]);
            return 2;
        }
        TPuntoCoord p;
        p.De_Doubles(lon, lat);
        lugares.push_back(p);
    }
    if (!fs::is_regular_file(argv[1])) return Error(std::string(argv[1]) + ": no such map file");

    DString error;
    if (!ListaDatums().Lee(error, orvan_platform::Program_Data_Dir().c_str()))
        return Error(std::string("the datum table: ") + error.c_str());
    CarpetaTemporal raiz;
    if (raiz.Ruta().empty()) return Error("no temporary folder for the data root");
    TCarpetasConocidas::Set_this_Path_de_AppData(raiz.Ruta().c_str());

    int estado = 0;
    {
        TVisor_OrvandalDuvari visor;
        TDatos_Orvandal_Duvari datos(&visor);
        visor.SetDatos(&datos);
        // The map named as a start parameter is opened as the program opens a file named on its command line.
        visor.Carga_AutoOpen1(fs::absolute(argv[1]).string().c_str(), 800, 480, "");
        auto* mapas = dynamic_cast<TCjtoCharts*>(&datos.Mapas());
        if (mapas == nullptr || mapas->NumMapas() < 1) {
            estado = Error(std::string(argv[1]) + ": the map did not open");
        } else {
            for (size_t i = 0; i + 1 < lugares.size() && estado == 0; ++i) {
                TRuta ruta;
                TPeticionRuta peticion;
                peticion.inicio = lugares[i];
                peticion.fin = lugares[i + 1];
                peticion.ruta = &ruta;
                // Only the first leg is detailed: the others keep one point per node of the network.
                peticion.tramos_detalle = 1;
                if (!BuscaTramoVectorial(*mapas, peticion) || ruta.NumPuntos() < 2) {
                    estado = Error("no road route for leg " + std::to_string(i + 1) + ": " + peticion.mensaje.c_str());
                    break;
                }
                const TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
                const double metros = tramos != nullptr ? const_cast<TTramosOnRoad*>(tramos)->Distancia_Total() : 0.0;
                std::printf("# leg %zu: %.0f m\n", i + 1, metros);
                // The next leg starts where this one ends: its first point is not repeated.
                for (int k = i == 0 ? 0 : 1; k < ruta.NumPuntos(); ++k) {
                    double lon = 0, lat = 0;
                    ruta.At(k)->punto.A_Doubles(lon, lat);
                    std::printf("%.7f %.7f\n", lon, lat);
                }
            }
        }
        visor.Libera_Thread_Arranque();
    }
    TCarpetasConocidas::Set_this_Path_de_AppData("");
    return estado;
}
