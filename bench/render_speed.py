#!/usr/bin/env python3
"""Times the renderer against the scalar reference loop on the same 60 s of stereo 48 kHz audio,
also with the circuit oversampled 2x, 4x and 8x, and prints the ratios of their CPU times (user +
system, the best of several runs: the machine is shared, so single runs are noisy).

usage: bench/render_speed.py [BUILD_FOLDER] [--runs N]
"""
import argparse
import array
import math
import os
import random
import resource
import struct
import subprocess
import sys
import tempfile

RATE = 48000
SECONDS = 60


def write_guitar_like_wav(path):
    """Plucked notes with decaying harmonics and a little noise, different on the two channels."""
    rng = random.Random(11)
    frames = RATE * SECONDS
    samples = array.array("f", bytes(8 * frames))
    note_length = RATE // 4
    for start in range(0, frames, note_length):
        frequency = 82.41 * 2 ** (rng.randrange(0, 24) / 12)
        step = 2 * math.pi * frequency / RATE
        for i in range(min(note_length, frames - start)):
            envelope = 0.6 * math.exp(-6.0 * i / RATE)
            phase = step * i
            tone = envelope * (math.sin(phase) + 0.4 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase))
            frame = 2 * (start + i)
            samples[frame] = tone + 0.002 * (rng.random() - 0.5)
            samples[frame + 1] = 0.9 * tone + 0.002 * (rng.random() - 0.5)
    data = samples.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 3, 2, RATE,
                         RATE * 8, 8, 32, b"data", len(data))
    with open(path, "wb") as out:
        out.write(header)
        out.write(data)


def cpu_seconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def best_of(runs, command):
    return min(cpu_seconds(command) for _ in range(runs))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    renderer = os.path.join(args.build, "tools/render/tubolix-render_artefacts/Release/tubolix-render")
    reference = os.path.join(args.build, "bench/tubolix-reference-loop")
    for program in (renderer, reference):
        if not os.access(program, os.X_OK):
            sys.exit(f"render_speed: {program} not found (configure with -DTUBOLIX_BUILD_BENCHMARKS=ON and build)")

    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "guitar.wav")
        output = os.path.join(folder, "out.wav")
        write_guitar_like_wav(source)

        loop = best_of(args.runs, [reference, source])
        plain = best_of(args.runs, [renderer, "--input", source, "--output", output, "--no-cabinet"])
        full = best_of(args.runs, [renderer, "--input", source, "--output", output])
        oversampled = {factor: best_of(args.runs, [renderer, "--input", source, "--output", output, "--set",
                                                   f"oversampling={choice}"])
                       for choice, factor in ((1, 2), (2, 4), (3, 8))}

    print(f"60 s of stereo {RATE} Hz, CPU time, best of {args.runs} runs")
    print(f"  scalar reference loop             {loop:7.3f} s   {SECONDS / loop:6.0f}x real time")
    print(f"  renderer, no cabinet              {plain:7.3f} s   {SECONDS / plain:6.0f}x real time"
          f"   {plain / loop:5.2f}x the loop")
    print(f"  renderer, built-in cabinet        {full:7.3f} s   {SECONDS / full:6.0f}x real time"
          f"   {full / loop:5.2f}x the loop")
    for factor, seconds in oversampled.items():
        print(f"  renderer, built-in cabinet, {factor}x    {seconds:7.3f} s   {SECONDS / seconds:6.0f}x real time"
              f"   {seconds / loop:5.2f}x the loop")


if __name__ == "__main__":
    main()
