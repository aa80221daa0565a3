#include "pattern/b_CellParts.h"

#include "core/c_Shifts.h"

namespace tme {

int16_t CellQuarterMask(const CellRecord& cell) {
    int16_t m = 0;
    if (cell.PenTL > 0) m |= 1;
    if (cell.PenTR > 0) m |= 2;
    if (cell.PenBL > 0) m |= 4;
    if (cell.PenBR > 0) m |= 8;
    CellParts[0] = m;
    return m;
}

int16_t StitchCodeAdapt(int16_t code, int16_t options) {
    if (BitsSet(options, 1) && !BitsSet(options, 8) && code >= 8 && code <= 11)
        code = static_cast<int16_t>(code - 6);
    if (BitsSet(options, 4)) {
        if (code == 6) return 1;
        if (code == 7) return 17;
    }
    return code;
}

int16_t CellStitchParts(const CellRecord& cell, int16_t options) {
    CellParts.Fill(0);
    int16_t next = 1;
    const int16_t mask = CellQuarterMask(cell);
    auto part = [&next](int16_t code) { CellParts[next++] = code; };
    auto adapt = [options](int16_t code) { return StitchCodeAdapt(code, options); };
    auto quarterParts = [&](bool petites) {
        for (int q = 0; q < 4; ++q) {
            if (!(mask & (1 << q))) continue;
            const bool petite = petites && (cell.Marks & (1 << q));
            part(static_cast<int16_t>((petite ? 13 : 8) + q));
        }
    };

    int16_t main = -1;
    if (!BitsSet(options, 2) && (cell.Marks & 15) != 0) {
        main = 12;
        quarterParts(true);
        CellParts[-1] = next;
        return main;
    }

    const int16_t a = cell.PenTL, b = cell.PenTR, c = cell.PenBL, d = cell.PenBR;
    const bool shapes = !BitsSet(options, 8);
    if (a == b && b == c && c == d) {
        if (a > 0) {
            main = 1;
        } else {
            main = 0;
            next = 0;
        }
    } else if (shapes && a == b && b == c && c != d) {
        if (a <= 0) {
            main = adapt(11);
        } else {
            main = 2;
            if (d > 0) part(adapt(11));
        }
    } else if (shapes && a == b && b == d && c != d) {
        if (b <= 0) {
            main = adapt(10);
        } else {
            main = 3;
            if (c > 0) part(adapt(10));
        }
    } else if (shapes && a == c && c == d && a != b) {
        if (c <= 0) {
            main = adapt(9);
        } else {
            main = 4;
            if (b > 0) part(adapt(9));
        }
    } else if (shapes && b == c && c == d && a != b) {
        if (d <= 0) {
            main = adapt(8);
        } else {
            main = 5;
            if (a > 0) part(adapt(8));
        }
    } else if (shapes && a == d && a > 0) {
        main = adapt(6);
        if (main == 6) {
            if (b > 0) part(9);
            if (c > 0) part(10);
        }
    } else if (shapes && b == c && b > 0) {
        main = adapt(7);
        if (main == 7) {
            if (a > 0) part(8);
            if (d > 0) part(11);
        }
    } else if (!shapes) {
        main = 12;
        quarterParts(false);
    } else {
        switch (mask) {
        case 3: main = 8; part(9); break;
        case 5: main = 8; part(10); break;
        case 6: main = adapt(9); part(adapt(10)); break;
        case 7: main = 8; part(9); part(10); break;
        case 9: main = adapt(8); part(adapt(11)); break;
        case 10: main = 9; part(11); break;
        case 11: main = 9; part(8); part(11); break;
        case 12: main = 10; part(11); break;
        case 13: main = 10; part(8); part(11); break;
        case 14: main = 11; part(9); part(10); break;
        case 15: main = 8; part(9); part(10); part(11); break;
        default: main = 0; break;  // a single quarter always matches a rule above
        }
    }
    CellParts[-1] = next;
    return main;
}

} // namespace tme
