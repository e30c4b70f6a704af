// The friend identifier check (friend_id.h). Positions are byte positions from 0.
#include "online/friend_id.h"

#include <string>

namespace {

// An identifier of this kind starting with "a" is a service identifier only when longer than this.
constexpr size_t kMinServicioA = 60;
// Counted in bytes: "+123" is too short, "+1234" passes.
constexpr size_t kMinLongitud = 5;

} // namespace

int CheckFriendId(const DString& id, DString& error) {
    const std::string s = id.c_str();
    if (s.empty()) {
        error = "Error, null tel/email";
        return kFriendIdInvalido;
    }
    // Tested before the length, so "fb/1" is accepted with four characters.
    if (s.rfind("fb/", 0) == 0) return kFriendIdRedSocial;
    const size_t arroba = s.find('@');
    const size_t punto = s.find('.');
    const size_t mas = s.find('+');
    const size_t dosPuntos = s.find(':');
    if (s.size() < kMinLongitud) {
        error = "Error, tel/email too short";
        return kFriendIdInvalido;
    }
    const bool telefono = mas == 0 && punto == std::string::npos && arroba == std::string::npos;
    if (telefono) {
        bool digitos = dosPuntos == std::string::npos;
        for (size_t i = 1; i < s.size() && digitos; ++i)
            digitos = s[i] >= '0' && s[i] <= '9';
        if (digitos) return kFriendIdTelefono;
    } else if (arroba != std::string::npos && arroba > 0 && dosPuntos == std::string::npos) {
        const size_t puntoDominio = s.find('.', arroba);
        if (puntoDominio != std::string::npos && puntoDominio + 2 < s.size()) return kFriendIdEmail;
    }
    // A "+" text with a non-digit also arrives here, matches nothing and gets the error.
    if (s[0] == '<' || s[0] == 'i' || (s[0] == 'a' && s.size() > kMinServicioA)) return kFriendIdServicio;
    error = "Type a phone number or an email. Phone numbers should start with + and the international code.";
    error << " (" << s.c_str() << ")";
    return kFriendIdInvalido;
}
