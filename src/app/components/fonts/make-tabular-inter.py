#!/usr/bin/python3
"""Writes a copy of an Inter face whose default figures are its tabular ones.

Qt 6.4 cannot switch on a font feature, so figures that change while a person reads them
(speeds, time left, percentages) would change width on every update. This copy maps each
character that Inter's "tnum" feature replaces straight to the tabular glyph, and names the
family "Inter Tabular" so it sits beside the installed Inter. The glyphs stay Inter's.

usage: make-tabular-inter.py SOURCE.otf TARGET.otf
"""
import sys

from fontTools.ttLib import TTFont

FAMILY = "Inter Tabular"


def tabular_glyphs(font):
    """The single substitutions of the font's tnum feature: default glyph -> tabular glyph."""
    gsub = font["GSUB"].table
    indices = set()
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag == "tnum":
            indices.update(record.Feature.LookupListIndex)
    mapping = {}
    for index in sorted(indices):
        lookup = gsub.LookupList.Lookup[index]
        for subtable in lookup.SubTable:
            if lookup.LookupType == 7:
                subtable = subtable.ExtSubTable
            mapping.update(getattr(subtable, "mapping", {}) or {})
    return mapping


def remap_characters(font, mapping):
    for table in font["cmap"].tables:
        for code, glyph in list(table.cmap.items()):
            if glyph in mapping:
                table.cmap[code] = mapping[glyph]


def rename(font):
    names = font["name"]
    style = names.getDebugName(17) or names.getDebugName(2) or "Regular"
    postscript = FAMILY.replace(" ", "") + "-" + style.replace(" ", "")
    full = FAMILY + ("" if style == "Regular" else " " + style)
    # Qt reads the typographic family (16) and subfamily (17) where present.
    legacy_family = FAMILY if style in ("Regular", "Bold") else FAMILY + " " + style
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 21, 22):
            names.removeNames(nameID=record.nameID)
    names.setName(legacy_family, 1, 3, 1, 0x409)
    names.setName(postscript, 3, 3, 1, 0x409)
    names.setName(full, 4, 3, 1, 0x409)
    names.setName(postscript, 6, 3, 1, 0x409)
    names.setName(FAMILY, 16, 3, 1, 0x409)
    names.setName(style, 17, 3, 1, 0x409)
    if "CFF " in font:
        cff = font["CFF "].cff
        top = cff[cff.fontNames[0]]
        cff.fontNames = [postscript]
        top.FullName = full
        top.FamilyName = FAMILY


def main(source, target):
    font = TTFont(source)
    mapping = tabular_glyphs(font)
    if not any(font.getBestCmap().get(ord(digit)) in mapping for digit in "0123456789"):
        sys.exit(f"{source}: no tabular figures")
    remap_characters(font, mapping)
    rename(font)
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
