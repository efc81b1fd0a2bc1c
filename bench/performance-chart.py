#!/usr/bin/env python3
"""Draws the performance chart (SVG) from the saved output of two benchmarks.

    bench/performance-chart.py LAYOUTS_OUTPUT COMPARE_OUTPUT CHART.svg

LAYOUTS_OUTPUT is what build/bench/converter/layouts_bench printed, COMPARE_OUTPUT what
bench/compare-floor.sh printed. Left: throughput per layout in memory, the bare RapidJSON parse +
write against the converter with the layout given. Right: whole-program wall time on each corpus
as a multiple of the bare floor program, for the converter and jq. Python's standard library only.
"""
import sys
from xml.sax.saxutils import escape


def layout_rows(text):
    """(layout, bare MB/s, fixed MB/s) from the first table of layouts_bench."""
    rows = []
    in_table = False
    for line in text.splitlines():
        fields = line.split()
        if fields[:2] == ["layout", "MB"]:
            in_table = True
            continue
        if in_table:
            if len(fields) < 9:
                break
            rows.append((fields[0], float(fields[2]), float(fields[3])))
    return rows


def floor_rows(text):
    """{set: {program: wall ratio}} from the table of compare-floor.sh."""
    sets = {}
    for line in text.splitlines():
        fields = line.split()
        if len(fields) < 6 or fields[0] in ("set", "machine:", "converter:", "start"):
            continue
        # "mixed  converter --jobs 1   0.423  2.77  0.400  2.86  8.1  -": the program name has
        # spaces, the six figures after it do not.
        if len(fields) < 8:
            continue
        try:
            sets.setdefault(fields[0], {})[" ".join(fields[1:-6])] = float(fields[-5])
        except ValueError:
            continue
    return sets


def bar_panel(x, y, width, title, groups, series, colours, unit, reference=None):
    """Horizontal bars: one group per label, one bar per series; returns SVG pieces."""
    parts = [f'<text x="{x}" y="{y}" font-size="14" font-weight="bold">{escape(title)}</text>']
    label_width = 150
    bar_height = 12
    largest = max([v for _, values in groups for v in values] + [reference or 0]) or 1
    scale = (width - label_width - 60) / largest
    top = y + 20
    for label, values in groups:
        parts.append(f'<text x="{x}" y="{top + bar_height * len(values) / 2 + 4}" font-size="12">'
                     f'{escape(label)}</text>')
        for index, value in enumerate(values):
            bar_y = top + index * bar_height
            length = max(value * scale, 1)
            parts.append(f'<rect x="{x + label_width}" y="{bar_y}" width="{length:.1f}" height="{bar_height - 2}" '
                         f'fill="{colours[index]}"/>')
            parts.append(f'<text x="{x + label_width + length + 4:.1f}" y="{bar_y + bar_height - 3}" '
                         f'font-size="10">{value:g}{unit}</text>')
        top += bar_height * len(values) + 8
    if reference is not None:
        line_x = x + label_width + reference * scale
        parts.append(f'<line x1="{line_x:.1f}" y1="{y + 14}" x2="{line_x:.1f}" y2="{top}" stroke="#444" '
                     f'stroke-dasharray="4 3"/>')
    if reference is not None:
        parts.append(f'<text x="{x + label_width + reference * scale + 4:.1f}" y="{y + 14}" font-size="10">'
                     f'floor = {reference:g}{unit}</text>')
    legend_y = top + 4
    for index, name in enumerate(series):
        parts.append(f'<rect x="{x + label_width}" y="{legend_y}" width="10" height="10" fill="{colours[index]}"/>')
        parts.append(f'<text x="{x + label_width + 14}" y="{legend_y + 9}" font-size="11">{escape(name)}</text>')
        legend_y += 16
    return parts, legend_y + 20


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as layouts_file, open(sys.argv[2], encoding="utf-8") as floor_file:
        layouts = layout_rows(layouts_file.read())
        floors = floor_rows(floor_file.read())
    if not layouts or not floors:
        sys.exit("performance-chart: no table found in the benchmark output")

    left, left_bottom = bar_panel(
        10, 20, 520, "Throughput per layout, in memory (MB/s)",
        [(name, [bare, fixed]) for name, bare, fixed in layouts],
        ["bare RapidJSON parse + write", "converter, layout given"], ["#9aa9b8", "#2f6db3"], "")
    programs = ["bare-floor, 2 procs", "converter --jobs 1", "converter --jobs 2", "jq -c . (1 process)"]
    right, right_bottom = bar_panel(
        560, 20, 480, "Whole program, wall time as a multiple of the floor",
        [(name, [values.get(p, 0) for p in programs]) for name, values in floors.items()],
        programs, ["#9aa9b8", "#2f6db3", "#6fa8dc", "#c27c0e"], "x", reference=1.0)
    height = max(left_bottom, right_bottom) + 10
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="1060" height="{height}" font-family="sans-serif">',
           '<rect width="100%" height="100%" fill="white"/>'] + left + right + ["</svg>"]
    with open(sys.argv[3], "w", encoding="utf-8") as chart:
        chart.write("\n".join(svg) + "\n")


if __name__ == "__main__":
    main()
