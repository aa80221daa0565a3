#pragma once
// The one file form of a pen, as the pattern content stores it and palette
// files and undo records repeat it: 53 bytes of numbers and 21 texts with
// 16-bit lengths. Reader and Writer are any byte source or sink with U8,
// I16, I32 and S2 (the content reader and writer, a numbered file).
#include "pattern/b_PatternDefinition.h"

namespace tme {

template <class Reader>
PalEnt PenFormRead(Reader& r) {
    PalEnt p;
    for (int k = 1; k <= 4; ++k) p.Kind[k] = r.U8();
    for (int k = 1; k <= 4; ++k) p.MakerCode[k] = r.S2();
    for (int k = 1; k <= 4; ++k) p.MakerAlt[k] = r.S2();
    for (int k = 1; k <= 4; ++k) p.MakerByte[k] = r.U8();
    p.MakerFlagA = r.U8();
    p.MakerFlagB = r.U8();
    for (int k = 1; k <= 4; ++k) p.MakerName[k] = r.S2();
    for (int k = 1; k <= 4; ++k) p.FlossNo[k] = r.S2();
    for (int k = 1; k <= 4; ++k) p.FlossName[k] = r.S2();
    for (int k = -1; k <= 4; ++k) p.Colors[k] = Color::FromLong(r.I32());
    for (int k = 1; k <= 4; ++k) p.Strands[k] = r.U8();
    p.Wish = r.U8();
    for (int k = 1; k <= 7; ++k) p.KindStrands[k] = r.U8();
    p.Symbol = r.I16();
    p.LHCut = r.U8();
    p.BSStyle = r.U8();
    p.SymbolFont = r.S2();
    p.LHSpare = r.U8();
    p.BSExtra = r.U8();
    p.UsedBy = r.U8();
    return p;
}

template <class Writer>
void PenFormWrite(Writer& w, const PalEnt& p) {
    for (int k = 1; k <= 4; ++k) w.U8(p.Kind[k]);
    for (int k = 1; k <= 4; ++k) w.S2(p.MakerCode[k]);
    for (int k = 1; k <= 4; ++k) w.S2(p.MakerAlt[k]);
    for (int k = 1; k <= 4; ++k) w.U8(p.MakerByte[k]);
    w.U8(p.MakerFlagA);
    w.U8(p.MakerFlagB);
    for (int k = 1; k <= 4; ++k) w.S2(p.MakerName[k]);
    for (int k = 1; k <= 4; ++k) w.S2(p.FlossNo[k]);
    for (int k = 1; k <= 4; ++k) w.S2(p.FlossName[k]);
    for (int k = -1; k <= 4; ++k) w.I32(p.Colors[k].ToLong());
    for (int k = 1; k <= 4; ++k) w.U8(p.Strands[k]);
    w.U8(p.Wish);
    for (int k = 1; k <= 7; ++k) w.U8(p.KindStrands[k]);
    w.I16(p.Symbol);
    w.U8(p.LHCut);
    w.U8(p.BSStyle);
    w.S2(p.SymbolFont);
    w.U8(p.LHSpare);
    w.U8(p.BSExtra);
    w.U8(p.UsedBy);
}

} // namespace tme
