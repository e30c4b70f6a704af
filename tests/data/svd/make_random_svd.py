#!/usr/bin/python3
# Writes random_svd.txt: random matrices and their singular values as computed by numpy (LAPACK),
# the independent peer of the SVD tests. Made with: /usr/bin/python3 make_random_svd.py > random_svd.txt
# Layout per case: "rows columns", the values row by row, then the min(rows, columns) singular values
# in decreasing order; every number written with 17 significant digits.
import numpy as np

rng = np.random.default_rng(20261213)
shapes = [(3, 3), (4, 3), (3, 5), (8, 9), (6, 6), (9, 4), (1, 4), (5, 1), (7, 7)]
for n, p in shapes:
    a = rng.uniform(-10.0, 10.0, size=(n, p))
    if (n, p) == (7, 7):
        a[:, 6] = a[:, 0] - 2.0 * a[:, 3]  # rank deficient: one singular value is zero
    s = np.linalg.svd(a, compute_uv=False)
    print(n, p)
    print(" ".join("%.17g" % v for v in a.flatten()))
    print(" ".join("%.17g" % v for v in s))
