// Projection parameters and texts: parameter descriptors, definition files, and the holder's
// definition text with the projection information of other formats (ECW and DEM names, MAP lines,
// PRJ keyword files).
//
// Definition text (settings, calibration and workspace files), one line:
//   <type id>,<name>,<parameter>,...,<parameter>,[|<x/y unit>,<z unit>,<z scale>,<shift x>,<shift y>]
// numbers with 8 decimals, every parameter followed by ","; the part after "|" only when the output
// adjustment is not trivial (only the shifts are read back).
//
// PRJ keyword file: lines "<keyword><TAB or blanks><value>"; keywords Projection (a name or a
// definition text), Datum (a datum name), Zone, Xshift, Yshift; others ignored.
#include "geodesy/projection_defs.h"

#include <cctype>
#include <cmath>

#include "base/buffered_file.h"
#include "base/file_name.h"
#include "geodesy/coord_text.h"
#include "geodesy/datums.h"
#include "geodesy/projection.h"

namespace {
// Absolute and inclusive, in the parameter's own unit. Definition texts keep 8 decimals, so
// writing a value and reading it back moves it by 5e-9 at most, far inside this limit, and it
// still compares equal.
constexpr double kToleranciaParametro = 1e-6;
constexpr int kPrecisionDefinicion = 8;
constexpr const char* kErrorParametrosMAP =
    "Error reading MAP file: the Projection Setup line lacks or mistakes the parameters of the projection ";

// The descriptor goes into the list before it is complete. Callers fill in the rest through the
// returned pointer, which is the one the list holds.
TParamProy* Nuevo_Param(VectorP<TParamProy>& lista, int32_t tipo, const char* etiqueta) {
    auto* p = new TParamProy();
    p->tipo = tipo;
    p->etiqueta = etiqueta;
    lista.Inserta(p);
    return p;
}

// Splits at the first separator into keyword and the rest, both trimmed; false when there is no rest.
bool Separa_Clave_Valor(const DString& linea, char separador, DString& clave, DString& valor) {
    // Only the first separator splits, so the value may contain more of them: "Datum European
    // 1950" cut at a blank gives "Datum" and "European 1950". Both outputs may already be
    // overwritten when the answer is false.
    int pos = linea.strchr(separador);
    if (pos < 0) return false;
    clave = linea.SubString(0, pos);
    valor = linea.SubString(pos + 1);
    clave.Saca_EspaciosTabs_AntesDespues();
    valor.Saca_EspaciosTabs_AntesDespues();
    return !clave.IsEmpty() && !valor.IsEmpty();
}
} // namespace

// ---- Descriptors --------------------------------------------------------------------------------------

bool TParamProy::Igual(const TParamProy& a, const TParamProy& b) {
    // Descriptors are compared by the values they point to, not by their labels or limits. A
    // missing pointer on either side makes them different.
    if (a.tipo != b.tipo) return false;
    switch (a.tipo) {
    // An angle must also agree in kind: a latitude never equals a longitude, even with the same
    // number of degrees.
    case kAngulo:
        return a.numero && b.numero && a.latitud == b.latitud &&
               std::fabs(*a.numero - *b.numero) <= kToleranciaParametro;
    case kNumero:
        return a.numero && b.numero && std::fabs(*a.numero - *b.numero) <= kToleranciaParametro;
    case kEntero:
        return a.entero && b.entero && *a.entero == *b.entero;
    case kFlag:
        return a.flag && b.flag && *a.flag == *b.flag;
    case kEnteroCorto:
        return a.entero_corto && b.entero_corto && *a.entero_corto == *b.entero_corto;
    // A type without a case here is not equal even to itself, so a new descriptor type needs its
    // own case.
    default:
        return false;
    }
}

// Stores the address of the caller's variable, not a copy. Whoever reads or writes through the
// descriptor works on that variable, so the descriptor must not be used after the variable's owner
// is gone.
void Anyade_Param_Angulo(VectorP<TParamProy>& lista, double& valor, const char* etiqueta, bool latitud) {
    TParamProy* p = Nuevo_Param(lista, TParamProy::kAngulo, etiqueta);
    p->numero = &valor;
    p->latitud = latitud ? 1 : 0;
}

void Anyade_Param_Numero(VectorP<TParamProy>& lista, double& valor, const char* etiqueta) {
    Nuevo_Param(lista, TParamProy::kNumero, etiqueta)->numero = &valor;
}

