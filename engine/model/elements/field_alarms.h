// Alarms on field values of the live position: TAlarmaCampo watches one field and says when its value
// leaves a range, when a watched text changes, or when a depth falls below the boat's draught; its
// settings live in one text value of the settings file. TListaAlarmas is the moving-map control's list of
// them: loaded from the settings, checked on every periodic beat (sound, alert, command), saved back.
// Their sounds are played by the sound thread (sound_queue.h).
// Alarms, the list and its checks run on the user-interface thread; the sound queue on any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "model/elements/element.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/sound_queue.h"

class TValCampo;

// One alarm on a field. Owned by its list (or by the viewer, for the track colouring range "Colorv").
class TAlarmaCampo : public TElementoGPS {
public:
    static constexpr TTipoObjetoGPS kTipo = OBJ_ALARMA_CAMPO;
    // The last text before any text was seen.
    static constexpr const char* kTextoVacio = "***EMPTY***";
    // Depth fields: their lower limit is the boat's draught ("TiempoReal"/"CaladoBarco").
    static bool Es_Campo_Profundidad(TEnumCampo campo);

    // An alarm whose settings text lives in the section named (copied).
    TAlarmaCampo(const char* seccion, TElementoGPS* padre);

    // Limits off, text watching off, last text empty, armed, never signalled.
    void Inicializa();
    // Watches the field and reads its settings text (a missing or short text keeps the defaults).
    void Lee_Config(TEnumCampo campo);
    void Guarda_Config();
    // The settings text: "1", upper on, upper (8 decimals), lower on, lower, sound on, sound file,
    // repeat seconds, further notification flag, comma-separated.
    DString Texto_Config() const;
    // Reads a settings text; false (nothing changed) with fewer than five items.
    bool Lee_Texto_Config(const DString& texto);
    // -1 below the lower limit (or the draught), 1 above the upper one or a changed text, 0 in range
    // (the alarm is then armed again). The value is in the metric base unit; the text may be null.
    int Evalua(double valor, const char* texto, bool recuerda);
    // Narrows a value range to the limits that are on.
    void Limita(double& minimo, double& maximo) const;
    TEnumCampo Campo() const { return campo; }

    void Nom__Elemento(DString& texto) const override;
    bool Retorna_Val_Campo_Global2(TEnumCampo c, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    bool Pinta_Descripcion_Listas(IDC& dc, const TRectIG& rect, const TParamsPintaDescr& params) override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo c) const override;
    bool Campo_Global_Visible(TEnumCampo c) const override;
    bool Modifica_Campo_Global2(TEnumCampo c, const TValCampo& valor, DString& error) override;
    TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo c) const override;
    // False for the private training and lap fields and for no field.
    bool IsVisible() override;
    // Command 151 when the menu flags hold 0x400.
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

    double limite_superior = 0.0; // metric base unit of the watched field's magnitude
    double limite_inferior = 0.0;
    bool superior_on = false;
    bool inferior_on = false;
    DString ultimo_texto{kTextoVacio};
    int vigila_texto = 0; // set by the training alarms only; not stored
    TEnumCampo campo = CAMPO_NINGUNO;
    int comanda = -1; // run when the alarm fires; -1 none; set by the training alarms only
    bool sonido_on = false;
    bool aviso_extra = false; // field 3111: kept, shown and stored
    bool mensaje_on = true;
    TStringNomFitx fichero_sonido;
    int repeticion = 0; // seconds between signals while out of range; 0: once per excursion
    bool armada = true;
    uint32_t ultima_senyal = 0; // tick of the last signal
    DString seccion;

private:
    // The lower limit that applies: the draught for a depth field.
    double LimiteInferior() const;
    bool LimiteInferiorOn() const;
};

// What the moving-map control gives the list for an alarm that fires. Every member may be empty.
struct TAvisosAlarma {
    std::function<bool()> activo;    // the control is active (alerts only then)
    std::function<void()> despierta; // wakes the device up
    // An alert: title (the field's short name), value and unit words, whether above the range.
    std::function<void(const char* titulo, const char* valor, const char* unidad, bool superior)> alerta;
    // A command record: the command and its text (the field number in decimal).
    std::function<void(int comanda, const char* texto)> comanda;
};

// The moving-map control's alarms, in order; owns them. Node type 80 under the control.
class TListaAlarmas : public TElementoGPS {
public:
    static constexpr TTipoObjetoGPS kTipo = TTipoObjetoGPS(80);
    static constexpr const char* kSeccionAlarmas = "Alarms";

    explicit TListaAlarmas(TElementoGPS* padre);
    // Deletes the alarms while the list can still pass on their Destroying.
    ~TListaAlarmas() override;

    // Loads the alarms of "Predefined_Alarms" then "Activated_Alarms" once (section "TiempoReal").
    void Carga();
    // Deletes every alarm and loads the list again from the settings.
    void Recarga();
    // Writes every alarm's settings, then "Activated_Alarms", and flushes the settings file.
    void Guarda();
    TAlarmaCampo* Busca(TEnumCampo campo) const;
    // The alarm of the field, made and read when there is none.
    TAlarmaCampo* Alarma(TEnumCampo campo);
    // Checks one field's value against its alarm (the rules of firing, sound, alert and command). The
    // value's reserved word receives the alarm's answer when it is not 0.
    void Comprueba_Alarma(TEnumCampo campo, TValCampo& valor, bool metrico, bool notifica);
    // While "GravarTrack_MovingMap" is 1: asks the mobile (field 531: the second source) for each
    // alarm's field and checks it.
    void Comprueba_Alarmas(TElementoGPS* movil, TElementoGPS* segunda_fuente);

    int Count() const { return alarmas_.Count(); }
    TAlarmaCampo* operator[](int i) const { return alarmas_[i]; }
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return alarmas_.Count(); }

    TAvisosAlarma avisos;
    TThreadPitidos* pitidos = nullptr; // not owned; null: the engine's sound thread

private:
    // The sound file as stored, else in the sounds data folder, else in the program's symbols/sounds.
    static bool BuscaSonido(const TStringNomFitx& fichero, TStringNomFitx& encontrado);

    VectorP<TAlarmaCampo> alarmas_{10, 10, true};
    bool cargada_ = false;
};
