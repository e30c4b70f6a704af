// Transforms fitted to control points: the pixel-to-projection matrices of raster-map calibration,
// vector-map cells and projection conversions.
//
// Models by number of pairs: a similarity or axis-scale transform from two, an exact affine
// transform from three, a least-squares affine transform (normal equations about the smallest
// source corner, which keeps them well conditioned for coordinates in metres) from four or more,
// or an exact projective transform (null vector of the 8 x 9 system by singular value
// decomposition) from exactly four in mode 2. An unsolvable model falls back to a simpler one.
// No residuals are produced. Every fit writes its output only after its system is solved.
#pragma once

#include "graphics/matrix.h"
#include "graphics/vector_math.h"

// Fits out to carry source[i] onto destination[i] for the n pairs. 1 when out holds a transform,
// 0 when none could be fitted (out untouched). mode 0 makes two pairs a similarity, any other mode
// an axis-scale transform; mode 2 makes four pairs projective. A failed least-squares fit raises
// warning 37001 and falls back to the first three, then the first two pairs.
int ComputeTransformFromControlPoints(int n, const vector2D* source, const vector2D* destination, int mode,
                                      TMatriz3& out);

// The single models, each false with out untouched when its system cannot be solved.
// Rotation, uniform scale and translation (no reflection) from two pairs.
bool SimilarityFrom2Points(const vector2D* source, const vector2D* destination, TMatriz3& out);
// Independent x and y scales and a translation from two pairs; a pair nearly on an axis makes it
// the similarity.
bool AxisScaleFrom2Points(const vector2D* source, const vector2D* destination, TMatriz3& out);
// Exact affine transform from three pairs; both triangles must be well shaped.
bool AffineFrom3Points(const vector2D* source, const vector2D* destination, TMatriz3& out);
// Least-squares affine transform from n pairs.
bool AffineLeastSquares(int n, const vector2D* source, const vector2D* destination, TMatriz3& out);
// Exact projective transform from four pairs, destinations taken as whole numbers; the result has
// m22 = 1 and the projective flag set.
bool ProjectiveFrom4Points(const vector2D* source, const vector2D* destination, TMatriz3& out);
