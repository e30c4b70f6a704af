// The skin chooser page (see page_skin_manager.h).
//
// A pack's "skin.xml" (read from the pack as PACK!/skin.xml), what this page takes of it:
//   root attribute "title"          the row's label (default: the pack's file name)
//   root attribute "description"    the row's description, " (compiled)" appended
//   root attribute "version"        the pack is listed only when it equals the required skin version
//   root attribute "image"          the preview, a member of the pack (the bitmap extension added when
//                                   the name has none); a name that leaves the pack is ignored
//   root attribute "author"         read, not shown
//   child "bitmapExtension" value   the extension of the preview (default: the engine's)
// A skin folder (FOLDER/skin.xml, as the program ships its skins) is listed the same way, without
// " (compiled)", unless a pack of its name stands for it. After the skins come the colour themes of the skin
// in use (its "themes" element), each day theme once: its night form ("dark" appended) follows the night
// setting; picking one stores it ("UITheme") and applies it.
#include "app/application/page_skin_manager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/folder_iterator.h"
#include "graphics/image_format.h"
#include "settings/config.h"

namespace {

constexpr char kPaginaPageSkinManager[] = "pageMenuSkinManager";
constexpr char kDescripcionSkin[] = "skin.xml";
// A pack's member is reached through "!" after the pack's path.
constexpr char kSeparadorMiembro[] = "!/";
// skin.xml is small; a larger member is not one.
constexpr int64_t kMaxBytesDescripcion = 1024 * 1024;
// Previews are small pictures; a larger member is refused before it is decoded.
constexpr int64_t kMaxBytesVista = 8 * 1024 * 1024;
// The suffix of a theme's night form (the application's theme request appends it at night).
constexpr char kSufijoNoche[] = "dark";

bool Separador(char c) {
    return c == '/' || c == '\\';
}

bool ExtensionPack(const std::string& name) {
    const std::string ext = std::string(".") + TPageMenuSkinManager::kExtensionPack;
    if (name.size() <= ext.size()) return false;
    return std::equal(ext.rbegin(), ext.rend(), name.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// The whole member, or false.
bool LeeMiembro(const std::string& path, int64_t limit, std::string& text) {
    TFicheroZVK file;
    if (!file.Abre(TStringNomFitx(path.c_str()), TFicheroZVK::kLee | TFicheroZVK::kTexto, nullptr)) return false;
    if (file.FileSize64() > limit) return false;
    DString content;
    file.Lee_Todo_Str(content);
    text = content.c_str();
    return true;
}

// The decoded preview, or null.
std::unique_ptr<TDibIG> LeeVista(const std::string& path) {
    {
        TFicheroZVK file;
        if (!file.Abre(TStringNomFitx(path.c_str()), TFicheroZVK::kLee, nullptr)) return nullptr;
        if (file.FileSize64() > kMaxBytesVista) return nullptr;
    }
    auto bitmap = std::make_unique<TDibIGformat>();
    DString error;
    if (!bitmap->Lee(TStringNomFitx(path.c_str()), error, nullptr) || !bitmap->Es_Ok()) return nullptr;
    return bitmap;
}

} // namespace

TPageMenuSkinManager::TPageMenuSkinManager(TSarvikApp& app)
    : TPDAUIEngineElementPage(kPaginaPageSkinManager), app(app) {}

TPageMenuSkinManager::~TPageMenuSkinManager() {
    // The list's items point at the previews: they go first.
    if (lstItems) lstItems->items.Vacia(true);
}

void TPageMenuSkinManager::Unload() {
    if (lstItems) lstItems->items.Vacia(true);
    lstItems = nullptr;
    lblTitle = btnCancel = nullptr;
    TPDAUIEngineElementPage::Unload();
    previews.clear();
}

bool TPageMenuSkinManager::ImagenEnPaquete(const std::string& image) {
    if (image.empty() || Separador(image[0])) return false;
    if (image.size() > 1 && image[1] == ':') return false; // a drive letter
    for (size_t start = 0; start <= image.size();) {
        size_t end = start;
        while (end < image.size() && !Separador(image[end]))
            ++end;
        if (end - start == 2 && image.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool TPageMenuSkinManager::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageSkinManager);
    lblTitle = FindElementById("lblTitle", true);
    lstItems = dynamic_cast<TPDAUIEngineElementListBox*>(FindElementById("lstItems", true));
    btnCancel = FindElementById("btnCancel", true);
    FillSkinList();
    if (lstItems && lstItems->items.Count() == 0 && btnCancel) SetFocus(btnCancel, true);
    return loaded;
}

void TPageMenuSkinManager::FillSkinList() {
    if (!lstItems || !engine) return;
    lstItems->items.Vacia(true);
    lstItems->selectedIndex = -1;
    skinNames.clear();
    previews.clear();
    themeNames.clear();
    const std::string carpeta = engine->skinsPath.c_str();
    // Packs and skin folders, by name; a folder that a pack of its name stands for is left out.
    std::vector<std::pair<std::string, bool>> entradas; // path, is a folder
    std::vector<std::string> paquetes;
    {
        TIteradorFitx it(TStringNomFitx((carpeta + "/*").c_str()));
        while (it.Siguiente()) {
            const std::string path = it.actual.c_str();
            const std::string nombre = TStringNomFitx(path.c_str()).nom_fitx_ext();
            if (!it.is_folder && ExtensionPack(nombre)) {
                entradas.emplace_back(path, false);
                std::string base = nombre.substr(0, nombre.size() - std::strlen(kExtensionPack) - 1);
                std::transform(base.begin(), base.end(), base.begin(),
                               [](unsigned char c) { return char(std::tolower(c)); });
                paquetes.push_back(base);
            } else if (it.is_folder && nombre != "." && nombre != "..") {
                entradas.emplace_back(path, true);
            }
        }
    }
    std::sort(entradas.begin(), entradas.end());
    for (const auto& [path, esCarpeta] : entradas) {
        const TStringNomFitx entrada(path.c_str());
        const std::string nombre = entrada.nom_fitx_ext();
        if (esCarpeta) {
            std::string base = nombre;
            std::transform(base.begin(), base.end(), base.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (std::find(paquetes.begin(), paquetes.end(), base) != paquetes.end()) continue;
        }
        const bool enUso = nombre == engine->skin.name.c_str();
        DString titulo(nombre.c_str()), descripcion, imagen, autor;
        DString extension = engine->skin.bitmapExtension;
        int version = 0;
        std::string texto;
        const std::string raizMiembros = path + (esCarpeta ? "/" : kSeparadorMiembro);
        if (LeeMiembro(raizMiembros + kDescripcionSkin, kMaxBytesDescripcion, texto)) {
            TPDAUIEngineXml raiz;
            if (raiz.Parse(texto.data())) {
                titulo = raiz.GetAttribute("title", "");
                descripcion = raiz.GetAttribute("description", "");
                imagen = raiz.GetAttribute("image", "");
                autor = raiz.GetAttribute("author", "");
                version = raiz.GetAttributeNumber("version", 0);
                if (const TPDAUIEngineXml* e = raiz.FindChild("bitmapExtension"))
                    extension = e->GetAttribute("value", extension.c_str());
            }
        }
        if (version != engine->skin.requiredVersion) continue;
        auto* item = new TPDAUIEngineElementListBox::TListBoxItem(0);
        item->label = titulo;
        item->description = descripcion;
        if (!esCarpeta) item->description << kDescripcionCompilada;
        item->checked = enUso;
        const std::string nombreImagen = imagen.c_str();
        if (ImagenEnPaquete(nombreImagen)) {
            std::string miembro = raizMiembros + nombreImagen;
            const size_t base = nombreImagen.find_last_of("/\\");
            if (nombreImagen.find('.', base == std::string::npos ? 0 : base + 1) == std::string::npos)
                miembro += std::string(".") + extension.c_str();
            if (auto vista = LeeVista(miembro)) {
                item->image = vista.get();
                previews.push_back(std::move(vista));
            }
        }
        skinNames.push_back(DString(nombre.c_str()));
        lstItems->items.Inserta(item);
        if (enUso) {
            lstItems->selectedIndex = lstItems->items.Count() - 1;
            SetFocus(lstItems, true);
        }
    }
    // The themes of the skin in use ("name=title;" each): the day themes; a theme whose name is another's
    // with the night suffix is that theme's night form.
    std::vector<std::pair<std::string, std::string>> temas;
    {
        const std::string lista = engine->skin.themeList.c_str();
        for (size_t inicio = 0; inicio < lista.size();) {
            size_t fin = lista.find(';', inicio);
            if (fin == std::string::npos) fin = lista.size();
            const std::string par = lista.substr(inicio, fin - inicio);
            inicio = fin + 1;
            const size_t igual = par.find('=');
            if (igual == std::string::npos || igual == 0) continue;
            temas.emplace_back(par.substr(0, igual), par.substr(igual + 1));
        }
    }
    const std::string sufijo = kSufijoNoche;
    std::string temaActual = Config().UITheme.d_str().c_str();
    std::transform(temaActual.begin(), temaActual.end(), temaActual.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& [nombre, titulo] : temas) {
        if (nombre.size() > sufijo.size() &&
            nombre.compare(nombre.size() - sufijo.size(), sufijo.size(), sufijo) == 0) {
            const std::string dia = nombre.substr(0, nombre.size() - sufijo.size());
            if (std::any_of(temas.begin(), temas.end(), [&](const auto& t) { return t.first == dia; })) continue;
        }
        auto* item = new TPDAUIEngineElementListBox::TListBoxItem(0);
        item->label = titulo.c_str();
        item->checked = nombre == temaActual;
        themeNames.push_back(DString(nombre.c_str()));
        lstItems->items.Inserta(item);
    }
    RequestRelayout();
}

void TPageMenuSkinManager::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        if (lstItems) lstItems->EnsureItemVisible(lstItems->selectedIndex);
        RequestRepaint();
    } else if (n == "listBoxElementSelected") {
        if (!lstItems || !engine) return;
        const int i = lstItems->selectedIndex;
        if (i >= 0 && size_t(i) >= skinNames.size() && size_t(i) - skinNames.size() < themeNames.size()) {
            Config().UITheme = themeNames[size_t(i) - skinNames.size()].c_str();
            app.ApplyTheme();
            RequestRebuild();
            return;
        }
        if (i < 0 || size_t(i) >= skinNames.size()) return;
        const DString nombre = skinNames[size_t(i)];
        DString error;
        if (engine->LoadSkin(nombre.c_str(), engine->skin.theme.c_str(), engine->skin.theme2.c_str(), "", error)) {
            Config().UISkin_Name2 = nombre.c_str();
            RequestRebuild();
        } else {
            engine->ShowErrorMessage(error.c_str(), engine->skin.productName.c_str());
        }
    } else if (n == "cancel") {
        Close(0);
    } else {
        command.handled = 0;
    }
}
