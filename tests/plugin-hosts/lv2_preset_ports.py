"""The port values a factory preset of the LV2 bundle's manifest lists, against what the plug-in plays.

    lv2_preset_ports.py MANIFEST LABEL [PLAYED_PRESET_FILE]

Prints one "SYMBOL VALUE" line for each port the preset labelled LABEL lists. With a preset file
saved after the plug-in applied that preset (its PARAM elements hold every parameter's plain
value), also prints "differs SYMBOL listed=VALUE plays=VALUE" for each listed port whose value is
not, as a 32-bit float, what the plug-in plays, and "unknown SYMBOL" for a port that is no
parameter; then exits with status 1. Exits with status 2 when the manifest has no such preset.

The manifest is read as JUCE's LV2 wrapper writes it: one subject block per preset, ending in " .".
"""

import re
import struct
import sys
import xml.etree.ElementTree as ElementTree


def as_float32(value):
    return struct.unpack("f", struct.pack("f", float(value)))[0]


def preset_ports(manifest_text, label):
    for block in re.split(r"\s\.\s*\n", manifest_text):
        if "a pset:Preset" in block and f'rdfs:label "{label}"' in block:
            return re.findall(r'lv2:symbol "([^"]+)"\s*;\s*pset:value\s+([^\s\]]+)', block)
    return None


def played_values(preset_file):
    root = ElementTree.parse(preset_file).getroot()
    return {element.get("id"): element.get("value") for element in root.iter("PARAM")}


def main(arguments):
    with open(arguments[0], encoding="utf-8") as manifest:
        ports = preset_ports(manifest.read(), arguments[1])
    if ports is None:
        print(f"no preset labelled {arguments[1]}")
        return 2
    for symbol, value in ports:
        print(symbol, value)
    if len(arguments) < 3:
        return 0

    played = played_values(arguments[2])
    faults = 0
    for symbol, value in ports:
        if symbol not in played:
            print("unknown", symbol)
            faults += 1
        elif as_float32(value) != as_float32(played[symbol]):
            print(f"differs {symbol} listed={value} plays={played[symbol]}")
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
