#!/usr/bin/env python3
"""Writes bench/forgiving_numbers.txt, the addresses with house numbers that forgiving_table
checks on the real data ("UF|typed|the address's CEP|the row it is"), from the open dump (the
folder given, as ceptarn-mkdb --from dump reads it).

The rule: in each of the 12 capitals below, the street names (as the dump writes them, without
their complement) that have at least two stretches of house numbers ("- até n", "- de n a m",
"- de n ao fim", with or without "- lado par" or "- lado ímpar", n or n/m) are taken in the order
of their number of stretches, most first, skipping names with digits, names of planned streets
(PROJETADA) and names already taken, the first 6 of each capital. For the k-th address of the
table (from 0), the street's stretches in the order of their side and first number give the
(k mod their count)-th, or the next one where its number is not held by it alone among the
street's stretches; the number is two fifths of the way into its range on its side (40 past the
first of "ao fim", half of "até n"). Every fourth street that has buildings (a row of the same
city written as the name and a number) is given a building's number instead, the lowest. The
address's CEP is the building's at exactly that number where one is, else the stretch's. The
name is typed as clerks type it, as forgiving_texts.py types it (no accents, the street's kind
and titles abbreviated, a number in words as digits on every other address), and the number
after it in one of five ways in turn: "NAME 123", "NAME, 123", "NAME N 123", "NAME Nº 123", and
"NAME 123 CITY"."""
import collections
import csv
import glob
import os
import re
import sys

from forgiving_texts import plain, typed

CAPITALS = [("SP", "São Paulo"), ("RJ", "Rio de Janeiro"), ("MG", "Belo Horizonte"), ("RS", "Porto Alegre"),
            ("BA", "Salvador"), ("PE", "Recife"), ("PR", "Curitiba"), ("CE", "Fortaleza"), ("PA", "Belém"),
            ("GO", "Goiânia"), ("AM", "Manaus"), ("SC", "Florianópolis")]
PER_CAPITAL = 6
BOUNDARY = r"0*(\d+)(?:/0*(\d+))?"
STRETCH = re.compile(r"^- (?:ATE " + BOUNDARY + r"|DE " + BOUNDARY + r" A " + BOUNDARY + r"|DE " + BOUNDARY +
                     r" AO FIM)(?: - LADO (PAR|IMPAR))?(?: \(.*\))?$")
END = 10 ** 9


def stretch_of(complement):
    """(low, high, side) of a complement that is a stretch of house numbers; side 0 both, 1 odd, 2 even."""
    m = STRETCH.match(" ".join(plain(complement).split()))
    if not m:
        return None
    g = m.groups()
    nums = lambda a, b: [int(x) for x in (a, b) if x]
    if g[0]:
        low, high = 0, max(nums(g[0], g[1]))
    elif g[2]:
        low, high = min(nums(g[2], g[3])), max(nums(g[4], g[5]))
    else:
        low, high = min(nums(g[6], g[7])), END
    return low, high, {None: 0, "IMPAR": 1, "PAR": 2}[g[8]]


def holds(s, n):
    low, high, side = s
    return low <= n <= high and (side == 0 or n % 2 == side % 2)


def number_in(s):
    low, high, side = s
    if high == END:
        n = low + 40
    elif low == 0:
        n = max(1, high // 2)
    else:
        n = low + (high - low) * 2 // 5
    if side and n % 2 != side % 2:
        n = n + 1 if n + 1 <= high else n - 1
    return n


def main(dump):
    states = {row[0]: row[2] for row in csv.reader(open(os.path.join(dump, "states.csv"), encoding="utf-8"))}
    cities = {row[0]: (row[1], states.get(row[2], "")) for row in
              csv.reader(open(os.path.join(dump, "cities.csv"), encoding="utf-8"))}
    capitals = set(CAPITALS)
    stretches = collections.defaultdict(list)  # (uf, city, name) -> [(stretch, cep, complement)]
    buildings = collections.defaultdict(dict)  # (uf, city, name) -> {number: cep}
    written = []                                # (uf, city, street as written, cep) with no complement
    for path in sorted(glob.glob(os.path.join(dump, "*.cepaberto_parte_*.csv"))):
        for row in csv.reader(open(path, encoding="utf-8")):
            if len(row) < 6 or not row[1].strip():
                continue
            city, uf = cities.get(row[4], ("", ""))
            if (uf, city) not in capitals:
                continue
            name, complement = " ".join(row[1].split()), row[2].strip()
            if complement:
                s = stretch_of(complement)
                if s:
                    stretches[(uf, city, name)].append((s, row[0], complement))
            else:
                written.append((uf, city, name, row[0]))
    # Buildings: the name and a number, where the name is a street of the same city.
    for uf, city, name, cep in written:
        m = re.match(r"^(.*\S) (\d+)$", name)
        if m and (uf, city, m.group(1)) in stretches:
            buildings[(uf, city, m.group(1))].setdefault(int(m.group(2)), cep)
    out = ["# UF|typed|the address's CEP|the row it is, made by forgiving_numbers.py (its rule is written there);",
           "# information from the CEP Aberto project, made available under the ODbL"]
    k = 0
    with_buildings = 0
    for uf, city in CAPITALS:
        names = sorted(((len(v), name) for (u, c, name), v in stretches.items() if u == uf and c == city and
                        len(v) >= 2), key=lambda x: (-x[0], x[1]))
        taken, seen = [], set()
        for _, name in names:
            p = plain(name)
            if p in seen or re.search(r"\d", p) or "PROJETADA" in p.split():
                continue
            seen.add(p)
            taken.append(name)
            if len(taken) == PER_CAPITAL:
                break
        for name in taken:
            key = (uf, city, name)
            ordered = sorted(stretches[key], key=lambda x: (x[0][2], x[0][0]))
            number, cep, what = None, None, None
            if buildings[key]:
                with_buildings += 1
                if with_buildings % 4 == 0:
                    number = min(buildings[key])
                    cep, what = buildings[key][number], f"{name} {number}"
            for step in range(len(ordered)) if number is None else []:
                s, scep, complement = ordered[(k + step) % len(ordered)]
                n = number_in(s)
                if sum(holds(o[0], n) for o in ordered) == 1:
                    number, cep, what = n, scep, f"{name} {complement}"
                    break
            if number is None:
                continue
            if number in buildings[key]:
                cep, what = buildings[key][number], f"{name} {number}"
            street = typed(name, k % 2 == 0)
            form = ["{s} {n}", "{s}, {n}", "{s} N {n}", "{s} Nº {n}", "{s} {n} {c}"][k % 5]
            text = form.format(s=street, n=number, c=plain(city))
            out.append(f"{uf}|{text}|{cep[:5]}-{cep[5:]}|{what}")
            k += 1
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/work/data/dump")
