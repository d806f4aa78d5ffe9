#!/usr/bin/env python3
"""Runs every benchmark program and prints each figure beside its target.

    python3 bench/summary.py BENCHFOLDER [REPETITIONS]

Every bench_* program in BENCHFOLDER runs with REPETITIONS repetitions
(5 unless told otherwise), its results kept in BENCHFOLDER/NAME.json and
its console output in NAME.log; the medians are then read against their
targets:

  - a label "target <= N ms" (or us) holds the benchmark's time to N;
  - a counter target_NAME holds the counter NAME to it (target_us and
    target_ms hold the time, target_calls the draw calls);
  - a counter drawcalls with no target of its own is held to 16;
  - the drawing of a fight frame of 3,000 dots to 8 ms, of 30,000 to 40.

Under callgrind (when valgrind is there) three fixed runs give
instructions: the simulation of one round frame of six fighters, the
worst-case frame and the contact pass of six fighters in contact; the
first and the last are held to their targets. The command lines are in
CALLGRINDRUNS below and in the comments of the two benchmark programs.
On a virtual machine each program's share of CPU time taken by the host
("host steal") is shown too: figures measured under much of it are slower
than the code. Drawing benchmarks need a display (run under Xvfb); without
one they are left out by the programs themselves.
Ends with status 1 when a program fails, not when a target is missed.
"""

import glob
import json
import os
import re
import shutil
import subprocess
import sys

DRAWCALLS = 16
# the drawn fight frame: its dots and the most milliseconds it may take
DOTTARGETS = {3000: 8.0, 30000: 40.0}
# The fixed runs measured under callgrind, each
#   valgrind --tool=callgrind --callgrind-out-file=OUT --toggle-collect=TOGGLE
#     FOLDER/PROGRAM --benchmark_filter=FILTER
# with the total of instructions divided by CALLS: (figure, program,
# filter, toggle, calls, target or None).
CALLGRINDRUNS = [
    # 120 frames to settle, then 1000 measured, every one a call of scene::simulate
    ("bench_simulation instructions per frame", "bench_simulation", "simulationframe/fixed",
     "scene::simulate(game&)", 120 + 1000, 1110000),
    # 200 frames, each with the pile put back first
    ("bench_worstcase instructions per frame", "bench_worstcase",
     "BM_worstcase_simulation/fixed", "*BM_worstcase_simulation*", 200, None),
    # 1000 contact passes of the pile; the target is half of the exhaustive
    # pass's 375,759
    ("bench_worstcase contact pass instructions", "bench_worstcase", "BM_contactpass/fixed",
     "game::checkcoll()", 1000, 187879),
]

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def inunit(value, unit, wanted):
    return value * UNITS[unit] / UNITS[wanted]


def shortname(name):
    """The benchmark's name without its aggregate and run settings."""
    name = re.sub(r"_median$", "", name)
    return re.sub(r"/(min_time:[0-9.]+|real_time|manual_time|iterations:[0-9]+)", "", name)


def figures(row):
    """(figure, value, target, unit) for every figure of one median row."""
    name = shortname(row["name"])
    unit = row.get("time_unit", "ns")
    found = []
    counters = {k: v for k, v in row.items() if isinstance(v, (int, float)) and k not in (
        "iterations", "real_time", "cpu_time", "repetitions", "repetition_index", "threads",
        "family_index", "per_family_instance_index")}
    label = row.get("label", "")
    m = re.search(r"target <= ([0-9.]+) (ms|us)", label)
    if m:
        target, tunit = float(m.group(1)), m.group(2)
        found.append((name + " time", inunit(row["real_time"], unit, tunit), target, tunit))
    held = set()
    for key, target in counters.items():
        if not key.startswith("target_"):
            continue
        what = key[len("target_"):]
        if what in counters:
            found.append((name + " " + what, counters[what], target, what.rsplit("_", 1)[-1]))
            held.add(what)
        elif what in UNITS and "median_" + what in counters:
            found.append((name + " median_" + what, counters["median_" + what], target, what))
            held.add("median_" + what)
        elif what in UNITS:
            found.append((name + " time", inunit(row["real_time"], unit, what), target, what))
        elif what == "calls" and "drawcalls" in counters:
            found.append((name + " drawcalls", counters["drawcalls"], target, "calls"))
            held.add("drawcalls")
    if "drawcalls" in counters and "drawcalls" not in held:
        found.append((name + " drawcalls", counters["drawcalls"], DRAWCALLS, "calls"))
        held.add("drawcalls")
    dots = counters.get("dots")
    if "median_ms" in counters and "median_ms" not in held and dots in DOTTARGETS:
        found.append((name + " median_ms", counters["median_ms"], DOTTARGETS[dots], "ms"))
        held.add("median_ms")
    if not found:
        found.append((name + " time", row["real_time"], None, unit))
    # the other measures, where the time goes, shown without a target
    for key, value in counters.items():
        if key not in held and not key.startswith("target_") and re.search(r"_(ms|us|MB|percent)$", key):
            found.append((name + " " + key, value, None, key.rsplit("_", 1)[-1]))
    return found


