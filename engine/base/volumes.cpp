// The device's volumes (see volumes.h).
#include "base/volumes.h"

#include <cstdlib>
#include <algorithm>
#include <mutex>

#include "base/known_folders.h"
#include "platform/file_system.h"
#include "platform/system_services.h"

namespace {

// Guards g_prueba and g_rutas_prueba together, so a reader can't see the test flag switched on
// with a half-replaced list.
std::mutex g_mutex;
bool g_prueba = false;
std::vector<std::string> g_rutas_prueba;

std::string SinBarraFinal(std::string s) {
    while (s.size() > 1 && TStringNomFitx::EsSeparador(s.back()))
        s.pop_back();
    return s;
}

// Adds the folder only if it exists and no equal one is listed, so the first source to name a
// folder fixes its place. The size test drops a bare "/", which SinBarraFinal leaves whole; as a
// volume it would contain nearly every path.
void Anyade(std::vector<TVolumen>& out, const std::string& ruta) {
    if (ruta.empty()) return;
    const std::string r = SinBarraFinal(ruta);
    if (r.size() <= 1 || !orvan_platform::IsDirectory(r.c_str())) return;
    for (const TVolumen& v : out)
        if (TStringNomFitx(v.ruta.c_str()) == TStringNomFitx(r.c_str())) return;
    TVolumen v;
    v.ruta = r.c_str();
    v.nombre = TStringNomFitx(r.c_str()).nom_fitx_ext();
    out.push_back(v);
}

} // namespace

std::vector<TVolumen> Volumenes() {
    std::vector<TVolumen> out;
    {
        // The lock covers only the test settings and is released before the system's folders are
        // looked up. Test folders go through Anyade too, so missing or repeated ones are dropped.
        std::lock_guard<std::mutex> g(g_mutex);
        if (g_prueba) {
            for (const std::string& r : g_rutas_prueba)
                Anyade(out, r);
            return out;
        }
    }
    Anyade(out, TCarpetasConocidas::Ret_Path_AppData().c_str());
    const char* home = std::getenv("HOME");
    if (home) Anyade(out, home);
    for (const orvan_platform::StorageCard& c : orvan_platform::FindStorageCards())
        Anyade(out, c.path);
    return out;
}

void SetVolumenesPrueba(const std::vector<std::string>* rutas) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_prueba = rutas != nullptr;
    // The list is copied, so the caller's vector need not outlive this call.
    g_rutas_prueba = rutas ? *rutas : std::vector<std::string>();
}

bool VolumenDe(const TStringNomFitx& ruta, TVolumen& volumen) {
    int mejor = -1;
    for (const TVolumen& v : Volumenes()) {
        const TStringNomFitx carpeta(v.ruta.c_str());
        int len = 0;
        // The longest matching folder wins: with volumes /home/u (7) and /home/u/datos (13), the
        // path /home/u/datos/x gives the second. With no match, volumen is left as it was.
        if ((carpeta == ruta || carpeta.Es_Archivo_Hijo(ruta, len)) && v.ruta.strlen() > mejor) {
            mejor = v.ruta.strlen();
            volumen = v;
        }
    }
    return mejor >= 0;
}

bool EsRaizDispositivo(const TStringNomFitx& ruta) {
    return ruta == TStringNomFitx("");
}

DString CarpetaSuperior(const TStringNomFitx& carpeta) {
    const DString raiz("\\");
    if (EsRaizDispositivo(carpeta)) return raiz;
    TVolumen v;
    // Tested before going up, so the walk never leaves a volume through its parent: with the
    // volume /home/u, /home/u/docs leads to /home/u/, and /home/u leads to the device root.
    if (VolumenDe(carpeta, v) && TStringNomFitx(v.ruta.c_str()) == carpeta) return raiz;
    TStringNomFitx arriba(carpeta);
    arriba.Set_Final_Slash();
    arriba.cd("..", false);
    if (arriba.strlen() == 0 || EsRaizDispositivo(arriba)) return raiz;
    return DString(arriba.c_str());
}

std::vector<DString> ComponentesVolumen(const TStringNomFitx& ruta) {
    std::vector<DString> out;
    if (EsRaizDispositivo(ruta)) return out;
    std::string resto = ruta.c_str();
    TVolumen v;
    if (VolumenDe(ruta, v)) {
        out.push_back(v.ruta);
        // The min keeps substr from throwing if the volume's spelling is longer than the path's.
        resto = resto.substr(std::min(resto.size(), size_t(v.ruta.strlen())));
    }
    size_t i = 0;
    while (i < resto.size()) {
        while (i < resto.size() && TStringNomFitx::EsSeparador(resto[i]))
            ++i;
        size_t j = i;
        while (j < resto.size() && !TStringNomFitx::EsSeparador(resto[j]))
            ++j;
        if (j > i) {
            std::string parte = resto.substr(i, j - i);
            // Only the first folder of a path outside every volume gets the separator: /etc/x
            // gives "/etc" and "x", while /home/u/docs in the volume /home/u gives "/home/u" and
            // "docs".
            if (out.empty()) parte.insert(parte.begin(), TStringNomFitx::DirCarac());
            out.emplace_back(parte.c_str());
        }
        i = j;
    }
    return out;
}
