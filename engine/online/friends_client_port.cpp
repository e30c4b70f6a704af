// TZPosClient seen through the friends position source's door (friends_client_port.h).
#include "online/friends_client_port.h"

#include "online/friend_id.h"
#include "online/friends_client.h"

namespace {

// Owns its client; each operation is the client's own.
class TClienteAmigosZPos : public TClienteAmigos {
public:
    bool Login(const DString& identificador, DString& error, int& nerror, TMonitorProc* monitor) override {
        return client.Login(identificador, error, nerror, monitor);
    }
    bool Register(const DString& identificador, const char* codigo, DString& error, int& nerror,
                  TMonitorProc* monitor) override {
        return client.Register(identificador, codigo, error, nerror, monitor);
    }
    bool Unregister(int modo, DString& error, TMonitorProc* monitor) override {
        if (!client.tUnregister(modo, error, monitor)) return false;
        client.sid = 0;
        return true;
    }
    void Logout() override { client.ResetSession(); }
    int32_t LoginId() const override { return client.sid; }
    int32_t MsgCounter() const override { return client.msgCounter; }
    TFrMessage* TakeNewMessage() override { return client.newMessage.exchange(nullptr); }
    TFrMessage* TakeReadMessage() override { return client.readMessage.exchange(nullptr); }
    TFriend* TakeMovedFriend() override { return client.movedFriend.exchange(nullptr); }
    TCriticalSectionZVK& FriendsLock() override { return client.Lock(); }
    TItemXML* FriendsAnswer() override { return client.FriendsAnswer(); }
    int CheckId(const DString& identificador, DString& error) override { return CheckFriendId(identificador, error); }

private:
    TZPosClient client;
};

} // namespace

std::unique_ptr<TClienteAmigos> CreaClienteAmigosZPos() {
    return std::make_unique<TClienteAmigosZPos>();
}