// The type of the variable selects the overload: byte fields come here and carry limits, 32-bit
// ones go to the version without them. The limits are only recorded here; the present value is not
// checked against them.
void Anyade_Param_Entero(VectorP<TParamProy>& lista, uint8_t& valor, const char* etiqueta, int32_t minimo,
                         int32_t maximo) {
    TParamProy* p = Nuevo_Param(lista, TParamProy::kEnteroCorto, etiqueta);
    p->entero_corto = &valor;
    p->minimo = minimo;
    p->maximo = maximo;
}

void Anyade_Param_Entero(VectorP<TParamProy>& lista, int32_t& valor, const char* etiqueta) {
    Nuevo_Param(lista, TParamProy::kEntero, etiqueta)->entero = &valor;
}

// Flags share the byte storage of short integers but have their own type, so Igual never matches
// one with the other.
void Anyade_Param_Flag(VectorP<TParamProy>& lista, uint8_t& valor, const char* etiqueta) {
    Nuevo_Param(lista, TParamProy::kFlag, etiqueta)->flag = &valor;
}

// ---- Definition files -------------------------------------------------------------------------------------

bool TDatosProyeccion::Lee(const char* ruta, DString& error) {
    DString texto;
    if (!TFicheroZVK::LeeTodoAString(TStringNomFitx(ruta), texto, &error)) return false;
    return Lee_Texto(texto, error);
}

// Fills the record line by line and marks in mascara which keys the text gave. Missing keys are no
// error here: their bits stay clear and their fields keep what they held, so callers must look at
// the mask. After a failure the fields and bits set by earlier lines remain.
bool TDatosProyeccion::Lee_Texto(const DString& texto, DString& error) {
    VectorS<DString> lineas;
    texto.Separa_En_Palabras("\r\n", lineas);
    mascara = 0;
    // Tries the degree notations of coordinate texts first and falls back to a plain number when
    // that reader refuses the text.
    auto angulo = [](const DString& v) {
        bool latitud;
        double x;
        DString e;
        return Lee_Grados_Texto(v.c_str(), latitud, x, e) ? x : v.atof();
    };
    for (int i = 0; i < lineas.Count(); ++i) {
        DString clave, valor;
        if (!lineas[i]->Separa_Por_Asignacion(clave, valor)) {
            error = "TDatosProyeccion Err 2";
            return false;
        }
        clave.A_Mayusculas();
        if (clave == "VERSION") {
            if (valor.atoi() != 1) {
                error = "TDatosProyeccion Err 3";
                return false;
            }
            mascara |= kVersion;
        } else if (clave == "PROJECTION") {
            proyeccion_base = valor;
            mascara |= kProjection;
        } else if (clave == "NAME") {
            nombre = valor;
            mascara |= kName;
        } else if (clave == "LON_ORIGIN") {
            lon_origen = angulo(valor);
            mascara |= kLonOrigin;
        } else if (clave == "LAT_ORIGIN") {
            lat_origen = angulo(valor);
            mascara |= kLatOrigin;
        } else if (clave == "LAT1") {
            lat1 = angulo(valor);
            mascara |= kLat1;
        } else if (clave == "LAT2") {
            lat2 = angulo(valor);
            mascara |= kLat2;
        } else if (clave == "SCALE_FACTOR") {
            factor_escala = valor.atof();
            mascara |= kScaleFactor;
        } else if (clave == "FN") {
            FN = valor.atof();
            mascara |= kFN;
        } else if (clave == "FE") {
            FE = valor.atof();
            mascara |= kFE;
        } else if (clave == "PREFERED_DATUM") {
            // This key sets no mask bit. An unknown name gives a negative index, which conversions
            // take as the configured datum.
            datum_preferido = DatumIndicePorNombre(valor.c_str());
        } else if (clave == "OTHER_NAMES") {
            // The key may be repeated: lines with A and B append "A;B;", the separator that
            // projection aliases use.
            otros_nombres << valor << ";";
        } else if (clave == "VERIF_POINT") {
        } else if (clave == "UNIT") {
            DString u = valor;
            u.A_Mayusculas();
            if (u == "FEET") unidad = UNI_PIES;
        } else {
            // An unknown key rejects the whole text, unlike in Lee_PRJ, which passes over it.
            // VERIF_POINT has its empty branch so that it does not end here.
            error = "TDatosProyeccion Err 4";
            return false;
        }
    }
    return true;
}

