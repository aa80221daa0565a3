// The dialog "Underlay picture" (see UI_Underlay.h).
#include "editor/UI_Underlay.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "dialogs/UI_SelShp.h"
#include "dialogs/b_ShapeLibrary.h"
#include "editor/UI_Editor.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_OpenFiles.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"
#include "render/b_Redraw.h"

namespace tme {

namespace {

QString UnlText(int16_t id, const std::string& a1 = {}) { return AnsiToQString(LangText(id, a1)); }

std::string UnlFileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a working copy is made from: the name itself where the program
// writes pictures of its kind, else the same name as a PNG: a picture of a
// kind that is only read (PCX) is kept in one the program writes (without
// loss), so that the pattern file, mirrors and turns keep it.
std::string UnlWritableName(const std::string& name) {
    return PictureKindWritable(name) ? name : FilePart(4, name) + ".png";
}

// Writes the picture as the working copy; false when it cannot be written.
bool UnlSave(const QImage& picture, const std::string& path) {
    try {
        PictureSaveAny(picture, path);
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

// Writes the picture as a new working copy made from name (UniqueFileName):
// in the kind of name where the program writes it, else, or where that kind
// cannot hold it (an icon has at most 256 pixels a side), as a PNG. The
// copy's path; empty when none could be written.
std::string UnlCopyWrite(const QImage& picture, const std::string& name) {
    for (const std::string& made : {UnlWritableName(name), FilePart(4, name) + ".png"}) {
        try {
            const std::string copy = UniqueFileName(made);
            if (UnlSave(picture, copy)) return copy;
        } catch (const RuntimeError&) {
        }
    }
    return {};
}

} // namespace

int16_t UnderlayFittedScale(int32_t pw, int32_t ph, int32_t sw, int32_t sh) {
    if (sw < 1 || sh < 1) return 1;
    const int32_t s = std::max(pw / sw, ph / sh);
    return static_cast<int16_t>(std::clamp<int32_t>(s, 1, 100));
}

QImage UnderlayHalved(const QImage& picture) {
    if (float(picture.width()) < 3000.0f && float(picture.height()) < 3000.0f) return picture;
    const int w = std::max(1, int(std::nearbyint(picture.width() * 0.5)));
    const int h = std::max(1, int(std::nearbyint(picture.height() * 0.5)));
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

UI_Underlay::UI_Underlay() : ModalForm(true) {
    setObjectName(QStringLiteral("UI_Underlay"));
    setWindowFlags(FixedDialogFlags());
    // The form in twips, as its controls: it grows with the screen's scale.
    setFixedSize(PixelsX(6510), PixelsY(4740));
    SetBackColor(this, kDesignBack);
    SetForeColor(this, kDesignText);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    SetTag(Image1, "-");
    MoveTw(Image1, 120, 120, 960, 960);
    struct LblRow {
        const char* Caption;
        int16_t Id;
        int L, T, W, H;
    } lbls[6] = {{"Zoom pattern", TextId(0x4605), 150, 285, 3480, 240},
                 {"...", 0, 150, 1425, 3480, 240},
                 {"100                50                1:10", 0, 150, 1935, 3480, 240},
                 {"150", 0, 3330, 2625, 465, 240},   // room for four digits
                 {"150", 0, 3330, 3405, 465, 240},
                 {"Move picture", TextId(0x4604), 3030, 60, 3300, 240}};
    for (int i = 0; i < 6; ++i) {
        Lbl[size_t(i)] = new QLabel(QString::fromLatin1(lbls[i].Caption), this);
        Lbl[size_t(i)]->setObjectName(QStringLiteral("Lbl%1").arg(i));
        Lbl[size_t(i)]->setAlignment(i == 3 || i == 4 ? Qt::AlignLeft : Qt::AlignHCenter);
        if (lbls[i].Id != 0) SetTagId(Lbl[size_t(i)], lbls[i].Id);
        MoveTw(Lbl[size_t(i)], lbls[i].L, lbls[i].T, lbls[i].W, lbls[i].H);
    }
    // Lbl 0 sits over the zoom buttons.
    MoveTw(Lbl[0], 1260, 285, 1260, 240);
    const char* typCaptions[4] = {"Set picture size in pixels per stitch", "Set picture width in stitches",
                                  "Set picture height in stitches", "Set both sizes in stitches"};
    const int16_t typIds[4] = {TextId(0x4608), TextId(0x4609), TextId(0x460A), TextId(0x460B)};
    const int typTops[4] = {1110, 2310, 3090, 3780};
    for (int i = 0; i < 4; ++i) {
        Typ[size_t(i)] = new QRadioButton(QString::fromLatin1(typCaptions[i]), this);
        Typ[size_t(i)]->setObjectName(QStringLiteral("Typ%1").arg(i));
        SetTagId(Typ[size_t(i)], typIds[i]);
        MoveTw(Typ[size_t(i)], 90, typTops[i], 3480, 255);
        connect(Typ[size_t(i)], &QRadioButton::clicked, this, [this] { TypClick(); });
    }
    Typ[0]->setChecked(true);
    const int sizTops[3] = {1650, 2580, 3360};
    const int sizWidths[3] = {3480, 3150, 3150};
    for (int i = 0; i < 3; ++i) {
        Siz[size_t(i)] = new QSlider(Qt::Horizontal, this);
        Siz[size_t(i)]->setObjectName(QStringLiteral("Siz%1").arg(i));
        MoveTw(Siz[size_t(i)], 150, sizTops[i], sizWidths[i], 300);
        Siz[size_t(i)]->setMinimum(1);
        connect(Siz[size_t(i)], &QSlider::valueChanged, this, [this, i] { SizChange(int16_t(i)); });
    }
    Siz[0]->setMaximum(109);
    Fin = new QCheckBox(QStringLiteral("Pixels"), this);
    Fin->setObjectName(QStringLiteral("Fin"));
    SetTagId(Fin, TextId(0x2C49));
    MoveTw(Fin, 3840, 2190, 1680, 255);
    // The buttons: zoom, the move grid, mirrors and turns, the picture
    // commands and "All right".
    for (int i = 0; i < 20; ++i) {
        Btn[size_t(i)] = new QPushButton(this);
        Btn[size_t(i)]->setObjectName(QStringLiteral("Btn%1").arg(i));
        connect(Btn[size_t(i)], &QPushButton::clicked, this, [this, i] { BtnClick(int16_t(i)); });
    }
    const char* arrows[9] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u25CF", "\u2192", "\u2199", "\u2193", "\u2198"};
    for (int k = 0; k < 9; ++k) {
        QPushButton* b = Btn[size_t(2 + k)];
        b->setText(QString::fromUtf8(arrows[k]));
        SetTag(b, "-");
        MoveTw(b, 3840 + 600 * (k % 3), 330 + 600 * (k / 3), 600, 600);
    }
    const char* turns[4] = {"\u21C4", "\u21C5", "\u21B6", "\u21B7"};
    for (int k = 0; k < 4; ++k) {
        QPushButton* b = Btn[size_t(15 + k)];
        b->setText(QString::fromUtf8(turns[k]));
        SetTag(b, "-");
        MoveTw(b, 5730, 330 + 450 * k, 600, 450);
    }
    Btn[12]->setText(QStringLiteral("-"));
    Btn[13]->setText(QStringLiteral("+"));
    for (int i : {12, 13}) {
        SetTag(Btn[size_t(i)], "-");
        QFont f = Btn[size_t(i)]->font();
        f.setBold(true);
        f.setPointSize(12);
        Btn[size_t(i)]->setFont(f);
    }
    MoveTw(Btn[12], 1260, 600, 600, 315);
    MoveTw(Btn[13], 1920, 600, 600, 315);
    struct CmdRow {
        int Index;
        const char* Caption;
        int16_t Id;
        int Top;
    } cmds[4] = {{1, "Select picture...", TextId(0x4602), 2580},
                 {14, "Clipboard", TextId(0x4606), 2970},
                 {19, "Texture...", TextId(0x1060), 3360},
                 {11, "Remove picture", TextId(0x4601), 3750}};
    for (const CmdRow& c : cmds) {
        Btn[size_t(c.Index)]->setText(QString::fromLatin1(c.Caption));
        SetTagId(Btn[size_t(c.Index)], c.Id);
        MoveTw(Btn[size_t(c.Index)], 3840, c.Top, 2490, 300);
    }
    Btn[0]->setText(QStringLiteral("All right"));
    SetTagId(Btn[0], TextId(0x3801));
    for (int i = 2; i <= 10; ++i)
        Btn[size_t(i)]->setToolTip(i == 6 ? UnlText(TextId(0x4607)) : QString());

    // Load.
    setWindowTitle(UnlText(TextId(0x4600)));
    FormSkinApply(this);
    IgnoreErrors([&] {
        const QImage skin = PictureLoadAny(SkinFolder() + "/img-unl.png");
        if (!skin.isNull()) Image1->setPixmap(QPixmap::fromImage(skin).scaled(64, 64, Qt::KeepAspectRatio));
    });
    Slot = DialogKind;
    UI_Editor* form = EditorOfSlot(Slot);
    Unl = form ? form->Unl : nullptr;
    WindowSlot* w = WindowIfUsed(Slot);
    auto obj = ObjectOfWindowIfAny(Slot);
    if (!w || !obj || !Unl) return;
    obj->UndoSave(20);
    obj->LeaveAnySelected(0);
    if (w->UnderlayFade == 10) {
        w->UnderlayFade = 0;
        Redraw();
    }
    eventsOff_ = true;
    Siz[1]->setMaximum(std::max<int>(1, obj->Width));
    Lbl[3]->setText(QString::number(obj->Width));
    Siz[2]->setMaximum(std::max<int>(1, obj->Height));
    Lbl[4]->setText(QString::number(obj->Height));
    if (!w->PicNames[0].empty()) {
        if (w->UnderlayMode >= 253) {
            PixelsPerStitch = 1;
            Siz[0]->setValue(100);
            ValueLabel(1);
            Siz[1]->setValue(w->UnderlaySize[0]);
            Lbl[3]->setText(QString::number(w->UnderlaySize[0]));
            Siz[2]->setValue(w->UnderlaySize[1]);
            Lbl[4]->setText(QString::number(w->UnderlaySize[1]));
            Typ[size_t(w->UnderlayMode - 252)]->setChecked(true);
        } else {
            PixelsPerStitch = w->UnderlayMode;
            if (PixelsPerStitch == 0)
                PixelsPerStitch = UnderlayFittedScale(Unl->PixelWidth(), Unl->PixelHeight(), obj->Width, obj->Height);
            if (PixelsPerStitch <= 100) {
                PixelsPerStitch = std::clamp<int16_t>(PixelsPerStitch, 1, 100);
                Siz[0]->setValue(101 - PixelsPerStitch);
            } else {
                Siz[0]->setValue(PixelsPerStitch);
            }
            ValueLabel(PixelsPerStitch);
            Typ[0]->setChecked(true);
        }
    }
    eventsOff_ = false;
    ControlsEnable(!w->PicNames[0].empty());
    const QMimeData* clip = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    Btn[14]->setEnabled(clip && clip->hasImage());
    const int32_t cw = ClientWidth(this, true), ch = ClientHeight(this, true);
    MoveTw(Btn[0], (cw - 1500) * 0.5, ch - 450, 1500, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_Underlay::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0], -1, -1); });
}

void UI_Underlay::WriteResults(int) {
    DialogKind = 0;
    // Closing by any way is "All right": the window counts as changed.
    if (WindowIfUsed(Slot)) WindowFlagsSet(Slot, 128, false);
}

void UI_Underlay::Redraw() {
    if (auto obj = ObjectOfWindowIfAny(Slot)) tme::Redraw(*obj, 0, 0);
}

void UI_Underlay::ValueLabel(int16_t pps) {
    const std::string v = pps > 100 ? "1:" + std::to_string(pps - 99) : std::to_string(pps);
    Lbl[1]->setText(UnlText(TextId(0x4603), v));
}

int16_t UI_Underlay::SelectedTyp() const {
    for (int16_t i = 0; i < 4; ++i)
        if (Typ[size_t(i)]->isChecked()) return i;
    return 0;
}

void UI_Underlay::ControlsEnable(bool enable) {
    WindowSlot* w = WindowIfUsed(Slot);
    const bool has = w && !w->PicNames[0].empty();
    const int16_t t = SelectedTyp();
    for (QRadioButton* r : Typ) r->setEnabled(enable && has);
    for (QWidget* c : {static_cast<QWidget*>(Siz[0]), static_cast<QWidget*>(Lbl[1]), static_cast<QWidget*>(Lbl[2]),
                       static_cast<QWidget*>(Fin)})
        c->setEnabled(enable && t == 0);
    Siz[1]->setEnabled(enable && (t == 1 || t == 3));
    Lbl[3]->setEnabled(enable && (t == 1 || t == 3));
    Siz[2]->setEnabled(enable && (t == 2 || t == 3));
    Lbl[4]->setEnabled(enable && (t == 2 || t == 3));
    Lbl[5]->setEnabled(enable);
    for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 18, 11}) Btn[size_t(i)]->setEnabled(enable);
}

