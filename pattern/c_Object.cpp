// The pattern object: creation and end, and the small information getters.
#include "pattern/c_Object.h"

#include <cmath>


#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "mainwindow/b_MainState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

namespace tme {

// ---------------------------------------------------------------------------
// The live selection grid

void CellMaskGrid::Redim(int32_t width, int32_t height) {
    if (width < 1 || height < 1) {
        Clear();
        return;
    }
    cells_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    width_ = width;
    height_ = height;
}

void CellMaskGrid::Set(int32_t x, int32_t y, uint8_t v) {
    if (x < 1 || y < 1 || x > width_ || y > height_) RaiseError(ErrSubscript, "cell outside the selection grid");
    cells_[static_cast<size_t>(y - 1) * static_cast<size_t>(width_) + static_cast<size_t>(x - 1)] = v;
}

// ---------------------------------------------------------------------------
// Creation and end

c_Object::c_Object() = default;

c_Object::c_Object(const ObjectCreateInfo& info) { InitFromInfo(info); }

void c_Object::InitFromInfo(const ObjectCreateInfo& info) {
    OwnerWindow = info.OwnerWindow;
    ObjectId = info.ObjectId;
    if (!info.Empty) {
        // A snapshot of the live pattern, normalised, cleaned and sorted.
        ClassGetData(info.Area);
        ColorNormalize();
        ClassContentCleanup(-1);
        ColorSort();
        PensRosSymbolsSet(Pens, PenCount);
    }
    ViewOutline = -1;
    UndoInitChunks();
}

// The undo store deletes the object's spill and snapshot files as it ends.
c_Object::~c_Object() = default;

// ---------------------------------------------------------------------------
// Small getters

Color c_Object::ClassGetFabCol() const { return Pens.empty() ? Color() : Pens[0].Colors[1]; }

bool c_Object::ClassGetInfo(int16_t item, std::string& text) const {
    switch (item) {
    case 1: text = Title; return true;
    case 2: text = Author; return true;
    case 3: text = Copyright; return true;
    case 4: text = Company; return true;
    case 5: text = Website; return true;
    default: return false;
    }
}

std::string c_Object::ClassGetTitle(uint8_t flags) const {
    ObjectWindowRecord win;
    const bool hasWindow = WindowRecordRead(win);
    const std::string number = hasWindow ? std::to_string(win.WinNumber) : std::string("0");
    std::string title = Title;
    if (title.empty()) {
        if (hasWindow && !win.FilePath.empty()) title = FilePart(5, win.FilePath);
        if (title.empty()) title = LangText(0x4001, number);
    } else if (title == "$CPY$") {
        title = LangText(0x4002, number);
    }
    if (flags & 2) title = StrReplace("&", "&&", title);
    if (flags & 1) {
        int16_t id = TextId(0x4000);
        if (ClassIsTyp(0)) id = TextId(0x400E);
        else if (ClassIsTyp(3)) id = TextId(0x4051);
        else if (ClassIsTyp(4)) id = TextId(0x4057);
        else if (ClassIsTyp(5)) id = TextId(0x4058);
        title = LangText(id, title);
    }
    if (flags & 4) title = StrReplace("&", "&&", title);
    return title;
}

void c_Object::ClassSetTitle(const std::string& title) { Title = title; }

void c_Object::ClassResetToolbar() { ObjectTool = 0; }

int16_t c_Object::ClassGetFrameCorner(int16_t index) const {
    if (index < 0 || index > 1) RaiseError(ErrSubscript, "frame corner index");
    return CInt(FrameCorner[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------------------
// Names

std::string ObjectNameTidy(const std::string& name) {
    std::string n = StrReplace("{C}", "", name);
    n = StrReplace("{P}", "", n);
    if (n == "{S}" || n == "{O}") n = "Unnamed";
    if (n == "Batch") n = "Pattern";
    return n;
}

std::string ContentSafeBaseName(const std::string& name) {
    std::string base = name;
    const size_t cut = base.find_last_of("/\\");
    if (cut != std::string::npos) base = base.substr(cut + 1);
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
    while (!base.empty() && base.front() == ' ') base.erase(base.begin());
    if (base.empty() || base == "." || base == "..") return {};
    for (unsigned char c : base)
        if (c < 32 || c == 127 || c == ':') return {};
    if (base.size() > 200) return {};
    return base;
}

} // namespace tme
