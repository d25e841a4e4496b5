#!/usr/bin/env python3
"""Made-up but realistic inputs for the benchmarks.

Writes, into the directory given with --out:
  lang/english.txt      master file: N strings over several id groups, with gaps
  lang/translation.txt  a translation of it: own plural form, genders and cases, permuted
                        numbered arguments, about 10% of the strings left untranslated
  table/                empty, for the master run's header
  catalog.po            a gettext catalog of the same N messages for the peer comparison:
                        the same texts with the consumers as printf placeholders and plural
                        entries where the master uses P

With --translations K, K translations take the place of lang/translation.txt and catalog.po
(the master file stays the same bytes), for timing a run over a whole lang/ directory:
  lang/l01.txt ...      translations, each with its own seed and words, 60% to 100% of the
                        strings translated, spread evenly; the odd ones reorder numbered
                        arguments; two in three declare their own plural form, genders and
                        cases, the others keep the master's plural form and declare none
  catalog_l01.po ...    the catalog of each, as catalog.po is made

The output depends only on --strings, --seed and --translations. Standard library only.
"""

import argparse
import copy
import multiprocessing
import os
import random
import sys

# Commands that take an argument, with a weight and the printf placeholder that stands for
# them in the catalog.
CONSUMERS = [
    ("NUM", 18, "d"), ("COMMA", 14, "d"), ("CURRENCY", 12, "d"), ("STRING", 12, "s"),
    ("STRING1", 4, "s"), ("STRING2", 2, "s"), ("STRING3", 1, "s"), ("TOWN", 6, "s"),
    ("STATION", 6, "s"), ("COMPANY", 4, "s"), ("VEHICLE", 4, "s"), ("INDUSTRY", 3, "s"),
    ("CARGO", 4, "s"), ("DATE_LONG", 2, "s"), ("DATE_SHORT", 1, "s"), ("DATE_TINY", 1, "s"),
    ("VELOCITY", 3, "d"), ("WEIGHT", 2, "d"), ("POWER", 2, "d"), ("VOLUME", 1, "d"),
    ("FORCE", 1, "d"), ("CURRENCY64", 1, "d"), ("CURRCOMPACT", 1, "d"), ("SHORTCARGO", 1, "s"),
    ("WAYPOINT", 1, "s"), ("PLAYERNAME", 1, "s"), ("STATIONFEATURES", 1, "s"),
    ("WEIGHT_S", 1, "d"), ("VOLUME_S", 1, "d"),
]
CONSUMER_NAMES = [c[0] for c in CONSUMERS]
CONSUMER_WEIGHTS = [c[1] for c in CONSUMERS]
PLACEHOLDER = {c[0]: c[2] for c in CONSUMERS}
COUNTED_BY_NUMBER = ("NUM", "COMMA")
SUB_STRINGS = ("STRING", "STRING1", "STRING2", "STRING3")

COLOURS = ["BLACK", "WHITE", "BLUE", "GOLD", "SILVER", "YELLOW", "ORANGE", "RED", "GREEN",
           "LTBLUE", "GRAY", "CREAM", "DKGREEN", "BROWN", "PURPLE", "LTBROWN", "DKBLUE"]
COLOUR_WEIGHTS = [30, 14, 8, 8, 6, 6, 5, 5, 5, 4, 3, 2, 2, 1, 1, 1, 1]
ICONS = ["TRAIN", "LORRY", "BUS", "PLANE", "SHIP", "UPARROW", "SMALLUPARROW", "SMALLDOWNARROW"]
# Free to differ between master and translation; the catalog gets the character itself.
SPECIALS = {"NBSP": "\u00a0", "COPYRIGHT": "\u00a9", "EURO": "\u20ac", "POUNDSIGN": "\u00a3",
            "DOWNARROW": "\u25bc", "CHECKMARK": "\u2713", "CROSS": "\u2717",
            "RIGHTARROW": "\u25b6", "YENSIGN": "\u00a5", "CENT": "\u00a2",
            "REGISTERED": "\u00ae"}

WORDS = """
train trains road vehicle vehicles ship ships aircraft station stations town towns industry
cargo passengers mail coal goods grain wood iron ore steel oil livestock valuables company
money loan profit income cost costs running year years month date speed power weight
capacity reliability breakdowns depot hangar dock airport bus lorry tram signal signals track
rail bridge tunnel level crossing waypoint order orders timetable service interval route
network line platform build remove demolish select click drag toggle show hide open close
list window settings options game new load save quit map graph legend performance rating
bank balance interest inflation difficulty construction terrain water tree trees rough land
house houses population growth rate acceptance production transported delivered waiting
arrived departed loading unloading refit replace renew autoreplace autorenew group groups
engine engines wagon wagons length maximum minimum current last this next previous total
value age old new unknown available unavailable enabled disabled cheap expensive fast slow
heavy light full empty north south east west centre area tile tiles height level sea
""".split()
NOUNS = [("train", "trains"), ("vehicle", "vehicles"), ("station", "stations"),
         ("town", "towns"), ("passenger", "passengers"), ("bag", "bags"), ("crate", "crates"),
         ("tonne", "tonnes"), ("item", "items"), ("day", "days"), ("year", "years"),
         ("wagon", "wagons"), ("order", "orders"), ("signal", "signals"), ("tile", "tiles")]
