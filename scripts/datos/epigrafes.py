#!/usr/bin/env python3
"""Writes data/2024/EPIGRAFE.TAB and EPIGRAFEIVA.TAB from the agency's list of IAE
groups and headings by activity code (epigrafes-x-eedd.tsv, a transcription of
Epigrafes_x_EEDD.xlsx).

Line layout: the section digit, the heading code without its dot in four
columns (blank padded), then the description. Activity codes to sections:
A01 (leasing), A02 (independent livestock) and A03 (business) are section 1,
A05 (professional) section 2 and A04 (artistic) section 3. Rows with no
heading (B01-B06, C) cannot fill the line and are left out. Windows-1252, CR LF,
in the sheet's order.

EPIGRAFEIVA.TAB (the headings of a VAT activity key): the activity code in three
columns, a blank, the heading code in four columns, then the description; the
same rows as EPIGRAFE.TAB.

    scripts/datos/epigrafes.py <epigrafes-x-eedd.tsv>
"""
import csv
import os
import sys

SECCION = {"A01": "1", "A02": "1", "A03": "1", "A05": "2", "A04": "3"}

raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
lineas, lineas_iva, fuera = [], [], []
with open(sys.argv[1], encoding="utf-8") as f:
    for fila in csv.DictReader(f, delimiter="\t"):
        codigo = fila["grupo_epigrafe"].replace(".", "").strip()
        seccion = SECCION.get(fila["codigo_actividad"])
        if not seccion or not codigo or len(codigo) > 4:
            fuera.append(fila)
            continue
        lineas.append(seccion + codigo.ljust(4) + fila["descripcion"].strip())
        lineas_iva.append(fila["codigo_actividad"] + " " + codigo.ljust(4) + fila["descripcion"].strip())

for nombre, filas in (("EPIGRAFE.TAB", lineas), ("EPIGRAFEIVA.TAB", lineas_iva)):
    with open(os.path.join(raiz, "data", "2024", nombre), "wb") as f:
        f.write("".join(l + "\r\n" for l in filas).encode("cp1252"))
print(len(lineas), "epígrafes; fuera:")
for fila in fuera:
    print("  fila", fila["fila"], fila["codigo_actividad"], fila["descripcion"])
