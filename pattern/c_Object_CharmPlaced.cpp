// The pattern object: placed charms. The settings of a charm object after it
// was made (its text and the switches of its text element; outline, mask,
// layer, zoom, pan and gradient of its picture element; its style), the
// read-out of a pattern's placements with the grouped list of the printed
// key, and the settings of the charm being handled in place.
#include "pattern/c_Object.h"
#include "platform/Numeric.h"

#include "core/UI_Input.h"
#include "core/b_Text.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PictureZoom.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// The object-table record of a slot, or an empty one for a slot the table
// does not hold.
ObjectTableRecord CharmRecordOf(const c_Object& o, int16_t slot) {
    ObjectTableRecord r;
    o.SlotRecordRead(slot, r);
    return r;
}

// Compares the stored texts and not the slot numbers, so two slots with equal records count as one
// kind. Two slots that both read as an empty record are equal too.
bool CharmSameKind(const ObjectTableRecord& a, const ObjectTableRecord& b) {
    return a.Name == b.Name && a.Texts == b.Texts;
}

// HasValue marks an answer. The codes that reformat the edited charm's number test it first,
// because an empty CharmValue comes back when no charm is being edited.
c_Object::CharmValue CharmNumberValue(int32_t number) {
    c_Object::CharmValue v;
    v.HasValue = true;
    v.Number = number;
    return v;
}

c_Object::CharmValue CharmTextValue(std::string text) {
    c_Object::CharmValue v;
    v.HasValue = true;
    v.IsText = true;
    v.Text = std::move(text);
    return v;
}

// The bits of a field named by mask take value (ORed in after the named bits
// were cleared; bits of value outside the mask are not masked).
uint8_t CharmBitsSet(uint8_t field, uint8_t mask, uint8_t value) {
    // The value must already stand at the position of the mask: field 63, mask 56 and value 16
    // give 7 | 16 = 23. The cast is needed because the operators work on int.
    return static_cast<uint8_t>((field & ~mask) | value);
}

} // namespace

// The cached pictures live only in the object table's own record of the
// object: an object that the table does not hold has none to drop.
void c_Object::CharmPictureDrop(int k) const {
    if (ObjectId < 1 || !ObjectTable.Allocated() || ObjectId > ObjectTableCount) return;
    ObjectSlot& slot = ObjectTable[ObjectId];
    // The slot may hold a different object than this one, whose pictures must stay.
    if (slot.Obj.get() != this) return;
    // ClassEditCharm passes k = 0 for a new file, 1 for a new mask or outline, and 2 for the upper
    // bits of Flags or the gradient.
    slot.Pics[static_cast<size_t>(k)] = QImage();
}

void c_Object::ClassGetCharmText(int16_t code, std::string& text) const {
    if (code == 1) text = CharmText;
    else if (code == 2) text = CharmName;
    else text.clear();
}

// Gives the column of CharmList whose kind matches the placement, or 0 when the list has none yet.
// Case -4 of ClassGetCharmValues relies on that 0 to know that it must add a column.
void c_Object::ClassFindObjectEntry(int32_t placement, int16_t& column) const {
    column = 0;
    // Placements count from 1. The vector's size is tested as well as the count, since the two are
    // separate fields.
    if (placement < 1 || placement > CharmPlaceCount || static_cast<size_t>(placement) >= CharmPlacements.size())
        RaiseError(ErrSubscript, "placement number");
    const ObjectTableRecord r = CharmRecordOf(*this, CharmPlacements[static_cast<size_t>(placement)].Slot);
    // Entry 0 of the list is a filler, so a column number can never be mistaken for "not found".
    for (size_t j = 1; j < CharmList.size(); ++j)
        if (CharmSameKind(CharmRecordOf(*this, CharmList[j][0]), r)) {
            column = static_cast<int16_t>(j);
            return;
        }
}

