"""Compares audio files sample by sample, such as a host's exports of one session.

    python3 compare_exports.py diff A B [SHIFT [SKIP [UNTIL]]]
                                                          largest difference between A[n] and B[n + SHIFT],
                                                          from SKIP seconds on (default 0) up to UNTIL
                                                          seconds (default: as far as both go)
    python3 compare_exports.py interleave LEFT RIGHT OUT  one stereo float WAV of two mono files

`diff` compares the samples both files have (after the shift) and prints "max_diff=D frames=N"
and, on the next line, "rms=R" of A, so that a comparison of silence with silence is seen for
what it is. Reads PCM (16/24/32 bit) and IEEE float WAV, plain or extensible.

`interleave` joins the left and right files a host recorded a stereo take into (Ardour writes one
file per channel) into the stereo file the renderer reads.
"""
import array
import math
import struct
import sys


def read_wav(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    position, fmt, frames = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            frames = body
        position += 8 + size + (size & 1)
    if fmt is None or frames is None:
        raise SystemExit(f"{path}: no format or data chunk")
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        samples = array.array("f", frames[:len(frames) // 4 * 4])
    elif tag == 1 and bits in (16, 24, 32):
        width = bits // 8
        scale = float(1 << (bits - 1))
        samples = [int.from_bytes(frames[i:i + width], "little", signed=True) / scale
                   for i in range(0, len(frames) - width + 1, width)]
    else:
        raise SystemExit(f"{path}: unsupported sample format {tag}/{bits}")
    return [list(samples[channel::channels]) for channel in range(channels)], rate


def main(argv):
    command = argv[1]
    if command == "diff":
        a, rate = read_wav(argv[2])
        b, _ = read_wav(argv[3])
        shift = int(argv[4]) if len(argv) > 4 else 0
        first = round(float(argv[5]) * rate) if len(argv) > 5 else 0
        frames = min(len(a[0]), len(b[0]) - shift) - first
        if len(argv) > 6:
            frames = min(frames, round(float(argv[6]) * rate) - first)
        if frames <= 0:
            raise SystemExit(f"no samples to compare: {argv[2]} has {len(a[0])}, {argv[3]} {len(b[0])}")
        worst, energy = 0.0, 0.0
        for channel in range(min(len(a), len(b))):
            for n in range(first, first + frames):
                worst = max(worst, abs(a[channel][n] - b[channel][n + shift]))
                energy += a[channel][n] ** 2
        print(f"max_diff={worst:.3g} frames={frames}")
        print(f"rms={math.sqrt(energy / max(1, frames * min(len(a), len(b)))):.3g}")
    elif command == "interleave":
        (left,), rate = read_wav(argv[2])
        (right,), _ = read_wav(argv[3])
        body = array.array("f", [s for pair in zip(left, right) for s in pair]).tobytes()
        header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 3, 2, rate,
                             rate * 8, 8, 32, b"data", len(body))
        with open(argv[4], "wb") as file:
            file.write(header + body)
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
