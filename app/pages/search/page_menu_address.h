// TPageMenuAddress: the address search in steps (city, street, then a house number or a crossing street)
// on the page's own keyboard, which enables only the characters the address index says may follow; the
// chosen address navigates, becomes home, answers the engine's question, goes back to the opener or is
// shown on the map, as the opener's mode says. Opened by the command executor (272, 278), the engine's
// geocode question and the location and route pages. Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "base/vectors.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/system_numbers.h"

class TSarvikApp;
class TPDAUIEngineElementKeyboardBox;
class TPDAUIEngineElementListBox;
class TPDAUIEngineElementTextBox;

class TPageMenuAddress : public TPaginaDialogo {
public:
    // Modes: navigate, set home, answer the engine's question, hand back, show on the map.
    enum EModo : int32_t { kNavegar = 0, kCasa = 1, kResponde = 2, kDevuelve = 3, kMuestraEnMapa = 5 };
    // Steps of the search.
    enum EPaso : int32_t { kCiudad = 0, kCalle = 1, kNumero = 2, kCruce = 3 };
    // Every search asks for this many results.
    static constexpr int kResultados = 10;
    // Bit of the engine's geocoding capabilities: a list of countries is available.
    static constexpr int kCapacidadPaises = 2;

    TPageMenuAddress(TSarvikApp& app, const DString& title, int mode);
    ~TPageMenuAddress() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyChar(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Unload() override;

    // The typing routine: one character, "<" (delete) or empty.
    void Teclea(const DString& input);
    void MuestraRecientes();

    TSarvikApp& app;
    DString title;
    int32_t mode = 0;
    int32_t step = kCiudad;
    VectorP<TGeoCode> results{5, 5, true};
    TGeoCode address;
    DString typedCity, typedStreet;

    TPDAUIEngineElement *lblTitle = nullptr, *lblSubTitle = nullptr, *btnChooseCountry = nullptr, *lblStreet = nullptr,
                        *boxStreet = nullptr, *lblValueDomain = nullptr, *boxChooseIntersection = nullptr,
                        *lblResultCount = nullptr, *btnOk = nullptr, *boxContainer = nullptr,
                        *usercontrolBottomBar = nullptr;
    TPDAUIEngineElementTextBox* txtValue = nullptr;
    TPDAUIEngineElementListBox* ltbResult = nullptr;
    TPDAUIEngineElementKeyboardBox* kbdKeyboardBox = nullptr;
    TPDAUIEngineElement *btnCancel = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    // The address's country from the engine's country list (shown on "btnChooseCountry"); false when the list
    // is empty (no map index yet: the start-up's index scan may still be making it).
    bool TomaPais();
    void Permite(const DString& keys);
    void TeclaBorrar(bool on);
    void RellenaLista();
    void VaciaResultados();
    // Empties the shown list (the results stay).
    void VaciaLista();
    // Takes the found results (emptying halladas) and shows them with their count.
    void TomaResultados(VectorP<TGeoCode>& halladas, int matches);
    // Moves to the step and lets the page set itself up for it.
    void PasaA(int32_t nuevo);
    // Types the text's last character again after the rest, so that the keys and results follow it.
    void RetecleaUltimo(const DString& texto);
    void Elige();
    void Acepta();
    // In the house-number step: true when a typed number is placed (or none was typed); otherwise the
    // numbers the street has next to it are listed with a "not found" line and false is answered.
    bool NumeroExiste();
    void Cancela();
    void RefrescaTipo();
    void EligeCruce();
    void CambiaPais(TPDAUIEngineCommand& command);
    DString Texto() const;
    void PonTexto(const DString& text);
    void Cuenta(int matches);
    bool FilaElegida() const;
};
