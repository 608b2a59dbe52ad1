#!/usr/bin/env python3
"""Prints how much of one core each process of a process group used over a while, and their sum.

The times come from /proc/PID/stat (user + system), read at the start and at the end: a process
that started or ended in between is left out and named. The last line is "total_percent=N", for
scripts to read.

usage: bench/process_group_cpu.py PROCESS_GROUP SECONDS
"""
import os
import sys
import time

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def read_stat(pid):
    """(process group, CPU seconds) of a process, or None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None
    # After the name: state, parent, group, ..., user time (12th), system time (13th).
    return int(fields[2]), (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND


def role(pid):
    """What a process is to the editor, from its name and command line."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            arguments = cmdline.read().split(b"\0")
        with open(f"/proc/{pid}/comm") as comm:
            name = comm.read().strip()
    except (FileNotFoundError, ProcessLookupError):
        return "?"
    if b"--juce-gtkwebkitfork-child" in arguments:
        return "browser helper"
    if name.startswith("WebKitWebProces"):
        return "WebKit web process"
    if name.startswith("WebKitNetworkP"):
        return "WebKit network process"
    return os.path.basename(arguments[0].decode(errors="replace")) or name


def group_times(group):
    times = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read_stat(int(entry))
            if stat is not None and stat[0] == group:
                times[int(entry)] = stat[1]
    return times


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    group, seconds = int(sys.argv[1]), float(sys.argv[2])

    start_times = group_times(group)
    roles = {pid: role(pid) for pid in start_times}
    started = time.monotonic()
    time.sleep(seconds)
    end_times = group_times(group)
    elapsed = time.monotonic() - started

    total = 0.0
    for pid in sorted(start_times):
        if pid not in end_times:
            print(f"  (ended while measured: {roles[pid]}, pid {pid})")
            continue
        percent = 100.0 * (end_times[pid] - start_times[pid]) / elapsed
        total += percent
        print(f"  {percent:6.2f} %  {roles[pid]} (pid {pid})")
    for pid in sorted(set(end_times) - set(start_times)):
        print(f"  (started while measured: {role(pid)}, pid {pid})")
    print(f"  {total:6.2f} %  all together, over {elapsed:.1f} s")
    print(f"total_percent={total:.2f}")


if __name__ == "__main__":
    main()
