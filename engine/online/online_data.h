// The online services' objects that the data set owns, as far as it needs them today: TFriends (the
// friends list the viewer hands over), TRemoteData (the remote data of the engine's second
// initialisation step) and InAppAdsController (the banner controller). Still to come from the online
// services: friends with their positions and messages, remote providers and banner downloads.
#pragma once

#include "model/interfaces/data_set_neighbours.h"
#include "model/elements/element.h"

// Holds no friend yet.
class TFriends : public TElementoGPS {
public:
    explicit TFriends(TElementoGPS* padre) : TElementoGPS(OBJ_SINGLETON, padre) {}
    int NumUnread() const { return 0; }
};

// Holds no remote element yet.
class TRemoteData : public TElementoGPS {
public:
    explicit TRemoteData(TElementoGPS* padre) : TElementoGPS(OBJ_SINGLETON, padre) {}
};

// Downloads no banner yet, so there is nothing to cancel.
class InAppAdsController : public InAppAdsControllerBase {
public:
    void CancelDownload() override {}
};
