#!/usr/bin/env python3
"""Writes bench/forgiving_texts.txt, the texts that forgiving_table checks on the real data, from
the open dump (the folder given, as ceptarn-mkdb --from dump reads it).

The rule: for each of the 14 UFs below, the UF's city with the most addresses (rows) is its big
city. Its street names (the name without stretch or side) found in at least three cities of the
UF are taken in the order of their CEPs in the big city, most first, skipping names of one word
after the street's kind, names of planned streets (PROJETADA) and names already taken; the first 4 are typed without a city word (the
person means the big city's), the next 2 with the name of the other city that has the most
addresses among those that have the street (the person means that city's). A name is typed as a
clerk types it: no accents, the street's kind and titles abbreviated (RUA R, AVENIDA AV, DOUTOR DR,
...), a number in words as digits on every other text (SETE DE SETEMBRO as 7 DE SETEMBRO)."""
import collections
import csv
import glob
import os
import sys
import unicodedata

UFS = ["SP", "RJ", "MG", "RS", "BA", "PE", "PR", "SC", "GO", "CE", "PA", "AM", "ES", "MA"]
SHORT = {"RUA": "R", "AVENIDA": "AV", "TRAVESSA": "TV", "PRACA": "PCA", "ALAMEDA": "AL",
         "ESTRADA": "EST", "RODOVIA": "ROD", "DOUTOR": "DR", "PROFESSOR": "PROF", "CORONEL": "CEL",
         "GENERAL": "GEN", "PRESIDENTE": "PRES", "GOVERNADOR": "GOV", "MARECHAL": "MAL",
         "SANTA": "STA", "SANTO": "STO", "SENADOR": "SEN", "DEPUTADO": "DEP", "JUNIOR": "JR",
         "CAPITAO": "CAP", "TENENTE": "TEN", "MONSENHOR": "MONS", "PADRE": "PE", "ENGENHEIRO": "ENG",
         "VISCONDE": "VISC", "BRIGADEIRO": "BRIG", "COMENDADOR": "COMEND", "PREFEITO": "PREF"}
NUMBERS = {"UM": "1", "DOIS": "2", "TRES": "3", "QUATRO": "4", "CINCO": "5", "SEIS": "6", "SETE": "7",
           "OITO": "8", "NOVE": "9", "DEZ": "10", "ONZE": "11", "DOZE": "12", "TREZE": "13",
           "QUINZE": "15", "VINTE": "20", "PRIMEIRO": "1", "TRINTA": "30"}
KINDS = {"RUA", "AVENIDA", "TRAVESSA", "PRACA", "ALAMEDA", "ESTRADA", "RODOVIA"}


def plain(text):
    text = unicodedata.normalize("NFKD", text.upper())
    return "".join(c for c in text if not unicodedata.combining(c)).replace(".", "")


def typed(name, digits):
    words = plain(name).replace("-", " ").split()
    out = []
    i = 0
    while i < len(words):
        w = words[i]
        if digits and w in NUMBERS:
            n = int(NUMBERS[w])
            # VINTE E UM as 21
            if n % 10 == 0 and n >= 20 and i + 2 < len(words) and words[i + 1] == "E" and words[i + 2] in NUMBERS:
                n += int(NUMBERS[words[i + 2]])
                i += 2
            out.append(str(n))
        else:
            out.append(SHORT.get(w, w))
        i += 1
    return " ".join(out)


def main(dump):
    states = {row[0]: row[2] for row in csv.reader(open(os.path.join(dump, "states.csv"), encoding="utf-8"))}
    cities = {row[0]: (row[1], states.get(row[2], "")) for row in
              csv.reader(open(os.path.join(dump, "cities.csv"), encoding="utf-8"))}
    rows = collections.Counter()            # (uf, city) -> rows
    ceps = collections.Counter()            # (uf, city, name) -> CEPs
    for path in sorted(glob.glob(os.path.join(dump, "*.cepaberto_parte_*.csv"))):
        for row in csv.reader(open(path, encoding="utf-8")):
            if len(row) < 6 or not row[1].strip():
                continue
            city, uf = cities.get(row[4], ("", ""))
            rows[(uf, city)] += 1
            ceps[(uf, city, row[1].strip())] += 1
    out = ["# UF|typed|intended street|its city, made by forgiving_texts.py (its rule is written there)"]
    n = 0
    for uf in UFS:
        ufCities = sorted((c for (u, c) in rows if u == uf), key=lambda c: -rows[(uf, c)])
        big = ufCities[0]
        inCities = collections.defaultdict(set)
        for (u, c, name) in ceps:
            if u == uf:
                inCities[plain(name)].add(c)
        names = sorted(((k, name) for (u, c, name), k in ceps.items() if u == uf and c == big),
                       key=lambda x: (-x[0], x[1]))
        taken, seen = [], set()
        for k, name in names:
            p = plain(name)
            words = p.split()
            if p in seen or len(inCities[p]) < 3 or len(words) < 3 or words[0] not in KINDS or "PROJETADA" in words:
                continue
            seen.add(p)
            taken.append(name)
            if len(taken) == 6:
                break
        for i, name in enumerate(taken):
            digits = n % 2 == 0
            if i < 4:
                out.append(f"{uf}|{typed(name, digits)}|{name}|{big}")
            else:
                others = sorted((c for c in inCities[plain(name)] if c != big), key=lambda c: -rows[(uf, c)])
                out.append(f"{uf}|{typed(name, digits)} {plain(others[0])}|{name}|{others[0]}")
            n += 1
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/work/data/dump")
