#!/usr/bin/env python3
"""Renders Tubolix's built-in cabinet impulse response: a closed-back 4x12 with a speaker
resonance near 100 Hz, a presence peak between 2 and 3 kHz, a steep roll-off above about 5 kHz and
a short decay. Writes a 24-bit mono 44.1 kHz WAV whose chunks are laid out exactly as the program
expects (JUNK 28, fmt 16, FLLR 4,008, data 9,411 bytes: 13,507 bytes in all).

Usage: python3 scripts/make-cabinet-ir.py [OUTPUT]   (default: resources/2 x 12 CABINET.WAV)
Standard library only; the output is the same on every run.
"""

import cmath
import math
import struct
import sys
from pathlib import Path

RATE = 44100
FRAMES = 3137
JUNK_SIZE = 28
FILLER_SIZE = 4008


def biquad(kind, frequency, q, gain_db=0.0):
    """Audio EQ cookbook coefficients (b0, b1, b2, a1, a2), normalised by a0."""
    w = 2.0 * math.pi * frequency / RATE
    cos_w, alpha = math.cos(w), math.sin(w) / (2.0 * q)
    a = 10.0 ** (gain_db / 40.0)
    if kind == "highpass":
        b = ((1 + cos_w) / 2, -(1 + cos_w), (1 + cos_w) / 2)
        den = (1 + alpha, -2 * cos_w, 1 - alpha)
    elif kind == "lowpass":
        b = ((1 - cos_w) / 2, 1 - cos_w, (1 - cos_w) / 2)
        den = (1 + alpha, -2 * cos_w, 1 - alpha)
    elif kind == "peak":
        b = (1 + alpha * a, -2 * cos_w, 1 - alpha * a)
        den = (1 + alpha / a, -2 * cos_w, 1 - alpha / a)
    else:
        raise ValueError(kind)
    return (b[0] / den[0], b[1] / den[0], b[2] / den[0], den[1] / den[0], den[2] / den[0])


def run_filter(coefficients, signal):
    b0, b1, b2, a1, a2 = coefficients
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in signal:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def cascade(filters, signal):
    for f in filters:
        signal = run_filter(f, signal)
    return signal


# The speaker in its sealed box: a resonant high-pass (the cone's resonance against the box's air
# spring) reinforced around 100 Hz, a gentle low-mid dip, an upper-mid honk, the presence peak, a
# small cone break-up ripple, and the steep fall of a 12-inch guitar speaker above 5 kHz.
SPEAKER = [
    biquad("highpass", 52.0, 0.7),
    biquad("highpass", 88.0, 1.6),
    biquad("peak", 105.0, 1.2, 3.0),
    biquad("peak", 480.0, 0.9, -4.0),
    biquad("peak", 1250.0, 1.5, 2.5),
    biquad("peak", 2600.0, 1.4, 6.5),
    biquad("peak", 4300.0, 4.0, 2.5),
    biquad("lowpass", 5200.0, 0.8),
    biquad("lowpass", 5200.0, 1.0),
    biquad("lowpass", 7000.0, 0.6),
]

# Sound bouncing off the closed back and coming through the cone again: delays in ms, gains.
BACK_PANEL_REFLECTIONS = [(1.15, -0.16), (1.95, 0.11), (3.4, -0.05)]

# Standing waves of the cabinet's air: frequency in Hz, level, decay time constant in ms.
BOX_MODES = [(190.0, 0.0015, 9.0), (330.0, 0.0010, 7.0), (560.0, 0.0006, 5.0)]

FADE_START_MS = 38.0


def render():
    impulse = [1.0] + [0.0] * (FRAMES - 1)
    direct = cascade(SPEAKER, impulse)

    response = list(direct)
    darker = cascade([biquad("lowpass", 2200.0, 0.7)], direct)
    for delay_ms, gain in BACK_PANEL_REFLECTIONS:
        offset = int(round(delay_ms * RATE / 1000.0))
        for n in range(FRAMES - offset):
            response[n + offset] += gain * darker[n]

    for frequency, level, decay_ms in BOX_MODES:
        for n in range(FRAMES):
            t = n / RATE
            response[n] += level * math.sin(2 * math.pi * frequency * t) * math.exp(-t * 1000.0 / decay_ms)

    fade_start = int(FADE_START_MS * RATE / 1000.0)
    for n in range(fade_start, FRAMES):
        position = (n - fade_start) / (FRAMES - 1 - fade_start)
        response[n] *= 0.5 * (1.0 + math.cos(math.pi * position))

    peak = max(abs(s) for s in response)
    return [0.9 * s / peak for s in response]


def quantise(samples):
    full_scale = (1 << 23) - 1
    return [max(-full_scale - 1, min(full_scale, int(round(s * full_scale)))) for s in samples]


def wav_bytes(frames):
    data = b"".join(struct.pack("<i", v)[:3] for v in frames)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 3, 3, 24)
    chunks = [(b"JUNK", bytes(JUNK_SIZE)), (b"fmt ", fmt), (b"FLLR", bytes(FILLER_SIZE)), (b"data", data)]
    body = b"WAVE" + b"".join(tag + struct.pack("<I", len(payload)) + payload for tag, payload in chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def level_db(frames, frequency):
    total = sum(v * cmath.exp(-2j * math.pi * frequency * n / RATE) for n, v in enumerate(frames))
    return 20.0 * math.log10(max(abs(total), 1e-12))


def describe(frames):
    reference = level_db(frames, 1000.0)
    probes = [40, 100, 200, 500, 1000, 2500, 5000, 8000, 12000]
    print("  ".join(f"{f} Hz {level_db(frames, f) - reference:+.1f} dB" for f in probes))


def main():
    default = Path(__file__).resolve().parent.parent / "resources" / "2 x 12 CABINET.WAV"
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    frames = quantise(render())
    content = wav_bytes(frames)
    assert len(content) == 13507, len(content)
    target.write_bytes(content)
    print(f"wrote {target} ({len(content)} bytes, {FRAMES} frames)")
    describe(frames)


if __name__ == "__main__":
    main()
