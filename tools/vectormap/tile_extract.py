#!/usr/bin/env python3
# Makes a larger synthetic OpenStreetMap extract from a small one, to time the map writer (make_vmap) on
# more data: the extract is laid COLUMNS x ROWS times side by side, each copy shifted by its own box's
# width and height and its node, way and relation ids offset so that no two copies share one. The copies
# keep their tags, so the road network, the address index and the cells grow with them.
#   tools/vectormap/tile_extract.py in.osm.gz out.osm.gz [COLUMNS [ROWS]]   (5 x 2 by default)
import gzip
import re
import sys

ORIGEN, DESTINO = sys.argv[1], sys.argv[2]
COLUMNAS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
FILAS = int(sys.argv[4]) if len(sys.argv) > 4 else 2

texto = gzip.open(ORIGEN, "rt", encoding="utf-8").read()
cuerpo = texto[texto.index(">", texto.index("<osm")) + 1 : texto.rindex("</osm>")]
cuerpo = re.sub(r"<bounds[^>]*/>", "", cuerpo)
lats = [float(v) for v in re.findall(r' lat="([-0-9.]+)"', cuerpo)]
lons = [float(v) for v in re.findall(r' lon="([-0-9.]+)"', cuerpo)]
ancho, alto = max(lons) - min(lons), max(lats) - min(lats)
paso_id = 10 ** (len(str(max(int(v) for v in re.findall(r'\b(?:id|ref)="(\d+)"', cuerpo)))) + 1)

with gzip.open(DESTINO, "wt", encoding="utf-8") as out:
    out.write("<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"tile_extract.py\">\n")
    out.write(
        ' <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>\n'
        % (min(lats), min(lons), min(lats) + FILAS * alto, min(lons) + COLUMNAS * ancho)
    )
    for fila in range(FILAS):
        for columna in range(COLUMNAS):
            k = fila * COLUMNAS + columna
            copia = re.sub(r'(\b(?:id|ref)=")(\d+)"', lambda m: '%s%d"' % (m.group(1), int(m.group(2)) + k * paso_id), cuerpo)
            copia = re.sub(r' lat="([-0-9.]+)"', lambda m: ' lat="%.7f"' % (float(m.group(1)) + fila * alto), copia)
            copia = re.sub(r' lon="([-0-9.]+)"', lambda m: ' lon="%.7f"' % (float(m.group(1)) + columna * ancho), copia)
            out.write(copia)
    out.write("</osm>\n")