// Negative codes read the placements and the grouped list; -4 builds that list, so it has to run
// before -5 and -6 and again after placements change. Positive codes read settings, either of this
// object or, through edited, of the charm in slot EditObject.
c_Object::CharmValue c_Object::ClassGetCharmValues(int16_t code, int16_t index, bool onlyTexted) {
    // A column holds the slot of the first placement of its kind at [0] and the number of
    // placements at [1].
    auto column = [&]() -> const std::array<int16_t, 2>& {
        if (index < 1 || static_cast<size_t>(index) >= CharmList.size()) RaiseError(ErrSubscript, "charm list column");
        return CharmList[static_cast<size_t>(index)];
    };
    // The charm being handled in place answers the codes marked so.
    auto edited = [&](int16_t asked) -> CharmValue {
        c_Object* e = ObjectAtSlot(EditObject);
        if (!e) return {};
        if (asked < 0) return CharmNumberValue(e->ClassGetCharmFlags(static_cast<int16_t>(-asked)));
        // The recursion goes one level deep: the codes asked for here answer from the object's own
        // fields. The index is handed on because code 11 needs it to choose the gradient colour.
        return e->ClassGetCharmValues(asked, index, onlyTexted);
    };
    switch (code) {
    case -6: {
        const std::array<int16_t, 2>& c = column();
        const ObjectTableRecord r = CharmRecordOf(*this, c[0]);
        const std::string& t2 = r.Texts[0];
        const std::string& t3 = r.Texts[1];
        const std::string& t4 = r.Texts[2];
        std::string text;
        // With Texts "A", "B", "C", name "N" and a count of 3, the result is "C - ", the display
        // name of "B", a line break, "A - N", a line break and "3x". The first line is dropped
        // when both of its texts are empty.
        if (!t4.empty() || !t3.empty()) {
            text = t4;
            if (!t4.empty() && !t3.empty()) text += " - ";
            text += ObjectDisplayName(t3) + "\r\n";
        }
        if (!t2.empty()) text += t2 + " - ";
        text += r.Name + "\r\n";
        text += std::to_string(c[1]) + "x";
        return CharmTextValue(std::move(text));
    }
    case -5: return CharmNumberValue(column()[0]);
    case -4: {
        // Starts again from the filler alone, so repeated calls do not add to old counts.
        CharmList.assign(1, std::array<int16_t, 2>{});
        for (int32_t p = 1; p <= CharmPlaceCount && static_cast<size_t>(p) < CharmPlacements.size(); ++p) {
            const int16_t slot = CharmPlacements[static_cast<size_t>(p)].Slot;
            if (onlyTexted && CharmRecordOf(*this, slot).Texts[2].empty()) continue;
            int16_t j = 0;
            // Searches the list while it is being built. Slots 4, 7, 4 with two different records
            // give columns {4, 2} and {7, 1} and the answer 2; if the records were equal, the one
            // column {4, 3} and the answer 1.
            ClassFindObjectEntry(p, j);
            if (j != 0) {
                ++CharmList[static_cast<size_t>(j)][1];
            } else {
                // Keeps the last column number at 32767, the most that the int16_t column can
                // hold.
                if (CharmList.size() > 32767) RaiseError(ErrOverflow, "too many kinds of charm");
                CharmList.push_back({slot, 1});
            }
        }
        return CharmNumberValue(static_cast<int32_t>(CharmList.size() - 1));
    }
    case -3: return CharmNumberValue(CharmPlaceCount);
    case -2:
        if (index < 1 || index > CharmPlaceCount || static_cast<size_t>(index) >= CharmPlacements.size())
            RaiseError(ErrSubscript, "placement number");
        return CharmNumberValue(CharmPlacements[static_cast<size_t>(index)].Slot);
    case -1: return CharmNumberValue(SelObject);
    case 0: return CharmNumberValue(EditObject);
    case 1: return CharmNumberValue(CharmMask);
    case 2: {
        CharmValue v = edited(1);
        // A mask number of 7 becomes "007", the same padding the parser uses for the mask's file
        // name.
        if (v.HasValue) v = CharmTextValue(PadNumber(v.Number, 3, '0'));
        return v;
    }
    // Flags are answered as -1 or 0. Bit 1 comes from the +ZP record, bit 2 from +MS (code 5) and
    // bit 4 from +TX (code 9).
    case 3: return CharmNumberValue((CharmFlags & 1) ? -1 : 0);
    case 4: return edited(3);
    case 5: return CharmNumberValue((CharmFlags & 2) ? -1 : 0);
    case 6: return edited(5);
    case 7: return CharmTextValue(CharmFile);
    case 8: return edited(7);
    case 9: return CharmNumberValue((CharmFlags & 4) ? -1 : 0);
    case 10: return edited(9);
    case 11:
        if (index < 0 || index > 3) RaiseError(ErrSubscript, "gradient colour");
        return CharmNumberValue(CharmGradient[static_cast<size_t>(index)]);
    case 12: return edited(11);
    case 13: {
        CharmValue v = edited(-6);
        // Integer division moves the number down three bits: 48 becomes 6.
        if (v.HasValue) v.Number /= 8;
        return v;
    }
    case 14: return edited(-8);
    case 15: return edited(-9);
    case 16: return CharmNumberValue(CharmStyle);
    case 17: {
        CharmValue v = edited(16);
        if (v.HasValue) v = CharmTextValue(PadNumber(v.Number, 2, '0'));
        return v;
    }
    default: return {};
    }
}

