"""Reads and edits the saved plug-in state inside the Standalone's settings file.

    python3 standalone_settings.py show SETTINGS_FILE
    python3 standalone_settings.py edit SETTINGS_FILE PARAMETER=VALUE SOURCE:DESTINATION

The framework keeps the state block under "filterState" in its own base-64 form: the byte count,
a dot, then six bits per character, least significant bits first, from the alphabet below. The
block is the framework's XML wrapper: a magic number, the text length, the text and a zero byte.
"show" prints the state document; "edit" sets one parameter and adds one cable.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
MAGIC = 0x21324356


def decode(text):
    size, digits = text.split(".", 1)
    number = sum(ALPHABET.index(c) << (6 * i) for i, c in enumerate(digits))
    return (number & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def encode(data):
    number = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(ALPHABET[(number >> (6 * i)) & 63] for i in range(count)))


def unwrap(block):
    magic, length = struct.unpack("<II", block[:8])
    if magic != MAGIC:
        raise ValueError("not a state block")
    return block[8:8 + length].decode("utf-8")


def wrap(document):
    text = document.encode("utf-8")
    return struct.pack("<II", MAGIC, len(text)) + text + b"\0"


def filter_state_value(settings):
    for value in settings.iter("VALUE"):
        if value.get("name") == "filterState":
            return value
    raise SystemExit("no filterState in the settings file")


def main():
    command, path = sys.argv[1], sys.argv[2]
    settings = ElementTree.parse(path)
    stored = filter_state_value(settings.getroot())
    document = unwrap(decode(stored.get("val")))
    if command == "show":
        print(document)
        return

    parameter, value = sys.argv[3].split("=")
    source, destination = sys.argv[4].split(":")
    root = ElementTree.fromstring(document.split("?>", 1)[-1])
    for element in root.iter("PARAM"):
        if element.get("id") == parameter:
            element.set("value", value)
    ElementTree.SubElement(root.find("Routing"), "Connection", src=source, dst=destination, enabled="1")
    stored.set("val", encode(wrap(ElementTree.tostring(root, encoding="unicode"))))
    settings.write(path, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main()
