// Dense vectors and matrices of doubles and the singular value decomposition (see matrix_svd.h
// for the method and its limits).
#include "base/matrix_svd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

const char* const kErrElem = "Error en TMatrizNM::Elem";

double* CopyOf(const double* src, int n) {
    if (n <= 0) return nullptr;
    double* p = new double[n];
    std::memcpy(p, src, sizeof(double) * static_cast<size_t>(n));
    return p;
}

} // namespace

// ===================================================================================================
// vectorN

vectorN::vectorN(int count) : values(count > 0 ? new double[count] : nullptr), n(count > 0 ? count : 0) {}

vectorN::vectorN(const vectorN& other) : values(CopyOf(other.values, other.n)), n(other.n) {}

vectorN::vectorN(vectorN&& other) noexcept : values(other.values), n(other.n) {
    other.values = nullptr;
    other.n = 0;
}

vectorN& vectorN::operator=(const vectorN& other) {
    if (this != &other) {
        double* copy = CopyOf(other.values, other.n);
        delete[] values;
        values = copy;
        n = other.n;
    }
    return *this;
}

vectorN& vectorN::operator=(vectorN&& other) noexcept {
    std::swap(values, other.values);
    std::swap(n, other.n);
    return *this;
}

vectorN::~vectorN() {
    delete[] values;
}

double vectorN::operator*(const vectorN& other) const {
    if (n != other.n) throw "Error en prod. escalar";
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum += values[i] * other.values[i];
    return sum;
}

// ===================================================================================================
// TMatrizNM

TMatrizNM::TMatrizNM(int r, int c)
    : rows(r > 0 && c > 0 ? r : 0), columns(r > 0 && c > 0 ? c : 0),
      values(rows > 0 ? new double[static_cast<size_t>(rows) * static_cast<size_t>(columns)] : nullptr) {}

TMatrizNM::TMatrizNM(const TMatrizNM& other)
    : rows(other.rows), columns(other.columns), values(CopyOf(other.values, other.rows * other.columns)) {}

TMatrizNM::TMatrizNM(TMatrizNM&& other) noexcept : rows(other.rows), columns(other.columns), values(other.values) {
    other.rows = other.columns = 0;
    other.values = nullptr;
}

TMatrizNM& TMatrizNM::operator=(const TMatrizNM& other) {
    if (this != &other) {
        double* copy = CopyOf(other.values, other.rows * other.columns);
        delete[] values;
        values = copy;
        rows = other.rows;
        columns = other.columns;
    }
    return *this;
}

TMatrizNM& TMatrizNM::operator=(TMatrizNM&& other) noexcept {
    std::swap(rows, other.rows);
    std::swap(columns, other.columns);
    std::swap(values, other.values);
    return *this;
}

TMatrizNM::~TMatrizNM() {
    delete[] values;
}

// Negative indexes are refused as well as too large ones: either would reach outside the array.
double* TMatrizNM::operator[](int r) {
    if (r < 0 || r >= rows) throw kErrElem;
    return values + static_cast<size_t>(r) * columns;
}

const double* TMatrizNM::operator[](int r) const {
    if (r < 0 || r >= rows) throw kErrElem;
    return values + static_cast<size_t>(r) * columns;
}

double& TMatrizNM::Elem(int r, int c) {
    if (r < 0 || r >= rows || c < 0 || c >= columns) throw kErrElem;
    return values[static_cast<size_t>(r) * columns + c];
}

double TMatrizNM::Elem(int r, int c) const {
    if (r < 0 || r >= rows || c < 0 || c >= columns) throw kErrElem;
    return values[static_cast<size_t>(r) * columns + c];
}

void TMatrizNM::GetFila(int r, vectorN& out) const {
    if (out.Size() != columns) throw "Error en TMatrizNM::GetFila";
    const double* row = (*this)[r];
    for (int c = 0; c < columns; c++)
        out[c] = row[c];
}

void TMatrizNM::GetColm(int c, vectorN& out) const {
    if (out.Size() != rows) throw "Error en TMatrizNM::GetColm";
    for (int r = 0; r < rows; r++)
        out[r] = Elem(r, c);
}

void TMatrizNM::SetRowXY(int r, double x, double y, double fill) {
    if (r < 0 || r >= rows || columns < 2) return;
    double* row = values + static_cast<size_t>(r) * columns;
    row[0] = x;
    row[1] = y;
    for (int c = 2; c < columns; c++)
        row[c] = fill;
}

