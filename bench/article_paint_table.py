#!/usr/bin/env python3
"""Prints bench/article_paint's table from its raw output: for each page the median over the runs
of the time from the click to the article painted, clean and publisher's; then the median over the
pages. Exit status 0 when the clean pages' median is at most 0.3 times the publisher's, else 1."""
import pathlib
import statistics
import sys

TARGET = 0.3


def clicks(path):
    """The clicks of one run, in headline order: dicts of the printed figures."""
    found = []
    for line in path.read_text().splitlines():
        fields = line.split()
        if fields and fields[0] == "painted":
            found.append({fields[i]: float(fields[i + 1]) for i in range(0, len(fields) - 1, 2)})
    return found


def main():
    results = pathlib.Path(sys.argv[1])
    left_out = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    pages = (results / "pages.txt").read_text().split()
    runs = {kind: [clicks(p) for p in sorted(results.glob(f"{kind}-*.out"))] for kind in ("clean", "publisher")}
    for kind, done in runs.items():
        for run in done:
            if len(run) != len(pages):
                sys.exit(f"a {kind} run clicked {len(run)} of {len(pages)} headlines")

    def per_page(kind, figure):
        return [statistics.median(run[i][figure] for run in runs[kind]) for i in range(len(pages))]

    painted = {kind: per_page(kind, "painted") for kind in runs}
    completed = {kind: per_page(kind, "completed") for kind in runs}
    moving = {kind: sum(1 for run in runs[kind] for click in run if click["still"] == 0) for kind in runs}

    print(f"Click on a headline to the article painted in the pane, seen on the X server (ms); "
          f"median of {len(runs['clean'])} runs each")
    print()
    print("| Page | Clean | Publisher's | Clean / publisher's |")
    print("|---|---:|---:|---:|")
    for i, name in enumerate(pages):
        ratio = painted["clean"][i] / painted["publisher"][i]
        print(f"| {name[:12]} | {painted['clean'][i]:.0f} | {painted['publisher'][i]:.0f} | {ratio:.2f} |")
    clean = statistics.median(painted["clean"])
    publisher = statistics.median(painted["publisher"])
    ratio = clean / publisher
    met = ratio <= TARGET
    print(f"| median of the {len(pages)} pages | {clean:.0f} | {publisher:.0f} | {ratio:.2f} |")
    print()
    print(f"Clean / publisher's: {ratio:.2f} (target <= {TARGET}: {'met' if met else 'NOT met'}); "
          f"per page {min(a / b for a, b in zip(painted['clean'], painted['publisher'])):.2f}"
          f"–{max(a / b for a, b in zip(painted['clean'], painted['publisher'])):.2f}.")
    print(f"Completed, as the engine reports it (median of the pages): clean "
          f"{statistics.median(completed['clean']):.0f} ms, publisher's "
          f"{statistics.median(completed['publisher']):.0f} ms.")
    print(f"Clicks whose pane still moved after 15 s: clean {moving['clean']}, publisher's {moving['publisher']}; "
          f"pages left out (no article found): {left_out}.")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
