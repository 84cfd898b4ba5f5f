# SPDX-License-Identifier: GPL-3.0-or-later
"""What a translation must carry over from its Italian text: printf's
directives in order, the numbers, the quotes that frame a file name, the
leading and trailing spaces the code joins texts with, and the line ends."""

import re
import sys

Directive = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z|j|t)?[diouxXfFeEgGcsp%]")
Number = re.compile(r"\d+")


def Entries(Path):
    Id = Str = None
    Field = None
    Fuzzy = False
    for Line in open(Path, encoding="utf-8"):
        Line = Line.rstrip("\n")
        if Line.startswith("msgid "):
            if Id is not None:
                yield Id, Str
            Id, Str, Field = "", "", "id"
            Line = Line[len("msgid "):]
        elif Line.startswith("msgstr "):
            Field = "str"
            Line = Line[len("msgstr "):]
        elif not Line.startswith('"'):
            continue
        Text = bytes(Line.strip()[1:-1], "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")
        if Field == "id":
            Id += Text
        elif Field == "str":
            Str += Text
    if Id is not None:
        yield Id, Str


def Problems(Id, Str):
    if Directive.findall(Id) != Directive.findall(Str):
        yield "printf directives differ"
    if sorted(Number.findall(Id)) != sorted(Number.findall(Str)):
        yield "numbers differ"
    if Id.startswith("'") != Str.startswith("'") or Id.endswith("'") != Str.endswith("'"):
        yield "a quote around a name is lost"
    if Id[:1].isspace() != Str[:1].isspace() or Id[-1:].isspace() != Str[-1:].isspace():
        yield "a leading or trailing space is lost"
    if Id.count("\n") != Str.count("\n"):
        yield "line ends differ"


Failed = False
for Id, Str in Entries(sys.argv[1]):
    if not Id or not Str:
        continue
    for Problem in Problems(Id, Str):
        print(f"{sys.argv[1]}: {Problem}: {Id!r} -> {Str!r}", file=sys.stderr)
        Failed = True
sys.exit(1 if Failed else 0)
