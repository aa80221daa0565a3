#!/usr/bin/env python3
"""Independent model of turning a cross-stitch pattern into machine stitches.

Written from the rules of the conversion (cell size, colour passes, the
appender with trim pairs and tie stitches, cross shapes and their template
language, the nearest-region search and the corner walk, back-stitch chains
and their curves, knot and bead stars).

Usage: emb_convert_check.py pattern.json out.txt
The pattern file holds: width, height, step, strands [3], shape, trim (0/1),
convertBeads, removeHidden, cbslg, pens: [[pen, usedBits, strands], ...] in
conversion order, cells: [[x, y, tl, tr, bl, br]], backs: [[x1, y1, x2, y2,
pen, style]], knots: [[x, y, pen]], beads: [[x, y, pen]], shapeFile
(optional: {"TL": ..., "TR": ..., "BL": ..., "BR": ...}).
Writes one line "x y pen flag" per record, then "runs p1 p2 ...".
"""
import json
import math
import struct
import sys


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


# ---------------------------------------------------------------- shapes
BUILTIN = [
    ["00;55;0A-A0;55;AA-00", "A0-0A;55;AA-00;55;A0", "AA;55;0A-A0;55;00-AA", "0A-A0;55;AA-00;55;0A"],
    ["R;00;A0;02;A2;04;A4;06;A6;08;A8;0A;AA;<", "R;A0;02;A2;04;A4;06;A6;08;A8;0A;AA;<;00;A0",
     "R;AA;0A;A8;08;A6;06;A4;04;A2;02;A0;00;<", "R;0A;A8;08;A6;06;A4;04;A2;02;A0;00;<;AA;0A"],
    ["R;00;20;02;40;04;60;06;80;08;A0;0A;A2;2A;A4;4A;A6;6A;A8;8A;AA;<",
     "R;A0;0A;A2;2A;A4;4A;A6;6A;A8;8A;AA;<;^;08;80;06;60;04;40;02;20;00;<;A0",
     "R;AA;8A;A8;6A;A6;4A;A4;2A;A2;0A;A0;08;80;06;60;04;40;02;20;00;<",
     "R;0A;A2;2A;A4;4A;A6;6A;A8;8A;AA;<;^;A0;08;80;06;60;04;40;02;20;00;<;0A"],
    ["R;00;AA;02;8A;04;6A;06;4A;08;2A;0A;<;^;A8;20;A6;40;A4;60;A2;80;A0;<;00",
     "R;A0;80;A2;60;A4;40;A6;20;A8;00;AA;02;8A;04;6A;06;4A;08;2A;0A;<",
     "R;AA;02;8A;04;6A;06;4A;08;2A;0A;<;^;00;A8;20;A6;40;A4;60;A2;80;A0;<;AA",
     "R;0A;2A;08;4A;06;6A;04;8A;02;AA;00;A8;20;A6;40;A4;60;A2;80;A0;<"],
    ["R;00;0A;20;2A;40;4A;60;6A;80;8A;A0;AA;<", "R;A0;8A;80;6A;60;4A;40;2A;20;0A;00;<;AA;A0",
     "R;AA;A0;8A;80;6A;60;4A;40;2A;20;0A;00;<", "R;0A;20;2A;40;4A;60;6A;80;8A;A0;AA;<;00;0A"],
]  # corners TL, TR, BR, BL


def hexval(ch):
    try:
        return int(ch, 16) / 10.0
    except ValueError:
        return 0.0


def tpoint(tok):
    if not tok:
        return (0.0, 0.0)
    return (f32(hexval(tok[0])), f32(hexval(tok[-1])))


