// InAppAdsController: asks the web server which advertising banners to show for a screen and hands the
// decoded list to the caller (the program's ad control). The request's parameters travel enciphered
// ("TwoFish" under the web payload key) as the "par=" of "/banners/?"; the answer is an enciphered JSON
// array of {"banner": {...}} objects. The transfer runs on the process's download thread, which also calls
// the caller's callback.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "model/dataset/data_set_neighbours.h"

struct TDownloadData;
class TVisor_Orvandal_Comun;

// One banner.
struct AdsData {
    DString id;
    DString link;
    DString image;
    int32_t interval = 0;
    int32_t imgWidth = 0;
    int32_t imgHeight = 0;
    int32_t imgScale = 0;
    DString imgPaintMode; // the integer as decimal text
    int32_t positionX = 0;
    int32_t positionY = 0;
    DString placement;
};

class InAppAdsController : public InAppAdsControllerBase {
public:
    // (banners, user pointer, success): on the download thread; the list is destroyed when it returns.
    using TCallback = void (*)(VectorS<AdsData>& banners, void* user, bool ok);

    InAppAdsController() = default;
    explicit InAppAdsController(TVisor_Orvandal_Comun* /*viewer*/) {}
    InAppAdsController(const InAppAdsController& other) : callback(other.callback), user(other.user) {}
    InAppAdsController& operator=(const InAppAdsController& other);
    ~InAppAdsController() override;

    // Stores callback and user (replacing those of an earlier request) and queues the request.
    void DownloadBanner(const DString& unused, int screenW, int screenH, float screenScale, bool landscape,
                        TCallback callback, void* user);
    // Drops the queued requests of this controller and silences a running one: no callback comes.
    void CancelDownload() override;

    static void FuncCallbackDownloadBanner(void* user, TDownloadData& data, const char* error, bool ok);
    // Fills banners from a deciphered answer.
    static void ParseAnswer(DString answer, VectorS<AdsData>& banners);

    // The parameter text before it is enciphered, and the request address (exposed for the tests).
    static DString Parametros(int screenW, int screenH, float screenScale, bool landscape);
    static DString Url(int screenW, int screenH, float screenScale, bool landscape);

private:
    TCallback callback = nullptr;
    void* user = nullptr;
};
