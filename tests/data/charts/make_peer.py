#!/usr/bin/python3
# Pixel positions that matplotlib's transData gives for the chart points of 24173415.gpx (altitude over
# distance), for the plot box and axis limits the chart test wrote into peer_input.csv.
#   ORVAN_REGEN_GOLDEN=1 build/asan/tests/engine/charts/test_charts --gtest_filter='*Peer*'   (writes the input)
#   /usr/bin/python3 tests/data/charts/make_peer.py tests/data/charts/peer_input.csv tests/data/charts/peer_pixels.csv
# The profile painter's test writes profile_peer_input.csv the same way (its box is the whole picture):
#   /usr/bin/python3 tests/data/charts/make_peer.py tests/data/charts/profile_peer_input.csv tests/data/charts/profile_peer_pixels.csv
# Needs python3-matplotlib. Pixels are counted from the top-left corner of the chart rectangle, like the
# chart's own; the figure is the chart rectangle at 100 dpi.
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main(entrada, salida):
    with open(entrada, newline="") as f:
        filas = list(csv.reader(f))
    ancho, alto = int(filas[0][1]), int(filas[0][2])
    left, top, right, bottom = (int(v) for v in filas[1][1:5])
    xmin, xmax, ymin, ymax = (float(v) for v in filas[2][1:5])
    puntos = [(float(x), float(y)) for x, y in filas[3:]]

    fig = plt.figure(figsize=(ancho / 100.0, alto / 100.0), dpi=100)
    ax = fig.add_axes([left / ancho, 1.0 - bottom / alto, (right - left) / ancho, (bottom - top) / alto])
    ax.set_xlim(xmin, xmax)
    ax.set_ylim(ymin, ymax)
    pantalla = ax.transData.transform(puntos)
    with open(salida, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["# matplotlib %s transData, x and y pixels from the top-left corner" % matplotlib.__version__])
        for (px, py) in pantalla:
            w.writerow(["%.3f" % px, "%.3f" % (alto - py)])


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
