// The bitmaps that their owners hand out by address: a page or widget that builds skin or page text naming
// a bitmap of its own writes it as "0x" and hexadecimal digits, and the resource cache turns that text back
// into the bitmap. Only addresses entered here are answered, so text from a skin or a page cannot make the
// program read an arbitrary address.
//
// Owners: Register when the text is made, Withdraw before the bitmap is deleted. Any thread (one lock).
#pragma once

#include "base/dstring.h"

class TDibIG;

namespace TPDAUIEngineBitmapAddresses {

// Enters the bitmap and gives its address text ("0x" and hexadecimal digits); empty for none.
DString Register(TDibIG* bitmap);
// Withdraws the bitmap; its address text then gives null.
void Withdraw(const TDibIG* bitmap);
// True when the text is an address text: "0x" followed only by hexadecimal digits (at least one).
bool IsAddressText(const char* text);
// The registered bitmap of an address text; null when the text is not one or the bitmap is not entered.
TDibIG* Find(const char* text);

} // namespace TPDAUIEngineBitmapAddresses