GENDER_WORDS_MASTER = [("his", "her"), ("him", "her"), ("he", "she")]
GENDER_WORDS_TRANSLATION = [("der", "die", "das"), ("ein", "eine", "ein"),
                            ("jeho", "jej\u00ed", "jeho"), ("sein", "ihre", "sein")]
AREAS = ["VEH", "TRAIN", "ROAD", "SHIP", "AIR", "STN", "TOWN", "IND", "CARGO", "COMP", "NEWS",
         "FIN", "GRAPH", "CFG", "MENU", "TOOL", "ERR", "GUI", "MAP", "DEPOT", "ORDER", "TT",
         "SIGN", "BRIDGE", "TUNNEL", "RAIL", "LAND", "GOAL", "AI", "NET", "CHEAT", "SAVE",
         "HELP", "ENG", "GROUP", "BUY", "SELL", "BUILD", "TREE", "LIVERY"]

MASTER_PRAGMAS = ["##name English (UK)", "##ownname English (UK)", "##isocode en_GB",
                  "##plural 0", "##gender m f", "##case title short"]
MASTER_GENDERS = ["m", "f"]
MASTER_CASES = ["title", "short"]
TRANSLATION_PRAGMAS = ["##name Borealian", "##ownname Bore\u00e1lske", "##isocode bo_RE",
                       "##plural 6", "##gender m f n", "##case nom gen dat acc"]
TRANSLATION_GENDERS = ["m", "f", "n"]
TRANSLATION_CASES = ["nom", "gen", "dat", "acc"]
TRANSLATION_PLURALS = 3  # words a P list needs under plural form 6
PO_PLURAL_FORMS = ("nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                   "(n%100<10 || n%100>=20) ? 1 : 2);")

# What the translations of --translations draw their grammar from.
PLURAL_WORDS = [2, 1, 2, 3, 3, 3, 3, 3, 4]  # words a P list needs, by plural form
PO_PLURAL_FORMS_BY_WORDS = {
    1: "nplurals=1; plural=0;",
    2: "nplurals=2; plural=(n != 1);",
    3: PO_PLURAL_FORMS,
    4: "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);",
}
EXTRA_GENDERS = ["m", "f", "n", "c"]
EXTRA_CASES = [("nom", ""), ("gen", "u"), ("dat", "ovi"), ("acc", "a"), ("ins", "em"),
               ("loc", "e"), ("voc", "o"), ("abl", "ath")]
PLURAL_ENDINGS = ["a", "\u016f", "i", "e", "y", "ov", "ami"]

LINE_LIMIT = 2040  # the reader cuts lines of 2047 bytes and more into pieces
GROUP_SIZE = 2048
MAX_ID = 65534


class Unit:
    """One argument of a text: its consumer, where it stands, and what hangs on it."""

    def __init__(self, command, position):
        self.command = command
        self.position = position
        self.case = None          # master case suffix
        self.plural = None        # (singular, plural) of the master, or None
        self.plural_style = "full"
        self.plural_numbered = False
        self.gender_list = None   # master G words before the consumer, or None
        # The choices of lang/translation.txt, fixed once so every rendering agrees.
        self.t_case = None
        self.t_gender_list = None
        self.t_as_string = False


class Entry:
    def __init__(self, name, kind):
        self.name = name
        self.kind = kind
        self.parts = []           # ("w", words) ("c", command, param) ("u", special) ("a", Unit)
        self.master_cases = []    # (case name, text)
        self.gender_pick = None
        self.t_gender_pick = None
        self.t_cases = []
        self.t_order = None       # translated order of the units
        self.t_drop_specials = False
        self.untranslated = False
        self.copy_form = False
        self.line = 0

    def units(self):
        return [p[1] for p in self.parts if p[0] == "a"]

    def has_choice(self):
        return (self.gender_pick is not None or
                any(u.plural or u.gender_list for u in self.units()))


