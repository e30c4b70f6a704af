// Free functions that go with the engine's strings: case-insensitive comparison of zero-terminated
// texts, the text-to-double reader, small memory fillers and the clipboard transfer.
#pragma once

#include <cstdint>
#include <string>

class DString;

// Null and "" are the same; both empty: 0; exactly one empty: 1; else ASCII case-insensitive order.
int Dstrcmpi(const char* a, const char* b);
// Case-insensitive comparison of n bytes (n below 0: the shorter length); arguments must not be null.
int Dstrncmpi(const char* a, const char* b, int n);
bool Disdigit(char c);
void Dsetmem(void* p, int n, char c);
void DZeroMemory(void* p, int n);
// Reads blanks, an optional "-", an integer part and a fraction after a "." (or "," when comma is
// set) that follows the integer digits at once; no exponent. Never fails: the value of the leading
// number, or 0. An integer part too long for 64 bits is read as a double ("1" and 20 zeros is 1e20).
double Datof(const char* text, bool comma = false);
// True when the conversions of the printf format are exactly the letters of conversions, in order
// ("%%" aside); a flag, width, length or any other conversion fails it. Formats that come from data
// files (language texts) are checked with it before they reach a printf.
bool FormatoConversiones(const char* format, const char* conversions);

// Clipboard with Unicode text: s takes the clipboard text in its own code page (unchanged when there
// is none); the setter puts s's text on the clipboard.
void Clipboard_GetTextBuf(DString& s);
void Clipboard_SetTextBuf(const DString& s);

// The system clipboard is reached through these two handlers, which the application program
// registers at start-up (the engine has no window system of its own). Until then a clipboard
// private to the process stands in. get answers false when the clipboard holds no text.
using ClipboardGetFn = bool (*)(std::u16string& text);
using ClipboardSetFn = void (*)(const std::u16string& text);
void SetClipboardHandlers(ClipboardGetFn get, ClipboardSetFn set);
