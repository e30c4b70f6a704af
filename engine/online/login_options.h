// The values the user types into the login page (password, name, surname) as they travel in the option
// texts between the login page and the web account client: percent-encoded, so that no typed text can hold a
// blank or an end marker ("!@", "@") and so rewrite the options around it. The login page writes them with
// CodificaValorLogin; the credentials and the web account client read them with LeeValorLogin.
#pragma once

#include "base/dstring.h"

// Every byte but the letters, digits and "-._~" written as "%" and two upper-case hex digits.
DString CodificaValorLogin(const char* valor);
// The option's value (DString::GetParam with the marker and end marker) decoded; "+" reads as a blank.
DString LeeValorLogin(const DString& opciones, const char* marca, const char* fin);