def foreign_word(rng, word):
    vowels = ["a", "e", "i", "o", "u", "\u00e4", "\u00f6", "\u00fc", "\u00e1", "\u00e9",
              "y", "\u016f"]
    consonants = list("bcdfghjklmnprstvz") + ["\u0161", "\u010d", "\u017e", "\u00df"]
    length = max(2, len(word) + rng.randint(-1, 2))
    letters = []
    for i in range(length):
        letters.append(rng.choice(vowels if i % 2 else consonants))
    return "".join(letters)


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.names = set()
        self.translated_word = {}
        for word in WORDS + [w for pair in NOUNS for w in pair]:
            if word not in self.translated_word:
                self.translated_word[word] = foreign_word(self.rng, word)

    # -- words -------------------------------------------------------------------------

    def words(self, count):
        return " ".join(self.rng.choice(WORDS) for _ in range(count))

    def sentence(self, low, high):
        text = self.words(self.rng.randint(low, high))
        return text[0].upper() + text[1:]

    def name(self):
        rng = self.rng
        while True:
            parts = ["STR", rng.choice(AREAS), rng.choice(WORDS).upper()]
            if rng.random() < 0.3:
                parts.append(rng.choice(WORDS).upper())
            if rng.random() < 0.1:
                parts.append(rng.choice(["TOOLTIP", "CAPTION", "HELP", "ERR", "QUERY"]))
            candidate = "_".join(parts)
            if candidate not in self.names:
                self.names.add(candidate)
                return candidate

    # -- master structure ----------------------------------------------------------------

    def unit(self, position, allow_choices=True):
        rng = self.rng
        unit = Unit(rng.choices(CONSUMER_NAMES, CONSUMER_WEIGHTS)[0], position)
        if unit.command in COUNTED_BY_NUMBER and allow_choices and rng.random() < 0.35:
            unit.plural = rng.choice(NOUNS)
            unit.plural_style = rng.choice(["full", "full", "suffix"])
            unit.plural_numbered = rng.random() < 0.2
        if unit.command in SUB_STRINGS:
            if rng.random() < 0.15:
                unit.case = rng.choice(MASTER_CASES)
            if allow_choices and rng.random() < 0.1:
                unit.gender_list = rng.choice(GENDER_WORDS_MASTER)
            if rng.random() < 0.3:
                unit.t_case = rng.choice(TRANSLATION_CASES)
            if allow_choices and rng.random() < 0.15:
                unit.t_gender_list = rng.choice(GENDER_WORDS_TRANSLATION)
            if unit.command != "STRING" and rng.random() < 0.5:
                unit.t_as_string = True
        return unit

    def add_units(self, entry, count, numbered_chance):
        """Words and `count` arguments in turn; positions permuted with `numbered_chance`."""
        rng = self.rng
        positions = list(range(count))
        if count >= 2 and rng.random() < numbered_chance:
            while positions == sorted(positions):
                rng.shuffle(positions)
        for position in positions:
            entry.parts.append(("w", self.words(rng.randint(1, 2))))
            entry.parts.append(("a", self.unit(position)))
            if rng.random() < 0.05:
                entry.parts.append(("u", "NBSP"))
        if rng.random() < 0.4:
            entry.parts.append(("w", self.words(rng.randint(1, 2))))

    def colour(self):
        return self.rng.choices(COLOURS, COLOUR_WEIGHTS)[0]

    def entry(self, kind):
        rng = self.rng
        entry = Entry(self.name(), kind)
        parts = entry.parts
        if kind == "name":
            if rng.random() < 0.15:
                entry.gender_pick = rng.choice(MASTER_GENDERS)
            if rng.random() < 0.6:
                entry.t_gender_pick = rng.choice(TRANSLATION_GENDERS)
            parts.append(("w", self.words(rng.randint(1, 3))))
            if rng.random() < 0.2:
                entry.master_cases.append((rng.choice(MASTER_CASES), self.sentence(1, 3)))
            if rng.random() < 0.35:
                for case in rng.sample(TRANSLATION_CASES, rng.randint(1, 3)):
                    entry.t_cases.append(case)
        elif kind == "label":
            if rng.random() < 0.4:
                parts.append(("c", self.colour(), ""))
            parts.append(("w", self.sentence(1, 3)))
            if rng.random() < 0.2:
                parts.append(("w", ":"))
                parts.append(("a", self.unit(0)))
                if rng.random() < 0.1:
                    parts.append(("w", "%"))
        elif kind == "sentence":
            if rng.random() < 0.5:
                parts.append(("c", self.colour(), ""))
            self.add_units(entry, rng.choice([1, 1, 1, 1, 2, 2, 3]), 0.12)
            if rng.random() < 0.1:
                parts.append(("c", self.colour(), ""))
                parts.append(("w", self.words(rng.randint(1, 3))))
        elif kind == "tooltip":
            parts.append(("c", "BLACK", ""))
            parts.append(("w", self.sentence(2, 7)))
            if rng.random() < 0.3:
                self.add_units(entry, 1, 0)
        elif kind == "news":
            parts.append(("c", "BIGFONT", ""))
            parts.append(("c", self.colour(), ""))
            parts.append(("w", self.sentence(2, 5)))
            parts.append(("u", ""))
            self.add_units(entry, rng.randint(2, 3), 0.3)
        elif kind == "help":
            parts.append(("c", "BLACK", ""))
            length = 0
            target = rng.randint(1000, 1800)
            while length < target:
                if length:
                    parts.append(("u", ""))
                    parts.append(("u", ""))
                text = self.sentence(8, 25) + "."
                parts.append(("w", text))
                length += len(text) + 4
                if rng.random() < 0.15:
                    parts.append(("c", self.colour(), ""))
                    parts.append(("w", self.words(3)))
                    length += 25
        elif kind == "special":
            choice = rng.randrange(6)
            if choice == 0:
                parts.append(("c", "SETX", str(rng.choice([10, 20, 30, 40, 128]))))
                parts.append(("w", self.sentence(1, 3)))
            elif choice == 1:
                parts.append(("c", "SETXY", f"{rng.randint(0, 40)} {rng.randint(0, 20)}"))
                parts.append(("c", "TINYFONT", ""))
                parts.append(("w", self.sentence(1, 4)))
            elif choice == 2:
                parts.append(("u", rng.choice(sorted(SPECIALS))))
                parts.append(("w", " " + self.sentence(1, 4)))
            elif choice == 3:
                parts.append(("c", rng.choice(ICONS), ""))
                parts.append(("w", " " + self.sentence(1, 3)))
            elif choice == 4:
                parts.append(("w", self.sentence(2, 4) + " "))
                parts.append(("u", "{"))
                parts.append(("w", rng.choice(WORDS) + "}"))
            else:
                parts.append(("c", "REV", ""))
                parts.append(("a", self.unit(0, allow_choices=False)))
        elif kind == "bare":
            # A text of nothing but arguments, as name formats are.
            parts.append(("a", self.unit(0, allow_choices=False)))
        return entry