def cputimes():
    """The machine's CPU time so far: (stolen by the host, all), or None."""
    try:
        with open("/proc/stat") as f:
            fields = [int(v) for v in f.readline().split()[1:]]
    except (OSError, ValueError):
        return None
    # user nice system idle iowait irq softirq steal; guest time is in user
    return (fields[7] if len(fields) > 7 else 0), sum(fields[:8])


def stolen(before, after):
    """The share of CPU time a virtual machine's host took between two reads."""
    if before is None or after is None or after[1] <= before[1]:
        return None
    return 100.0 * (after[0] - before[0]) / (after[1] - before[1])


def run(program, repetitions, out):
    """Runs one program; its console output goes to a log beside the results."""
    command = [program, "--benchmark_repetitions=%d" % repetitions,
               "--benchmark_report_aggregates_only=true",
               "--benchmark_out=" + out, "--benchmark_out_format=json"]
    print("==> " + os.path.basename(program), flush=True)
    with open(program + ".log", "w") as log:
        done = subprocess.run(command, stdout=log, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        with open(program + ".log") as log:
            print(log.read()[-3000:])
    return done.returncode == 0


def callgrind(folder, program, filter, toggle, calls):
    """Instructions per call of one fixed run, or None without valgrind."""
    program = os.path.join(folder, program)
    if not shutil.which("valgrind") or not os.path.exists(program):
        return None
    out = os.path.join(folder, "callgrind.%s.out" % filter.replace("/", "."))
    print("==> %s %s under callgrind" % (os.path.basename(program), filter), flush=True)
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                           "--toggle-collect=" + toggle, program,
                           "--benchmark_filter=" + filter],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0 or not os.path.exists(out):
        return None
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1]) / calls
    return None


def show(value, unit):
    if unit == "calls":
        return "%d" % value
    if unit == "instructions":
        return "{:,.0f}".format(value)
    if unit == "percent":
        return "%.1f %%" % value
    if abs(value) >= 100:
        return "%.0f %s" % (value, unit)
    return "%.3g %s" % (value, unit)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    failed = []
    rows = []
    for program in sorted(glob.glob(os.path.join(folder, "bench_*"))):
        if not os.access(program, os.X_OK) or program.endswith((".json", ".log")):
            continue
        out = program + ".json"
        before = cputimes()
        if not run(program, repetitions, out):
            failed.append(os.path.basename(program))
            continue
        # figures taken while the host stole much time are slower than the code
        steal = stolen(before, cputimes())
        if steal is not None:
            rows.append((os.path.basename(program), "host steal", steal, None, "percent"))
        with open(out) as f:
            results = json.load(f)
        for row in results.get("benchmarks", []):
            # the medians, or each run when there is only one repetition
            if row.get("aggregate_name", "median") != "median":
                continue
            if row.get("run_type") == "iteration" and repetitions > 1:
                continue
            for figure in figures(row):
                rows.append((os.path.basename(program),) + figure)
    for figure, program, filter, toggle, calls, target in CALLGRINDRUNS:
        value = callgrind(folder, program, filter, toggle, calls)
        if value is not None:
            rows.append((program, figure[len(program) + 1:] + " (callgrind)", value, target,
                         "instructions"))

    width = max([len(r[0]) + len(r[1]) + 1 for r in rows] + [40])
    print()
    print("%-*s  %14s  %14s" % (width, "figure (median of %d)" % repetitions, "measured", "target"))
    missed = 0
    for program, figure, value, target, unit in rows:
        if target is None:
            verdict, shown = "", "-"
        else:
            ok = value <= target
            missed += not ok
            verdict, shown = ("met" if ok else "MISSED"), "<= " + show(target, unit)
        print("%-*s  %14s  %14s  %s" % (width, program + " " + figure, show(value, unit), shown, verdict))
    print()
    print("%d figures, %d targets missed%s" % (len(rows), missed,
                                                "; failed: " + ", ".join(failed) if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
