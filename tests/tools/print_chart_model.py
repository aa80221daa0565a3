#!/usr/bin/env python3
"""Independent model of a printed chart: where each chart page's cells, grid
lines, ruler numbers and key column lie, which page numbers the pages carry
and which pens each key page lists. Written from the rules of the chart
print-out (the division of the chart into pages, the chart area between the
header, footer, ruler band and key column, the cell size fitted to the
largest page block, the centring offsets, the rulers on every tenth grid
line, the key column centred on the chart, the key pages' rows and page
breaks), not from the program's code.

  print_chart_model.py JOB_JSON

JOB_JSON is an object:
  width, height         the pattern in cells
  fabric_x, fabric_y    stitches per inch (default 14)
  across, down          pages across and down
  paper_w, paper_h      the paper in portrait, twips, as the printer gives it
  twips_per_pixel       the printer's twips per pixel (both axes)
  margin_choice         1..7 (default 7)
  rulers                true: the 320-twip ruler band
  key                   the colour key bit of the option word
  key_layout            0 key pages only, 1 the column only, 2 both
  key_text_width        the printer's width of "XXX XXXXX" in Arial 8 (twips)
  cover, info           the cover and information bits
  mirror                the mirror bit
  scale                 the scale code 0..15
  pens                  the pens in palette order (pen numbers)
  symbols               the key shows symbol boxes
  pages                 the chosen chart pages (default all)
  key_line_height       height of one thread line of a key row (default 230)
  key_lines             thread lines of each pen's row (default 1 each)

Prints a JSON object with the measures of the job and a list "chart_pages",
one per chart page in printing order; lengths in twips unless named *_px
(printer pixels, on the page picture). Rounding to the nearest whole number
goes to the even neighbour at an exact half; Single values are kept in
32-bit floats where the rules compute in single precision.
"""
import json
import math
import struct
import sys

MARGINS = {1: 0.25, 2: 0.39, 3: 0.5, 4: 0.59, 5: 0.75, 6: 0.79, 7: 1.0}
SCALES = {1: 0.25, 2: 0.3333, 3: 0.5, 4: 0.6666, 5: 0.75, 6: 1, 7: 1.25, 8: 1.5, 9: 1.75, 10: 2,
          11: 2.25, 12: 2.5, 13: 2.75, 14: 3, 15: 4}
SCREEN_TWIPS = 15.0          # twips per screen pixel of the drawing layer
HEADER, FOOTER = 480.0, 200.0
RULER_BAND = 320.0
KEY_ROW = 270.0
KEY_PAGE_TOP = 763.0
KEY_BOTTOM_GAP = 200.0 + 900.0
KEY_ROW_MIN = 450.0


def f32(v):
    """The value as a 32-bit float."""
    return struct.unpack("f", struct.pack("f", v))[0]


def nearest(v):
    """To the nearest whole number, an exact half to the even neighbour."""
    return int(round(v))


def part_start(cells, parts, k):
    return ((k - 1) * cells) // parts