# -- translations ------------------------------------------------------------------------

class Language:
    """What a translation's text is made of: its pragmas, words and grammar."""

    def __init__(self, pragmas, words, plurals, genders, gender_lists, cases, po_language,
                 plural_endings=("a", "\u016f")):
        self.pragmas = pragmas
        self.words = words                # master word -> translated word
        self.plurals = plurals            # words a P list needs
        self.plural_endings = ["", *plural_endings][:plurals]
        self.genders = genders
        self.gender_lists = gender_lists  # word lists for G, one word per gender
        self.cases = cases                # (name, ending of a case line)
        self.po_language = po_language
        self.po_plural_forms = PO_PLURAL_FORMS_BY_WORDS[plurals]


class UnitChoice:
    def __init__(self, case=None, gender_list=None, as_string=False):
        self.case = case
        self.gender_list = gender_list
        self.as_string = as_string


NO_UNIT_CHOICE = UnitChoice()


class Choice:
    """One translation's choices for one entry."""

    def __init__(self):
        self.order = None                 # translated order of the units
        self.drop_specials = False
        self.untranslated = False
        self.copy_form = False
        self.gender_pick = None
        self.cases = []
        self.units = {}                   # Unit -> UnitChoice

    def unit(self, unit):
        return self.units.get(unit, NO_UNIT_CHOICE)


def base_language(gen):
    """The language of lang/translation.txt."""
    return Language(TRANSLATION_PRAGMAS, gen.translated_word, TRANSLATION_PLURALS,
                    TRANSLATION_GENDERS, GENDER_WORDS_TRANSLATION,
                    [(c, {"nom": "", "gen": "u", "dat": "ovi", "acc": "a"}[c])
                     for c in TRANSLATION_CASES], "bo")


def base_choices(entries):
    """The choices of lang/translation.txt, made while the master was drawn."""
    choices = []
    for entry in entries:
        choice = Choice()
        choice.order = entry.t_order
        choice.drop_specials = entry.t_drop_specials
        choice.untranslated = entry.untranslated
        choice.copy_form = entry.copy_form
        choice.gender_pick = entry.t_gender_pick
        choice.cases = entry.t_cases
        choice.units = {u: UnitChoice(u.t_case, u.t_gender_list, u.t_as_string)
                        for u in entry.units()}
        choices.append(choice)
    return choices


def extra_language(rng, index, code):
    """The language of translation `index` (from 1): own words always; own plural form,
    genders and cases unless index is a multiple of 3."""
    words = {}
    for word in WORDS + [w for pair in NOUNS for w in pair]:
        if word not in words:
            words[word] = foreign_word(rng, word)
    stem = foreign_word(rng, "language")
    iso = "".join(rng.choice("abcdefghijklmnoprstuvz") for _ in range(2))
    pragmas = [f"##name {stem.capitalize()}ian ({code})", f"##ownname {stem}sk\u00e9",
               f"##isocode {iso}_{code.upper()}"]
    if index % 3 == 0:
        return Language(pragmas, words, PLURAL_WORDS[0], [], [], [], f"{iso}_{code.upper()}")
    plural_form = (index - 1) % 8 + 1
    genders = EXTRA_GENDERS[:rng.randint(2, len(EXTRA_GENDERS))]
    gender_lists = [tuple(foreign_word(rng, "der") for _ in genders) for _ in range(4)]
    cases = sorted(rng.sample(EXTRA_CASES, rng.randint(1, 5)), key=EXTRA_CASES.index)
    pragmas += [f"##plural {plural_form}", "##gender " + " ".join(genders),
                "##case " + " ".join(c for c, _ in cases)]
    return Language(pragmas, words, PLURAL_WORDS[plural_form], genders, gender_lists, cases,
                    f"{iso}_{code.upper()}", rng.sample(PLURAL_ENDINGS, 3))