// ---- Definition texts -----------------------------------------------------------------------------------------

void TProyeccion::Guarda_Definicion(DString& texto) const {
    // An empty holder adds nothing. The definition is appended, so whatever the text already holds
    // stays in front.
    if (!proyeccion) return;
    texto << static_cast<int>(proyeccion->tipo) << "," << proyeccion->Nombre() << ",";
    // Must come before the parameters are written, because the precision belongs to the text they
    // are streamed into.
    texto.SetPrecision_Floats(kPrecisionDefinicion);
    proyeccion->Escribe_Parametros(texto);
    const TAjusteProyeccion& a = proyeccion->ajuste;
    // Tests the values themselves, not the stored active flag. A lone shift of 0.0005 is below the
    // millimetre limit and writes no "|" part.
    if (a.No_Trivial()) {
        texto << "|" << Unidades().Nombre_Unidad(a.unidad_xy) << "," << Unidades().Nombre_Unidad(a.unidad_z) << ","
              << static_cast<double>(a.escala_z) << "," << a.desplazamiento.x << "," << a.desplazamiento.y;
    }
}

bool TProyeccion::Lee_IMP(const DString& definicion_completa, DString& error) {
    DString definicion = definicion_completa, texto_ajuste;
    int barra = definicion_completa.strchr('|');
    if (barra > 0) {
        definicion = definicion_completa.SubString(0, barra);
        texto_ajuste = definicion_completa.SubString(barra + 1);
    }
    // Has to precede the look at the first character below. The holder still keeps its earlier
    // projection on this return.
    if (definicion.IsEmpty()) {
        error = "Projection not found";
        return false;
    }
    VectorS<DString> palabras;
    definicion.Separa_En_Palabras(",", palabras);
    bool numerica = std::isdigit(static_cast<unsigned char>(definicion[0])) != 0;
    // A bare number such as "3" creates the projection by type id and reads no parameters.
    if (numerica && palabras.Count() <= 1) {
        int id = definicion.atoi();
        bool ok = Crea_Por_Id(id);
        if (!ok) error << "Error seting numerical projection " << id;
        return ok;
    }
    // Without the number the name is word 0, as Lee_Parametros expects, so "<id>,<name>,..." and
    // "<name>,..." continue alike.
    if (numerica) palabras.Elimina(0);
    DString nombre = palabras.Count() > 0 ? *palabras[0] : DString();
    bool creada = Crea_Por_Nombre(nombre);
    // A built-in type the list does not offer by name (the earth-centred ones) is found by its number,
    // when that gives the type the text names: such a text was written by Guarda_Definicion.
    const int id = definicion.atoi();
    if (!creada && numerica && id < kProyPrimeraDeFichero && Crea_Por_Id(id)) creada = nombre == proyeccion->Nombre();
    if (!creada) {
        // The attempt by number may have left a projection whose name did not match; releasing it
        // leaves the holder empty.
        Libera();
        error = "Error reading IMP file, projection not accepted: ";
        error << nombre;
        return false;
    }
    // On failure the newly created projection stays in the holder, and the earlier one is already
    // gone.
    bool ok = proyeccion->Lee_Parametros(palabras);
    if (!ok) {
        error = "Error reading IMP file: ";
        error << nombre;
    }
    if (ok && !texto_ajuste.IsEmpty()) {
        VectorS<DString> campos;
        texto_ajuste.Separa_En_Palabras(",", campos);
        // Fields 0 to 2 are the units and the z scale. With "...,1.0,100.0,-50.0" fields 3 and 4
        // give shifts of 100 and -50; a shorter part is passed over without an error.
        if (campos.Count() >= 5) {
            proyeccion->ajuste.desplazamiento.x = campos[3]->atof();
            proyeccion->ajuste.desplazamiento.y = campos[4]->atof();
        }
    }
    // The holder applies the shifts only while this flag is set, so it must be recomputed after
    // they are read.
    proyeccion->ajuste.Actualiza_Activo();
    return ok;
}

bool TProyeccion::Lee_ECW(DString& nombre, DString& error) {
    // Changes the caller's string too, which then holds the name actually looked up.
    if (nombre == "MERCATOR") nombre = "Elliptical Mercator";
    if (Crea_Por_Nombre(nombre)) {
        error = "";
        return true;
    }
    error = "Error reading ECW, projection not accepted: ";
    error << nombre;
    return false;
}