void UI_Underlay::TypClick() {
    const int16_t t = SelectedTyp();
    Btn[6]->setToolTip(UnlText(t == 0 ? TextId(0x4607) : TextId(0x460C)));
    if (eventsOff_) return;
    WindowSlot* w = WindowIfUsed(Slot);
    auto obj = ObjectOfWindowIfAny(Slot);
    if (!w || !obj) return;
    if (t == 0) {
        w->UnderlayMode = static_cast<uint8_t>(PixelsPerStitch);
        w->UnderlayPos = {0, 0};
        w->UnderlaySize = {0, 0};
    } else {
        w->UnderlayMode = static_cast<uint8_t>(252 + t);
        w->UnderlayPos = {0, 0};
        w->UnderlaySize = {obj->Width, obj->Height};
        Siz[1]->setValue(w->UnderlaySize[0]);
        Siz[2]->setValue(w->UnderlaySize[1]);
    }
    ControlsEnable(true);
    Redraw();
}

void UI_Underlay::SizChange(int16_t index) {
    if (eventsOff_) return;
    WindowSlot* w = WindowIfUsed(Slot);
    if (!w) return;
    const int v = Siz[size_t(index)]->value();
    if (index == 0) {
        PixelsPerStitch = int16_t(v <= 100 ? 101 - v : v);
        ValueLabel(PixelsPerStitch);
        w->UnderlayMode = static_cast<uint8_t>(PixelsPerStitch);
    } else if (index == 1) {
        w->UnderlaySize[0] = int16_t(v);
        Lbl[3]->setText(QString::number(v));
    } else {
        w->UnderlaySize[1] = int16_t(v);
        Lbl[4]->setText(QString::number(v));
    }
    Redraw();
}