void TMatrizNM::SetRow(int r, const double* row_values) {
    if (r < 0 || r >= rows) return;
    std::memcpy(values + static_cast<size_t>(r) * columns, row_values, sizeof(double) * static_cast<size_t>(columns));
}

bool TMatrizNM::Transpose(TMatrizNM& out) const {
    if (out.rows != columns || out.columns != rows) return false;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++)
            out.values[static_cast<size_t>(j) * rows + i] = values[static_cast<size_t>(i) * columns + j];
    return true;
}

bool TMatrizNM::CopyTo(double (&out)[3][3]) const {
    if (rows != 3 || columns != 3) return false;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out[i][j] = values[i * 3 + j];
    return true;
}

TMatrizNM operator*(const TMatrizNM& a, const TMatrizNM& b) {
    if (a.Columns() != b.Rows()) throw "Error en TMatrizNM::operator * (const TMatrizNM &";
    TMatrizNM r(a.Rows(), b.Columns());
    int k = a.Columns();
    for (int i = 0; i < a.Rows(); i++) {
        for (int j = 0; j < b.Columns(); j++) {
            // The scalar product of row i and column j, summed in index order.
            double sum = 0.0;
            for (int t = 0; t < k; t++)
                sum += a.Data()[i * k + t] * b.Data()[t * b.Columns() + j];
            r.Data()[i * b.Columns() + j] = sum;
        }
    }
    return r;
}

vectorN operator*(const TMatrizNM& a, const vectorN& v) {
    if (v.Size() != a.Columns()) throw "Error en TMatrizNM::operator * (const vectorN&";
    vectorN r(a.Rows());
    int k = a.Columns();
    for (int i = 0; i < a.Rows(); i++) {
        double sum = 0.0;
        for (int t = 0; t < k; t++)
            sum += a.Data()[i * k + t] * v[t];
        r[i] = sum;
    }
    return r;
}

// ===================================================================================================
// Singular value decomposition. The code keeps the 1-based indexing of the published routine so
// that each step can be checked against it; the accessors below map to the row-major arrays.

