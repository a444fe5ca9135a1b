#!/usr/bin/env python3
"""Prints the benchmark's table from the output of its runs: RESULTS_DIR ITERATIONS [RELEASE_RATIOS].

Each run's output holds "name value" lines; a figure is the median over the runs of each run's
value (for click and article times, the run's median over its iterations). The bare window runs on
every drawing path (baseline_<path>-N.out); each figure of the reader is set against the path whose
median is the better. RELEASE_RATIOS holds "figure ratio" lines, the last release's start-up ratios:
a ratio of this run worse than the release's by more than its spread is marked.
Exit status 0 when every target is met and no ratio is marked, 1 otherwise.
"""
import glob
import os
import re
import statistics
import sys

RATIO_TARGET = 1.05
SHOWN_TARGET = 0.50
PAINTED_TARGET = 0.90
START_PSS_TARGET = 0.95
GROWTH_TARGET = 10.0
LONG_GROWTH_TARGET = 3.0
LONG_GROWTH_FROM = 200


def read_run(path):
    values, series = {}, {}
    # The program's own report, then what the X server showed of its window (x_map_watch).
    for source in (path, re.sub(r"\.out$", ".x", path)):
        with open(source) as f:
            for line in f:
                name, _, value = line.strip().partition(" ")
                if name in ("click", "article", "reclick"):
                    series.setdefault(name, []).append(float(value))
                elif name:
                    values[name] = float(value)
    run = dict(values)
    run["shown"] = values["x_shown"]
    run["painted"] = values["x_painted"]
    run["click"] = statistics.median(series["click"])
    run["article"] = statistics.median(series["article"])
    run["growth"] = (values["pss_end"] - values["pss_20"]) / values["pss_20"] * 100.0
    run["reclicks"] = len(series.get("reclick", []))
    return run


def read_program(results, name):
    paths = sorted(glob.glob(os.path.join(results, name + "-*.out")),
                   key=lambda p: int(re.search(r"-(\d+)\.out$", p).group(1)))
    return [read_run(p) for p in paths]


def median(runs, key):
    return statistics.median(run[key] for run in runs)