void UI_Underlay::BtnClick(int16_t index) {
    Failure.clear();
    WindowSlot* w = WindowIfUsed(Slot);
    auto obj = ObjectOfWindowIfAny(Slot);
    if (index == 0) {
        CloseWith(0);
        return;
    }
    if (!w || !obj) return;
    setCursor(Qt::WaitCursor);
    struct Pointer {
        QWidget* form;
        ~Pointer() { form->unsetCursor(); }
    } pointer{this};
    bool changed = true;
    if (index >= 2 && index <= 10) {
        static const int kDx[9] = {1, 0, -1, 1, 0, -1, 1, 0, -1};
        static const int kDy[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};
        const int dx = kDx[index - 2], dy = kDy[index - 2];
        const bool centre = index == 6;
        const int s = Typ[0]->isChecked() ? 1 : -1;
        const auto bounded = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
        if (!Fin->isChecked() || !Typ[0]->isChecked() || centre) {
            if (centre) w->UnderlayPos = {0, 0};
            else w->UnderlayPos = {bounded(w->UnderlayPos[0] + dx * s), bounded(w->UnderlayPos[1] + dy * s)};
        }
        if (Typ[0]->isChecked() && (Fin->isChecked() || centre)) {
            if (centre) w->UnderlaySize = {0, 0};
            else w->UnderlaySize = {bounded(w->UnderlaySize[0] + dx), bounded(w->UnderlaySize[1] + dy)};
        }
        Redraw();
    } else if (index == 12 || index == 13) {
        obj->MenuClick(index == 13 ? 498 : 499, std::string(), 0, 0.0f, 0.0f);
    } else if (index == 1) {
        BusyCounterAdd(true);
        int32_t factor = 4;
        const std::string folder = FileOpenDialogList(this, CfgFolderPI, false, FileFilter(2, false, 0), 1, factor,
                                                      std::string(), true, LangText(TextId(0x2190)));
        BusyCounterAdd(false);
        IgnoreErrors([&] { CursorToControl(Btn[1]); });
        if (FileCount < 1 || FileList[1].empty()) return;
        CfgFolderPI = folder;
        if (!PictureFileTake(FileList[1])) TellMe(-100, Failure);
    } else if (index == 14) {
        const QImage picture = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->image() : QImage();
        PictureTake(picture, "-.bmp");
    } else if (index == 19) {
        ShapeListFill(5);
        DialogTexts[0].clear();
        const int16_t chosen = ShapeChooserShow(15, std::string(), w->UnderlayTexture());
        DialogKind = Slot;
        IgnoreErrors([&] { CursorToControl(Btn[19]); });
        QCoreApplication::processEvents();
        if (chosen < 1 || chosen >= int16_t(ShapeList.size())) return;
        changed = TextureTake(ShapeList[size_t(chosen)].Name);
    } else if (index == 11) {
        Unl->ClearPicture();
        Unl->SetPixelSize(1, 1);
        w->UnderlayTexture().clear();
        w->PicNames[0].clear();
        w->UnderlayMode = 0;
        w->UnderlayPos = {0, 0};
        w->UnderlayFade = 0;
        IgnoreErrors([&] { CursorToControl(Btn[1]); });
        ControlsEnable(false);
        ValueLabel(1);
        Redraw();
    } else if (index >= 15 && index <= 18) {
        MirrorOrTurn(index);
    }
    if (changed) WindowFlagsSet(Slot, 128, false);
}

