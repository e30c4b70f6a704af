// Tests of the dense matrices and the singular value decomposition.
#include "base/matrix_svd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/vector_math.h"

namespace {

// Checks the matrix and vector classes and the singular value decomposition, mostly on small
// inputs whose answers can be worked out by hand. Decompose works on a copy, so the caller's
// matrix stays intact for ReconstructionError to compare with the product of the factors, while
// OrthoError checks the factors themselves. The classes report misuse by throwing C strings, which
// ThrownText catches for comparison; an exception of another type passes through it and fails the
// test.
template <class F> std::string ThrownText(F f) {
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return "";
}

// After Decompose, a no longer holds the input: its diagonal, entry k * p + k, carries the
// singular values. u is n x n with its vectors in columns, v is p x p with its vectors in rows.
struct Svd {
    std::vector<double> a, u, v;
    int result;
};

// The decomposition receives bare pointers, so u and v must already have n * n and p * p entries
// before the call.
Svd Decompose(const std::vector<double>& values, int n, int p, double eps = 1e-15) {
    Svd r{values, std::vector<double>(n * n), std::vector<double>(p * p), 0};
    r.result = Descomposicion_SVD(r.a.data(), n, p, r.u.data(), r.v.data(), eps, p);
    return r;
}

// Largest difference between the original matrix and U x S x V (V holds the vectors as rows).
double ReconstructionError(const std::vector<double>& original, const Svd& d, int n, int p) {
    double worst = 0.0;
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < p; j++) {
            double sum = 0.0;
            // Terms beyond min(n, p) have no singular value, so spare columns of u or rows of v do
            // not enter the product.
            for (int k = 0; k < std::min(n, p); k++)
                sum += d.u[i * n + k] * d.a[k * p + k] * d.v[k * p + j];
            worst = std::max(worst, std::fabs(sum - original[i * p + j]));
        }
    }
    return worst;
}

// Largest departure of M x M' from the identity for a k x k row-major matrix whose rows (rows=true)
// or columns should be orthonormal.
double OrthoError(const std::vector<double>& m, int k, bool rows) {
    double worst = 0.0;
    for (int i = 0; i < k; i++) {
        for (int j = 0; j < k; j++) {
            double sum = 0.0;
            for (int t = 0; t < k; t++)
                sum += rows ? m[i * k + t] * m[j * k + t] : m[t * k + i] * m[t * k + j];
            worst = std::max(worst, std::fabs(sum - (i == j ? 1.0 : 0.0)));
        }
    }
    return worst;
}

} // namespace

TEST(Matrix, ProductsAndTheirDimensionErrors) {
    TMatrizNM a(2, 3), b(3, 2);
    double ra[] = {1, 2, 3}, rb[] = {4, 5, 6};
    a.SetRow(0, ra);
    a.SetRow(1, rb);
    ASSERT_TRUE(a.Transpose(b));
    TMatrizNM c = a * b;
    ASSERT_EQ(2, c.Rows());
    ASSERT_EQ(2, c.Columns());
    // b is the transpose of a, so c holds the dot products of a's rows: 1 + 4 + 9 = 14, 4 + 10 +
    // 18 = 32, 16 + 25 + 36 = 77.
    EXPECT_EQ(14.0, c.Elem(0, 0));
    EXPECT_EQ(32.0, c.Elem(0, 1));
    EXPECT_EQ(77.0, c.Elem(1, 1));
    vectorN v(3);
    v[0] = 1, v[1] = 0, v[2] = -1;
    vectorN w = a * v;
    ASSERT_EQ(2, w.Size());
    EXPECT_EQ(-2.0, w[0]);
    EXPECT_EQ(-2.0, w[1]);
    EXPECT_EQ(2.0, v * v);

    TMatrizNM same(2, 3);
    EXPECT_EQ("Error en TMatrizNM::operator * (const TMatrizNM &", ThrownText([&] { (void)(a * same); }));
    vectorN short_v(2);
    EXPECT_EQ("Error en TMatrizNM::operator * (const vectorN&", ThrownText([&] { (void)(a * short_v); }));
    EXPECT_EQ("Error en prod. escalar", ThrownText([&] { (void)(v * short_v); }));
    EXPECT_EQ(0.0, vectorN(0) * vectorN(0));
    EXPECT_FALSE(a.Transpose(same));
}

