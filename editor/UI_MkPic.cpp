// The dialog "Picture" (see UI_MkPic.h).
#include "editor/UI_MkPic.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "editor/b_PictureExport.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "render/b_PatternPicture.h"

namespace tme {

namespace {

// The dialog lets the user pick one of three kinds of picture, with a size, format or animation
// steps, and the code below it writes the file once it has closed. PictureExportCommand runs the
// form and goes on to PictureExportCreate only when Choice is -1. PictureExportCreate then reads
// the form's controls directly, so the form must still exist at that point. The positions of the
// four lists live in MkPicChoices, which the constructor loads and FmtChange updates at once, so
// they stay changed even after "Cancel". The folder is kept in CfgFolderPT in the same way.
QString MkPicText(int16_t id, const std::string& a1 = {}) { return AnsiToQString(LangText(id, a1)); }

// Falls back to FolderAppData when no folder is set. A folder that isn't empty always ends in '/',
// so that callers can append the file name directly.
std::string MkPicFolder() {
    std::string f = CfgFolderPT.empty() ? FolderAppData : CfgFolderPT;
    if (!f.empty() && f.back() != '/') f += '/';
    return f;
}

// The file name without folder and extension.
std::string MkPicStem(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last dot counts: "/pics/rose.v2.gif" gives "rose.v2".
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

} // namespace

UI_MkPic::UI_MkPic() : ModalForm(true) {
    setObjectName(QStringLiteral("UI_MkPic"));
    setWindowFlags(FixedDialogFlags());
    // The form in twips, as its controls: it grows with the screen's scale.
    setFixedSize(PixelsX(4800), PixelsY(3990));
    SetBackColor(this, kDesignBack);
    SetForeColor(this, kDesignText);
    const char* typCaptions[3] = {"&Static picture (view)", "&Animated picture (view)", "&Static picture (whole)"};
    const int16_t typIds[3] = {TextId(0x5210), TextId(0x5211), TextId(0x5212)};
    const int typTops[3] = {150, 570, 1410};
    for (int i = 0; i < 3; ++i) {
        Typ[size_t(i)] = new QRadioButton(QString::fromLatin1(typCaptions[i]), this);
        Typ[size_t(i)]->setObjectName(QStringLiteral("Typ%1").arg(i));
        SetTagId(Typ[size_t(i)], typIds[i]);
        MoveTw(Typ[size_t(i)], 150, typTops[i], 3000, 255);
        connect(Typ[size_t(i)], &QRadioButton::clicked, this, [this, i] { TypClick(int16_t(i)); });
    }
    // The index order is not the screen order: Fmt[3] sits at 930, between Fmt[1] and Fmt[2].
    const int fmtTops[4] = {90, 510, 1350, 930};
    for (int k = 0; k < 4; ++k) {
        Fmt[size_t(k)] = new QComboBox(this);
        Fmt[size_t(k)]->setObjectName(QStringLiteral("Fmt%1").arg(k));
        MoveTw(Fmt[size_t(k)], 2760, fmtTops[k], 1890, 315);
    }
    // The order matters: the position is the format number given to MkPicExtension, and FileChosen
    // and BrowseClick convert it to a filter index by one more or less.
    Fmt[0]->addItems({QStringLiteral(" BMP"), QStringLiteral(" GIF"), QStringLiteral(" JPG")});
    // The sizes right-aligned on four digits.
    for (const char* s : {" 100", " 150", " 200", " 250", " 500", " 640", " 800", "1000", "2000"})
        Fmt[2]->addItem(QString::fromLatin1(s[0] == ' ' ? " " : "") + MkPicText(TextId(0x2C86), s));
    Opt = new QCheckBox(QStringLiteral("Fading"), this);
    Opt->setObjectName(QStringLiteral("Opt"));
    SetTagId(Opt, TextId(0x5220));
    MoveTw(Opt, 300, 990, 2400, 255);
    for (int i = 0; i < 2; ++i) {
        Lbl[size_t(i)] = new QLabel(QStringLiteral("warning"), this);
        Lbl[size_t(i)]->setObjectName(QStringLiteral("Lbl%1").arg(i));
        Lbl[size_t(i)]->setWordWrap(true);
    }
    SetTagId(Lbl[0], TextId(0x5202));
    SetTagId(Lbl[1], TextId(0x5203));
    MoveTw(Lbl[0], 150, 2760, 2400, 240);
    MoveTw(Lbl[1], 150, 1770, 4500, 600);
    Txt = new QLineEdit(this);
    Txt->setObjectName(QStringLiteral("Txt"));
    Txt->setReadOnly(true);
    MoveTw(Txt, 150, 3030, 4095, 285);
    Txt->installEventFilter(this);
    Btn[0] = new QPushButton(QStringLiteral("Cancel"), this);
    Btn[1] = new QPushButton(QStringLiteral("Create"), this);
    Btn[2] = new QPushButton(QStringLiteral("..."), this);
    SetTagId(Btn[0], TextId(0x360E));
    SetTagId(Btn[1], TextId(0x5201));
    SetTag(Btn[2], "-");
    for (int i = 0; i < 3; ++i) Btn[size_t(i)]->setObjectName(QStringLiteral("Btn%1").arg(i));
    MoveTw(Btn[2], 4350, 3030, 300, 300);
    connect(Btn[0], &QPushButton::clicked, this, [this] { CloseWith(0); });
    connect(Btn[1], &QPushButton::clicked, this, [this] { CloseWith(-1); });
    connect(Btn[2], &QPushButton::clicked, this, [this] { BrowseClick(); });

    // Load.
    setWindowTitle(MkPicText(TextId(0x5200)));
    FormSkinApply(this);
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    // Without a pattern object the title is empty, so the name becomes "Pattern" and Embroidery
    // stays false.
    BaseName = MkPicBaseName(obj ? obj->ClassGetTitle(0) : std::string());
    if (BaseName.empty()) BaseName = "Pattern";
    Embroidery = obj && obj->ClassIsTyp(1) != 0;
    // A stored position can lie outside the list, so it is limited to the entries 0 to 2.
    Fmt[0]->setCurrentIndex(std::clamp<int>(MkPicChoices[0], 0, 2));
    // Both variants have two entries, but PictureExportCreate reads them differently: as the bare
    // position for embroidery, otherwise as 10 or 20.
    if (Embroidery) {
        Fmt[1]->addItems({QStringLiteral(" 1 => 2"), QStringLiteral(" 1 => 1+2")});
    } else {
        Fmt[1]->addItems({QStringLiteral(" ") + MkPicText(TextId(0x2C87), "10"), QStringLiteral(" ") + MkPicText(TextId(0x2C87), "20")});
    }
    for (int i = 0; i < 4; ++i) Fmt[3]->addItem(QStringLiteral(" ") + MkPicText(int16_t(TextId(0x4049) + i)));
    Fmt[3]->setCurrentIndex(std::clamp<int>(MkPicChoices[3], 0, 3));
    // The entries must be added before this: on an empty list the upper limit would be -1, below
    // the lower one.
    Fmt[1]->setCurrentIndex(std::clamp<int>(MkPicChoices[1], 0, Fmt[1]->count() - 1));
    Fmt[2]->setCurrentIndex(std::clamp<int>(MkPicChoices[2], 0, 8));
    // The choices count from here (setting the positions above is no change).
    for (int k = 0; k < 4; ++k)
        connect(Fmt[size_t(k)], &QComboBox::currentIndexChanged, this, [this, k] { FmtChange(int16_t(k)); });
    // The note as high as its lines, in the middle of its band.
    Lbl[1]->resize(PixelsX(4500), Lbl[1]->heightForWidth(PixelsX(4500)));
    // The band is 1020 twips high from 1770. A note of 40 pixels at 15 twips each is 600 high,
    // leaving 420, so its top is at 1770 + 210 = 1980.
    Lbl[1]->move(PixelsX(150), PixelsY(1770 + (1020 - Lbl[1]->height() * TwipsPerPixelY) / 2));
    const int16_t sparkles = CfgSparkles;
    // The animation is offered for embroidery, or when bit 4 of CfgSparkles is set and the
    // object's ClassHasBD(0) is not zero.
    Typ[1]->setEnabled(Embroidery || ((sparkles & 4) != 0 && obj && obj->ClassHasBD(0) != 0));
    Typ[0]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to set the enabled states
    // and show the first path.
    TypClick(0);
    const int32_t w = ClientWidth(this, true), h = ClientHeight(this, true);
    // The two buttons lie around the middle with a gap of 300 twips: at a width of 4800 they span
    // 1050 to 2250 and 2550 to 3750.
    MoveTw(Btn[0], w / 2 - 1350, h - 450, 1200, 300);
    MoveTw(Btn[1], w / 2 + 150, h - 450, 1200, 300);
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

int16_t UI_MkPic::Kind() const {
    for (int16_t i = 0; i < 3; ++i)
        if (Typ[size_t(i)]->isChecked()) return i;
    return 0;
}

// Both the path shown and the file written come from here, so they agree. The kind takes part
// because an animation has its own extension.
std::string UI_MkPic::DestinationPath() const {
    return MkPicFolder() + BaseName + "." + MkPicExtension(Kind() == 1, int16_t(Fmt[0]->currentIndex()));
}

void UI_MkPic::PathShow() { Txt->setText(AnsiToQString(FolderDisplayName(DestinationPath(), true))); }

// Enables just the lists that the kind uses: format for 0, steps for 1 (with Fmt[3] and Opt only
// for embroidery), format and size for 2. The path is shown again because the extension can change
// with the kind.
void UI_MkPic::TypClick(int16_t i) {
    Fmt[0]->setEnabled(i != 1);
    Fmt[1]->setEnabled(i == 1);
    Fmt[3]->setEnabled(i == 1 && Embroidery);
    Opt->setEnabled(Fmt[3]->isEnabled());
    Fmt[2]->setEnabled(i == 2);
    PathShow();
}

void UI_MkPic::FmtChange(int16_t k) {
    // A list without a selection reports -1, which is stored as 0.
    MkPicChoices[size_t(k)] = int16_t(std::max(0, Fmt[size_t(k)]->currentIndex()));
    PathShow();
}

// For "/home/pics/my rose.gif" with filter index 2, the name becomes "my_rose", the format
// position 1 and the folder "/home/pics". The extension in the path is dropped, as DestinationPath
// adds its own.
void UI_MkPic::FileChosen(const std::string& path, int32_t filterIndex) {
    BaseName = MkPicStem(path);
    std::replace(BaseName.begin(), BaseName.end(), ' ', '_');
    Fmt[0]->setCurrentIndex(std::clamp<int>(filterIndex - 1, 0, 2));
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) CfgFolderPT = path.substr(0, slash);
    // Needed even though FmtChange shows the path too: that runs only if the position changes, and
    // before the new folder is set.
    PathShow();
}

void UI_MkPic::BrowseClick() {
    const bool animated = Kind() == 1;
    const std::string filter = FileFilter(animated ? 6 : 5, false, 0);
    int32_t factor = 4;
    BusyCounterAdd(true);
    FileSaveDialogList(this, MkPicFolder(), filter, int16_t(Fmt[0]->currentIndex() + 1), factor, BaseName,
                       LangText(0x5204));
    BusyCounterAdd(false);
    IgnoreErrors([&] { CursorToControl(Btn[2]); });
    // The first file is at index 1. Without a chosen file, name, folder and format stay as they
    // were.
    if (FileCount >= 1 && !FileList[1].empty()) FileChosen(FileList[1], FilterIndexChosen);
}

void UI_MkPic::WriteResults(int choice) { Choice = choice; }

void UI_MkPic::FormActivate() {
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

bool UI_MkPic::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Txt) {
        if (event->type() == QEvent::FocusIn) Txt->selectAll();
        if (event->type() == QEvent::FocusOut) Txt->deselect();
    }
    // The event is passed on, so the text field still handles its focus changes itself.
    return ModalForm::eventFilter(watched, event);
}

bool PictureExportCreate(const UI_MkPic& form) {
    // Cleared first, so that the message of an earlier export is not reported again.
    PictureExportFailure.clear();
    const std::string path = form.DestinationPath();
    // The export folder is made when it is not there yet (a fresh user's
    // pictures folder).
    const size_t slash = path.find_last_of('/');
    // A file directly under the root (slash at 0) needs no folder made.
    if (slash != std::string::npos && slash > 0) QDir().mkpath(AnsiPath(path.substr(0, slash)));
    bool ok = false;
    switch (form.Kind()) {
    case 0: ok = ViewSnapshotSave(path); break;
    case 1: {
        const int16_t pos = int16_t(std::max(0, form.Fmt[1]->currentIndex()));
        // Positions 0 and 1 become 10 and 20, the numbers shown in the list, unless the pattern is
        // embroidery.
        const int16_t kind = form.Embroidery ? pos : int16_t((pos + 1) * 10);
        // EditLock holds -2 only while the animation is made; the catch resets it too, or an
        // exception would leave it set.
        EditLock = -2;
        try {
            ok = GifAnimate(path, kind, int16_t(std::max(0, form.Fmt[3]->currentIndex())), form.Opt->isChecked());
        } catch (...) {
            EditLock = 0;
            throw;
        }
        EditLock = 0;
        break;
    }
    default: {
        // Lets waiting events, such as repaints, run before the drawing occupies the thread.
        QCoreApplication::processEvents();
        const float side = float(MkPicSizeTwips(int16_t(std::max(0, form.Fmt[2]->currentIndex()))));
        float height = side;
        try {
            ok = PatternToPicture(path, side, height, Color(0xFFFFFF), 33, 0, -1, 0, 0, 0, 0);
        } catch (const RuntimeError& e) {
            PictureExportFailure = e.what();
            ok = false;
        }
        // A plain false brings no message of its own, so a general text stands in for it.
        if (!ok && PictureExportFailure.empty()) PictureExportFailure = LangText(TextId(0x2C40));
        break;
    }
    }
    if (ok) SoundPlay(2);
    return ok;
}

void PictureExportCommand() {
    if (!ObjectOfWindowIfAny(CurrentWindow)) return;
    UI_MkPic form;
    form.Run();
    if (form.Choice != -1) return;
    if (!PictureExportCreate(form)) TellMe(-100, LangText(TextId(0x5205), PictureExportFailure));
}

} // namespace tme
