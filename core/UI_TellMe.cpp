#include "core/UI_TellMe.h"

#include <QLabel>
#include <QPushButton>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Recent.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

// How a table entry passes the dialog text: none, T0, «T0», T0 with the
// program's folders shown by their display names, in guillemets.
enum class Arg { None, T0, QT0, QFolderT0 };

struct NoticeEntry {
    int16_t Code;
    int16_t Id;
    Arg With;
};

constexpr NoticeEntry kNotices[] = {
    {-40, TextId(0x3839), Arg::None}, {-30, TextId(0x383A), Arg::None},     {-9, TextId(0x3880), Arg::None},
    {-8, TextId(0x38F9), Arg::None},  {-7, TextId(0x38F8), Arg::None},      {-6, TextId(0x38F7), Arg::None},
    {-5, TextId(0x38F4), Arg::None},  {-4, TextId(0x38F3), Arg::None},      {-3, TextId(0x38F2), Arg::QT0},
    {-2, TextId(0x38F1), Arg::QT0},   {-1, TextId(0x38F0), Arg::None},      {1, TextId(0x3802), Arg::QT0},
    {2, TextId(0x3803), Arg::QFolderT0}, {3, TextId(0x3804), Arg::QFolderT0}, {4, TextId(0x3805), Arg::QFolderT0},
    {5, TextId(0x3806), Arg::None},   {6, TextId(0x3807), Arg::T0},         {7, TextId(0x3808), Arg::QT0},
    {8, TextId(0x3809), Arg::QT0},     {9, TextId(0x380A), Arg::None},       {10, TextId(0x380B), Arg::None},
    {29, TextId(0x382F), Arg::None},  {30, TextId(0x3830), Arg::None},      {31, TextId(0x3831), Arg::None},
    {32, TextId(0x3832), Arg::T0},    {33, TextId(0x3833), Arg::QT0},       {34, TextId(0x3834), Arg::QT0},
    {35, TextId(0x3835), Arg::QT0},   {36, TextId(0x3836), Arg::QT0},       {37, TextId(0x3837), Arg::QT0},
    {38, TextId(0x3838), Arg::None},  {40, TextId(0x383C), Arg::T0},        {41, TextId(0x383D), Arg::T0},
    {42, TextId(0x383E), Arg::T0},
};

constexpr int16_t kTellTxtTitle = TextId(0x3800);
constexpr int16_t kTellTxtAllRight = TextId(0x3801);

} // namespace

std::string TellMeMessage(int16_t code, const std::string& t0) {
    if (code == -100) return t0;
    for (const NoticeEntry& e : kNotices) {
        if (e.Code != code) continue;
        switch (e.With) {
        case Arg::None: return LangText(e.Id);
        case Arg::T0: return LangText(e.Id, t0);
        case Arg::QT0: return LangText(e.Id, Quoted(t0, true));
        case Arg::QFolderT0: return LangText(e.Id, Quoted(FolderDisplayName(t0, true), true));
        }
    }
    return {};
}

UI_TellMe::UI_TellMe() : ModalForm(true) {
    // Design.
    MessageFormDesign(this, "Please note this", 1, Image1, Txt);
    const QFont buttonFont = MessageButtonFont();
    auto* ok = new QPushButton(QStringLiteral("All right"), this);
    ok->setObjectName(QStringLiteral("Btn0"));
    ok->setFont(buttonFont);
    ok->setAutoDefault(true);
    ok->setDefault(true);
    SetTagId(ok, kTellTxtAllRight);
    MoveTw(ok, 1650, 2580, kMsgButtonWidth, kMsgButtonHeight);
    connect(ok, &QPushButton::clicked, this, [this] { CloseWith(0); });
    Btn[0] = ok;

    // Load.
    setWindowTitle(AnsiToQString(LangText(kTellTxtTitle)));
    FormSkinApply(this);
    IgnoreErrors([&] { PictureLoad(Image1, SkinFolder() + "img-msg.png"); });
    IgnoreErrors([&] { Txt->setText(ScreenLines(AnsiToQString(TellMeMessage(DialogKind, DialogTexts[0])))); });
    if (DialogValues[0] != 0) Txt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    IgnoreErrors([&] {
        Layout = MessageFormFit(this, Txt, MessageRow::Notice);
        MoveTw(Btn[0], Layout.BtnLeft[0], Layout.BtnTop, kMsgButtonWidth, kMsgButtonHeight);
    });
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_TellMe::WriteResults(int) { DialogKind = 0; }

void UI_TellMe::FormActivate() {
    IgnoreErrors([] { SoundPlay(7); });
    IgnoreErrors([&] { CursorToControl(Btn[0]); });
}

} // namespace tme