def extra_choices(rng, entries, language, reorder, complete):
    """Choices as lang/translation.txt makes them, drawn for another language; `complete` is
    the share of the strings translated."""
    case_names = [c for c, _ in language.cases]
    choices = []
    for entry in entries:
        choice = Choice()
        units = entry.units()
        choices_allowed = entry.kind not in ("special", "bare")
        for unit in units:
            if unit.command not in SUB_STRINGS:
                continue
            made = UnitChoice()
            if case_names and rng.random() < 0.3:
                made.case = rng.choice(case_names)
            if language.genders and choices_allowed and rng.random() < 0.15:
                made.gender_list = rng.choice(language.gender_lists)
            if unit.command != "STRING" and rng.random() < 0.5:
                made.as_string = True
            choice.units[unit] = made
        if entry.kind == "name":
            if language.genders and rng.random() < 0.6:
                choice.gender_pick = rng.choice(language.genders)
            if case_names and rng.random() < 0.35:
                choice.cases = rng.sample(case_names, rng.randint(1, min(3, len(case_names))))
        if reorder and len(units) >= 2 and rng.random() < 0.25:
            order = list(range(len(units)))
            while order == list(range(len(units))):
                rng.shuffle(order)
            choice.order = order
        choice.drop_specials = rng.random() < 0.2
        if entry.kind in ("bare", "empty") and rng.random() < 0.5:
            choice.copy_form = True
        choices.append(choice)
    # Strings with plural or gender choices stay translated: their master text in the pack
    # would not fit the translation's plural form or genders.
    eligible = [i for i, e in enumerate(entries) if not e.has_choice()]
    for i in rng.sample(eligible, min(len(eligible), round(len(entries) * (1 - complete)))):
        choices[i].untranslated = True
    return choices


# -- rendering ---------------------------------------------------------------------------

def join(pieces):
    """Text from (kind, text) pieces: words and arguments apart by a blank, while colours,
    specials and line breaks stick to their neighbours, as hand-written texts have them."""
    text = ""
    previous = None
    for kind, piece in pieces:
        if not piece:
            continue
        glued = (not text or previous in ("c", "u", "g") or kind == "u" or
                 (kind == "w" and piece[0] in " :.%") or text[-1] in " \n")
        text += piece if glued else " " + piece
        previous = kind
    return text


def translated_parts(entry, choice):
    """The entry's parts with the units in the translation's order."""
    if choice.order is None:
        return entry.parts
    units = entry.units()
    order = iter(choice.order)
    return [("a", units[next(order)]) if p[0] == "a" else p for p in entry.parts]


def quote_word(word):
    return '""' if word == "" else word


def plural_words(unit, language):
    singular, plural = unit.plural
    if language is None:
        return [singular, plural]
    stem = language.words[singular]
    return [stem + ending for ending in language.plural_endings]


def render(entry, language=None, choice=None):
    """The language-file text of an entry: the master's, or the translation's in `language`
    with the entry's `choice`."""
    translated = language is not None
    pieces = []
    running = 0  # the position an unnumbered consumer takes
    pick = choice.gender_pick if translated else entry.gender_pick
    if pick:
        pieces.append(("g", "{G=" + pick + "}"))
    for part in translated_parts(entry, choice) if translated else entry.parts:
        kind = part[0]
        if kind == "w":
            pieces.append(("w", translate_words(part[1], language) if translated else part[1]))
        elif kind == "c":
            pieces.append(("c", "{" + part[1] + (" " + part[2] if part[2] else "") + "}"))
        elif kind == "u":
            if not (translated and choice.drop_specials and part[1] == "NBSP"):
                pieces.append(("u", "{" + part[1] + "}"))
        else:
            unit = part[1]
            made = choice.unit(unit) if translated else None
            gender_list = made.gender_list if translated else unit.gender_list
            if gender_list:
                number = f"{unit.position} " if unit.position != running else ""
                pieces.append(("a", "{G " + number + " ".join(gender_list) + "}"))
            command = "STRING" if translated and made.as_string else unit.command
            case = made.case if translated else unit.case
            number = f"{unit.position}:" if unit.position != running else ""
            pieces.append(("a", "{" + number + command + (f".{case}" if case else "") + "}"))
            running = unit.position + 1
            if unit.plural:
                words = plural_words(unit, language)
                number = f"{unit.position} " if unit.plural_numbered else ""
                if unit.plural_style == "suffix":
                    stem = words[0]
                    ends = [quote_word(w[len(stem):]) for w in words]
                    pieces.append(("w", stem + "{P " + number + " ".join(ends) + "}"))
                else:
                    pieces.append(("w", "{P " + number + " ".join(words) + "}"))
    return join(pieces)


