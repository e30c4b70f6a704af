// The friends service's controls: TUserControlFriends (type "usercontrol/usercontrolFriends"), the service's
// status icon ("Amigos_Status\pagemainFriendsStatus" and the status number) with a badge of the unread
// messages; TUserControlFriendChat (type "usercontrol/usercontrolFriendChat"), the scrolling list of one
// chat's messages drawn as bubbles, which the chat pages fill and whose taps on a message's link rectangles
// open its attachment. Made by the user-control factory; owned by their parent box; UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/elements/repeater.h"
#include "app/elements/user_controls.h"
#include "graphics/screen_types.h"

class TFriendChat;
class TFrMessage;
class TSarvikApp;

class TUserControlFriends : public TUserControlOrvan {
public:
    static constexpr uint32_t kColorBadge = 0x0000FF; // light red, Windows byte order
    static constexpr int kBadgeMinimo = 18;           // pixels: the badge's smallest side
    static constexpr char kImagenEstado[] = "Amigos_Status\\pagemainFriendsStatus";

    explicit TUserControlFriends(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // Reads the status and the unread count.
    void Refresh();
    // The badge's rectangle for a control painted with its parent's origin at (x, y).
    TRectIG BadgeRect(int x, int y) const;

    TSarvikApp& sarvik;
    TPDAUIEngineElement* imlFriends = nullptr;
    int32_t unread = 0;
};

class TUserControlFriendChat : public TUserControlOrvan, public TRepeaterReleaseTarget {
public:
    // A link rectangle whose left edge is not above this is not set.
    static constexpr int kSinEnlace = 0;

    explicit TUserControlFriendChat(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Rebuilds the list from the chat's messages (the chat is not owned; null empties the list) and scrolls
    // to its end. flag: the messages are asked through the chat's friend-chat interface.
    void FillMessages(TFriendChat* chat, bool flag);
    // A release on item index at (x, y) in list content coordinates: opens the attachment of a link
    // rectangle that holds the point (right and bottom edges outside).
    void ClickAttachment(int index, int x, int y) override;
    // The height of a message's row at a width, measured on the UI engine's drawing context, and its
    // painting: the chat's bubble (TFrMessage::PintaGloboChat) at the UI's scale.
    int MeasureBubble(TFrMessage& message, int width);
    void PaintBubble(TFrMessage& message, IDC& dc, const TRectIG& rect, bool highlighted);

    // The message an item of the list stands for (its tagValue indexes messages); null for none.
    TFrMessage* MessageOf(const TPDAUIEngineElement* item) const;

    TSarvikApp& sarvik;
    TPDAUIEngineElementRepeater* rptRepeater = nullptr;
    TPDAUIEngineElement* rpiRepeaterItem = nullptr;
    TFriendChat* chat = nullptr;
    // The messages of the list's items, in their order (not owned: the friends list owns them).
    std::vector<TFrMessage*> messages;
};
