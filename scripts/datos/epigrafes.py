#!/usr/bin/env python3
"""Writes data/2024/EPIGRAFE.TAB from the agency's list of IAE groups and headings
by activity code (epigrafes-x-eedd.tsv, a transcription of Epigrafes_x_EEDD.xlsx).

Line layout: the section digit, the heading code without its dot in four
columns (blank padded), then the description. Activity codes to sections:
A01 (leasing), A02 (independent livestock) and A03 (business) are section 1,
A05 (professional) section 2 and A04 (artistic) section 3. Rows with no
heading (B01-B06, C) cannot fill the line and are left out. Windows-1252, CR LF,
in the sheet's order.

    scripts/datos/epigrafes.py <epigrafes-x-eedd.tsv>
"""
import csv
import os
import sys

SECCION = {"A01": "1", "A02": "1", "A03": "1", "A05": "2", "A04": "3"}

raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
lineas, fuera = [], []
with open(sys.argv[1], encoding="utf-8") as f:
    for fila in csv.DictReader(f, delimiter="\t"):
        codigo = fila["grupo_epigrafe"].replace(".", "").strip()
        seccion = SECCION.get(fila["codigo_actividad"])
        if not seccion or not codigo or len(codigo) > 4:
            fuera.append(fila)
            continue
        lineas.append(seccion + codigo.ljust(4) + fila["descripcion"].strip())

with open(os.path.join(raiz, "data", "2024", "EPIGRAFE.TAB"), "wb") as f:
    f.write("".join(l + "\r\n" for l in lineas).encode("cp1252"))
print(len(lineas), "epígrafes; fuera:")
for fila in fuera:
    print("  fila", fila["fila"], fila["codigo_actividad"], fila["descripcion"])
