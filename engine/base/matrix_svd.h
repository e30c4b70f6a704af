// A small dense linear-algebra kit of doubles: the heap vector vectorN, the row-major matrix
// TMatrizNM and a LINPACK-style singular value decomposition. The geometry code of the graphics
// subsystem fits control-point transforms with it (3 x 3 normal equations, an 8 x 9 homogeneous
// system), so simplicity wins over speed.
//
// Misuse (a dimension mismatch, an index out of range) throws the fixed message text as a
// `const char*`; the fits catch it and fail.
#pragma once

#include <cstdint>

// Variable-length vector of doubles. Construction allocates without initialising.
class vectorN {
public:
    vectorN() = default;
    explicit vectorN(int n);
    vectorN(const vectorN& other);
    vectorN(vectorN&& other) noexcept;
    vectorN& operator=(const vectorN& other);
    vectorN& operator=(vectorN&& other) noexcept;
    ~vectorN();

    int Size() const { return n; }
    double& operator[](int i) { return values[i]; }
    double operator[](int i) const { return values[i]; }
    double* Data() { return values; }
    const double* Data() const { return values; }

    // Copies the first three values into out.x, out.y and out.z (the graphics subsystem's vector3D);
    // throws "Error en vectorN::Asigna_A (vector3D)" with fewer than three.
    template <class Vector3> void Asigna_A(Vector3& out) const {
        if (n < 3) throw "Error en vectorN::Asigna_A (vector3D)";
        out.x = values[0];
        out.y = values[1];
        out.z = values[2];
    }
    // Scalar product in index order; throws "Error en prod. escalar" when the sizes differ.
    double operator*(const vectorN& other) const;

private:
    double* values = nullptr;
    int32_t n = 0;
};

// Row-major matrix of doubles: element (r, c) at r x columns + c. Construction allocates without
// initialising.
class TMatrizNM {
public:
    TMatrizNM(int rows, int columns);
    TMatrizNM(const TMatrizNM& other);
    TMatrizNM(TMatrizNM&& other) noexcept;
    TMatrizNM& operator=(const TMatrizNM& other);
    TMatrizNM& operator=(TMatrizNM&& other) noexcept;
    ~TMatrizNM();

    int Rows() const { return rows; }
    int Columns() const { return columns; }
    double* Data() { return values; }
    const double* Data() const { return values; }

    // First value of row r; throws "Error en TMatrizNM::Elem" for a row outside the matrix.
    double* operator[](int r);
    const double* operator[](int r) const;
    // Throws "Error en TMatrizNM::Elem" for a row or column outside the matrix.
    double& Elem(int r, int c);
    double Elem(int r, int c) const;

    // Row r / column c into a vector whose size must be columns / rows, else
    // "Error en TMatrizNM::GetFila" / "Error en TMatrizNM::GetColm".
    void GetFila(int r, vectorN& out) const;
    void GetColm(int c, vectorN& out) const;
    // Row r becomes (point.x, point.y, fill, fill, ...) for a 2D point (the graphics subsystem's
    // vector2D); nothing for a bad row or fewer than 2 columns.
    template <class Vector2> void SetRow(int r, const Vector2& point, double fill) {
        SetRowXY(r, point.x, point.y, fill);
    }
    // Row r from columns-many values; nothing for a bad row.
    void SetRow(int r, const double* row_values);
    // out (columns x rows) receives the transpose; false without writing when the sizes differ.
    bool Transpose(TMatrizNM& out) const;
    // The nine values of a 3 x 3 matrix, row by row; false for any other size.
    bool CopyTo(double (&out)[3][3]) const;

private:
    void SetRowXY(int r, double x, double y, double fill);

    int32_t rows;
    int32_t columns;
    double* values;
};

// Product of a (rows x k) and b (k x columns); throws "Error en TMatrizNM::operator * (const TMatrizNM &"
// when the inner sizes differ.
TMatrizNM operator*(const TMatrizNM& a, const TMatrizNM& b);
// Product with a column vector; throws "Error en TMatrizNM::operator * (const vectorN&" when the vector's
// size differs from the columns.
vectorN operator*(const TMatrizNM& a, const vectorN& v);

// Singular value decomposition A = U S V' of the n x p row-major matrix a, after LINPACK's DSVDC.
//
// Method: Householder reduction to upper bidiagonal form, then implicitly shifted QR sweeps with
// Givens rotations accumulating U and V. Every test against zero is made against 1e-30; an
// off-diagonal element is negligible when it is at most eps times the neighbouring diagonal
// magnitudes. At most 60 sweeps are spent on each singular value.
//
// On return a holds the singular values on its diagonal in decreasing order (non-negative), its
// superdiagonal as the iteration left it and zeros elsewhere; u (n x n, row-major) the left singular
// vectors as columns; v (p x p, row-major) the right singular vectors as rows, so the vector of the
// smallest singular value is v's last row. `work` is the caller's size hint for the work arrays,
// which are always made large enough for n and p.
//
// Returns -1 when a singular value does not converge (outputs partly computed), otherwise the
// number of row transformations of the reduction, min(max(p - 2, 0), n).
int Descomposicion_SVD(double* a, int n, int p, double* u, double* v, double eps, int work);