def parse_template(text, passes):
    whole = text.startswith("R;")
    if whole:
        text = text[2:]
    pts = []
    mark = 1
    for tok in text.split(";"):
        if len(tok) == 5 and tok[2] == '-':
            p, q = tpoint(tok[:2]), tpoint(tok[3:])
            for _ in range(passes):
                pts += [p, q]
        elif tok == "^":
            mark = len(pts) + 1
        elif tok == "<":
            n = len(pts)
            for j in range(n - 1, mark - 1, -1):
                pts.append(pts[j - 1])
        else:
            pts.append(tpoint(tok))
    if whole:
        n = len(pts)
        for _ in range(passes - 1):
            for j in range(n):
                if pts[j] == pts[-1]:
                    continue
                pts.append(pts[j])
    return pts


def load_shape(pat, passes):
    if pat.get("shapeFile") is not None:
        sf = pat["shapeFile"]
        tpls = [sf.get("TL", ""), sf.get("TR", ""), sf.get("BR", ""), sf.get("BL", "")]
    else:
        tpls = BUILTIN[pat["shape"]]
    corners = [parse_template(t, passes) for t in tpls]
    count = max(len(c) for c in corners)
    return [c + [(0.0, 0.0)] * (count - len(c)) for c in corners], count


# ---------------------------------------------------------------- model
class Conv:
    def __init__(self, pat):
        self.p = pat
        self.W, self.H = pat["width"], pat["height"]
        self.recs = []
        self.runs = []
        self.jump_next = False
        self.last_run = 0
        self.last_point = (-10000.0, -10000.0)
        self.trim = pat.get("trim", 1)
        self.strands = list(pat["strands"])
        self.cells = {}
        for x, y, tl, tr, bl, br in pat["cells"]:
            self.cells[(x, y)] = (tl, tr, bl, br)

    # appender -----------------------------------------------------------
    def ties(self, rec):
        x, y, pen = rec[0], rec[1], rec[2]
        for i in range(6):
            self.recs.append((x + 3 if i % 2 == 0 else x, y, pen, 4 if i % 2 == 0 else 5))

    def append(self, X, Y):
        run = len(self.runs)
        if self.recs:
            L = self.recs[-1]
            if (L[3] == 1 and not self.jump_next) or (L[3] == 0 and self.jump_next) or run != self.last_run:
                if self.trim:
                    self.recs.append((L[0], L[1], L[2], 2))
                    self.recs.append((L[0], L[1], L[2], 3))
                self.ties(L)
        x = math.floor(X * self.cell + 0.5)
        y = math.floor(Y * self.cell + 0.5)
        self.recs.append((x, y, run, 1 if self.jump_next else 0))
        self.last_point = (X, Y)
        if run != self.last_run and not self.jump_next:
            self.ties(self.recs[-1])
        self.last_run = run
        self.jump_next = False

    # cross pass ---------------------------------------------------------
    DIRS = {1: (-1, -1), 2: (0, -1), 3: (1, -1), 4: (-1, 0), 5: (1, 0), 6: (-1, 1), 7: (0, 1), 8: (1, 1)}
    # corner code -> ((dir, entry), (dir, entry), bit)
    CORNERS = {0: ((1, 2), (2, 3), 1), 2: ((3, 3), (5, 0), 2), 5: ((4, 2), (6, 1), 4), 7: ((7, 1), (8, 0), 8)}

    def has_pen(self, x, y, pen):
        return pen in self.cells.get((x, y), (0, 0, 0, 0))

    def inside(self, x, y):
        return 1 <= x <= self.W and 1 <= y <= self.H

    def claim(self, x, y):
        if not self.inside(x, y) or self.done.get((x, y), 0) or not self.has_pen(x, y, self.pen):
            return False
        self.done[(x, y)] = 1
        return True

    def build_tree(self, sx, sy):
        # children of a cell are the neighbours it claimed; depth first
        def claim_nb(x, y):
            self.claim(x, y)
            bits = 0
            for k in range(1, 9):
                dx, dy = self.DIRS[k]
                if self.claim(x + dx, y + dy):
                    bits |= 1 << (k - 1)
            self.links[(x, y)] = bits
            return bits != 0

        def rec(x, y):
            if not claim_nb(x, y):
                return
            for k in range(1, 9):
                if self.links[(x, y)] & (1 << (k - 1)):
                    dx, dy = self.DIRS[k]
                    rec(x + dx, y + dy)
        rec(sx, sy)

    def ring(self, r):
        if r == 0:
            return [(0, 0)]
        out = [(0, -r), (r, 0), (0, r), (-r, 0)]
        for i in range(1, r):
            out += [(-i, -r), (i, -r), (r, -i), (r, i), (i, r), (-i, r), (-r, i), (-r, -i)]
        out += [(-r, -r), (r, -r), (r, r), (-r, r)]
        return out

    def next_start(self):
        for r in range(0, max(self.W, self.H) + 1):
            for dx, dy in self.ring(r):
                x, y = self.cur[0] + dx, self.cur[1] + dy
                if self.inside(x, y) and not self.done.get((x, y), 0) and self.has_pen(x, y, self.pen):
                    self.cur = (x, y)
                    return True
        return False

    def code(self, pt, k):
        if k == 1:
            return 255
        return {(0.0, 0.0): 0, (1.0, 0.0): 2, (0.0, 1.0): 5, (1.0, 1.0): 7}.get(pt, 255)

    def take(self, x, y, d):
        b = 1 << (d - 1)
        if self.links.get((x, y), 0) & b:
            self.links[(x, y)] &= ~b
            return True
        return False

    def sew_cell(self, x, y, c):
        """Recursive form of the walk: sew the cell from corner c, descending
        into children at shared corners."""
        first = self.shape[c][0]
        if (f32(x + first[0]), f32(y + first[1])) != self.last_point:
            self.jump_next = True
        tried = 0
        for k in range(1, self.count + 1):
            pt = self.shape[c][k - 1]
            self.append(f32(x + pt[0]), f32(y + pt[1]))
            z = self.code(pt, k)
            if z in self.CORNERS and not tried & self.CORNERS[z][2]:
                for d, entry in self.CORNERS[z][:2]:
                    if self.take(x, y, d):
                        dx, dy = self.DIRS[d]
                        self.sew_cell(x + dx, y + dy, entry)
                tried |= self.CORNERS[z][2]

    # back stitches -------------------------------------------------------
    def find(self, mode, pen, px, py, excl):
        bs = self.p["backs"]
        if mode == 0:
            best, found = float("inf"), 0
            for i, b in enumerate(bs, 1):
                if b[4] != pen or self.bdone[i] & 128:
                    continue
                d = min(math.hypot(b[0] - self.cur[0], b[1] - self.cur[1]),
                        math.hypot(b[2] - self.cur[0], b[3] - self.cur[1]))
                if d < best:
                    best, found = d, i
            return found
        for i, b in enumerate(bs, 1):
            if b[4] != pen or self.bdone[i] & 128:
                continue
            first = (b[0], b[1]) == (px, py)
            second = (b[2], b[3]) == (px, py)
            a, o = (first, second) if mode == 1 else (second, first)
            if a:
                return i
            if i != excl and o:
                self.bdone[i] |= 32
                return i
        return 0

    def sew_seg(self, xa, ya, xb, yb, style):
        kind = style & 56
        if kind not in (8, 16, 24, 32) or xa == xb or ya == yb:
            self.append(xa, ya)
            self.append(xb, yb)
            return
        PI, PI2, PI32, TPI = 3.1415927, 1.5707964, 4.712389, 6.2831855
        dx, dy = abs(xb - xa), abs(yb - ya)
        if kind in (8, 16):
            t = dx / dy
            th = math.atan(t)
            c, s = math.cos(th), math.sin(th)
            r1 = ((1 - s) * dx - dy * c) / (1 - s - c)
            r2 = dy - (r1 - dx) * t
            r1, r2 = abs(r1), abs(r2)
        else:
            th = 2 * math.atan(dy / dx) - PI2
            T = math.tan(th)
            r1 = (dy * T + dx) * 0.5
            r2 = (dy - dx * T) * 0.5
        right, up = xb > xa, ya > yb
        table = {
            (True, True): {8: ((xa + r1, ya), r1, PI, PI - th, (xb, yb + r2), r2, PI - th, PI2),
                           16: ((xa, ya - r2), r2, PI32, TPI - th, (xb - r1, yb), r1, TPI - th, TPI),
                           24: ((xa + r1, ya), r1, PI, th + PI2, (xb - r1, yb), r1, th + PI32, TPI),
                           32: ((xa, ya - r2), r2, PI32, th + TPI, (xb, yb + r2), r2, th + PI, PI2)},
            (True, False): {8: ((xa, ya + r2), r2, PI2, th, (xb - r1, yb), r1, th, 0),
                            16: ((xa + r1, ya), r1, PI, th + PI, (xb, yb - r2), r2, th + PI, PI32),
                            24: ((xa + r1, ya), r1, PI, PI32 - th, (xb - r1, yb), r1, PI2 - th, 0),
                            32: ((xa, ya + r2), r2, PI2, -th, (xb, yb - r2), r2, PI - th, PI32)},
            (False, True): {8: ((xa - r1, ya), r1, 0, th, (xb, yb + r2), r2, th, PI2),
                            16: ((xa, ya - r2), r2, PI32, th + PI, (xb + r1, yb), r1, th + PI, PI),
                            24: ((xa - r1, ya), r1, 0, PI2 - th, (xb + r1, yb), r1, PI32 - th, PI),
                            32: ((xa, ya - r2), r2, PI32, PI - th, (xb, yb + r2), r2, -th, PI2)},
            (False, False): {8: ((xa, ya + r2), r2, PI2, PI - th, (xb + r1, yb), r1, PI - th, PI),
                             16: ((xa - r1, ya), r1, TPI, TPI - th, (xb, yb - r2), r2, TPI - th, PI32),
                             24: ((xa - r1, ya), r1, TPI, th + PI32, (xb + r1, yb), r1, th + PI2, PI),
                             32: ((xa, ya + r2), r2, PI2, th + PI, (xb, yb - r2), r2, th + TPI, PI32)},
        }
        C1, R1, a1, e1, C2, R2, a2, e2 = table[(right, up)][kind]
        L = 0.4 + 0.2 * self.p.get("cbslg", 3)
        for C, R, a, e in ((C1, R1, a1, e1), (C2, R2, a2, e2)):
            n = max(math.floor(abs(e - a) * R / L), 1)
            # the angle is a single-precision value that accumulates the steps
            step = f32((e - a) / n)
            ang = f32(a)
            for i in range(n + 1):
                self.append(C[0] + R * math.cos(ang), C[1] - R * math.sin(ang))
                ang = f32(ang + step)

    def hidden(self):
        bs = self.p["backs"]
        for i in range(len(bs), 1, -1):
            s = bs[i - 1]
            hz = s[1] == s[3]
            vt = not hz and s[0] == s[2]
            for j in range(i - 1, 0, -1):
                if self.bdone[j] & 128:
                    continue
                b = bs[j - 1]
                hid = False
                if hz and b[1] == b[3] == s[1] and all(min(s[0], s[2]) <= v <= max(s[0], s[2]) for v in (b[0], b[2])):
                    hid = True
                elif vt and b[0] == b[2] == s[0] and all(min(s[1], s[3]) <= v <= max(s[1], s[3]) for v in (b[1], b[3])):
                    hid = True
                elif (b[0], b[1], b[2], b[3]) in ((s[0], s[1], s[2], s[3]), (s[2], s[3], s[0], s[1])):
                    hid = True
                if hid:
                    self.bdone[j] |= 128

    def back_pass(self, pen):
        bs = self.p["backs"]
        while True:
            s = self.find(0, pen, 0, 0, 0)
            if not s:
                return
            while True:
                b = bs[s - 1]
                rev = self.bdone[s] & 32
                px, py = (b[2], b[3]) if rev else (b[0], b[1])
                t = self.find(2, pen, px, py, s)
                if self.bdone[s] & 64:
                    t = 0
                self.bdone[s] |= 64
                if not t:
                    break
                s = t
            self.jump_next = True
            segs = []
            while True:
                self.bdone[s] |= 128
                b = bs[s - 1]
                rev = self.bdone[s] & 32
                a = ((b[2], b[3]) if rev else (b[0], b[1]))
                e = ((b[0], b[1]) if rev else (b[2], b[3]))
                A = (a[0] + 2, a[1] + 2)
                B = (e[0] + 2, e[1] + 2)
                segs.append((A, B, b[5]))
                self.sew_seg(A[0], A[1], B[0], B[1], b[5])
                n = self.find(1, pen, e[0], e[1], s)
                if not n:
                    break
                s = n
                self.jump_next = False
            passes = self.strands[1]
            for p in range(passes):
                if p > 0:
                    for A, B, st in segs:
                        self.sew_seg(A[0], A[1], B[0], B[1], st)
                for A, B, st in reversed(segs):
                    self.sew_seg(B[0], B[1], A[0], A[1], st)

    def knot(self, x, y, bead):
        a, b = (0.4, 0.8) if bead else (0.2, 0.4)
        self.append(x, y)
        for _ in range(self.strands[2]):
            for dx, dy in ((a, -b), (-a, b), (0, 0), (b, 0), (-b, 0), (0, 0), (a, b), (-a, -b), (0, 0)):
                self.append(f32(x + f32(dx)), f32(y + f32(dy)))

    # driver ----------------------------------------------------------------
    def run(self):
        p = self.p
        n = max(p["step"], 1)
        m = max(self.W, self.H)
        cell = 2 * n + 4
        while n > 0 and (32767 // cell < m or (m + 2) * cell + 3 > 32767):
            n -= 1
            cell = 2 * n + 4
        full = float(cell)
        self.cell = full
        self.done = {}
        passes = self.strands[0]
        self.shape, self.count = load_shape(p, passes)
        self.cur = ((self.W + 1) // 2, (self.H + 1) // 2)
        X0, Y0 = (self.W + 2) / 2, (self.H + 2) / 2
        self.jump_next = True
        self.append(X0, Y0)
        self.jump_next = True
        self.last_run = 1
        r0 = self.recs[0]
        self.recs[0] = (r0[0], r0[1], 1, r0[3])
        for pen, bits, _ in p["pens"]:
            if not bits & 1:
                continue
            self.runs.append(pen)
            self.pen = pen
            self.links = {}
            while self.next_start():
                sx, sy = self.cur
                self.build_tree(sx, sy)
                self.sew_cell(sx, sy, 0)
        self.cell = full * 0.5
        self.bdone = [0] * (len(p["backs"]) + 1)
        if p.get("removeHidden"):
            self.hidden()
        for pen, bits, _ in p["pens"]:
            if bits & 2:
                self.runs.append(pen)
                self.back_pass(pen)
        for pen, bits, _ in p["pens"]:
            if bits & 4:
                self.runs.append(pen)
                for x, y, kp in p["knots"]:
                    if kp == pen:
                        self.jump_next = True
                        self.knot(x + 2, y + 2, False)
        if p.get("convertBeads"):
            for pen, bits, _ in p["pens"]:
                if bits & 8:
                    self.runs.append(pen)
                    for x, y, kp in p["beads"]:
                        if kp == pen:
                            self.jump_next = True
                            self.knot(x + 2, y + 2, True)
        self.cell = full
        self.last_run = self.recs[-1][2]
        self.jump_next = True
        self.append(X0, Y0)


def main():
    pat = json.load(open(sys.argv[1]))
    c = Conv(pat)
    sys.setrecursionlimit(100000)
    c.run()
    with open(sys.argv[2], "w") as out:
        for r in c.recs:
            out.write("%d %d %d %d\n" % r)
        out.write("runs " + " ".join(str(r) for r in c.runs) + "\n")


if __name__ == "__main__":
    main()