bool UI_Underlay::PictureFileTake(const std::string& path) {
    const QImage picture = PictureLoadChecked(path, kUnderlayMaxPixels);
    if (picture.isNull()) {
        // The loader's sentence: the picture's name and, for one too large,
        // its size and the limit.
        const std::string why = PictureRefusalText(path);
        PictureTake(QImage(), path);
        Failure = why;
        return false;
    }
    return PictureTake(picture, path);
}

bool UI_Underlay::PictureTake(const QImage& source, const std::string& sourceName) {
    WindowSlot* w = WindowIfUsed(Slot);
    auto obj = ObjectOfWindowIfAny(Slot);
    if (!w || !obj || !Unl) return false;
    const std::string named = Quoted(UnlFileName(sourceName), true);
    std::string failure;
    std::string copy;
    bool ok = !source.isNull() && int64_t(source.width()) * source.height() <= kUnderlayMaxPixels;
    if (!ok) failure = LangText(TextId(0x3854), named);
    QImage picture;
    if (ok) {
        picture = UnderlayHalved(source.convertToFormat(QImage::Format_RGB32));
        UnderlayRenamed = false;
        copy = UnlCopyWrite(picture, sourceName);
        ok = !copy.empty();
        if (!ok) failure = LangText(TextId(0x3848), named);
    }
    w->UnderlayTexture().clear();
    w->UnderlayMode = 0;
    w->UnderlayPos = {0, 0};
    w->UnderlaySize = {0, 0};
    if (!ok) {
        Failure = failure;
        w->PicNames[0].clear();
        PixelsPerStitch = 1;
        ValueLabel(1);
        ControlsEnable(false);
        Redraw();
        return false;
    }
    Unl->SetPixelSize(picture.width(), picture.height());
    Unl->SetPicture(picture);
    PixelsPerStitch = UnderlayFittedScale(picture.width(), picture.height(), obj->Width, obj->Height);
    w->UnderlayMode = static_cast<uint8_t>(PixelsPerStitch);
    w->PicNames[0] = copy;
    eventsOff_ = true;
    Siz[0]->setValue(101 - PixelsPerStitch);
    eventsOff_ = false;
    ValueLabel(PixelsPerStitch);
    TypClick();
    return true;
}

