"""Converts the screen Xvfb keeps in a file (-fbdir: an XWD image, 24-bit TrueColor) into a PNG
and prints how many distinct colours it holds and what share of it, in per cent, is pure white, so
a test can tell a painted window from a blank one.

    python3 xwd_to_png.py XWD_FILE PNG_FILE
"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel != 32:
        raise SystemExit("unexpected XWD image: version %d, format %d, %d bits" % (version, pixmap_format, bits_per_pixel))
    pixels = data[header_size + 12 * ncolors:]
    order = "<" if byte_order == 0 else ">"
    shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in (red_mask, green_mask, blue_mask)]
    rows, colours, white = [], set(), 0
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + 4 * width]
        row = bytearray()
        for (value,) in struct.iter_unpack(order + "I", line):
            rgb = bytes((value & mask) >> shift for mask, shift in shifts)
            row += rgb
        colours.update(bytes(row[i:i + 3]) for i in range(0, len(row), 3 * 7))
        white += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == b"\xff\xff\xff")
        rows.append(bytes(row))
    return width, height, rows, len(colours), 100 * white // (width * height)


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


width, height, rows, colours, white_share = read_xwd(sys.argv[1])
write_png(sys.argv[2], width, height, rows)
print(colours, white_share)
