// The online services' objects that the data set owns, as far as it needs them: TFriends (the friends
// list the viewer hands over), TRemoteData (the remote data of the engine's second initialisation step)
// and InAppAdsController (the banner controller, online/ads_controller.h).
#pragma once

#include "model/interfaces/data_set_neighbours.h"
#include "model/elements/element.h"
#include "online/ads_controller.h"
#include "online/friends_list.h"

// Holds no remote element yet.
class TRemoteData : public TElementoGPS {
public:
    explicit TRemoteData(TElementoGPS* padre) : TElementoGPS(OBJ_SINGLETON, padre) {}
};