def long_session(results):
    """Prints the long session's figures; False when a target is not met."""
    path = os.path.join(results, "long.out")
    if not os.path.exists(path):
        return True
    samples, kinds = {}, {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if fields[:1] == ["sample"]:
                samples[int(fields[1])] = (float(fields[2]), int(fields[3]))
            elif fields[:1] == ["process"]:
                by_kind = kinds.setdefault(int(fields[1]), {})
                by_kind[fields[2]] = by_kind.get(fields[2], 0.0) + float(fields[3])
    if LONG_GROWTH_FROM not in samples:
        print("\nThe long session ended before load %d." % LONG_GROWTH_FROM)
        return False
    last = max(samples)
    start, end = samples[LONG_GROWTH_FROM][0], samples[last][0]
    growth = (end - start) / start * 100.0
    counts = sorted({count for _, count in samples.values()})
    growth_ok, count_ok = growth <= LONG_GROWTH_TARGET, len(counts) == 1
    print(f"\nLong session of the reader, {last} loads (category switches and articles), PSS sampled "
          f"every 100 loads:")
    print(f"- PSS at load {LONG_GROWTH_FROM} {start:.1f} MiB, at load {last} {end:.1f} MiB: growth "
          f"{growth:+.1f} % (target ≤ {LONG_GROWTH_TARGET:.0f} %: {'met' if growth_ok else 'NOT MET'})")
    print(f"- processes in the tree: {', '.join(map(str, counts))} "
          f"(target constant: {'met' if count_ok else 'NOT MET'})")
    by_kind = ", ".join(f"{kind} {kinds[LONG_GROWTH_FROM].get(kind, 0):.1f} → {kinds[last].get(kind, 0):.1f}"
                        for kind in sorted(set(kinds[LONG_GROWTH_FROM]) | set(kinds[last])))
    print(f"- by process (MiB, load {LONG_GROWTH_FROM} → {last}): {by_kind}")
    print("- every sample: " + ", ".join(f"{n}: {pss:.0f}" for n, (pss, _) in sorted(samples.items())))
    return growth_ok and count_ok


def read_release_ratios(path):
    ratios = {}
    if path and os.path.exists(path):
        with open(path) as f:
            for line in f:
                fields = line.split("#", 1)[0].split()
                if len(fields) == 2:
                    ratios[fields[0]] = float(fields[1])
    return ratios


def bare_paths(results):
    """The bare window's runs by drawing path, from baseline_<path>-N.out."""
    paths = {}
    for path in glob.glob(os.path.join(results, "baseline_*-*.out")):
        name = re.search(r"baseline_([a-z]+)-\d+\.out$", path).group(1)
        paths.setdefault(name, None)
    return {name: read_program(results, "baseline_" + name) for name in sorted(paths)}


def round_ratios(reader, bare, key):
    """The reader's figure over the bare window's, for each round in which both ran."""
    return [ours[key] / theirs[key] for ours, theirs in zip(reader, bare)]


def main():
    results, iterations = sys.argv[1], sys.argv[2]
    release = read_release_ratios(sys.argv[3] if len(sys.argv) > 3 else None)
    reader, bare = read_program(results, "lumora"), bare_paths(results)
    if not reader or not bare:
        print("No runs of the reader or of the bare window in " + results)
        return 1
    opengl = read_program(results, "opengl")
    rows = [
        ("Start to window shown, seen by the X server (ms)", "shown", SHOWN_TARGET),
        ("Start to both panes' placeholder painted, seen by the X server (ms)", "painted", PAINTED_TARGET),
        ("PSS 5 s after start (MiB)", "pss_start", START_PSS_TARGET),
        ("Category click to headline page completed (ms)", "click", RATIO_TARGET),
        ("New-window link to article completed (ms)", "article", RATIO_TARGET),
        (f"PSS after {iterations} switches and {iterations} articles (MiB)", "pss_end", RATIO_TARGET),
    ]
    met = True
    programs = [("Lumora", reader)] + [(f"Bare window, {path}", runs) for path, runs in bare.items()]
    for name, runs in programs + [("Lumora on OpenGL", opengl)]:
        for n, run in enumerate(runs, 1):
            if run["painted"] < 0:
                met = False
                print(f"{name}, run {n}: the placeholders were never seen painted.")
            if run["x_maps"] != 1 or run["x_recreated"] != 0:
                met = False
                print(f"{name}, run {n}: the main window was mapped {run['x_maps']:.0f} times and "
                      f"unmapped or destroyed {run['x_recreated']:.0f} times before its last map.")
    print(f"Median of {len(reader)} runs each, measured in the same session. Each ratio is the "
          f"reader's against the better bare window (*).\n")
    print("| Figure | Lumora | " + " | ".join(f"Bare, {path}" for path in bare) +
          " | Lumora / best bare | Target | | Last release |")
    print("|---|---:|" + "---:|" * len(bare) + "---:|---|---|---|")
    marked = []
    for title, key, target in rows:
        ours = median(reader, key)
        medians = {path: median(runs, key) for path, runs in bare.items()}
        best = min(medians, key=medians.get)
        ratio = ours / medians[best]
        ok = ratio <= target
        met &= ok
        against_release = ""
        if key in release:
            ratios = round_ratios(reader, bare[best], key)
            spread = (max(ratios) - min(ratios)) / 2
            worse = ratio - release[key] > spread
            marked += [title] if worse else []
            against_release = (f"{release[key]:.2f}; this run {ratio:.2f} ± {spread:.2f}: "
                               f"{'**WORSE**' if worse else 'not worse'}")
        cells = " | ".join(f"{value:.1f}{' *' if path == best else ''}" for path, value in medians.items())
        print(f"| {title} | {ours:.1f} | {cells} | {ratio:.2f} | ≤ {target:.2f} | "
              f"{'met' if ok else 'NOT MET'} | {against_release} |")
    ours = median(reader, "growth")
    growths = " | ".join(f"{median(runs, 'growth'):+.1f}" for runs in bare.values())
    ok = ours <= GROWTH_TARGET
    met &= ok
    print(f"| PSS growth from switch 20 to {iterations} (%) | {ours:+.1f} | {growths} | | "
          f"≤ {GROWTH_TARGET:.0f} % | {'met' if ok else 'NOT MET'} | |")
    if release:
        print("\nA start-up ratio is marked when it is worse than the last release's "
              "(bench/release_ratios) by more than its spread: half the range of the ratios of the "
              "single rounds (the reader's run against the better bare window's run of the same round).")
    for title in marked:
        print(f"WORSE THAN THE LAST RELEASE: {title}")
    met &= not marked
    if "opengl" in bare:
        gl = bare["opengl"]
        figures = ", ".join(f"{label} {median(reader, key) / median(gl, key):.2f}"
                            for label, key in (("shown", "shown"), ("placeholders", "painted"),
                                               ("PSS 5 s after start", "pss_start"), ("click", "click"),
                                               ("article", "article")))
        print(f"\nDiagnostic, not a target: the reader against the bare window on the OpenGL path "
              f"only: {figures}.")
    unpainted = read_program(results, "unpainted")
    if unpainted:
        ours = median(unpainted, "click")
        theirs = min(median(runs, "click") for runs in bare.values())
        print(f"\nDiagnostic, not a target: category click with the selectors never repainted "
              f"{ours:.1f} ms, {ours / theirs:.2f} × the better bare window ({len(unpainted)} runs).")
    if opengl:
        gl = bare.get("opengl", reader)
        figures = ", ".join(
            f"{label} {median(opengl, key):.1f} ms ({median(opengl, key) / median(gl, key):.2f})"
            for label, key in (("shown", "shown"), ("placeholders", "painted"), ("click", "click"),
                               ("article", "article")))
        print(f"\nDiagnostic, not a target: the reader on the OpenGL path, against the bare window "
              f"on it: {figures} ({len(opengl)} runs).")
    accessibility_off = read_program(results, "a11y_off")
    if accessibility_off:
        print("\nThe engine's page accessibility, on by default, against off "
              "(QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=0), no screen reader listening; "
              "the spread is the lowest and highest of the reader's runs with it on:")
        for label, key in (("window shown", "shown"), ("placeholders painted", "painted"),
                           ("category click", "click"), ("article", "article"), ("PSS after start-up", "pss_start")):
            on, off = median(reader, key), median(accessibility_off, key)
            low, high = min(run[key] for run in reader), max(run[key] for run in reader)
            unit = "MiB" if key.startswith("pss") else "ms"
            print(f"- {label}: {on:.1f} {unit} on, {off:.1f} {unit} off ({on - off:+.1f}; spread {low:.1f}–{high:.1f})")
    met &= long_session(results)
    reclicks = sum(run["reclicks"] for run in reader), sum(run["reclicks"] for runs in bare.values() for run in runs)
    if any(reclicks):
        print(f"\nLinks clicked again after a dropped click: Lumora {reclicks[0]}, bare window {reclicks[1]}.")
    print("\nEvery target met." if met else "\nSome targets are not met.")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
