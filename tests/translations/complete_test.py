#!/usr/bin/env python3
"""Each fault complete.py names, shown on a one-message catalogue."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import complete  # noqa: E402


def catalogue(folder, lang, message):
    path = pathlib.Path(folder) / f"tarnix-shell_{lang}.ts"
    path.write_text('<?xml version="1.0" encoding="utf-8"?><TS version="2.1">'
                    f"<context><name>Menu</name>{message}</context></TS>", encoding="utf-8")
    return str(path)


def plain(source, translation):
    return f"<message><source>{source}</source>{translation}</message>"


def plural(source, *forms):
    inner = "".join(f"<numerusform>{form}</numerusform>" for form in forms)
    return f'<message numerus="yes"><source>{source}</source><translation>{inner}' \
           "</translation></message>"


CASES = [
    # name, language, message, the fault named (None: complete)
    ("translated", "de", plain("Quit %1", "<translation>%1 beenden</translation>"), None),
    ("unfinished", "de", plain("Quit", '<translation type="unfinished">Ende</translation>'),
     "'Quit' is unfinished"),
    ("vanished", "fr", plain("Quit", '<translation type="vanished">Fin</translation>'),
     "is vanished"),
    ("obsolete", "fr", plain("Quit", '<translation type="obsolete">Fin</translation>'),
     "is obsolete"),
    ("empty", "de", plain("Quit", "<translation></translation>"), "empty translation"),
    ("no translation element", "de", plain("Quit", ""), "has no translation"),
    ("lost placeholder", "fr", plain("Update to %1 from %2", "<translation>Vers %1</translation>"),
     "lost %2"),
    ("lost symbol", "de", plain("● Serving", "<translation>Stellt bereit</translation>"),
     "lost '●'"),
    ("lost markup", "fr", plain("Visit &lt;b&gt;%1&lt;/b&gt;", "<translation>Allez sur %1</translation>"),
     "changed its markup"),
    ("lost edge space", "de", plain(" (Return)", "<translation>(Eingabe)</translation>"),
     "leading or trailing space"),
    ("no-break space at an edge is a space", "fr", plain(" %", "<translation>\u202f%</translation>"),
     None),
    ("plural forms", "de", plural("%n line(s)", "%n Zeile", "%n Zeilen"), None),
    ("singular may spell the count", "fr", plural("%n line(s)", "une ligne", "%n lignes"), None),
    ("plural lost its count", "de", plural("%n line(s)", "%n Zeile", "Zeilen"), "form 2 lost %n"),
    ("too few plural forms", "fr", plural("%n line(s)", "%n lignes"), "1 plural forms instead of 2"),
    ("English plural filled", "en", plural("%n line(s)", "%n line", "%n lines"), None),
    ("English plural unfinished", "en",
     '<message numerus="yes"><source>%n line(s)</source><translation type="unfinished">'
     "<numerusform></numerusform><numerusform></numerusform></translation></message>",
     "is unfinished"),
    ("English keeps its sources", "en",
     plain("Quit", '<translation type="unfinished"></translation>'), None),
    ("English translates no source", "en", plain("Quit", "<translation>Exit</translation>"),
     "English keeps its sources"),
]


class Complete(unittest.TestCase):
    def test_names_every_fault(self):
        for name, lang, message, fault in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                faults = complete.catalogue_faults(catalogue(folder, lang, message))
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(fault, faults[0])
                    self.assertIn("Menu", faults[0])


if __name__ == "__main__":
    unittest.main()