// Also serves Lee_PRJ as its first try on a projection value. Success leaves the error text as it
// was.
bool TProyeccion::Lee_DEM(const DString& nombre, DString& error) {
    if (Crea_Por_Nombre(nombre)) return true;
    error = "Error reading DEM, projection not accepted: ";
    error << nombre;
    return false;
}

bool TProyeccion::Lee_MAP(const DString& linea_proyeccion, const DString& linea_setup, DString& error) {
    VectorS<DString> palabras;
    linea_proyeccion.Separa_En_Palabras(",", palabras);
    if (palabras.Count() < 2) {
        error = "Error reading MAP file.";
        return false;
    }
    if (!Crea_Por_Nombre(*palabras[1])) {
        error = "Error reading MAP file: projection not compatible with Orvan-GPS: ";
        error << *palabras[1];
        return false;
    }
    VectorS<DString> campos;
    linea_setup.Separa_En_Palabras(",", campos, -1, true);
    // The created projection may bring an adjustment of its own; clearing the flag keeps it from
    // being applied, while its values stay.
    proyeccion->ajuste.activo = 0;
    if (proyeccion->Lee_Parametros_MAP(campos)) return true;
    // A projection that needs parameters (a missing or short setup line) says so; the caller shows it.
    error = kErrorParametrosMAP;
    error << *palabras[1];
    return false;
}

bool TProyeccion::Lee_PRJ(TFicheroZVK& f, DString& error, int& datum) {
    // Looks at the first line and goes back, so the loop reads it again. A bracket after the first
    // character, as in the well-known text form "PROJCS[...", is another format: the answer is
    // false with the error text untouched.
    int64_t inicio = f.PosActual64();
    DString linea;
    f.get_linea(linea);
    f.Posicionate64(inicio);
    if (linea.strchr('[') > 0) return false;
    bool con_proyeccion = false, con_datum = false;
    while (true) {
        linea = "";
        int64_t antes = f.PosActual64();
        f.get_linea(linea);
        linea.Saca_EspaciosTabs_AntesDespues();
        DString clave, valor;
        // The tab goes first because values may contain blanks: "Datum<TAB>European 1950" cut at
        // the blank would give the keyword "Datum<TAB>European".
        if (Separa_Clave_Valor(linea, '\t', clave, valor) || Separa_Clave_Valor(linea, ' ', clave, valor)) {
            if (clave == "Projection") {
                if (!Lee_DEM(valor, error)) {
                    // Only a value with a comma can be a definition text; for others the error
                    // from the name lookup stands.
                    if (valor.strchr(',') < 0) return false;
                    error = "";
                    if (!Lee_IMP(valor, error)) return false;
                }
                con_proyeccion = true;
            } else if (clave == "Datum") {
                int d = DatumIndicePorNombre(valor.c_str());
                if (d < 0) {
                    error = Texto_Proyecciones("DezorOZI", 56);
                    error << valor;
                    return false;
                }
                datum = d;
                con_datum = true;
            } else if (clave == "Zone") {
                // "Zone 30" becomes the byte 30 with no band letter. Zone and shifts act on the
                // projection held at that moment, so their lines belong after the Projection line,
                // which replaces it.
                char zona[2] = {static_cast<char>(valor.atoi()), 0};
                if (proyeccion) proyeccion->SetZona(zona);
            } else if (clave == "Xshift") {
                if (proyeccion) proyeccion->ajuste.desplazamiento.x = valor.atof();
            } else if (clave == "Yshift") {
                if (proyeccion) proyeccion->ajuste.desplazamiento.y = valor.atof();
            }
        }
        // A read that does not move on is the end too.
        if (f.eof() || f.PosActual64() == antes) break;
    }
    // Both lines are required, in either order. The shifts take effect only through the flag
    // update below; on failure the holder and the datum may already have changed.
    if (con_proyeccion && con_datum) {
        proyeccion->ajuste.Actualiza_Activo();
        return true;
    }
    error = "Data not found in PRJ file.";
    return false;
}

bool TProyeccion::Lee_Fichero_PRJ(const char* ruta, DString& error, int& datum) {
    TFicheroZVK f;
    if (!f.Abre(TStringNomFitx(ruta), TFicheroZVK::kLee | TFicheroZVK::kTexto, &error)) return false;
    return Lee_PRJ(f, error, datum);
}
