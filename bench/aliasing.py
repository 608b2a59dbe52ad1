#!/usr/bin/env python3
"""Measures the aliasing of the amplifier at each oversampling factor through the renderer.

A sine goes through tubolix-render without the cabinet; a Blackman-Harris windowed FFT of the
settled output splits its energy into the harmonic series of the sine (every multiple below the
Nyquist frequency, a few bins either side) and everything else. Everything else is what the
circuit folded back: the table prints it relative to the harmonics, in dB, for a set of
frequencies, input peaks and gains at 1x, 2x, 4x and 8x.

usage: bench/aliasing.py [BUILD_FOLDER] [--frequencies HZ ...] [--rate HZ]
"""
import argparse
import array
import cmath
import math
import os
import struct
import subprocess
import sys
import tempfile

FFT_SIZE = 1 << 15
SETTLE = 4096
CASES = [(5.0, 0.1), (5.0, 0.5), (11.0, 0.1), (11.0, 0.5)]  # (preamp gain, input peak)
FACTORS = ["1x", "2x", "4x", "8x"]
HARMONIC_HALF_WIDTH = 6  # bins either side of a harmonic that belong to it (window main lobe)


def write_sine_wav(path, rate, frequency, peak, frames):
    samples = array.array("f", (peak * math.sin(2 * math.pi * frequency * i / rate) for i in range(frames)))
    data = samples.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 3, 1, rate,
                         rate * 4, 4, 32, b"data", len(data))
    with open(path, "wb") as out:
        out.write(header + data)


def read_float_wav_left(path):
    data = open(path, "rb").read()
    pos, channels = 12, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"fmt ":
            channels = struct.unpack("<H", data[pos + 10:pos + 12])[0]
        elif tag == b"data":
            samples = array.array("f")
            samples.frombytes(data[pos + 8:pos + 8 + size])
            return samples[0::channels]
        pos += 8 + size + (size & 1)
    sys.exit(f"aliasing: no audio in {path}")


def fft(values):
    """Iterative radix-2 FFT of a list of complex numbers (length a power of two)."""
    n = len(values)
    result = list(values)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            result[i], result[j] = result[j], result[i]
    length = 2
    while length <= n:
        step = cmath.exp(-2j * math.pi / length)
        twiddles = [step ** k for k in range(length // 2)]
        half = length // 2
        for start in range(0, n, length):
            for k in range(half):
                a = result[start + k]
                b = result[start + k + half] * twiddles[k]
                result[start + k] = a + b
                result[start + k + half] = a - b
        length <<= 1
    return result


def blackman_harris(n):
    a0, a1, a2, a3 = 0.35875, 0.48829, 0.14128, 0.01168
    return [a0 - a1 * math.cos(2 * math.pi * i / n) + a2 * math.cos(4 * math.pi * i / n)
            - a3 * math.cos(6 * math.pi * i / n) for i in range(n)]


WINDOW = blackman_harris(FFT_SIZE)


def aliasing_db(samples, rate, frequency):
    """Energy off the harmonic series relative to the energy on it, in dB."""
    segment = samples[SETTLE:SETTLE + FFT_SIZE]
    if len(segment) < FFT_SIZE:
        sys.exit("aliasing: the rendered file is too short")
    spectrum = fft([complex(s * w, 0.0) for s, w in zip(segment, WINDOW)])
    power = [abs(x) ** 2 for x in spectrum[:FFT_SIZE // 2]]
    bin_width = rate / FFT_SIZE
    harmonic_bins = set()
    k = 1
    while k * frequency < rate / 2:
        centre = round(k * frequency / bin_width)
        harmonic_bins.update(range(centre - HARMONIC_HALF_WIDTH, centre + HARMONIC_HALF_WIDTH + 1))
        k += 1
    lowest = math.ceil(20.0 / bin_width) + HARMONIC_HALF_WIDTH  # leave DC and its window lobe out
    harmonic = sum(p for i, p in enumerate(power) if i in harmonic_bins)
    off = sum(p for i, p in enumerate(power) if i >= lowest and i not in harmonic_bins)
    return 10 * math.log10(max(off, 1e-30) / harmonic)


def render(renderer, source, output, gain, factor_index):
    subprocess.run([renderer, "--input", source, "--output", output, "--no-cabinet", "--set",
                    f"preamp_gain={gain}", "--set", f"oversampling={factor_index}"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--frequencies", type=float, nargs="+", default=[3001.0, 1001.0, 6007.0])
    parser.add_argument("--rate", type=int, default=48000)
    args = parser.parse_args()

    renderer = os.path.join(args.build, "tools/render/tubolix-render_artefacts/Release/tubolix-render")
    if not os.access(renderer, os.X_OK):
        sys.exit(f"aliasing: {renderer} not found (build the tubolix-render target)")

    print(f"energy off the harmonic series relative to the harmonics, dB ({args.rate} Hz, no cabinet,"
          f" {FFT_SIZE}-point Blackman-Harris FFT)")
    print(f"{'frequency':>10} {'gain':>5} {'peak':>5}  " + "  ".join(f"{f:>6}" for f in FACTORS))
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "sine.wav")
        output = os.path.join(folder, "out.wav")
        for frequency in args.frequencies:
            for gain, peak in CASES:
                write_sine_wav(source, args.rate, frequency, peak, SETTLE + FFT_SIZE)
                figures = []
                for index in range(len(FACTORS)):
                    render(renderer, source, output, gain, index)
                    figures.append(aliasing_db(read_float_wav_left(output), args.rate, frequency))
                print(f"{frequency:>10.0f} {gain:>5.0f} {peak:>5.1f}  " + "  ".join(f"{x:6.1f}" for x in figures),
                      flush=True)


if __name__ == "__main__":
    main()
