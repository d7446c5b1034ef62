#!/usr/bin/env python3
"""Writes the demo's vehicle files demo/*.tfz: 255 named vehicles for each of
the three simulated throttles of scripts/run-demo.sh. Run from anywhere; the
output is committed. The same seed always gives the same files."""
import pathlib
import random

# What the throttle can show (assets/win_tab.dat); ":" and "#" are not in it.
ALLOWED = set(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzÄÖÜäöüß-./'+()")

# Named vehicles and nicknames as operators write them, at most 8 characters.
SHARED = [
    "Köf II", "Köf III", "Kö 0123", "Ludmilla", "Taigatr.", "Bügelf.", "Lollo", "Krokodil",
    "Ferkelt.", "Knallfr.", "Schienbs", "Glaskast", "Rübenex.", "Bauzug", "Hilfszug", "Rangier",
    "Güterlok", "Schöller", "Wismarer", "Bäderzug", "Eilzug", "Nahgüter", "Postzug", "Museumsz",
    "Sonderz.", "Schneepf", "Kranzug", "Messzug", "Stückgut", "Kühlwag.", "Dosto", "Silberl.",
]
DB_STEAM = ["01", "03", "10", "18", "23", "38", "39", "41", "44", "50", "52", "55", "56", "57", "62", "64",
            "74", "78", "80", "81", "86", "89", "91", "92", "93", "94", "95", "97"]
DB_CLASSES = ["103", "110", "111", "112", "114", "120", "140", "141", "143", "150", "151", "155", "181",
              "185", "189", "211", "212", "213", "215", "216", "217", "218", "220", "221", "232", "245",
              "260", "290", "294", "323", "332", "333", "360", "420", "425", "612", "628", "641", "642", "798"]
OLD_E = ["E 04", "E 10", "E 16", "E 17", "E 18", "E 19", "E 32", "E 40", "E 41", "E 44", "E 50", "E 52",
         "E 63", "E 69", "E 91", "E 93", "E 94"]
OLD_V = ["V 20", "V 36", "V 60", "V 65", "V 80", "V 90", "V 100", "V 160", "V 180", "V 188", "V 200", "V 320"]
RAILCARS = ["VT 08", "VT 11.5", "VT 95", "VT 98", "VT 137", "SVT 137", "ET 25", "ET 30", "ET 85", "ET 91",
            "ETA 150", "ET 420", "VT 18.16", "LVT", "VT 2.09"]
ALPINE = ["Ae 3/6", "Ae 4/7", "Ae 6/6", "Ae 8/14", "Re 4/4", "Re 6/6", "Ce 6/8", "Be 4/6", "Be 6/8", "Am 4/4",
          "Bm 4/4", "Ee 3/3", "Tm III", "RAe TEE", "Crocodil", "ÖBB 1010", "ÖBB 1020", "ÖBB 1042", "ÖBB 1044",
          "ÖBB 1110", "ÖBB 1116", "ÖBB 2043", "ÖBB 2050", "ÖBB 2143", "ÖBB 4010", "ÖBB 5047", "ÖBB 1189",
          "Rh 1018", "Rh 1670"]
GARDEN = ["Emma", "Molly", "Lumpi", "Roland", "Frieda", "Bertha", "Anton", "Zwerg", "Stainz", "Mallet",
          "Fairlie", "Ge 4/4", "Ge 6/6", "HGe 4/4", "HF 110", "Lyd2", "Brigadel", "Heeresfb", "Feldbahn",
          "Diema", "Deutz", "Gmeinder", "Schöma", "Henschel", "Krauss", "Hanomag", "Jung", "Ruhrthal",
          "Kröhnke", "Spreewld", "Harzkamel", "Mollibahn", "Rügen", "Öchsle", "Wutach", "Pollo", "Selketal",
          "Döllnitz", "Wälderb.", "Härtsfeld", "Jöhstadt", "Zittau", "Bimmelb.", "Pünktch.", "Tälerbhn"]
EAST = ["DR 106", "DR 110", "DR 112", "DR 118", "DR 119", "DR 120", "DR 130", "DR 132", "DR 142", "DR 155",
        "DR 171", "DR 211", "DR 242", "DR 243", "DR 250", "DR 251", "DR 254", "DR 346"]


def fits(name):
    return len(name) <= 8 and set(name) <= ALLOWED


def running_numbers(rng, classes, digits, count):
    """Numbers like "50 3552" or "218 462": class, blank, a running number."""
    names = []
    while len(names) < count:
        cls = rng.choice(classes)
        room = 8 - len(cls) - 1
        width = rng.choice([w for w in digits if w <= room] or [room])
        names.append(f"{cls} {rng.randrange(10 ** (width - 1), 10 ** width):0{width}d}")
    return names


def name_pool(rng, theme):
    if theme == "dc":
        pool = (SHARED + OLD_E + OLD_V + RAILCARS + [f"BR {c}" for c in DB_CLASSES[:24]]
                + running_numbers(rng, DB_STEAM, [3, 4], 70) + running_numbers(rng, DB_CLASSES, [3], 80)
                + [f"{e} {rng.randrange(1, 200):03d}" for e in OLD_E[:8]])
    elif theme == "ac":
        pool = (SHARED + ALPINE + EAST + OLD_E + [f"BR {c}" for c in DB_CLASSES[20:]]
                + running_numbers(rng, DB_STEAM, [3, 4], 70) + running_numbers(rng, DB_CLASSES, [3], 60)
                + running_numbers(rng, ["1010", "1020", "1042", "1044", "1110", "2043"], [3], 30))
    else:
        pool = (GARDEN + SHARED[:12] + ["99 " + str(rng.randrange(1000, 8000)) for _ in range(80)]
                + running_numbers(rng, ["HF", "Lok", "Nr."], [1, 2, 3], 40)
                + [f"{g} {n}" for g in ("Emma", "Molly", "Lumpi", "Anton", "Zwerg") for n in range(1, 4)]
                + running_numbers(rng, ["Ge 4/4", "Ge 6/6"], [1], 6) + running_numbers(rng, ["V 10C", "V 51"], [1, 2], 30)
                + running_numbers(rng, ["RhB", "HSB", "Mh", "Hg", "Uh", "IV K"], [2, 3], 70))
    seen, names = set(), []
    for name in pool:
        if fits(name) and name not in seen:
            seen.add(name)
            names.append(name)
    return names


KINDS = {  # text, then the name's look decides the kind
    "steam": "Dampflok",
    "electric": "E-Lok",
    "diesel": "Diesellok",
    "railcar": "Triebwagen",
    "small": "Kleinlok",
}


def kind_of(name):
    first = name.split(" ")[0]
    if first in ("VT", "ET", "ETA", "SVT", "LVT", "RAe") or first.startswith(("Ferkel", "Schienb", "Glask", "Wismar", "Dosto", "Silber")):
        return "railcar"
    if first in ("Köf", "Kö", "Diema", "Deutz", "Gmeinder", "Schöma", "Jung", "Ruhrthal", "Kröhnke", "Tm", "Ee", "Bm"):
        return "small"
    if first in ("V", "Ludmilla", "Taigatr.", "Lollo", "Knallfr.", "Am", "HGe") or first.isdigit() and first[0] == "2":
        return "diesel"
    if first in ("E", "Bügelf.", "Krokodil", "Crocodil", "ÖBB", "Rh", "Ae", "Re", "Ce", "Be", "Ge") or first.isdigit() and first[0] == "1":
        return "electric"
    return "steam"


def values(rng, kind, max_volts, time_limit):
    """Mode, Umax, Umin, Uimp, FrqA, FrqB, Tbes, Tbre as a throttle would hold them."""
    mode = rng.choices([1, 2, 3], weights=[6, 2, 2])[0]
    umax = round(rng.uniform(0.6, 1.0) * max_volts, 1)
    if kind == "small":
        umax = round(rng.uniform(0.45, 0.7) * max_volts, 1)
    umin = round(rng.uniform(0.0, min(3.5, umax / 3)), 1)
    uimp = round(rng.uniform(2.0, min(12.0, umax)), 1)
    frq_a = rng.choice([16, 20, 25, 30, 40, 50, 60, 80, 100])
    frq_b = rng.choice([f for f in (16, 20, 25, 30, 40, 50, 60, 80, 100) if f >= frq_a])
    slow = {"steam": (8, 45), "electric": (5, 30), "diesel": (6, 35), "railcar": (3, 20), "small": (0, 12)}[kind]
    tbes = min(time_limit, rng.randint(*slow))
    tbre = min(time_limit, max(0, tbes + rng.randint(-6, 10)))
    if rng.random() < 0.06:  # a few heavy trains that take their time
        tbes, tbre = min(time_limit, rng.randint(60, 240)), min(time_limit, rng.randint(40, 200))
    return mode, umax, umin, uimp, frq_a, frq_b, tbes, tbre


def fixed(value, decimals):
    return f"{value:.{decimals}f}"


def write_vehicle_file(path, records):
    lines = []
    for name, (mode, umax, umin, uimp, frq_a, frq_b, tbes, tbre), _ in records:
        lines += [name, str(mode), fixed(umax, 1), fixed(umin, 1), fixed(uimp, 1), str(frq_a), str(frq_b),
                  str(tbes), str(tbre)]
    lines += [text for _, _, text in records]
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("cp1252"))


# (file, theme, model's highest voltage, firmware time limit, seed)
THROTTLES = [
    ("Fahrregler-12V.tfz", "dc", 12, 240, 1274),   # TVX5100 12V, firmware 1.74
    ("Fahrregler-AC.tfz", "ac", 16, 90, 6150),     # TVX5100AC, firmware 1.50: times up to 90 s
    ("Fahrregler-14V.tfz", "garden", 14, 240, 4200),  # TVX5100 14V, firmware 2.00
]

out = pathlib.Path(__file__).resolve().parent.parent / "demo"
out.mkdir(exist_ok=True)
for file_name, theme, max_volts, time_limit, seed in THROTTLES:
    rng = random.Random(seed)
    names = name_pool(rng, theme)
    assert len(names) >= 255, (file_name, len(names))
    rng.shuffle(names)
    names = names[:255]
    records = []
    for name in names:
        kind = kind_of(name)
        text = KINDS[kind] if rng.random() < 0.7 else ""
        records.append((name, values(rng, kind, max_volts, time_limit), text))
    write_vehicle_file(out / file_name, records)
    print(f"{out / file_name}: {len(records)} vehicles")