def translate_words(text, language):
    pieces = []
    for word in text.split(" "):
        core = word.rstrip(".:%}")
        foreign = language.words.get(core.lower(), core)
        if core[:1].isupper() and foreign[:1] != "\u00df":  # no capital of it, SS at best
            foreign = foreign[:1].upper() + foreign[1:]
        pieces.append(foreign + word[len(core):])
    return " ".join(pieces)


def translation_file(entries, language, choices, rng, heading):
    """The text of a translation, and each entry as the translation has it: help texts that
    the longer words push over the line limit lose sentences, in a copy of the entry."""
    lines = [heading]
    lines += language.pragmas
    lines.append("")
    endings = dict(language.cases)
    shaped = []
    for n, entry in enumerate(entries):
        choice = choices[n]
        if n % 150 == 0:
            lines.append("")
            lines.append(f"# {rng.choice(AREAS).lower()} window")
        if choice.untranslated:
            shaped.append(entry)
            continue
        if choice.copy_form:
            lines.append(f"{entry.name} ::")
            shaped.append(entry)
            continue
        text = render(entry, language, choice)
        if len(f"{entry.name} :{text}".encode()) > LINE_LIMIT:
            entry = copy.copy(entry)
            entry.parts = list(entry.parts)
        while len(f"{entry.name} :{text}".encode()) > LINE_LIMIT:
            drop_last_sentence(entry)
            text = render(entry, language, choice)
        lines.append(f"{entry.name} :{text}")
        for case in choice.cases:
            lines.append(f"{entry.name}.{case} :"
                         f"{translate_words(entry.parts[-1][1], language)}{endings[case]}")
        shaped.append(entry)
    return "\n".join(lines) + "\n", shaped


# -- the catalog ---------------------------------------------------------------------------

def po_texts(entry, forms, language=None, choice=None):
    """The catalog text of an entry once per plural form (a single text without P): the
    master's, or the translation's in `language` with the entry's `choice`."""
    translated = language is not None
    parts = translated_parts(entry, choice) if translated else entry.parts
    in_text = [p[1].position for p in parts if p[0] == "a"]
    positional = in_text != list(range(len(in_text)))
    results = []
    for form in range(forms):
        pieces = []
        for part in parts:
            kind = part[0]
            if kind == "w":
                words = translate_words(part[1], language) if translated else part[1]
                pieces.append(("w", words.replace("%", "%%")))
            elif kind == "u":
                if not (translated and choice.drop_specials and part[1] == "NBSP"):
                    pieces.append(("u", {"": "\n", "{": "{"}.get(part[1], SPECIALS.get(part[1]))))
            elif kind == "a":
                unit = part[1]
                number = f"{unit.position + 1}$" if positional else ""
                pieces.append(("a", "%" + number + PLACEHOLDER[unit.command]))
                if unit.plural:
                    words = plural_words(unit, language)
                    pieces.append(("w", words[min(form, len(words) - 1)]))
            # Colours, fonts and positioning have no counterpart in a catalog.
        results.append(join(pieces))
    return results


def po_string(keyword, text):
    """A keyword and its quoted string, long ones wrapped as gettext's own tools do."""
    lines = text.split("\n")
    pieces = []
    for i, line in enumerate(lines):
        escaped = line.replace("\\", "\\\\").replace('"', '\\"')
        if i < len(lines) - 1:
            escaped += "\\n"
        elif not escaped:
            break
        current = ""
        for word in escaped.split(" "):
            if current and len(current) + len(word) > 76:
                pieces.append(current)
                current = ""
            current += word + " "
        pieces.append(current[:-1])
    if len(pieces) <= 1 and len(keyword) + len(text) < 76:
        return f'{keyword} "{pieces[0] if pieces else ""}"\n'
    return f'{keyword} ""\n' + "".join(f'"{p}"\n' for p in pieces)


