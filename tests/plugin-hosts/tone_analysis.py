"""Compares a steady tone with what came back from a plug-in, in one PCM WAV recording.

    python3 tone_analysis.py FILE INPUT_CHANNEL OUTPUT_CHANNEL

Prints "frequency=F input_rms=R output_rms=R input_harmonics=H output_harmonics=H". The tone's
period is the commonest distance between the input's rising zero crossings. Each measure is the
median over windows of four periods, so that a dropout in a recording made on a busy machine
spoils a window or two and not the result. The harmonics are the level of the 2nd to 10th
harmonics relative to the fundamental, found with the Goertzel algorithm.
"""
import collections
import math
import statistics
import sys
import wave


def read_channels(path):
    with wave.open(path, "rb") as recording:
        channels, width, rate = recording.getnchannels(), recording.getsampwidth(), recording.getframerate()
        frames = recording.readframes(recording.getnframes())
    scale = float(1 << (8 * width - 1))
    decoded = [[] for _ in range(channels)]
    for index, start in enumerate(range(0, len(frames) - width + 1, width)):
        value = int.from_bytes(frames[start:start + width], "little", signed=width > 1)
        decoded[index % channels].append((value - (128 if width == 1 else 0)) / scale)
    return decoded, rate


def commonest_period(samples):
    rising = [i for i in range(1, len(samples)) if samples[i - 1] < 0.0 <= samples[i]]
    distances = collections.Counter(b - a for a, b in zip(rising, rising[1:]))
    return distances.most_common(1)[0][0] if distances else 0


def amplitude_at(samples, cycles_per_window):
    coefficient = 2.0 * math.cos(2.0 * math.pi * cycles_per_window / len(samples))
    previous = before_previous = 0.0
    for sample in samples:
        previous, before_previous = sample + coefficient * previous - before_previous, previous
    power = previous * previous + before_previous * before_previous - coefficient * previous * before_previous
    return 2.0 * math.sqrt(max(power, 0.0)) / len(samples)


def measure(window, periods):
    rms = math.sqrt(sum(s * s for s in window) / len(window))
    base = amplitude_at(window, periods)
    overtones = math.sqrt(sum(amplitude_at(window, k * periods) ** 2 for k in range(2, 11)))
    return rms, (overtones / base if base > 0.0 else 0.0)


def main():
    channels, rate = read_channels(sys.argv[1])
    tone, answer = channels[int(sys.argv[2])], channels[int(sys.argv[3])]
    period = commonest_period(tone)
    if period == 0:
        print("frequency=0 input_rms=0 output_rms=0 input_harmonics=0 output_harmonics=0")
        return
    periods_per_window = 4
    size = periods_per_window * period
    results = {"input": [], "output": []}
    for start in range(0, len(tone) - size + 1, size):
        results["input"].append(measure(tone[start:start + size], periods_per_window))
        results["output"].append(measure(answer[start:start + size], periods_per_window))
    median = lambda name, field: statistics.median(r[field] for r in results[name])
    print("frequency=%.1f input_rms=%.6f output_rms=%.6f input_harmonics=%.6f output_harmonics=%.6f" % (
        rate / period, median("input", 0), median("output", 0), median("input", 1), median("output", 1)))


if __name__ == "__main__":
    main()