TEST(Matrix, IndexAndShapeErrors) {
    TMatrizNM m(2, 2);
    vectorN three(3), two(2);
    vector3D p;
    // Valid indices of m are 0 and 1, so 2 and -1 must both throw. The last case guards against a
    // check that rejects everything.
    struct Case {
        const char* name;
        std::function<void()> f;
        const char* text;
    } cases[] = {
        {"row 2 of 2", [&] { m.Elem(2, 0) = 1; }, "Error en TMatrizNM::Elem"},
        {"column 2 of 2", [&] { (void)std::as_const(m).Elem(0, 2); }, "Error en TMatrizNM::Elem"},
        {"negative row", [&] { (void)m[-1]; }, "Error en TMatrizNM::Elem"},
        {"row access", [&] { (void)m[2]; }, "Error en TMatrizNM::Elem"},
        {"GetFila size", [&] { m.GetFila(0, three); }, "Error en TMatrizNM::GetFila"},
        {"GetColm size", [&] { m.GetColm(0, three); }, "Error en TMatrizNM::GetColm"},
        {"Asigna_A short", [&] { two.Asigna_A(p); }, "Error en vectorN::Asigna_A (vector3D)"},
        {"valid", [&] { m.GetFila(1, two); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, ThrownText(c.f)) << c.name;
}

TEST(Matrix, RowsColumnsAndCopies) {
    TMatrizNM m(3, 3);
    m.SetRow(0, vector2D(1.5, -2.0), 1.0);
    m.SetRow(1, vector2D(3.0, 4.0), 7.0);
    m.SetRow(2, vector2D(5.0, 6.0), 1.0);
    m.SetRow(3, vector2D(9.0, 9.0), 9.0); // outside: nothing
    vectorN col(3);
    m.GetColm(2, col);
    EXPECT_EQ(1.0, col[0]);
    EXPECT_EQ(7.0, col[1]);
    vector3D v;
    vectorN row(3);
    m.GetFila(0, row);
    row.Asigna_A(v);
    EXPECT_EQ(1.5, v.x);
    EXPECT_EQ(-2.0, v.y);
    EXPECT_EQ(1.0, v.z);
    double out[3][3] = {};
    ASSERT_TRUE(m.CopyTo(out));
    EXPECT_EQ(4.0, out[1][1]);
    EXPECT_FALSE(TMatrizNM(2, 3).CopyTo(out));
    // Starts as 1 x 1, so the assignment must take over the shape of m as well as its values; the
    // later write to m must not show in the copy.
    TMatrizNM copy(1, 1);
    copy = m;
    m.Elem(0, 0) = 100.0;
    EXPECT_EQ(1.5, copy.Elem(0, 0));
    vectorN vc(2);
    vc[0] = 1;
    vectorN vd = vc;
    vc[0] = 2;
    EXPECT_EQ(1.0, vd[0]);
}

TEST(Svd, DiagonalGivesSortedPositiveValues) {
    // The entries 1, -3, 2 must come out as 3, 2, 1: sorted, with the minus sign absorbed by the
    // factors.
    std::vector<double> a = {1, 0, 0, 0, -3, 0, 0, 0, 2};
    Svd d = Decompose(a, 3, 3);
    ASSERT_GE(d.result, 0);
    EXPECT_NEAR(3.0, d.a[0], 1e-14);
    EXPECT_NEAR(2.0, d.a[4], 1e-14);
    EXPECT_NEAR(1.0, d.a[8], 1e-14);
    EXPECT_EQ(0.0, d.a[3]); // below the diagonal
    EXPECT_LT(ReconstructionError(a, d, 3, 3), 1e-13);
}

TEST(Svd, ZeroMatrixGivesZeroValues) {
    std::vector<double> a(12, 0.0);
    Svd d = Decompose(a, 3, 4);
    EXPECT_EQ(2, d.result); // min(max(p - 2, 0), n)
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(0.0, d.a[i * 4 + i]);
    EXPECT_LT(OrthoError(d.u, 3, false), 1e-15);
    EXPECT_LT(OrthoError(d.v, 4, true), 1e-15);
}

TEST(Svd, RandomMatricesAgreeWithLapack) {
    std::ifstream in(std::string(ORVAN_TEST_DATA) + "/svd/random_svd.txt");
    ASSERT_TRUE(in.good());
    int n, p, cases = 0;
    // A case is n and p, then n * p entries by rows, then min(n, p) expected singular values. The
    // loop ends when the next pair cannot be read, so the count at the end catches a file that
    // stops early.
    while (in >> n >> p) {
        std::vector<double> a(n * p), s(std::min(n, p));
        for (double& x : a)
            in >> x;
        for (double& x : s)
            in >> x;
        Svd d = Decompose(a, n, p);
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(p));
        ASSERT_EQ(std::max(0, std::min(p - 2, n)), d.result);
        for (int k = 0; k < std::min(n, p); k++)
            EXPECT_NEAR(s[k], d.a[k * p + k], 1e-10) << k;
        EXPECT_LT(ReconstructionError(a, d, n, p), 1e-10);
        EXPECT_LT(OrthoError(d.u, n, false), 1e-12);
        EXPECT_LT(OrthoError(d.v, p, true), 1e-12);
        cases++;
    }
    EXPECT_EQ(9, cases);
}

TEST(Svd, ProjectiveSystemHasTransformAsLastRow) {
    // x' = (h0 x + h1 y + h2) / (h6 x + h7 y + h8), y' likewise with h3..h5.
    const double h[9] = {1.2, 0.1, 30.0, -0.2, 0.9, 12.0, 0.001, 0.002, 1.0};
    const double pts[4][2] = {{0, 0}, {100, 0}, {100, 80}, {0, 80}};
    std::vector<double> a;
    for (const auto& pt : pts) {
        double x = pt[0], y = pt[1];
        double w = h[6] * x + h[7] * y + h[8];
        double U = (h[0] * x + h[1] * y + h[2]) / w;
        double V = (h[3] * x + h[4] * y + h[5]) / w;
        // Multiplying out the fractions gives equations linear in h: r0 . h = V * w - (h3 x + h4 y
        // + h5) = 0, and r1 does the same for U. At (100, 80), w = 0.1 + 0.16 + 1 = 1.26 and U =
        // 158 / 1.26.
        double r0[] = {0, 0, 0, -x, -y, -1, V * x, V * y, V};
        double r1[] = {x, y, 1, 0, 0, 0, -U * x, -U * y, -U};
        a.insert(a.end(), r0, r0 + 9);
        a.insert(a.end(), r1, r1 + 9);
    }
    Svd d = Decompose(a, 8, 9, 1e-8);
    ASSERT_EQ(7, d.result);
    // Eight independent equations in nine unknowns leave one direction free, and it appears as row
    // 8 of v. Its length and sign are arbitrary, so dividing by its last entry scales it to match
    // h[8] = 1.
    const double* last = &d.v[8 * 9];
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(h[k], last[k] / last[8], 1e-9) << k;
}

TEST(Svd, WorkLengthBelowRowsIsSafe) {
    // More rows than columns needs work space for the rows: a short hint must not overflow.
    std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<double> u(25), v(4);
    std::vector<double> m = a;
    EXPECT_EQ(0, Descomposicion_SVD(m.data(), 5, 2, u.data(), v.data(), 1e-15, 2));
    // With p = 2 the diagonal entries are m[0] and m[1 * 2 + 1] = m[3].
    EXPECT_GT(m[0], m[3]);
}
