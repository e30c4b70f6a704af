// The banner controller.
#include "online/ads_controller.h"

#include <memory>

#include "base/ciphers.h"
#include "base/file_name.h"
#include "base/program_language.h"
#include "facade/program_log_gps.h"
#include "graphics/image_url.h"
#include "model/dataset/device_id.h"
#include "online/file_download.h"
#include "online/json_item.h"
#include "online/status_information.h"
#include "online/track_upload.h"
#include "settings/config.h"

// Only the callback and its user pointer are copied. A request still under way stays with the
// controller that queued it, because the download thread was given that object's address.
InAppAdsController& InAppAdsController::operator=(const InAppAdsController& other) {
    callback = other.callback;
    user = other.user;
    return *this;
}

// The queued request holds a bare pointer to this object, passed as the user of DownLoadFile, so
// it must be cancelled before the members go. Otherwise FuncCallbackDownloadBanner would read a
// destroyed controller.
InAppAdsController::~InAppAdsController() {
    CancelDownload();
}

DString InAppAdsController::Parametros(int screenW, int screenH, float screenScale, bool landscape) {
    DString soft("{E1}");
    IdiomaGPS().Sustituye_Id_Idioma(soft);
    DString devid;
    GetDeviceId(devid);
    DString p("&version=");
    p << GetVersionNumber();
    p << "&lang=" << int(Config().num_idioma);
    p << "&screenW=" << screenW << "&screenH=" << screenH;
    p << "&screenScale=";
    // The precision has to be set before the scale is written, since it governs how the next float
    // becomes text.
    p.SetPrecision_Floats(8);
    p << screenScale;
    p << "&screenLandscape=" << (landscape ? "true" : "false");
    p << "&soft=" << soft << "&ver=" << GetVersionString() << "&devid=" << devid;
    p << "&ptf=" << GetPlatformName() << "&bdn=";
    return p;
}

// The whole parameter text becomes the single value of "par". Cipher name and key must match those
// FuncCallbackDownloadBanner uses on the answer.
DString InAppAdsController::Url(int screenW, int screenH, float screenScale, bool landscape) {
    const DString parametros = Parametros(screenW, screenH, screenScale, landscape);
    TCryptZVK cripto("TwoFish");
    const DString clave = ClavePayloadWeb();
    cripto.Carga_Llave(clave.c_str());
    DString cifrado;
    cripto.Encripta(parametros, cifrado);
    DString url = GetBaseUrlOrvanWeb();
    url << "/banners/?par=" << cifrado;
    return url;
}

void InAppAdsController::DownloadBanner(const DString& /*unused*/, int screenW, int screenH, float screenScale,
                                        bool landscape, TCallback cb, void* u) {
    // Both are stored before the request is queued, because the download thread may call back as
    // soon as it has the request.
    user = u;
    callback = cb;
    const DString url = Url(screenW, screenH, screenScale, landscape);
    // With no download thread instance nothing is queued and the callback is never called. The
    // empty file name goes with an answer that is read from data.respuesta.
    if (TThreadFileDownload* t = TThreadFileDownload::GetInst())
        t->DownLoadFile(TStringNomFitx(), url.c_str(), "", FuncCallbackDownloadBanner, this);
}

void InAppAdsController::CancelDownload() {
    // On the instance if there is one: a controller that never asked starts no download thread.
    Descargador_Imagenes_Url().cancel(this);
}

// The callback is called on failure too, with an empty list and ok false. From the deciphering on,
// ok means that both the transfer and the deciphering succeeded; a text that ParseAnswer cannot
// use still arrives as an empty list with ok true.
void InAppAdsController::FuncCallbackDownloadBanner(void* u, TDownloadData& data, const char* /*error*/, bool ok) {
    auto* yo = static_cast<InAppAdsController*>(u);
    DString respuesta(data.respuesta);
    DString claro;
    if (ok) {
        TCryptZVK cripto("TwoFish");
        const DString clave = ClavePayloadWeb();
        cripto.Carga_Llave(clave.c_str());
        ok = cripto.Desencripta(respuesta, claro);
    }
    VectorS<AdsData> banners;
    if (ok) ParseAnswer(claro, banners);
    if (yo && yo->callback) yo->callback(banners, yo->user, ok);
}

void InAppAdsController::ParseAnswer(DString answer, VectorS<AdsData>& banners) {
    auto raiz = std::make_unique<TJsonItem>();
    const bool leido = raiz->Parse(answer);
    // Emptied before the parse result is tested, so a bad answer leaves no banners of an earlier
    // one.
    banners.Vacia();
    if (!leido) return;
    // A root that is not an array counts as zero elements, which also skips the loop below.
    const int n = raiz->Tipo() == TJsonItem::kArray ? raiz->GetArraySize() : 0;
    banners.Reserve(n); // one allocation: the list's own growth step is small
    for (TJsonItem* e = n > 0 ? raiz->Hijo() : nullptr; e; e = e->Siguiente()) {
        AdsData d;
        const TJsonItem* b = e->GetObjectItem("banner");
        if (b && b->Tipo() != TJsonItem::kObject) b = nullptr;
        auto texto = [b](const char* nombre) {
            const char* s = b ? b->GetString(nombre) : nullptr;
            return DString(s ? s : "");
        };
        // Gives -1 when the element has no "banner" object, but 0 when the object is there and the
        // field is missing or not a number. An element without the object is still listed, with
        // empty texts and "-1" as its imgPaintMode.
        auto numero = [b](const char* nombre) -> int32_t {
            if (!b) return -1;
            const TJsonItem* m = b->GetObjectItem(nombre);
            return m && m->Tipo() == TJsonItem::kNumber ? m->ValorInt() : 0;
        };
        d.id = texto("id");
        d.link = texto("link");
        d.image = texto("image");
        d.placement = texto("placement");
        d.interval = numero("interval");
        d.imgWidth = numero("imgWidth");
        d.imgHeight = numero("imgHeight");
        DString modo;
        modo << numero("imgPaintMode");
        d.imgPaintMode = modo;
        d.imgScale = numero("imgScale");
        d.positionX = numero("positionX");
        d.positionY = numero("positionY");
        banners.Inserta(&d, -1);
    }
}
