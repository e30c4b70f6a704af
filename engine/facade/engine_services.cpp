// The engine interface's services that the program's start and its hooks call: language texts and
// flags, the keyboard, the context-menu switch, sound volume and mute, brightness, display power and the log.
#include <algorithm>

#include "base/dstring.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "facade/backlight_keeper.h"
#include "facade/engine_interface.h"
#include "facade/sound_volume.h"

namespace {

constexpr int kBrilloMax = 100;

const char* TextoDe(const TIdiomaSeccion& seccion, int n) {
    const char* t = seccion.Texto(n);
    return t ? t : "";
}

} // namespace

const char* TOrvandalEngineInterface::Get_Idioma_GPS(int n) const {
    return TextoDe(IdiomaGPS().gps, n);
}

const char* TOrvandalEngineInterface::Get_Idioma_Menu(int n) const {
    return TextoDe(IdiomaGPS().menu, n);
}

const char* TOrvandalEngineInterface::Get_Idioma_Movingmap(int n) const {
    return TextoDe(IdiomaGPS().movingmap, n);
}

int TOrvandalEngineInterface::GetIdioma_IsRightToLeft() const {
    return IdiomaGPS().IsRightToLeft() ? 1 : 0;
}

int TOrvandalEngineInterface::GetIdioma_Codepage() const {
    return GetProgramDefaultCodepage();
}

std::u16string TOrvandalEngineInterface::GetCountryKeyboard() const {
    // The language's own layouts, else the built-in ones: never empty, so the on-screen keyboard has keys.
    const char16_t* teclado = IdiomaGPS().GetKeyboard();
    return teclado && *teclado ? std::u16string(teclado) : std::u16string(TIdiomaDef::GetStaticCountryKeyboard());
}

bool TOrvandalEngineInterface::CanShowContextMenu() const {
    return config_->UIElementCanShowContextMenu;
}

void TOrvandalEngineInterface::SetBrightness(int valor) {
    valor = std::clamp(valor, 0, kBrilloMax);
    if (config_->Vision_Nocturna)
        config_->BrightnessNight = valor;
    else
        config_->Brightness = valor;
}

bool TOrvandalEngineInterface::GetSoundMute() const {
    return sonido::Mute();
}

void TOrvandalEngineInterface::SetSoundMute(bool on) {
    sonido::SetMute(on);
}

int TOrvandalEngineInterface::GetSoundVolume() const {
    return sonido::Volumen();
}

void TOrvandalEngineInterface::SetSoundVolume(int volumen) {
    sonido::SetVolumen(volumen);
}

bool TOrvandalEngineInterface::WakeUpClick() {
    if (video_power_) return false;
    return TBacklightKeeper::Inst().WakeClick();
}

void TOrvandalEngineInterface::Log(const char* texto, bool stamp) {
    RegistraComun(texto ? texto : "", stamp);
}
