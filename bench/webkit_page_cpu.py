#!/usr/bin/python3
"""What the editor page costs WebKitGTK while it plays, without the plug-in around it.

The page is served as the page tests serve it, with their fake native side, and shown in a
WebKitGTK 4.1 view set up as the editor sets up its own (no hardware acceleration) on a private
Xvfb, 554x722 with both side panels open. Each case calls the page's update functions every
33 ms with moving values, as the editor's timer does, and prints the CPU of the view's processes
(this one, which draws the window, and WebKit's web and network processes) as a percentage of one
core: the lowest of a few runs.

Needs Debian's python3-gi and gir1.2-webkit2-4.1, run by the system's python3.

usage: bench/webkit_page_cpu.py [--seconds N] [--runs N] [--case NAME]
"""
import argparse
import os
import subprocess
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
TICK_MS = 33

CASES = [
    ("idle", "{}"),
    ("one pixel", "{ pixel: true }"),
    ("meters", "{ meters: true }"),
    ("meters and spectrum", "{ meters: true, spectrum: true }"),
]


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as display_number:
        os.environ["DISPLAY"] = ":" + display_number.readline().strip()
    return xvfb


def start_server():
    script = ("import('./tests/ui/harness.mjs').then(async (h) => { const s = await h.startServer(); "
              "console.log(s.url); })")
    server = subprocess.Popen(["node", "--input-type=module", "-e", script], cwd=REPO, stdout=subprocess.PIPE, text=True)
    return server, server.stdout.readline().strip()


def cpu_seconds_by_process(root, outside=()):
    """CPU seconds (user + system) of a process and each of its descendants, by name."""
    children = {}
    times = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
        times[int(entry)] = (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND
    seconds, pending = {}, [root]
    while pending:
        pid = pending.pop()
        if pid in outside:
            continue
        name = "the view" if pid == root else process_name(pid)
        seconds[name] = seconds.get(name, 0.0) + times.get(pid, 0.0)
        pending.extend(children.get(pid, []))
    return seconds


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except (FileNotFoundError, ProcessLookupError):
        return "?"


def main():
    parser = argparse.ArgumentParser(description="What the editor page costs WebKitGTK while it plays.")
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--case", choices=[name for name, _ in CASES], help="measure this case only")
    options = parser.parse_args()
    seconds, runs = options.seconds, options.runs

    xvfb = start_xvfb()
    server, url = start_server()
    # the X server and the page's server stand in for the desktop and the editor's resources
    helpers = (xvfb.pid, server.pid)
    from gi.repository import GLib, Gtk, WebKit2

    def pump(duration):
        loop = GLib.MainLoop()
        GLib.timeout_add(int(duration * 1000), loop.quit)
        loop.run()

    def evaluate(view, script):
        loop = GLib.MainLoop()
        view.evaluate_javascript(script, -1, None, None, None, lambda *_: loop.quit())
        loop.run()

    with open(os.path.join(REPO, "tests/ui/fake-native.js")) as fake:
        fake_native = fake.read()
    with open(os.path.join(REPO, "bench/moving-values.js")) as moving:
        moving_values = moving.read()

    print(f"WebKitGTK processes' CPU, % of one core (lowest of {runs} runs of {seconds:g} s, update functions every {TICK_MS} ms)")
    try:
        for name, what in CASES:
            if options.case not in (None, name):
                continue
            figures = []
            for _ in range(runs):
                content = WebKit2.UserContentManager()
                for source in ("window.__fakeNativeConfig = {};", fake_native):
                    content.add_script(WebKit2.UserScript(source, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                                          WebKit2.UserScriptInjectionTime.START, None, None))
                view = WebKit2.WebView.new_with_user_content_manager(content)
                view.get_settings().set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
                window = Gtk.Window()
                window.set_default_size(554, 722)
                window.add(view)
                window.show_all()
                view.load_uri(url)
                pump(3)
                evaluate(view, "window.expandCenterPanel(); window.expandRightPanel();")
                pump(2)
                evaluate(view, moving_values)
                evaluate(view, f"window.startBenchTicks({{ what: {what}, tickMs: {TICK_MS} }});")
                pump(1)
                before, wall = cpu_seconds_by_process(os.getpid(), helpers), time.monotonic()
                pump(seconds)
                after, elapsed = cpu_seconds_by_process(os.getpid(), helpers), time.monotonic() - wall
                figures.append({name: 100 * (after[name] - before.get(name, 0.0)) / elapsed for name in after})
                window.destroy()
                pump(0.5)
            totals = [sum(figure.values()) for figure in figures]
            lowest = figures[totals.index(min(totals))]
            split = ", ".join(f"{process} {percent:.1f}" for process, percent in sorted(lowest.items()))
            print(f"{name:<22}{min(totals):6.1f} %   (runs: {', '.join(f'{t:.1f}' for t in totals)}; lowest: {split})",
                  flush=True)
    finally:
        server.terminate()
        xvfb.terminate()


if __name__ == "__main__":
    main()
