// Small element types the model tests build trees from: a collection that keeps its children in order,
// a file element whose save answers what the test sets, and a recorder of the facade's services.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_name.h"
#include "model/elements/element.h"
#include "model/interfaces/shell_services.h"

namespace model_test {

// A node that lists the children inserted into it (not owned), in order.
class TNodo : public TElementoGPS {
public:
    explicit TNodo(const char* nombre, TElementoGPS* padre = nullptr, TTipoObjetoGPS tipo = OBJ_SINGLETON)
        : TElementoGPS(tipo, padre) {
        SetNombre(nombre);
    }
    ~TNodo() override {
        for (TElementoGPS* h : hijos)
            if (h->GetPadre() == this) h->SetPadre(nullptr);
    }

    int ObtenHijos_Adv(TVectorElementosGPS& v, TObtenHijosParams*) override {
        for (TElementoGPS* h : hijos)
            v.Inserta(h);
        return v.Count();
    }
    TElementoGPS* Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo&, DString&) override {
        hijos.push_back(hijo);
        hijo->SetPadre(this);
        return hijo;
    }
    bool Saca_Hijo(TElementoGPS* hijo) override {
        for (size_t i = 0; i < hijos.size(); ++i)
            if (hijos[i] == hijo) {
                hijos.erase(hijos.begin() + static_cast<long>(i));
                hijo->SetPadre(nullptr);
                return true;
            }
        return false;
    }
    void Destroying(TElementoGPS* e) override {
        muertos.push_back(e);
        TElementoGPS::Destroying(e);
    }
    // Makes a child of this node, owned by it.
    TNodo* Hijo(const char* nombre) {
        propios.push_back(std::make_unique<TNodo>(nombre, this));
        hijos.push_back(propios.back().get());
        return propios.back().get();
    }

    std::vector<TElementoGPS*> hijos;
    std::vector<TElementoGPS*> muertos;
    std::vector<std::unique_ptr<TNodo>> propios;
};

// An element stored as a file of its own; its save does what the test says.
class TFichero : public TNodo {
public:
    explicit TFichero(const char* nombre, TElementoGPS* padre = nullptr, TTipoObjetoGPS tipo = OBJ_LISTA_BALIZAS)
        : TNodo(nombre, padre, tipo) {}

    bool IsFile() const override { return true; }
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc*, const char* opciones) override {
        guardados.push_back(fichero.nom_total());
        opciones_vistas.push_back(opciones ? opciones : "");
        if (lanza) throw std::runtime_error("writer failed");
        error = texto_error.c_str();
        return resultado;
    }
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc*) override {
        leidos.push_back(fichero.nom_total());
        if (lanza) throw std::runtime_error("reader failed");
        error = texto_error.c_str();
        return resultado;
    }
    bool NombreElemNatural() const override { return natural; }

    bool resultado = true;
    bool lanza = false;
    bool natural = true;
    std::string texto_error;
    std::vector<std::string> guardados;
    std::vector<std::string> opciones_vistas;
    std::vector<std::string> leidos;
};

// The facade's services as a test sets them; records what was asked and restores the built-in ones.
class TServiciosPrueba : public TServiciosFachada {
public:
    TServiciosPrueba() { SetServiciosFachada(this); }
    ~TServiciosPrueba() override { SetServiciosFachada(nullptr); }

    bool Ejecuta_Proceso_Lento(TFuncProcesoLento f, void* arg, DString& error, const char* progreso,
                               const char* titulo) override {
        progresos.push_back(progreso ? progreso : "");
        titulos.push_back(titulo ? titulo : "");
        return TServiciosFachada::Ejecuta_Proceso_Lento(f, arg, error, progreso, titulo);
    }
    int MensajeUsuario(const char* texto, const char* titulo, uint32_t botones) override {
        preguntas.push_back(std::string(titulo ? titulo : "") + "|" + (texto ? texto : "") + "|" +
                            std::to_string(botones));
        return respuesta;
    }
    bool PideNombreFichero(int tipo, TStringNomFitx& nombre, int modo, const char* titulo, int& subtipo) override {
        pedidos.push_back({tipo, nombre.nom_total(), modo, titulo ? titulo : ""});
        if (elegido.empty()) return false;
        nombre = elegido.c_str();
        subtipo = subtipo_elegido;
        return true;
    }

    struct Pedido {
        int tipo;
        std::string propuesto;
        int modo;
        std::string titulo;
    };
    int respuesta = RESPUESTA_NO;
    std::string elegido; // empty: the user cancels
    int subtipo_elegido = -1;
    std::vector<std::string> progresos, titulos, preguntas;
    std::vector<Pedido> pedidos;
};

} // namespace model_test
