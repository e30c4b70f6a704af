// The online services' objects that the data set owns, as far as it needs them: TFriends (the friends
// list the viewer hands over), TRemoteData (the remote-data root, online/remote_elements.h) and
// InAppAdsController (the banner controller, online/ads_controller.h).
#pragma once

#include "model/dataset/data_set_neighbours.h"
#include "model/elements/element.h"
#include "online/ads_controller.h"
#include "online/friends_list.h"
#include "online/remote_elements.h"
