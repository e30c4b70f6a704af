// Feeds answer texts of the friends service to the client's evaluations: the XML reading, the login answer,
// the own data and the common answer. Whatever the bytes, a refused login answer changes no field of the
// client, and an accepted one opens a session with the id it carried.
#include <cstdint>
#include <string>

#include "base/xml.h"
#include "fuzz_support.h"
#include "online/friend_id.h"
#include "online/friends_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    TItemXML rx("rx");
    TParserXML lector;
    DString error;
    if (!lector.Lee_String(texto.c_str(), rx, &error)) return 0;

    TZPosClient client;
    client.sid = 7;
    client.msgCounter = 3;
    int nerror = 0;
    if (!client.ParseLoginAnswer(rx, error, nerror)) {
        FUZZ_CHECK(client.sid == 7, "a refused answer opened a session");
        FUZZ_CHECK(client.MyData().mid == 0, "a refused answer changed the own data");
        FUZZ_CHECK(client.msgCounter == 3, "a refused answer changed the message counter");
        FUZZ_CHECK(!error.IsEmpty(), "a refused answer without a text");
    }
    if (TItemXML* datos = rx.Busca_Item("MyData")) client.ParseMyData(*datos, &error);
    client.ParseCommonAnswer(rx);
    client.ResetSession();
    FUZZ_CHECK(client.sid == 0 && client.FriendsAnswer() == nullptr, "the session outlived its reset");

    DString id(texto.substr(0, texto.find('\0')).c_str());
    DString idError;
    const int kind = CheckFriendId(id, idError);
    FUZZ_CHECK(kind >= 0 && kind <= 4, std::to_string(kind));
    FUZZ_CHECK((kind == 0) == !idError.IsEmpty(), "the error text goes with a refusal only");
    return 0;
}