def catalog(entries, shaped, language, choices):
    """The catalog of a translation: msgid from the master's entries, msgstr from the
    entries as the translation shaped them."""
    out = ['msgid ""\n', 'msgstr ""\n', '"Project-Id-Version: lexicomp-bench\\n"\n',
           f'"Language: {language.po_language}\\n"\n', '"MIME-Version: 1.0\\n"\n',
           '"Content-Type: text/plain; charset=UTF-8\\n"\n',
           '"Content-Transfer-Encoding: 8bit\\n"\n',
           f'"Plural-Forms: {language.po_plural_forms}\\n"\n', "\n"]
    for entry, translated, choice in zip(entries, shaped, choices):
        plural = any(u.plural for u in entry.units())
        source = po_texts(entry, 2 if plural else 1)
        target = po_texts(translated, language.plurals if plural else 1, language, choice)
        if choice.untranslated:
            target = [""] * len(target)
        elif choice.copy_form:
            target = [source[min(i, len(source) - 1)] for i in range(len(target))]
        out.append(f"#: lang/english.txt:{entry.line}\n")
        if any("%" in t for t in source):
            out.append("#, c-format\n")
        out.append(po_string("msgctxt", entry.name))
        out.append(po_string("msgid", source[0]))
        if plural:
            out.append(po_string("msgid_plural", source[1]))
            for i, text in enumerate(target):
                out.append(po_string(f"msgstr[{i}]", text))
        else:
            out.append(po_string("msgstr", target[0]))
        out.append("\n")
    return "".join(out)

# -- the files -----------------------------------------------------------------------------

KINDS = ["name", "label", "sentence", "tooltip", "news", "help", "special", "bare"]
KIND_WEIGHTS = [13, 30, 31, 17, 4, 0.5, 3, 1.5]