bool UI_Underlay::TextureTake(const std::string& name) {
    WindowSlot* w = WindowIfUsed(Slot);
    auto obj = ObjectOfWindowIfAny(Slot);
    if (!w || !obj || !Unl) return false;
    // A plain name inside the Papers folder only.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    const std::string source = ShapeLibraryFolder(5) + "/" + name + ".png";
    const QImage picture = PictureLoadChecked(source, kUnderlayMaxPixels);
    if (picture.isNull()) {
        Failure = LangText(TextId(0x3854), Quoted(name + ".png", true));
        return false;   // the previous picture and fields stay
    }
    std::string copy;
    try {
        copy = UniqueFileName(source);
        std::error_code ec;
        std::filesystem::copy_file(SysFsPath(source), SysFsPath(copy),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) RaiseError(ErrDeviceIO, "the paper cannot be copied");
    } catch (const RuntimeError&) {
        Failure = LangText(TextId(0x3848), Quoted(name + ".png", true));
        return false;
    }
    UnderlayRenamed = false;
    Unl->SetPixelSize(picture.width(), picture.height());
    Unl->SetPicture(picture.convertToFormat(QImage::Format_RGB32));
    PixelsPerStitch = UnderlayFittedScale(picture.width(), picture.height(), obj->Width, obj->Height);
    w->UnderlayTexture() = name;
    w->PicNames[0] = copy;
    w->UnderlayMode = 255;
    eventsOff_ = true;
    Siz[0]->setValue(101 - PixelsPerStitch);
    eventsOff_ = false;
    ValueLabel(PixelsPerStitch);
    Typ[3]->setChecked(true);
    TypClick();
    return true;
}

