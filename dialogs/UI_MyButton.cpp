// The button designer.
#include "dialogs/UI_MyButton.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/b_Colors.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_GridCommands.h"
#include "render/b_ViewContext.h"

namespace tme {

namespace {

constexpr int16_t kTxtTitleMyBtn = TextId(0x5400);
constexpr int16_t kTxtNameMyBtn = TextId(0x5430);
constexpr int16_t kTxtRoundMyBtn = TextId(0x5420), kTxtSquare = TextId(0x5421);
constexpr int16_t kToolButtonMyBtn = 11;

std::string FMyBtn(double v) { return FormatDecimal(v, 2, false); }
std::string HexMyBtn(Color c) { return PadNumber(static_cast<int32_t>(c.value & 0xFFFFFF), -6, 48); }
std::string LowerMyBtn(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}
std::string TrimMyBtn(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A raised part: the shadow pair (light colour on the negative side) under
// the body; a hollow exchanges the two shadow colours.
void PartMyBtn(std::string& out, int16_t shape, float size, float shadow, bool hollow) {
    const std::string a = hollow ? "3" : "2", b = hollow ? "2" : "3";
    const std::string r = FMyBtn(size / 2);
    if (shape == 0) {
        if (shadow != 0) {
            out += "FC,0," + FMyBtn(-shadow / 2) + "," + r + ",*," + a + "\r\n";
            out += "FC,0," + FMyBtn(shadow / 2) + "," + r + ",*," + b + "\r\n";
        }
        out += "FC,0,0," + r + ",*,1\r\n";
    } else {
        if (shadow != 0) {
            out += "FR," + FMyBtn(-shadow / 2) + "," + FMyBtn(-shadow / 2) + "," + r + ",*," + a + "\r\n";
            out += "FR," + FMyBtn(shadow / 2) + "," + FMyBtn(shadow / 2) + "," + r + ",*," + b + "\r\n";
        }
        out += "FR,0,0," + r + ",*,1\r\n";
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Plain logic

std::array<Color, 3> ButtonColours(Color c) {
    const Color white(0xFFFFFF), black(0);
    const auto blend = [](Color a, Color b) { return ColorBlend(a, b, 4, -1); };
    ColorSplit(c);
    const int16_t luma = ColorComponent(3, ColorR, ColorG, ColorB);
    Color c1 = c, c3 = blend(c, black);
    if (luma < 128) {
        c3 = blend(c, white);
        std::swap(c1, c3);   // body the lightened colour, dark the colour itself
    }
    return {c1, blend(c1, white), c3};
}

std::string ButtonShapeText(const ButtonValues& v) {
    const std::array<Color, 3> c = ButtonColours(Color(static_cast<uint32_t>(v.Colour)));
    std::string out = "CO," + HexMyBtn(c[0]) + "," + HexMyBtn(c[1]) + "," + HexMyBtn(c[2]) + "\r\n";
    out += std::string("UN,") + (v.Inches ? "IN" : "MM") + "\r\n";
    out += "HT\r\n";
    PartMyBtn(out, v.Shape, v.Outer, v.OuterShadow, false);
    const auto hollow = [&] {
        if (v.Hollow != 0) PartMyBtn(out, v.Shape, v.Hollow, v.HollowShadow, true);
    };
    const auto emboss = [&] {
        if (v.Emboss != 0) PartMyBtn(out, v.Shape, v.Emboss, v.EmbossShadow, false);
    };
    if (v.Emboss < v.Hollow) {
        hollow();
        emboss();
    } else {
        emboss();
        hollow();
    }
    if (v.Holes != 0) {
        const std::string d = FMyBtn(v.HoleSpacing / 2), nd = FMyBtn(-v.HoleSpacing / 2), r = FMyBtn(v.HoleSize / 2);
        out += "FC," + nd + ",0," + r + ",*,0\r\n";
        out += "FC," + d + ",0," + r + ",*,0\r\n";
        if (v.Holes == 2) {
            out += "FC,0," + nd + "," + r + ",*,0\r\n";
            out += "FC,0," + d + "," + r + ",*,0\r\n";
        }
    }
    return out;
}

std::string ButtonObjectName(const ButtonValues& v) {
    const std::string unit = v.Inches ? "in" : "mm";
    return LangText(kTxtNameMyBtn, LowerMyBtn(TrimMyBtn(v.ShapeName)), FMyBtn(v.Outer) + " " + unit) + ", #" +
           LowerMyBtn(PadNumber(static_cast<int32_t>(v.Colour & 0xFFFFFF), -6, 48));
}

float ButtonBoxValue(const std::string& text) {
    const double v = LeadingValue(text);
    if (!std::isfinite(v)) return 0.0f;
    // Values beyond a single-precision number are limited to it.
    return static_cast<float>(std::clamp(v, -1.0e30, 1.0e30));
}

std::string ButtonBoxChecked(int index, const std::string& text, float maxSize, float outer, float hollow,
                             float holeSize) {
    const float v = ButtonBoxValue(text);
    switch (index) {
    case 0: return " " + FMyBtn(std::min(v, maxSize));
    case 2: return " " + FMyBtn(std::min(v, outer));
    case 5: {
        const float limit = hollow != 0 ? std::min(outer, hollow) : outer;
        return " " + FMyBtn(std::min(v, limit - holeSize));
    }
    case 6:
    case 7: return text;
    default: return " " + FMyBtn(v);
    }
}

Color ButtonSwatchColour(int column, int row) {
    return ColorFromHsl(0.2f * static_cast<float>(column), 1.0f, 0.9f - 0.1f * static_cast<float>(row));
}

// ---------------------------------------------------------------------------
// The form

UI_MyButton::UI_MyButton() : ModalForm(true) {
    setWindowTitle(QStringLiteral("Button"));
    setWindowFlags(FixedDialogFlags());
    SetBackColor(this, kDesignBack);
    struct Row {
        int kind;       // 0 list, 1 box, 2 heading
        int index;      // list or box index, heading label id
        int16_t label;
    };
    // Down the left side: outer shape, hollow, emboss, holes.
    const Row rows[] = {{2, 0, TextId(0x5410)}, {0, 0, TextId(0x5401)}, {1, 0, TextId(0x5402)}, {1, 1, TextId(0x5403)}, {2, 0, TextId(0x5412)},
                        {1, 2, TextId(0x5402)}, {1, 3, TextId(0x5403)}, {2, 0, TextId(0x5411)}, {1, 6, TextId(0x5402)}, {1, 7, TextId(0x5403)},
                        {2, 0, TextId(0x5413)}, {0, 1, TextId(0x5404)}, {1, 4, TextId(0x5402)}, {1, 5, TextId(0x5405)}, {2, 0, TextId(0x5406)}};
    float y = 150.0f;
    int labels = 0;
    for (const Row& r : rows) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Lbl%1").arg(labels));
        SetForeColor(l, kDesignText);
        SetTagId(l, r.label);
        Lbl[static_cast<size_t>(labels++)] = l;
        if (r.kind == 2) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
            MoveTw(l, 150, y, 2700, 255);
            y += 300.0f;
            continue;
        }
        MoveTw(l, 240, y + 30, 1200, 255);
        if (r.kind == 0) {
            auto* c = new QComboBox(this);
            c->setObjectName(QStringLiteral("Lst%1").arg(r.index));
            MoveTw(c, 1470, y, 1200, 315);
            connect(c, &QComboBox::activated, this, [this] { ButtonBuild(); });
            Lst[static_cast<size_t>(r.index)] = c;
        } else {
            auto* t = new QLineEdit(this);
            t->setObjectName(QStringLiteral("Txt%1").arg(r.index));
            MoveTw(t, 1470, y, 1200, 315);
            t->installEventFilter(this);
            Txt[static_cast<size_t>(r.index)] = t;
        }
        y += 360.0f;
    }
    for (const char* item : {" 0", " 2", " 4"}) Lst[1]->addItem(QString::fromLatin1(item));
    HSL = new PictureBox(this);
    HSL->setObjectName(QStringLiteral("HSL"));
    SetTag(HSL, "-");
    HSL->Move(150, y, 3900, 1350);
    connect(HSL, &PictureBox::MouseDown, this, [this](int16_t, int16_t, float x, float yy) { HslMouseDown(x, yy); });
    Clr = new ShapeFrame(HSL);
    Clr->SetWidthTw(150);
    Clr->SetHeightTw(150);
    Clr->SetBorderColor(Color(0xFFFFFF));
    Clr->SetBorderWidth(2);
    SetTag(Clr, "-");
    Clr->setVisible(true);
    y += 1440.0f;
    Zpo = new QCheckBox(this);
    Zpo->setObjectName(QStringLiteral("Zpo"));
    SetForeColor(Zpo, kDesignText);
    MoveTw(Zpo, 150, y, 3900, 300);
    connect(Zpo, &QCheckBox::clicked, this, [this] { ZpoClick(); });
    Prv = new PictureBox(this);
    Prv->setObjectName(QStringLiteral("Prv"));
    SetTag(Prv, "-");
    Prv->Move(4200, 180, 3210, 3210);
    Dsp = new PictureBox(this);
    Dsp->setObjectName(QStringLiteral("Dsp"));
    Dsp->setVisible(false);
    Dsp->Move(0, 0, 330, 270);
    const char* captions[2] = {"Cancel", "All right"};
    const int16_t tags[2] = {TextId(0x200E), TextId(0x3801)};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        SetTagId(b, tags[i]);
        connect(b, &QPushButton::clicked, this, [this, i] { CloseWith(i); });
        Btn[static_cast<size_t>(i)] = b;
    }

    // Load: 2.
    setWindowTitle(AnsiToQString(LangText(kTxtTitleMyBtn)));
    FormSkinApply(this);
    // 3 .. 9.
    ControlEventsOff = true;
    Lst[0]->addItem(AnsiToQString(" " + LangText(kTxtRoundMyBtn)));
    Lst[0]->addItem(AnsiToQString(" " + LangText(kTxtSquare)));
    Lst[0]->setCurrentIndex(0);
    Lst[1]->setCurrentIndex(0);
    const bool mm = CfgDspUnits == 0 || CfgDspUnits == 2;
    MaxSize = mm ? 40.0f : 1.575f;
    if (ButtonSettings(0) != -1.0f) {
        static const char* const kMm[8] = {" 10", " 0.3", " 7", " 0.2", " 1", " 3", " 0", " 0"};
        static const char* const kIn[8] = {" 0.39", " 0.01", " 0.275", " 0.01", " 0.039", " 0.12", " 0", " 0"};
        for (size_t i = 0; i < 8; ++i) Txt[i]->setText(QString::fromLatin1(mm ? kMm[i] : kIn[i]));
        Lst[1]->setCurrentIndex(1);
        ButtonSettings(-1) = mm ? -1.0f : 0.0f;
    }
    if (ButtonSettings(0) != 0.0f) {
        const float unit = mm ? -1.0f : 0.0f;
        if (ButtonSettings(-1) != unit) {
            ButtonSettings(-1) = unit;
            const float k = mm ? 25.4f : 1.0f / 25.4f;
            for (int i : {2, 3, 4, 5, 7, 8, 10, 11}) ButtonSettings(i) *= k;
        }
        Lst[0]->setCurrentIndex(std::clamp(static_cast<int>(ButtonSettings(1)), 0, 1));
        static const int kIndex[8] = {2, 3, 4, 5, 7, 8, 10, 11};
        for (size_t i = 0; i < 8; ++i) Txt[i]->setText(AnsiToQString(" " + FMyBtn(ButtonSettings(kIndex[i]))));
        Lst[1]->setCurrentIndex(std::clamp(static_cast<int>(ButtonSettings(6)), 0, 2));
    }
    // 7. The swatch field, column after column.
    HSL->SetScaleMode(vbTwips);
    for (int c = 0; c < 26; ++c)
        for (int r = 0; r < 9; ++r)
            HSL->Box(c * 150.0f, r * 150.0f, c * 150.0f + 149.0f, r * 150.0f + 149.0f, ButtonSwatchColour(c, r), true);
    HSL->PictureFromImage();
    // 8.
    std::string zp = LangText(TextId(0x106E));
    zp.erase(std::remove(zp.begin(), zp.end(), '&'), zp.end());
    Zpo->setText(AnsiToQString(LangText(TextId(0x106D)) + " = " + LowerMyBtn(zp)));
    Zpo->setChecked(ButtonZPosition == 0);
    ControlEventsOff = false;
    // 10.
    if (ButtonSettings(12) == 0.0f) {
        ButtonSettings(9) = 0.5f;
        ButtonSettings(12) = 204.0f;
    }
    // 11 .. 13.
    ButtonBuild();
    const int32_t cw = std::max(4500, static_cast<int32_t>(Prv->Left() + Prv->Width() + 300.0f));
    const int32_t ch = std::max(static_cast<int32_t>(y + 750.0f), static_cast<int32_t>(Prv->Top() + Prv->Height() + 600.0f));
    setFixedSize(PixelsX(cw), PixelsY(ch));
    MoveTw(Btn[0], cw / 2 - 1350, ch - 450, 1200, 300);
    MoveTw(Btn[1], cw / 2 + 150, ch - 450, 1200, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

ButtonValues UI_MyButton::Values() const {
    ButtonValues v;
    v.Shape = static_cast<int16_t>(std::max(0, Lst[0]->currentIndex()));
    v.ShapeName = QStringToAnsi(Lst[0]->currentText());
    const auto val = [&](size_t i) { return ButtonBoxValue(QStringToAnsi(Txt[i]->text())); };
    v.Outer = val(0);
    v.OuterShadow = val(1);
    v.Hollow = val(2);
    v.HollowShadow = val(3);
    v.HoleSize = val(4);
    v.HoleSpacing = val(5);
    v.Emboss = val(6);
    v.EmbossShadow = val(7);
    v.Holes = static_cast<int16_t>(std::max(0, Lst[1]->currentIndex()));
    v.Colour = static_cast<int32_t>(ButtonSettings(12));
    v.Inches = !(CfgDspUnits == 0 || CfgDspUnits == 2);
    return v;
}

void UI_MyButton::ButtonBuild() {
    if (ControlEventsOff) return;
    // 1.
    const float p = ButtonSettings(9);
    const float whole = std::floor(p);
    Clr->SetLeftTw(whole * 150.0f);
    Clr->SetTopTw((p - whole) * 1500.0f);
    // 2 .. 9.
    const ButtonValues v = Values();
    ObjectName = ButtonObjectName(v);
    ShapeText = ButtonShapeText(v);
    // 10. The object, made from the description, becomes the window's
    // button being placed and is drawn into the preview.
    const int16_t slot = CurrentWindow;
    if (slot < 1 || slot > 64 || !WindowIfUsed(slot)) return;
    const std::shared_ptr<c_Object> own = ObjectOfWindowIfAny(slot);
    try {
        RenderScope scope;
        Render.Active = -1;
        Render.BackColor = SkinColors[1];
        Render.CellSize[0] = 240.0f;
        Prv->ClearPicture();
        PatternReset(true);
        PendingCharmText = ShapeText;
        int16_t& placing = InsertObjectTables[kToolButtonMyBtn - 9][static_cast<size_t>(slot)];
        if (placing != 0) {
            ObjectFree(placing, true);
            placing = 0;
        }
        const int16_t made = ObjectCreate(-1, ObjectName, -1, 0, 0, 0, 0, 0, 0);
        placing = made;
        ObjectSlot& rec = ObjectTable[made];
        rec.Obj->ClassSetData(0, 0);
        rec.SizeW = PatWidth;
        rec.SizeH = PatHeight;
        rec.FloatKind = 1;
        rec.Layer = static_cast<uint8_t>(ButtonZPosition);
        rec.Texts[1] = "$USR$";
        DrawGrid(*rec.Obj, Prv, nullptr, nullptr, nullptr, Dsp, nullptr, 1);
        Prv->setVisible(true);
    } catch (const RuntimeError& e) {
        PendingCharmText.clear();
        qWarning("Button: %s", e.what());
    }
    if (own) IgnoreErrors([&] { own->ClassSetData(0, 0); });
    Prv->Refresh();
}

void UI_MyButton::TxtEnter(int index) {
    if (ControlEventsOff) return;
    const auto val = [&](size_t i) { return ButtonBoxValue(QStringToAnsi(Txt[i]->text())); };
    const std::string next = ButtonBoxChecked(index, QStringToAnsi(Txt[static_cast<size_t>(index)]->text()), MaxSize,
                                              val(0), val(2), val(4));
    Txt[static_cast<size_t>(index)]->setText(AnsiToQString(next));
    ButtonBuild();
}

void UI_MyButton::HslMouseDown(float x, float y) {
    if (x < 0 || y < 0 || x >= 3900.0f || y >= 1350.0f) return;
    const int c = static_cast<int>(std::floor(x / 150.0f)), r = static_cast<int>(std::floor(y / 150.0f));
    ButtonSettings(9) = static_cast<float>(c) + 0.1f * static_cast<float>(r);
    ButtonSettings(12) = static_cast<float>(HSL->Point(x, y).value & 0xFFFFFF);
    ButtonBuild();
}

void UI_MyButton::ZpoClick() {
    ButtonZPosition = Zpo->isChecked() ? 0 : 2;
    const int16_t placing = CurrentWindow >= 1 && CurrentWindow <= 64
                                ? InsertObjectTables[kToolButtonMyBtn - 9][static_cast<size_t>(CurrentWindow)]
                                : int16_t(0);
    if (placing != 0) IgnoreErrors([&] { ObjectTable[placing].Layer = static_cast<uint8_t>(ButtonZPosition); });
}

void UI_MyButton::WriteResults(int choice) {
    if (choice != kAccept) {
        DialogKind = 0;
        return;
    }
    ButtonSettings(0) = -1.0f;
    ButtonSettings(1) = static_cast<float>(Lst[0]->currentIndex());
    const auto val = [&](size_t i) { return ButtonBoxValue(QStringToAnsi(Txt[i]->text())); };
    ButtonSettings(2) = val(0);
    ButtonSettings(3) = val(1);
    ButtonSettings(4) = val(2);
    ButtonSettings(5) = val(3);
    ButtonSettings(6) = static_cast<float>(Lst[1]->currentIndex());
    ButtonSettings(7) = val(4);
    ButtonSettings(8) = val(5);
    ButtonSettings(10) = val(6);
    ButtonSettings(11) = val(7);
    DialogKind = -1;
}

void UI_MyButton::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

bool UI_MyButton::eventFilter(QObject* watched, QEvent* event) {
    for (size_t i = 0; i < Txt.size(); ++i) {
        if (watched != Txt[i]) continue;
        if (event->type() == QEvent::FocusIn) {
            QLineEdit* t = Txt[i];
            QMetaObject::invokeMethod(t, [t] { t->setSelection(1, std::max(0, int(t->text().size()) - 1)); },
                                      Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut) {
            TxtEnter(static_cast<int>(i));
        } else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                TxtEnter(static_cast<int>(i));
                return true;
            }
        }
    }
    return ModalForm::eventFilter(watched, event);
}

bool ButtonDesignerRun() {
    WindowSlot* w = WindowIfUsed(CurrentWindow);
    if (!w) return false;
    DialogKind = 0;
    {
        UI_MyButton form;
        form.Run();
    }
    if (DialogKind != 0) {
        w->Tool = kToolButtonMyBtn;
        return true;
    }
    if (w->Tool == kToolButtonMyBtn) w->Tool = 0;
    return false;
}

} // namespace tme
