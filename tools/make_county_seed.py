#!/usr/bin/env python3
"""Writes data/counties.csv and data/states.csv from the Census county geometry
(data/us-atlas/counties-10m.json).  Run from the project's root:

    python3 tools/make_county_seed.py

Seed pixels (x1, y1) already present in the CSV files are kept: the map generator
fills them in and this script never throws them away.
"""
import csv
import json
import os
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ATLAS = os.path.join(ROOT, "data", "us-atlas", "counties-10m.json")

# State FIPS -> (postal code, name).  The order of this table is the order of
# the state tabs: alphabetical by name.
STATES = [
    ("01", "AL", "ALABAMA"), ("02", "AK", "ALASKA"), ("04", "AZ", "ARIZONA"),
    ("05", "AR", "ARKANSAS"), ("06", "CA", "CALIFORNIA"), ("08", "CO", "COLORADO"),
    ("09", "CT", "CONNECTICUT"), ("10", "DE", "DELAWARE"), ("12", "FL", "FLORIDA"),
    ("13", "GA", "GEORGIA"), ("15", "HI", "HAWAII"), ("16", "ID", "IDAHO"),
    ("17", "IL", "ILLINOIS"), ("18", "IN", "INDIANA"), ("19", "IA", "IOWA"),
    ("20", "KS", "KANSAS"), ("21", "KY", "KENTUCKY"), ("22", "LA", "LOUISIANA"),
    ("23", "ME", "MAINE"), ("24", "MD", "MARYLAND"), ("25", "MA", "MASSACHUSETTS"),
    ("26", "MI", "MICHIGAN"), ("27", "MN", "MINNESOTA"), ("28", "MS", "MISSISSIPPI"),
    ("29", "MO", "MISSOURI"), ("30", "MT", "MONTANA"), ("31", "NE", "NEBRASKA"),
    ("32", "NV", "NEVADA"), ("33", "NH", "NEW HAMPSHIRE"), ("34", "NJ", "NEW JERSEY"),
    ("35", "NM", "NEW MEXICO"), ("36", "NY", "NEW YORK"), ("37", "NC", "NORTH CAROLINA"),
    ("38", "ND", "NORTH DAKOTA"), ("39", "OH", "OHIO"), ("40", "OK", "OKLAHOMA"),
    ("41", "OR", "OREGON"), ("42", "PA", "PENNSYLVANIA"), ("44", "RI", "RHODE ISLAND"),
    ("45", "SC", "SOUTH CAROLINA"), ("46", "SD", "SOUTH DAKOTA"), ("47", "TN", "TENNESSEE"),
    ("48", "TX", "TEXAS"), ("49", "UT", "UTAH"), ("50", "VT", "VERMONT"),
    ("51", "VA", "VIRGINIA"), ("53", "WA", "WASHINGTON"), ("54", "WV", "WEST VIRGINIA"),
    ("55", "WI", "WISCONSIN"), ("56", "WY", "WYOMING"),
]

# Alaska's boroughs and census areas grouped into the four judicial districts.
ALASKA = {
    "FIRST SOUTHEASTERN": ["02100", "02105", "02110", "02130", "02195", "02198",
                           "02220", "02230", "02275", "02282"],
    "SECOND NORTHWEST": ["02158", "02180", "02185", "02188"],
    "THIRD SOUTHCENTRAL": ["02013", "02016", "02020", "02060", "02070", "02122",
                           "02150", "02164", "02170", "02261"],
    "FOURTH CENTRAL": ["02050", "02068", "02090", "02240", "02290"],
}

# Census spellings that differ from the stored forms.
SPELLING = {
    ("LA", "DE SOTO"): "DESOTO",
    ("IL", "DE WITT"): "DEWITT",
}
CITIES = {"24510": "BALTIMORE CITY", "29510": "ST. LOUIS CITY"}
LEFT_OUT = {"32510"}  # Carson City is not a county of the award


def plain(name):
    text = unicodedata.normalize("NFKD", name)
    text = "".join(ch for ch in text if not unicodedata.combining(ch))
    return text.upper()


def read_existing(path, key_fields):
    points = {}
    if os.path.exists(path):
        with open(path, newline="") as f:
            for row in csv.DictReader(f):
                points[tuple(row[k] for k in key_fields)] = (row["x1"], row["y1"])
    return points


def main():
    atlas = json.load(open(ATLAS))
    geometries = atlas["objects"]["counties"]["geometries"]
    by_state = {fips: [] for fips, _, _ in STATES}
    for g in geometries:
        fips = g["id"]
        st = fips[:2]
        if st not in by_state or fips in LEFT_OUT or fips[:2] == "02":
            continue
        if st == "51" and int(fips[2:]) >= 500:
            continue  # Virginia's independent cities
        name = CITIES.get(fips) or plain(g["properties"]["name"])
        sigla = next(s for f, s, _ in STATES if f == st)
        name = SPELLING.get((sigla, name), name)
        by_state[st].append((name, fips))
    by_state["02"] = [(d, " ".join(f)) for d, f in ALASKA.items()]

    counties_csv = os.path.join(ROOT, "data", "counties.csv")
    states_csv = os.path.join(ROOT, "data", "states.csv")
    old_c = read_existing(counties_csv, ("sigla", "county"))
    old_s = read_existing(states_csv, ("sigla",))
    total = 0
    with open(counties_csv, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["sigla", "state", "county", "fips", "x1", "y1"])
        for st, sigla, state in STATES:
            rows = sorted(by_state[st])
            names = [n for n, _ in rows]
            assert len(names) == len(set(names)), (sigla, names)
            for name, fips in rows:
                assert len(name) <= 20 and name.isascii(), name
                x1, y1 = old_c.get((sigla, name), ("0", "0"))
                w.writerow([sigla, state, name, fips, x1, y1])
                total += 1
    with open(states_csv, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["sigla", "state", "T", "x1", "y1"])
        for st, sigla, state in STATES:
            x1, y1 = old_s.get((sigla,), ("0", "0"))
            w.writerow([sigla, state, len(by_state[st]), x1, y1])
    print("counties:", total)


if __name__ == "__main__":
    main()
