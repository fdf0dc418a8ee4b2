#!/usr/bin/env python3
"""Writes data/2024/PAISES.TXT: ISO 3166-1 alpha-2 codes with their Spanish names,
from Debian's iso-codes (the ISO 3166-1 JSON list and its Spanish message
catalogue). Lines "XX NAME", names in capitals (the country picker upper-cases
what is typed and compares exactly), Windows-1252, CR LF, in code order.

    scripts/datos/paises.py [iso_3166-1.json] [iso_3166-1.mo]
"""
import gettext
import json
import os
import sys

raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
lista = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/iso-codes/json/iso_3166-1.json"
catalogo = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/locale/es/LC_MESSAGES/iso_3166-1.mo"

with open(lista, encoding="utf-8") as f:
    paises = json.load(f)["3166-1"]
with open(catalogo, "rb") as f:
    es = gettext.GNUTranslations(f)

lineas = []
for p in sorted(paises, key=lambda p: p["alpha_2"]):
    # The common name where the catalogue has one, as a person would write it.
    nombre = p.get("common_name") or p["name"]
    traducido = es.gettext(nombre)
    if traducido == nombre and "common_name" in p:
        traducido = es.gettext(p["name"])
    lineas.append(p["alpha_2"] + " " + traducido.upper())

with open(os.path.join(raiz, "data", "2024", "PAISES.TXT"), "wb") as f:
    f.write("".join(l + "\r\n" for l in lineas).encode("cp1252"))
print(len(lineas), "países")
