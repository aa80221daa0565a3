// The preparation of the pattern view's context menus: the items' visible,
// enabled and checked states and a few captions for what is selected, set
// just before the menu is shown.
#include <cmath>
#include <string>

#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/b_MenuItems.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "render/b_Zoom.h"
#include "render/c_Sparkle.h"

namespace tme {

namespace {

// Marks one item of a group like a radio button: the item whose index equals value is checked and
// the others from first to last are unchecked. A value outside the range leaves the whole group
// unchecked. With 0 to 3 and value 2, item 2 gets the mark and 0, 1 and 3 lose it.
void PopCheckIndex(const char* menu, int16_t first, int16_t last, int32_t value) {
    for (int16_t i = first; i <= last; ++i) MenuChecked(menu, i, i == value);
}

// The object of an object-table slot, null for a slot without one.
c_Object* PopObjectAt(int16_t slot) {
    // Slots count from 1, so 0 is refused like a number past the end. The pointer is borrowed from
    // the slot and is meant for use while a menu is prepared, not for keeping.
    if (slot < 1 || slot > ObjectTableCount || !ObjectTable.Allocated()) return nullptr;
    return ObjectTable[slot].Obj.get();
}

// The Z-order flags of the placement the floating object stands for.
int16_t PopZOrder(const c_Object& doc) {
    // Without a valid placement the flags are 0, which turns off each stacking item that tests
    // them.
    if (doc.NearObject < 1 || doc.NearObject > doc.CharmPlaceCount) return 0;
    return ObjectGroupPosition(doc.NearObject, doc.CharmPlacements, doc.CharmPlaceCount);
}

// Items 4 to 10 appear only in the full interface and for an object that answers yes to type 2.
void PopPathEdit(const c_Object& doc, bool wc) {
    const bool path = CfgTinyGUI == 0 && doc.ClassIsTyp(2) != 0;
    for (int16_t i = 4; i <= 10; ++i) MenuVisible("m_EmbEditOp", i, path);
    MenuChecked("m_EmbEditOp", 4, doc.EmbRunFlag != 0);
    MenuVisible("m_EmbEditOp", 98, wc);
    MenuVisible("m_EmbEditOp", 99, wc);
}

// Two objects are asked here: doc decides items 3 and 24, the object in slot SelObject decides the
// rest of the conditional ones. Without that object the items that need it are disabled, so no
// state from an earlier selection remains.
void PopSelection(const c_Object& doc, bool wc) {
    const c_Object* area = PopObjectAt(doc.SelObject);
    const bool cs = doc.ClassIsTyp(-1) == 0;
    MenuEnabled("m_SelOp", 0, true);
    MenuEnabled("m_SelOp", 1, true);
    MenuEnabled("m_SelOp", 3, cs);
    MenuEnabled("m_SelOp", 19, area && area->ClassSingleCol() != 0);
    MenuEnabled("m_SelOp", 21, area && area->ClassIsObjMakable() != 0);
    MenuEnabled("m_SelOp", 22, area && area->ClassIsSpeSavable() != 0 && cs);
    MenuEnabled("m_SelOp", 23, area && area->ClassIsMotSavable() != 0);
    MenuEnabled("m_SelOp", 24, cs);
    MenuVisible("m_SelOp", 98, wc);
    MenuVisible("m_SelOp", 99, wc);
}

void PopObject(const c_Object& doc, bool wc) {
    const c_Object* obj = PopObjectAt(doc.EditObject);
    const int16_t zf = PopZOrder(doc);
    MenuEnabled("m_ObjectOp", 0, true);
    MenuEnabled("m_ObjectOp", 1, true);
    MenuEnabled("m_ObjectOp", 14, obj && obj->ClassSingleCol() != 0);
    MenuEnabled("m_ObjectOp", 15, (CfgBehavior & 0x800) != 0 && zf > 0);
    // Bit i of zf enables stack item i: zf = 5 enables items 0 and 2 and disables 1 and 3.
    for (int16_t i = 0; i <= 3; ++i) MenuEnabled("m_ObjectOpStack", i, (zf & (1 << i)) != 0);
    for (int16_t i : {21, 22, 23}) MenuEnabled("m_ObjectOp", i, true);
    MenuVisible("m_ObjectOp", 98, wc);
    MenuVisible("m_ObjectOp", 99, wc);
}

// ClassIsChaEditable answers a different question for each first argument, and the answer is used
// as a yes or no, as a bit mask or as the index of the item to check. An empty slot returns early
// and leaves the menu as it was last set.
void PopCharm(const c_Object& doc, bool wc) {
    const c_Object* charm = PopObjectAt(doc.EditObject);
    if (!charm) return;
    const int16_t zf = PopZOrder(doc);
    for (int16_t i : {0, 1, 23}) MenuEnabled("m_CharmOp", i, true);
    const bool t = charm->ClassIsChaEditable(1, 0, 0) > 0;
    MenuEnabled("m_CharmOp", 31, t);
    MenuEnabled("m_CharmOp", 32, t && charm->ClassIsChaEditable(3, 0, 0) == 0);
    MenuChecked("m_CharmOp", 32, t && charm->ClassIsChaEditable(2, 0, 0) != 0);
    // This answer serves twice: nonzero enables the five items below, and its single bits are
    // tested in allowed.
    const int16_t p4 = charm->ClassIsChaEditable(4, 0, 0);
    for (int16_t i : {33, 34, 35, 40, 41}) MenuEnabled("m_CharmOp", i, p4 != 0);
    // An item is allowed when the document's value for its code shares a bit with p4. With p4 = 6,
    // a value of 4 enables the item and a value of 1 disables it.
    auto allowed = [&](int16_t code) {
        return (p4 & static_cast<int16_t>(const_cast<c_Object&>(doc).ClassGetCharmValues(code, 0, false).Number)) != 0;
    };
    MenuEnabled("m_CharmOp", 37, allowed(4));
    MenuEnabled("m_CharmOp", 38, allowed(6));
    MenuEnabled("m_CharmOp", 39, allowed(10));
    const int16_t p5 = charm->ClassIsChaEditable(5, 0, 0);
    PopCheckIndex("m_CharmOpOl", 0, 6, p5);
    // The two extra items apply only to the choices above 4, so to 5 and 6 of the group just
    // checked.
    MenuEnabled("m_CharmOpOl", 11, p5 > 4);
    MenuEnabled("m_CharmOpOl", 12, p5 > 4);
    const int16_t p4b = charm->ClassIsChaEditable(4, 0, 0);
    if (p4b != 0) {
        MenuChecked("m_CharmOpOl", 11, (charm->ClassGetCharmFlags(9) & 4) != 0);
        MenuChecked("m_CharmOpOl", 12, (charm->ClassGetCharmFlags(9) & 8) != 0);
    }
    PopCheckIndex("m_CharmOpTr", 0, 6, charm->ClassIsChaEditable(6, 0, 0));
    PopCheckIndex("m_CharmOpCo", 0, 8, charm->ClassIsChaEditable(8, 0, 0));
    // The layer belongs to the table slot and not to the charm object, so it is read from the
    // table by number.
    const int16_t layer = ObjectTable.Allocated() && doc.EditObject >= 1 && doc.EditObject <= ObjectTableCount
                              ? ObjectTable[doc.EditObject].Layer
                              : int16_t(0);
    PopCheckIndex("m_CharmOpZo", 0, 2, layer);
    // Bits 0 to 3 of zf map to items 10 to 13, so bit 2 governs item 12. The behaviour setting
    // must be on as well.
    for (int16_t i = 0; i <= 3; ++i)
        MenuEnabled("m_CharmOpZo", static_cast<int16_t>(10 + i), (zf & (1 << i)) != 0 && (CfgBehavior & 0x800) != 0);
    // The zoom is tested for being finite first, because converting NaN or infinity to an integer
    // is undefined. It then goes to the nearest whole number, 2.7 to 3; a result of 0 checks item
    // 0 and disables item 51.
    const float zoom = ClassGetZoomPic(*charm, 2);
    const int32_t z = std::isfinite(zoom) ? static_cast<int32_t>(std::nearbyint(zoom)) : 0;
    PopCheckIndex("m_CharmOpZf", 0, 19, z);
    MenuEnabled("m_CharmOpZf", 51, z > 0);
    PopCheckIndex("m_CharmOpCt", 0, 7, charm->ClassIsChaEditable(9, 0, 0));
    PopCheckIndex("m_CharmOpSh", 0, 3, charm->ClassIsChaEditable(10, 0, 0));
    MenuEnabled("m_CharmOpEd", 1, p4b != 0);
    MenuEnabled("m_CharmOpEd", 2, p4b != 0);
    // With p4b at 0 both items have just been disabled and their marks are left alone.
    if (p4b != 0) {
        MenuChecked("m_CharmOpEd", 1, (charm->ClassGetCharmFlags(8) & 1) != 0);
        MenuChecked("m_CharmOpEd", 2, (charm->ClassGetCharmFlags(8) & 2) != 0);
    }
    std::string site;
    charm->ClassGetCharmText(2, site);
    MenuEnabled("m_CharmOp", 89, !site.empty());
    MenuVisible("m_CharmOp", 98, wc);
    MenuVisible("m_CharmOp", 99, wc);
}

// The flags come from the object that InsertObjectTables[2] names for this window, not from doc. A
// window number out of range or an empty slot leaves the marks unchanged.
void PopLibraryCharm(const c_Object& doc) {
    const int16_t window = doc.OwnerWindow;
    if (window < 0 || window > kWindowSlotMax) return;
    const c_Object* lc = PopObjectAt(InsertObjectTables[2][static_cast<size_t>(window)]);
    if (!lc) return;
    const uint8_t f = lc->ClassGetCharmFlags(8);
    MenuChecked("m_LibChaOp", 0, (f & 1) != 0);
    MenuChecked("m_LibChaOp", 1, (f & 2) != 0);
}

void PopRegion(const c_Object& doc) {
    const int32_t r = doc.SelRegion;
    // Records count from 1, and the number must fit both the record count and the vector's real
    // size before it is used as an index.
    if (r < 1 || r > doc.LineRecordCount || static_cast<size_t>(r) >= doc.LineRecords.size()) return;
    const BSRecord& rec = doc.LineRecords[static_cast<size_t>(r)];
    const int kind = rec.Style;
    // The low byte of Pen packs small fields, and the record's kind decides which are read: bits 0
    // to 2 for kind 4, bits 2 to 3 and 4 to 5 for kinds 50 and 51. For b = 44, 44 / 4 = 11 and 11
    // & 3 = 3, while 44 / 16 = 2, so shape item 3 and outline item 2 are checked.
    const int b = rec.Pen & 0xFF;
    const bool dw = kind == 50 || kind == 51;
    if (dw) MenuCaption("m_CutoutOp", 0, LangText(0x15AE));
    else MenuCaption("m_CutoutOp", 0, LangText(0x15B1, kind <= 3 ? "1" : "2"));
    MenuVisible("m_CutoutOp", 1, kind == 4);
    if (kind == 4) PopCheckIndex("m_CutoutOpLgd", 0, 4, b & 7);
    MenuVisible("m_CutoutOp", 2, dw);
    MenuCaption("m_CutoutOpShp", 2, LangText(0x15BF, "1"));
    MenuCaption("m_CutoutOpShp", 3, LangText(0x15BF, "2"));
    if (dw) PopCheckIndex("m_CutoutOpShp", 0, 3, (b / 4) & 3);
    MenuVisible("m_CutoutOp", 3, dw);
    if (dw) PopCheckIndex("m_CutoutOpOut", 0, 3, (b / 16) & 3);
}

} // namespace

// The states are set before the menu opens, with items 98 and 99 shown where the menu has them.
// The order of kLists must match the cases in PopupIni, since kind selects from both.
void c_Object::ContextMenuShow(int16_t kind) {
    static const char* const kLists[6] = {"m_EmbEditOp", "m_SelOp",   "m_ObjectOp",
                                          "m_CharmOp",   "m_LibChaOp", "m_CutoutOp"};
    PopupIni(kind, -1);
    if (kind >= 0 && kind <= 5) ToolPopupShow(kLists[kind]);
}

void c_Object::PopupIni(int16_t kind, int16_t withClose) {
    const bool wc = withClose != 0;
    switch (kind) {
    case 0: PopPathEdit(*this, wc); break;
    case 1: PopSelection(*this, wc); break;
    case 2: PopObject(*this, wc); break;
    case 3: PopCharm(*this, wc); break;
    case 4: PopLibraryCharm(*this); break;
    case 5: PopRegion(*this); break;
    default: break;
    }
    // This runs for each kind, even an unknown one. The shared pointer keeps the sparkle alive
    // during the call.
    if (std::shared_ptr<c_Sparkle> sparkle = WindowSparkle(OwnerWindow)) sparkle->ClassPause(0);
}

} // namespace tme