void c_Object::ClassEditCharm(int16_t code, const std::string& text, uint8_t value, int16_t number, float a, float b,
                              int32_t colour) {
    // An index below 1 means that the charm has no such element. The pointer is then null, and the
    // cases below skip the element but still store what belongs to the object itself.
    const int16_t textIndex = ClassIsChaEditable(1, 0, 0);
    const int16_t pictureIndex = ClassIsChaEditable(4, 0, 0);
    CharmElement* textElement = textIndex >= 1 ? &CharmElements.at(static_cast<size_t>(textIndex)) : nullptr;
    CharmElement* picture = pictureIndex >= 1 ? &CharmElements.at(static_cast<size_t>(pictureIndex)) : nullptr;
    // The part of the picture shown (z) and the pan offsets keep to 0..1 - z.
    auto keepCentre = [&](float zoom) {
        // The old centre must be worked out before PicZoom[0] is overwritten. From zoom 0.5 and
        // pan 0.25 the centre is 0.5, so zoom 0.25 gives pan 0.375. Near a border the clamp wins
        // and the centre shifts.
        const float z = PicZoom[0];
        const float cx = z / 2.0f + PicZoom[1];
        const float cy = z / 2.0f + PicZoom[2];
        PicZoom[0] = zoom;
        PicZoom[1] = ClampValue(cx - zoom / 2.0f, 0.0f, 1.0f - zoom);
        PicZoom[2] = ClampValue(cy - zoom / 2.0f, 0.0f, 1.0f - zoom);
    };
    switch (code) {
    case 0:
        CharmText = text;
        if (!textElement) break;
        textElement->Style = static_cast<uint8_t>(textElement->Style | 2);
        // A value of 0 leaves bit 2 of the flags as it was; it does not clear it. Otherwise the
        // text element and each element of kind 50 get the bit together.
        if (value != 0) {
            textElement->Flags = static_cast<uint8_t>(textElement->Flags | 2);
            for (int32_t i = 1; i <= CharmElementCount && static_cast<size_t>(i) < CharmElements.size(); ++i) {
                CharmElement& e = CharmElements[static_cast<size_t>(i)];
                if (e.Kind == 50) e.Flags = static_cast<uint8_t>(e.Flags | 2);
            }
        }
        break;
    case 1: {
        const bool option = !textElement || (textElement->Style & 4) == 0;
        const std::string reply = InputText(7, 0, CharmText, option);
        // A blank reply keeps the old text; any other is stored untrimmed.
        if (!TrimBlanks(reply).empty()) CharmText = reply;
        break;
    }
    case 2:
        if (textElement) textElement->Style = static_cast<uint8_t>(textElement->Style ^ 2);
        break;
    case 3: CharmText = text; break;
    case 4:
        if (textElement) textElement->Style = value;
        break;
    case 5:
        // Bits 8 to 32 hold the outline style times 8, as the parser writes it, so style 6 arrives
        // here as 48.
        if (picture) picture->Style = CharmBitsSet(picture->Style, 56, value);
        CharmMask = number;
        CharmPictureDrop(1);
        break;
    case 6:
        if (picture) {
            // The three bits of value are split over two fields: 5 sets 64 in Style and 16 in
            // PicBits2.
            picture->Style = CharmBitsSet(picture->Style, 192, static_cast<uint8_t>((value & 3) << 6));
            picture->PicBits2 = CharmBitsSet(picture->PicBits2, 16, (value & 4) ? 16 : 0);
        }
        break;
    case 7: {
        // An empty text, or a file without points, leaves just this filler point and so removes
        // the outline.
        std::vector<OutlinePoint> points{OutlinePoint{}};
        if (!text.empty()) {
            // The file's points (single precision, fractions of the picture
            // element) become the outline as they are; a file that cannot be
            // read changes nothing.
            std::vector<ShapeFilePoint> read;
            PointsFileRead(text, read);
            if (read.size() > 32767) RaiseError(ErrOverflow, "outline too long: " + text);
            std::vector<OutlinePoint> whole;
            whole.reserve(read.size());
            for (const ShapeFilePoint& p : read) whole.push_back(OutlinePoint{p.X, p.Y});
            if (!whole.empty()) points = std::move(whole);
        }
        CharmOutline = std::move(points);
        CharmPictureDrop(1);
        break;
    }
    case 8:
        // Replaces the upper four bits only; the lower four carry the grid bit and the SHW code.
        if (picture) picture->Flags = CharmBitsSet(picture->Flags, 240, value);
        CharmPictureDrop(2);
        break;
    case 9: keepCentre(ClassGetZoomPic(*this, number == 0 ? int16_t(0) : int16_t(1))); break;
    case 10: {
        const float z = PicZoom[0];
        // Here a and b are fractions of the free room: with zoom 0.25, a = 0.5 gives pan 0.375. At
        // zoom 1 there is no room and the pan is 0.
        PicZoom[1] = ClampValue((1.0f - z) * a, 0.0f, 1.0f - z);
        PicZoom[2] = ClampValue((1.0f - z) * b, 0.0f, 1.0f - z);
        break;
    }
    // Levels are passed as -1 to -20, which keeps them apart from the 0 and 1 of code 9.
    case 11:
        // Levels 0..19 of the fixed table; another number has no zoom.
        if (number >= 0 && number <= 19) keepCentre(ClassGetZoomPic(*this, static_cast<int16_t>(-1 - number)));
        break;
    case 12:
        CharmFile = text;
        CharmPictureDrop(0);
        break;
    case 13:
        if (picture) picture->PicBits = CharmBitsSet(picture->PicBits, 7, value);
        break;
    case 14:
    case 15:
    case 16:
    case 17:
        // Codes 14 to 17 map to gradient colours 0 to 3.
        CharmGradient[static_cast<size_t>(code - 14)] = colour;
        CharmPictureDrop(2);
        break;
    case 18:
        // The gradient kind times 8, as in the parser: kind 2 is passed as 16.
        if (picture) picture->PicBits = CharmBitsSet(picture->PicBits, 56, value);
        CharmPictureDrop(2);
        break;
    case 19:
        // The shadow times 64, so 3 is passed as 192.
        if (picture) picture->PicBits = CharmBitsSet(picture->PicBits, 192, value);
        break;
    case 20:
        if (picture) picture->PicBits2 = CharmBitsSet(picture->PicBits2, 3, value);
        break;
    case 21:
        if (picture) picture->PicBits2 = CharmBitsSet(picture->PicBits2, 12, value);
        break;
    case 22: CharmStyle = value; break;
    default: break;
    }
}

} // namespace tme