void UI_Underlay::MirrorOrTurn(int16_t index) {
    WindowSlot* w = WindowIfUsed(Slot);
    if (!w || !Unl || w->PicNames[0].empty()) return;
    const QImage before = Unl->HasPicture() ? Unl->Picture() : Unl->Image();
    QImage after;
    if (index == 15) after = PictureFlipHorizontal(before);
    if (index == 16) after = PictureFlipVertical(before);
    if (index == 17 || index == 18) {
        DrawSurface box;
        box.SetPixelSize(before.width(), before.height());
        box.SetPicture(before);
        PictureRotate90(box, index == 18);
        after = box.Image();
    }
    if (after.isNull()) {
        Failure = LangText(TextId(0x384B));
        return;
    }
    // The first change after the dialog opened goes to a fresh working copy
    // (a PNG for a kind that is only read, of an older pattern); later ones
    // to the same copy.
    const QImage colour = after.convertToFormat(QImage::Format_RGB32);
    std::string file;
    if (UnderlayRenamed && UnlSave(colour, w->PicNames[0])) file = w->PicNames[0];
    else file = UnlCopyWrite(colour, "_" + UnlFileName(w->PicNames[0]));
    if (file.empty()) {
        Failure = LangText(TextId(0x384B));   // the previous picture and fields stay
        return;
    }
    UnderlayRenamed = true;
    w->PicNames[0] = file;
    Unl->SetPixelSize(after.width(), after.height());
    Unl->SetPicture(after);
    TypClick();
    Redraw();
}

void UnderlayDialogShow(int16_t slot) {
    if (!WindowIfUsed(slot)) return;
    DialogKind = slot;
    UI_Underlay form;
    form.Run();
    DialogKind = 0;
}

} // namespace tme