def group_counts(rng, count):
    """Strings per used id group: roughly even, a few groups lighter, room left for gaps."""
    groups = max(3, min(32, -(-count * 100 // (GROUP_SIZE * 93))))
    weights = [rng.uniform(0.7, 1.0) for _ in range(groups)]
    capacity = [GROUP_SIZE - 24] * groups
    capacity[-1] = MAX_ID + 1 - (groups - 1) * GROUP_SIZE - 24
    if count > sum(capacity):
        sys.exit(f"generate.py: at most {sum(capacity)} strings fit")
    counts = [0] * groups
    left = count
    while left:
        total = sum(w for w, c, cap in zip(weights, counts, capacity) if c < cap)
        share = left
        for g in range(groups):
            if counts[g] >= capacity[g]:
                continue
            add = min(capacity[g] - counts[g], max(1, round(share * weights[g] / total)), left)
            counts[g] += add
            left -= add
            if not left:
                break
    return counts


def build(count, seed):
    """The master file, and the generator and entries that its translations are made from."""
    gen = Generator(seed)
    rng = gen.rng
    entries = [Entry("STR_NULL", "empty"), Entry("STR_EMPTY", "empty")]
    while len(entries) < count:
        entries.append(gen.entry(rng.choices(KINDS, KIND_WEIGHTS)[0]))
    entries = entries[:count]

    # The choices of lang/translation.txt. They are drawn whether it is written or not: the
    # master's layout below comes from the same random numbers.
    for entry in entries:
        units = entry.units()
        if len(units) >= 2 and rng.random() < 0.25:
            order = list(range(len(units)))
            while order == list(range(len(units))):
                rng.shuffle(order)
            entry.t_order = order
        entry.t_drop_specials = rng.random() < 0.2
        if entry.kind in ("bare", "empty") and rng.random() < 0.5:
            entry.copy_form = True
    eligible = [i for i, e in enumerate(entries) if not e.has_choice()]
    for i in rng.sample(eligible, min(len(eligible), round(count * 0.10))):
        entries[i].untranslated = True

    # The master file, with its ids laid out over the groups.
    lines = ["# Master language file made up for benchmarks (bench/generate.py)."]
    lines += MASTER_PRAGMAS
    lines.append("")
    counts = group_counts(rng, count)
    index = 0
    for group, in_group in enumerate(counts):
        next_id = group * GROUP_SIZE
        if group:
            lines.append("")
            lines.append(f"##id 0x{next_id:X}")
        gaps = sorted(rng.sample(range(1, max(2, in_group)), min(3, max(0, in_group - 1))))
        # Gaps may use what the group has to spare, never ids of the next group.
        slack = min(GROUP_SIZE, MAX_ID + 1 - next_id) - in_group
        for k in range(in_group):
            if gaps and k == gaps[0] and slack > 0:
                gaps.pop(0)
                jump = rng.randint(1, min(8, slack))
                slack -= jump
                next_id += jump
                lines.append(f"##id 0x{next_id:X}")
            if k % 150 == 0:
                lines.append("")
                lines.append(f"# {rng.choice(AREAS).lower()} window")
            entry = entries[index]
            index += 1
            text = render(entry)
            while len(f"{entry.name} :{text}".encode()) > LINE_LIMIT:
                drop_last_sentence(entry)
                text = render(entry)
            lines.append(f"{entry.name} :{text}")
            entry.line = len(lines)
            for case, text in entry.master_cases:
                lines.append(f"{entry.name}.{case} :{text}")
            next_id += 1
    master = "\n".join(lines) + "\n"
    check_line_limit(master)
    return gen, entries, master


def check_line_limit(text):
    longest = max(len(line.encode()) for line in text.split("\n"))
    assert longest <= LINE_LIMIT, longest


def base_files(gen, entries):
    """lang/translation.txt and catalog.po."""
    language = base_language(gen)
    choices = base_choices(entries)
    translation, shaped = translation_file(
        entries, language, choices, gen.rng,
        "# Translation made up for benchmarks (bench/generate.py).")
    check_line_limit(translation)
    # Help texts cut for the translation are cut in msgid too, as they always were.
    return translation, catalog(shaped, shaped, language, choices)


def code_of(index, total):
    return f"l{index:0{max(2, len(str(total)))}d}"


def extra_files(entries, seed, index, total):
    """Translation `index` (from 1) of `total`: its code, text, catalog and a line of facts."""
    code = code_of(index, total)
    rng = random.Random(f"lexicomp-bench {seed} {code}")
    complete = 0.6 + 0.4 * ((index - 1) / (total - 1) if total > 1 else 0.5)
    language = extra_language(rng, index, code)
    reorder = index % 2 == 1
    choices = extra_choices(rng, entries, language, reorder, complete)
    translation, shaped = translation_file(
        entries, language, choices, rng,
        f"# Translation {code} made up for benchmarks (bench/generate.py).")
    check_line_limit(translation)
    translated = len(entries) - sum(c.untranslated for c in choices)
    # Rounded down, as lexicomp shows it.
    facts = (f"{code}: {1000 * translated // len(entries) / 10:.1f}% translated, "
             f"{len(language.genders)} genders, {len(language.cases)} cases, "
             f"{language.plurals} plural words, arguments {'reordered' if reorder else 'in order'}")
    return code, translation, catalog(entries, shaped, language, choices), facts


def write(out, name, text):
    with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


# Worker processes inherit these through fork instead of receiving the entries pickled.
shared = {}


def write_extra(index):
    entries, seed, total, out = shared["entries"], shared["seed"], shared["total"], shared["out"]
    code, translation, po, facts = extra_files(entries, seed, index, total)
    write(out, f"lang/{code}.txt", translation)
    write(out, f"catalog_{code}.po", po)
    return (f"{facts}, {len(translation.encode())} bytes, catalog {len(po.encode())} bytes")


def drop_last_sentence(entry):
    # Only help texts get near the line limit: drop their last plain sentence and the breaks
    # before it, but keep every command, which the translation must have as well.
    last = max(i for i, p in enumerate(entry.parts) if p[0] == "w")
    del entry.parts[last]
    while last > 0 and entry.parts[last - 1] == ("u", ""):
        last -= 1
        del entry.parts[last]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--strings", type=int, default=60000, help="number of strings")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--translations", type=int, default=0, metavar="K",
                        help="write K translations lang/l01.txt... and catalog_l01.po... "
                        "instead of lang/translation.txt and catalog.po")
    parser.add_argument("--out", required=True, help="directory to write into")
    parser.add_argument("--stats", action="store_true", help="print sizes and counts")
    args = parser.parse_args()
    if args.strings < 10:
        parser.error("--strings must be at least 10")
    if args.translations < 0:
        parser.error("--translations must not be negative")

    gen, entries, master = build(args.strings, args.seed)
    os.makedirs(os.path.join(args.out, "lang"), exist_ok=True)
    os.makedirs(os.path.join(args.out, "table"), exist_ok=True)
    write(args.out, "lang/english.txt", master)
    size = f"strings {len(entries)}, master {len(master.encode())} bytes"
    if args.translations == 0:
        translation, po = base_files(gen, entries)
        write(args.out, "lang/translation.txt", translation)
        write(args.out, "catalog.po", po)
        facts = [f"{size}, translation {len(translation.encode())} bytes, "
                 f"catalog {len(po.encode())} bytes"]
    else:
        shared.update(entries=entries, seed=args.seed, total=args.translations, out=args.out)
        indexes = range(1, args.translations + 1)
        workers = min(args.translations, os.cpu_count() or 1)
        if workers > 1:
            with multiprocessing.get_context("fork").Pool(workers) as pool:
                facts = [size] + pool.map(write_extra, indexes)
        else:
            facts = [size] + [write_extra(i) for i in indexes]
    if args.stats:
        texts = [line.split(" :", 1)[1] for line in master.split("\n")
                 if line[:4] == "STR_" and " :" in line]
        untranslated = (f"untranslated {sum(e.untranslated for e in entries)}, "
                        if args.translations == 0 else "")
        facts.append(f"average master text {sum(len(t) for t in texts) / len(texts):.1f} bytes, "
                     f"longest {max(len(t) for t in texts)}, {untranslated}"
                     f"commands {sum(t.count('{') for t in texts)}")
        print("\n".join(facts), file=sys.stderr)


if __name__ == "__main__":
    main()