namespace {

// Anything not larger than this counts as zero.
constexpr double kTiny = 1e-30;
// QR sweeps allowed for each singular value.
constexpr int kMaxSweeps = 60;

double Sign(double magnitude, double of) {
    return of >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// Givens rotation as BLAS DROTG: on return a = r, b = z; the identity for vanishing inputs.
void Rotg(double& a, double& b, double& c, double& s) {
    double roe = std::fabs(a) > std::fabs(b) ? a : b;
    double scale = std::fabs(a) + std::fabs(b);
    if (scale < kTiny) {
        c = 1.0;
        s = 0.0;
        a = 0.0;
        b = 0.0;
        return;
    }
    double r = scale * std::sqrt((a / scale) * (a / scale) + (b / scale) * (b / scale));
    r = Sign(1.0, roe) * r;
    c = a / r;
    s = b / r;
    if (std::fabs(c) <= kTiny) c = 0.0;
    double z = 1.0;
    if (std::fabs(a) > std::fabs(b)) z = s;
    if (std::fabs(b) >= std::fabs(a) && c != 0.0) z = 1.0 / c;
    a = r;
    b = z;
}

// Column views of the row-major arrays, 1-based.
struct Columns {
    double* base;
    int stride;
    double& operator()(int i, int j) const { return base[static_cast<size_t>(i - 1) * stride + (j - 1)]; }
};

// Rotation of columns k and l of a matrix with `len` rows.
void RotCols(const Columns& m, int len, int k, int l, double c, double s) {
    for (int i = 1; i <= len; i++) {
        double x = m(i, k);
        double y = m(i, l);
        m(i, k) = c * x + s * y;
        m(i, l) = c * y - s * x;
    }
}

// The working state of one decomposition: the matrix being reduced (x, the caller's a), the left and right
// vectors (uu, vv) as 1-based column views, and the diagonal (s), superdiagonal (e) and scratch (work)
// arrays, indexed from 1 as in the published routine.
struct SvdState {
    Columns x;
    Columns uu;
    Columns vv;
    int n;
    int p;
    double* s;
    double* e;
    double* work;
    int nct; // columns reduced
    int nrt; // rows reduced
};

// Householder reduction to bidiagonal form.
void Bidiagonalize(SvdState& st) {
    const Columns& x = st.x;
    const Columns& uu = st.uu;
    const Columns& vv = st.vv;
    const int n = st.n, p = st.p, nct = st.nct, nrt = st.nrt;
    double* s = st.s;
    double* e = st.e;
    double* work = st.work;
    int lu = std::max(nct, nrt);

    // Reduction to bidiagonal form, storing the diagonal in s and the superdiagonal in e.
    for (int l = 1; l <= lu; l++) {
        int lp1 = l + 1;
        if (l <= nct) {
            // Transformation of column l.
            double big = 0.0;
            for (int i = l; i <= n; i++)
                big = std::max(big, std::fabs(x(i, l)));
            double norm = 0.0;
            if (big > 0.0) {
                for (int i = l; i <= n; i++)
                    norm += (x(i, l) / big) * (x(i, l) / big);
                norm = big * std::sqrt(norm);
            }
            s[l] = norm;
            if (std::fabs(s[l]) > kTiny) {
                if (std::fabs(x(l, l)) > kTiny) s[l] = Sign(s[l], x(l, l));
                double inv = 1.0 / s[l];
                for (int i = l; i <= n; i++)
                    x(i, l) *= inv;
                x(l, l) = 1.0 + x(l, l);
            }
            s[l] = -s[l];
        }
        for (int j = lp1; j <= p; j++) {
            if (l <= nct && std::fabs(s[l]) > kTiny) {
                double dot = 0.0;
                for (int i = l; i <= n; i++)
                    dot += x(i, l) * x(i, j);
                double t = -dot / x(l, l);
                for (int i = l; i <= n; i++)
                    x(i, j) += t * x(i, l);
            }
            e[j] = x(l, j);
        }
        if (l <= nct) {
            for (int i = l; i <= n; i++)
                uu(i, l) = x(i, l);
        }
        if (l <= nrt) {
            // Transformation of row l; the superdiagonal goes to e[l].
            double big = 0.0;
            for (int i = lp1; i <= p; i++)
                big = std::max(big, std::fabs(e[i]));
            double norm = 0.0;
            if (big > 0.0) {
                for (int i = lp1; i <= p; i++)
                    norm += (e[i] / big) * (e[i] / big);
                norm = big * std::sqrt(norm);
            }
            e[l] = norm;
            if (std::fabs(e[l]) > kTiny) {
                if (std::fabs(e[lp1]) > kTiny) e[l] = Sign(e[l], e[lp1]);
                double inv = 1.0 / e[l];
                for (int i = lp1; i <= p; i++)
                    e[i] *= inv;
                e[lp1] = 1.0 + e[lp1];
            }
            e[l] = -e[l];
            if (lp1 <= n && std::fabs(e[l]) > kTiny) {
                for (int i = lp1; i <= n; i++)
                    work[i] = 0.0;
                for (int j = lp1; j <= p; j++)
                    for (int i = lp1; i <= n; i++)
                        work[i] += e[j] * x(i, j);
                for (int j = lp1; j <= p; j++) {
                    double t = -e[j] / e[lp1];
                    for (int i = lp1; i <= n; i++)
                        x(i, j) += t * work[i];
                }
            }
            for (int i = lp1; i <= p; i++)
                vv(i, l) = e[i];
        }
    }
}

// Completes the bidiagonal matrix of order m, which it returns.
int FinishBidiagonal(SvdState& st) {
    const Columns& x = st.x;
    const int n = st.n, p = st.p, nct = st.nct, nrt = st.nrt;
    double* s = st.s;
    double* e = st.e;

    // The final bidiagonal matrix of order m.
    int m = std::min(p, n + 1);
    int nctp1 = nct + 1;
    int nrtp1 = nrt + 1;
    if (nct < p) s[nctp1] = x(nctp1, nctp1);
    if (n < m) s[m] = 0.0;
    if (nrtp1 < m) e[nrtp1] = x(nrtp1, m);
    e[m] = 0.0;
    return m;
}

// Accumulates the left transformations into U (all n columns).
void GenerateU(const SvdState& st) {
    const Columns& uu = st.uu;
    const int n = st.n, nct = st.nct;
    const double* s = st.s;
    const int nctp1 = nct + 1;

    for (int j = nctp1; j <= n; j++) {
        for (int i = 1; i <= n; i++)
            uu(i, j) = 0.0;
        uu(j, j) = 1.0;
    }
    for (int l = nct; l >= 1; l--) {
        if (std::fabs(s[l]) > kTiny) {
            for (int j = l + 1; j <= n; j++) {
                double dot = 0.0;
                for (int i = l; i <= n; i++)
                    dot += uu(i, l) * uu(i, j);
                double t = -dot / uu(l, l);
                for (int i = l; i <= n; i++)
                    uu(i, j) += t * uu(i, l);
            }
            for (int i = l; i <= n; i++)
                uu(i, l) = -uu(i, l);
            uu(l, l) = 1.0 + uu(l, l);
            for (int i = 1; i < l; i++)
                uu(i, l) = 0.0;
        } else {
            for (int i = 1; i <= n; i++)
                uu(i, l) = 0.0;
            uu(l, l) = 1.0;
        }
    }
}

// Accumulates the right transformations into V.
void GenerateV(const SvdState& st) {
    const Columns& vv = st.vv;
    const int p = st.p, nrt = st.nrt;
    const double* e = st.e;

    for (int l = p; l >= 1; l--) {
        int lp1 = l + 1;
        if (l <= nrt && std::fabs(e[l]) > kTiny) {
            for (int j = lp1; j <= p; j++) {
                double dot = 0.0;
                for (int i = lp1; i <= p; i++)
                    dot += vv(i, l) * vv(i, j);
                double t = -dot / vv(lp1, l);
                for (int i = lp1; i <= p; i++)
                    vv(i, j) += t * vv(i, l);
            }
        }
        for (int i = 1; i <= p; i++)
            vv(i, l) = 0.0;
        vv(l, l) = 1.0;
    }
}

// Where the bidiagonal matrix of order m splits, and what to do there: kase 1: s[m] and e[l-1] negligible,
// l < m; 2: s[l] negligible, l < m; 3: e[l-1] negligible, l < m, s[l..m] not (QR step); 4: e[m-1]
// negligible (convergence). Negligible elements are set to zero; l is returned one past the split.
void FindSplit(SvdState& st, int m, double eps, int& l, int& kase) {
    double* s = st.s;
    double* e = st.e;
    for (l = m - 1; l >= 1; l--) {
        double test = std::fabs(s[l]) + std::fabs(s[l + 1]);
        if (std::fabs(e[l]) <= kTiny || std::fabs(e[l]) <= eps * test) {
            e[l] = 0.0;
            break;
        }
    }
    if (l == m - 1) {
        kase = 4;
    } else {
        int ls;
        for (ls = m; ls > l; ls--) {
            double test = 0.0;
            if (ls != m) test += std::fabs(e[ls]);
            if (ls != l + 1) test += std::fabs(e[ls - 1]);
            if (std::fabs(s[ls]) <= kTiny || std::fabs(s[ls]) <= eps * test) {
                s[ls] = 0.0;
                break;
            }
        }
        if (ls == l) {
            kase = 3;
        } else if (ls == m) {
            kase = 1;
        } else {
            kase = 2;
            l = ls;
        }
    }
    l = l + 1;
}

// Deflates a negligible s[m].
void DeflateLast(SvdState& st, int l, int m) {
    double* s = st.s;
    double* e = st.e;
    double f = e[m - 1];
    e[m - 1] = 0.0;
    for (int k = m - 1; k >= l; k--) {
        double t1 = s[k];
        double cs, sn;
        Rotg(t1, f, cs, sn);
        s[k] = t1;
        if (k != l) {
            f = -sn * e[k - 1];
            e[k - 1] = cs * e[k - 1];
        }
        RotCols(st.vv, st.p, k, m, cs, sn);
    }
}

// Splits at a negligible s[l].
void SplitAt(SvdState& st, int l, int m) {
    double* s = st.s;
    double* e = st.e;
    double f = e[l - 1];
    e[l - 1] = 0.0;
    for (int k = l; k <= m; k++) {
        double t1 = s[k];
        double cs, sn;
        Rotg(t1, f, cs, sn);
        s[k] = t1;
        f = -sn * e[k];
        e[k] = cs * e[k];
        RotCols(st.uu, st.n, k, l - 1, cs, sn);
    }
}

// One QR sweep over s[l..m] with the shift from the trailing 2 x 2 block.
void QrSweep(SvdState& st, int l, int m) {
    double* s = st.s;
    double* e = st.e;
    double scale =
        std::max({std::fabs(s[m]), std::fabs(s[m - 1]), std::fabs(e[m - 1]), std::fabs(s[l]), std::fabs(e[l])});
    double sm = s[m] / scale;
    double smm1 = s[m - 1] / scale;
    double emm1 = e[m - 1] / scale;
    double sl = s[l] / scale;
    double el = e[l] / scale;
    double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
    double c = (sm * emm1) * (sm * emm1);
    double shift = 0.0;
    if (!(std::fabs(b) <= kTiny && std::fabs(c) <= kTiny)) {
        shift = std::sqrt(b * b + c);
        if (b < 0.0) shift = -shift;
        shift = c / (b + shift);
    }
    double f = (sl + sm) * (sl - sm) + shift;
    double g = sl * el;
    for (int k = l; k <= m - 1; k++) {
        double cs, sn;
        Rotg(f, g, cs, sn);
        if (k != l) e[k - 1] = f;
        f = cs * s[k] + sn * e[k];
        e[k] = cs * e[k] - sn * s[k];
        g = sn * s[k + 1];
        s[k + 1] = cs * s[k + 1];
        RotCols(st.vv, st.p, k, k + 1, cs, sn);
        Rotg(f, g, cs, sn);
        s[k] = f;
        f = cs * e[k] + sn * s[k + 1];
        s[k + 1] = -sn * e[k] + cs * s[k + 1];
        g = sn * e[k + 1];
        e[k + 1] = cs * e[k + 1];
        if (k < st.n) RotCols(st.uu, st.n, k, k + 1, cs, sn);
    }
    e[m - 1] = f;
}

// Convergence of s[l]: makes the value non-negative and moves it to its place in the order (mm: the
// order of the whole bidiagonal matrix).
void Converge(SvdState& st, int l, int mm) {
    const Columns& uu = st.uu;
    const Columns& vv = st.vv;
    const int n = st.n, p = st.p;
    double* s = st.s;
    if (s[l] < 0.0) {
        s[l] = -s[l];
        for (int i = 1; i <= p; i++)
            vv(i, l) = -vv(i, l);
    }
    while (l != mm && s[l] < s[l + 1]) {
        std::swap(s[l], s[l + 1]);
        if (l < p)
            for (int i = 1; i <= p; i++)
                std::swap(vv(i, l), vv(i, l + 1));
        if (l < n)
            for (int i = 1; i <= n; i++)
                std::swap(uu(i, l), uu(i, l + 1));
        l++;
    }
}

// QR iteration on the bidiagonal matrix of order m; false when a value did not converge in kMaxSweeps
// sweeps.
bool QrIterate(SvdState& st, int m, double eps) {
    int mm = m;
    int sweeps = 0;
    while (m > 0) {
        if (sweeps >= kMaxSweeps) return false;
        int l;
        int kase;
        FindSplit(st, m, eps, l, kase);
        switch (kase) {
        case 1:
            DeflateLast(st, l, m);
            break;
        case 2:
            SplitAt(st, l, m);
            break;
        case 3:
            QrSweep(st, l, m);
            sweeps++;
            break;
        default:
            Converge(st, l, mm);
            sweeps = 0;
            m--;
            break;
        }
    }
    return true;
}

// Writes the result: a becomes the diagonal of singular values with the superdiagonal as left; v holds
// the right singular vectors as rows.
void StoreResult(const SvdState& st) {
    const Columns& x = st.x;
    const Columns& vv = st.vv;
    const int n = st.n, p = st.p;
    const double* s = st.s;
    const double* e = st.e;
    int diag = std::min(n, p);
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= p; j++)
            x(i, j) = 0.0;
    for (int i = 1; i <= diag; i++) {
        x(i, i) = s[i];
        if (i < p) x(i, i + 1) = e[i];
    }
    for (int i = 1; i <= p; i++)
        for (int j = i + 1; j <= p; j++)
            std::swap(vv(i, j), vv(j, i));
}

} // namespace

int Descomposicion_SVD(double* a, int n, int p, double* u, double* v, double eps, int work_length) {
    if (n <= 0 || p <= 0) return 0;
    // The work arrays must hold n + 1 and p + 1 values whatever length the caller names. They are
    // indexed from 1 as in the published routine; element 0 is allocated and never used.
    int len = std::max({n, p, work_length}) + 2;
    std::unique_ptr<double[]> s_store(new double[len + 1]());
    std::unique_ptr<double[]> e_store(new double[len + 1]());
    std::unique_ptr<double[]> w_store(new double[len + 1]());
    SvdState st{Columns{a, p}, Columns{u, n}, Columns{v, p}, n, p, s_store.get(), e_store.get(), w_store.get(), 0, 0};
    st.nct = std::min(n - 1, p);
    st.nrt = std::max(0, std::min(p - 2, n));

    Bidiagonalize(st);
    const int m = FinishBidiagonal(st);
    GenerateU(st);
    GenerateV(st);
    const bool failed = !QrIterate(st, m, eps);
    StoreResult(st);
    return failed ? -1 : st.nrt;
}
