#!/usr/bin/env python3
"""Runs the per-block benchmark and prints, for every scenario, what a sample costs at 32 and 64
samples per block relative to 512. Each figure is the fastest of several repetitions, run
interleaved: on a shared machine the least disturbed run is the closest to the code's own cost.

usage: bench/block_ratios.py [BUILD_FOLDER] [--repetitions N]
"""
import argparse
import json
import os
import re
import subprocess
import sys

SCENARIOS = {0: "empty patchbay", 1: "patched loop, Cabinet source", 2: "autogain re-measuring",
             3: "empty patchbay, no cabinet"}
GAINS = {0: "default gain", 1: "extreme gain"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()

    bench = os.path.join(args.build, "bench/tubolix-bench")
    if not os.access(bench, os.X_OK):
        sys.exit(f"block_ratios: {bench} not found (configure with -DTUBOLIX_BUILD_BENCHMARKS=ON and build)")

    # Only the block-size scenarios: the oversampling benchmarks name their runs differently.
    result = subprocess.run([bench, "--benchmark_filter=^processBlock/", "--benchmark_format=json",
                             f"--benchmark_repetitions={args.repetitions}",
                             "--benchmark_enable_random_interleaving=true"],
                            check=True, capture_output=True, text=True)
    per_sample = {}
    for run in json.loads(result.stdout)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        block, scenario, gain = (int(value) for value in
                                 re.search(r"block:(\d+)/scenario:(\d+)/gain:(\d+)", run["name"]).groups())
        cost = run["cpu_time"] / block  # time per sample, in the run's unit
        per_sample[(block, scenario, gain)] = min(cost, per_sample.get((block, scenario, gain), cost))

    print("CPU time per sample, relative to 512 samples per block (fastest of "
          f"{args.repetitions} interleaved repetitions); ns per stereo sample at 512 in brackets")
    for scenario, scenario_name in SCENARIOS.items():
        for gain, gain_name in GAINS.items():
            base = per_sample[(512, scenario, gain)]
            ratios = "   ".join(f"{block}: {per_sample[(block, scenario, gain)] / base:4.2f}x" for block in (32, 64))
            print(f"  {scenario_name + ', ' + gain_name:48s} {ratios}   (512: {base:5.1f} ns)")


if __name__ == "__main__":
    main()