def largest_part(cells, parts):
    return max(cells // parts, cells - ((parts - 1) * cells) // parts)


def model(job):
    w, h = job["width"], job["height"]
    fx, fy = job.get("fabric_x", 14), job.get("fabric_y", 14)
    pa, pd = job["across"], job["down"]
    tx = ty = float(job["twips_per_pixel"])
    mirror = bool(job.get("mirror", False))
    key = bool(job.get("key", False))
    layout = job.get("key_layout", 0)
    pens = list(job.get("pens", []))
    chosen = set(job.get("pages", range(1, pa * pd + 1)))

    margin = f32(MARGINS[job.get("margin_choice", 7)] * 1440.0)
    ruler = RULER_BAND if job.get("rulers") else 0.0
    # Landscape when the inches of pattern per page are fewer down than across.
    per_down = f32(f32(h / fy) / pd)
    per_across = f32(f32(w / fx) / pa)
    orientation = 2 if per_down < per_across else 1
    pw, ph = float(job["paper_w"]), float(job["paper_h"])
    if orientation == 2:
        pw, ph = ph, pw
    key_column = key and not mirror and layout != 0
    key_width = job["key_text_width"] + 720.0 if key_column else 0.0
    pixel = max(tx, 0.4)
    ratio = pixel / tx
    area_x = nearest(f32((pw - 2 * margin - ruler - key_width) / pixel))
    area_y = nearest(f32((ph - 2 * margin - ruler - HEADER - FOOTER) / pixel))
    block_w, block_h = largest_part(w, pa), largest_part(h, pd)

    fit = f32(min(f32(area_x / block_w), f32(area_y / f32(block_h * fx / fy))))
    cell = fit
    if mirror:
        cell = min(fit, f32(f32(1440.0 / fx) / tx))
    elif job.get("scale", 0):
        cell = min(fit, f32(f32(1440.0 * SCALES[job["scale"]] / fx) / tx))
    cell_tw_x = math.floor(cell) * SCREEN_TWIPS
    cell_tw_y = cell_tw_x * fx / fy
    cpx, cpy = cell_tw_x / SCREEN_TWIPS, cell_tw_y / SCREEN_TWIPS

    out = {
        "orientation": orientation, "page_w": pw, "page_h": ph, "margin": margin, "ruler": ruler,
        "key_width": key_width, "dpi": int(1440.0 / tx + 0.5), "chart_area_px": [area_x, area_y],
        "block": [block_w, block_h], "cell_px": [cpx, cpy], "page_px": [nearest(pw / tx), nearest(ph / ty)],
    }

    page_labels = []
    if job.get("cover") and not mirror:
        page_labels.append(1)
    chart_pages = []
    index = 0
    for r in range(1, pd + 1):
        for c in range(1, pa + 1):
            index += 1
            if index not in chosen:
                continue
            page_labels.append(index)
            c0, r0 = part_start(w, pa, c), part_start(h, pd, r)
            nc, nr = part_start(w, pa, c + 1) - c0, part_start(h, pd, r + 1) - r0
            off_x = nearest((area_x - nc * cpx) * 0.5 * ratio)
            off_y = nearest((area_y - nr * cpy) * 0.5 * ratio)
            x_px = nearest((margin + ruler) / tx + off_x)
            y_px = nearest((margin + ruler + HEADER) / ty + off_y)
            page = {
                "index": index, "label": index, "first_col": c0, "last_col": c0 + nc - 1,
                "first_row": r0, "last_row": r0 + nr - 1, "cols": nc, "rows": nr,
                "offset_px": [off_x, off_y], "origin_px": [x_px, y_px],
                "end_px": [x_px + nc * cpx * ratio, y_px + nr * cpy * ratio],
                # Emphasised grid lines, every ten cells counted from the
                # pattern's first column and row.
                "thick_x_px": [x_px + i * cpx * ratio for i in range(nc + 1) if (c0 + i) % 10 == 0],
                "thick_y_px": [y_px + j * cpy * ratio for j in range(nr + 1) if (r0 + j) % 10 == 0],
            }
            if ruler and not mirror:
                cols = []
                for i in range(nc + 1):
                    n = c0 + i
                    if n % 10:
                        continue
                    x = margin + ruler + off_x * tx + i * cell_tw_x * tx / SCREEN_TWIPS
                    cols.append({"n": n, "x": x, "align": "left" if i == 0 else "right" if i == nc else "centre"})
                rows = []
                for j in range(nr + 1):
                    n = r0 + j
                    if n % 10:
                        continue
                    y = margin + ruler + HEADER + off_y * ty + j * cell_tw_y * ty / SCREEN_TWIPS
                    rows.append({"n": n, "y": y, "align": "top" if j == 0 else "bottom" if j == nr else "middle"})
                page["ruler_cols"] = cols
                page["ruler_rows"] = rows
                page["ruler_col_band_top"] = margin + HEADER + off_y * ty
                page["ruler_row_centre_x"] = margin + off_x * tx + ruler / 2
            if key_column:
                fit_rows = int((ph - 2 * margin - ruler - HEADER - FOOTER) / KEY_ROW)
                n = min(fit_rows, len(pens))
                chart_h = nr * cell_tw_y * ty / SCREEN_TWIPS
                shift = nearest((n * KEY_ROW - chart_h) / 2)
                left = margin + ruler + off_x * tx + nc * cell_tw_x * tx / SCREEN_TWIPS
                text_x = left + 360 + (300 if job.get("symbols") else 0)
                page["key_rows_fit"] = fit_rows
                page["key_column"] = [
                    {"pen": pens[i - 1], "top": margin + ruler + HEADER + (i - 1) * KEY_ROW + off_y * ty - shift,
                     "text_x": text_x}
                    for i in range(1, n + 1)]
            chart_pages.append(page)
    out["chart_pages"] = chart_pages

    number = pa * pd
    key_pages = []
    if key and not mirror and layout != 1:
        line_h = float(job.get("key_line_height", 230))
        lines = job.get("key_lines", [1] * len(pens))
        bottom = ph - margin - KEY_BOTTOM_GAP
        number += 1
        page_labels.append(number)
        y = margin + KEY_PAGE_TOP
        current = []
        for i, pen in enumerate(pens):
            current.append(pen)
            y = max(y + 30 + lines[i] * line_h, y + KEY_ROW_MIN)
            if y > bottom and i != len(pens) - 1:
                key_pages.append(current)
                current = []
                number += 1
                page_labels.append(number)
                y = margin + KEY_PAGE_TOP
        key_pages.append(current)
    out["key_pages"] = key_pages
    if job.get("info") and not mirror:
        number += 1
        page_labels.append(number)
    out["page_labels"] = page_labels
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    print(json.dumps(model(json.loads(sys.argv[1]))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
