/*
 * Builds the question dialog from shared dialog variables and hands the answer back through one of
 * them. The constructor reads DialogKind as the question's code, has AskMeMessage turn it into a
 * sentence, then fits the form and buttons to that text. WriteResults later overwrites the same
 * DialogKind with the answer, so the code must be read before the form closes. Most codes are
 * looked up in kQuestions; a few are handled ahead of it.
 */
#include "core/UI_AskMe.h"

#include <QLabel>
#include <QPushButton>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Shifts.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int32_t kRunningVersion = 14700;

// How a table entry passes the dialog texts: none, T0, «T0», «T0» and T1,
// «T0» and «T1».
enum class Args { None, T0, QT0, QT0T1, QT0QT1 };

struct QuestionEntry {
    int16_t Code;
    int16_t Id;
    Args With;
};

// Rows are found by Code, not by position, so their order is free, but a code must appear once:
// the first match wins. The codes -100, -2 and 100 are answered before the table is searched, so a
// row for one of them would have no effect.
constexpr QuestionEntry kQuestions[] = {
    {-1, TextId(0x300A), Args::QT0T1},  {0, TextId(0x3008), Args::QT0},    {1, TextId(0x3003), Args::None},
    {2, TextId(0x3004), Args::None},    {3, TextId(0x3005), Args::None},   {4, TextId(0x3006), Args::None},
    {5, TextId(0x3007), Args::None},    {6, TextId(0x3009), Args::T0},     {7, TextId(0x300B), Args::None},
    {8, TextId(0x300C), Args::T0},      {9, TextId(0x300E), Args::T0},     {10, TextId(0x300F), Args::T0},
    {11, TextId(0x3010), Args::None},   {12, TextId(0x3013), Args::QT0},   {13, TextId(0x3014), Args::QT0QT1},
    {14, TextId(0x3015), Args::QT0},    {15, TextId(0x3016), Args::QT0},   {16, TextId(0x3017), Args::None},
    {17, TextId(0x3018), Args::QT0},    {18, TextId(0x3019), Args::None},  {19, TextId(0x301A), Args::None},
    {20, TextId(0x301B), Args::None},   {21, TextId(0x301C), Args::None},  {22, TextId(0x301D), Args::None},
    {23, TextId(0x301E), Args::None},   {24, TextId(0x301F), Args::None},  {25, TextId(0x3020), Args::None},
    {26, TextId(0x3021), Args::None},   {27, TextId(0x3022), Args::None},  {28, TextId(0x3023), Args::None},
    {29, TextId(0x3024), Args::T0},
};

constexpr int16_t kAskTxtTitle = TextId(0x3000);
constexpr int16_t kAskTxtRefuse = TextId(0x3001);
constexpr int16_t kAskTxtConfirm = TextId(0x3002);
constexpr int16_t kAskTxtIgnore = TextId(0x3011);
constexpr int16_t kAskTxtUpdateOffer = TextId(0x300D);
constexpr int16_t kAskTxtIgnoreHint = TextId(0x3012);
constexpr int16_t kAskTxtLanguageCode = TextId(0x0FFF);
constexpr int16_t kAskTxtFallbackCode = TextId(0x0FFC);

std::string Guillemets(const std::string& s) { return Quoted(s, true); }

// Runs one step of the load; a failing step is skipped.
} // namespace

UpdateNotice CurrentUpdateNotice() {
    // The update check keeps no record yet: nothing newer is known.
    return {};
}

std::array<std::string, 4> UpdateOfferArguments(const UpdateNotice& update) {
    std::array<std::string, 4> a;
    a[0] = VersionText(kRunningVersion, -1);
    // The ".00" is taken out for display, so "1.48.00" reads "1.48".
    a[1] = StrReplace(".00", "", update.VersionText);
    a[3] = Guillemets(update.SetupName);
    bool english = false, french = false;
    std::string code = LangText(kAskTxtLanguageCode);
    // An interface language other than English or French is replaced by the fallback code from the
    // language table. If that is neither of the two, both flags are set and the notes appear in
    // both languages, English first.
    if (code != "en" && code != "fr") code = LangText(kAskTxtFallbackCode);
    if (code == "en") english = true;
    else if (code == "fr") french = true;
    else english = french = true;
    a[2] = MakerSiteHost;
    const std::string twoBreaks = LineBreak + LineBreak;
    if (english) {
        const std::string notes = TrimNewlines(update.NotesEn, false);
        // Empty notes add no breaks, so without notes the argument is the host alone.
        if (!notes.empty()) a[2] += twoBreaks + notes;
    }
    if (french) {
        const std::string notes = TrimNewlines(update.NotesFr, false);
        if (!notes.empty()) a[2] += twoBreaks + notes;
    }
    return a;
}

std::string AskMeMessage(int16_t code, const std::string& t0, const std::string& t1, const UpdateNotice& update) {
    // The caller's own text is returned as it is, with no table sentence or guillemets around it.
    if (code == -100) return t0;
    if (code == -2) {
        const auto a = UpdateOfferArguments(update);
        return LangText(kAskTxtUpdateOffer, a[0], a[1], a[2], a[3]);
    }
    // Uses the sentence of code 0 and adds the hint about ignoring on a line of its own.
    if (code == 100) return LangText(TextId(0x3008), Guillemets(t0)) + LineFeed + LangText(kAskTxtIgnoreHint);
    for (const QuestionEntry& e : kQuestions) {
        if (e.Code != code) continue;
        // Each value of Args returns from its case, so a matching row ends the search; a new value
        // needs a case here, or its rows would fall through to the empty text.
        switch (e.With) {
        case Args::None: return LangText(e.Id);
        case Args::T0: return LangText(e.Id, t0);
        case Args::QT0: return LangText(e.Id, Guillemets(t0));
        case Args::QT0T1: return LangText(e.Id, Guillemets(t0), t1);
        case Args::QT0QT1: return LangText(e.Id, Guillemets(t0), Guillemets(t1));
        }
    }
    return {};
}

// DialogButtons is copied into buttons_ because the default button, the cursor's target and the
// cancel choice are still decided by it after the load, when the shared variable may have changed.
UI_AskMe::UI_AskMe() : ModalForm(true), buttons_(DialogButtons) {
    // Design.
    MessageFormDesign(this, "Confirm action", 0, Image1, Txt);
    const QFont buttonFont = MessageButtonFont();
    const char* const designCaptions[3] = {"Refuse", "Confirm", "Ignore"};
    const int16_t tags[3] = {kAskTxtRefuse, kAskTxtConfirm, kAskTxtIgnore};
    const int designLefts[3] = {180, 1500, 2820};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(designCaptions[i]), this);
        b->setObjectName(QStringLiteral("Btn%1").arg(i));
        b->setFont(buttonFont);
        b->setAutoDefault(true);
        SetTagId(b, tags[i]);
        MoveTw(b, designLefts[i], 2580, kMsgButtonWidth, kMsgButtonHeight);
        // The index is captured by value, so each button closes with its own choice: 0 refuses, 1
        // confirms, 2 ignores. WriteResults indexes its answers in the same order.
        connect(b, &QPushButton::clicked, this, [this, i] { CloseWith(i); });
        Btn[static_cast<size_t>(i)] = b;
    }
    Btn[2]->hide();
    setTabOrder(Btn[0], Btn[1]);
    setTabOrder(Btn[1], Btn[2]);

    // Load.
    setWindowTitle(AnsiToQString(LangText(kAskTxtTitle)));
    FormSkinApply(this);
    // The steps from here on are guarded one by one, so a missing picture, for example, does not
    // keep the message or the buttons from being set up.
    IgnoreErrors([&] { PictureLoad(Image1, SkinFolder() + "img-ask.png"); });
    IgnoreErrors([&] {
        Txt->setText(ScreenLines(AnsiToQString(AskMeMessage(DialogKind, DialogTexts[0], DialogTexts[1],
                                                            CurrentUpdateNotice()))));
    });
    // Has to follow the setting of the text, because the form's size and the button positions are
    // worked out from the message. Only a value of 2 gives the three-button row; any other value
    // gives two buttons.
    IgnoreErrors([&] {
        const bool three = buttons_ == 2;
        Layout = MessageFormFit(this, Txt, three ? MessageRow::Question3 : MessageRow::Question2);
        for (int i = 0; i < 3; ++i)
            MoveTw(Btn[static_cast<size_t>(i)], Layout.BtnLeft[static_cast<size_t>(i)], Layout.BtnTop,
                   kMsgButtonWidth, kMsgButtonHeight);
        Btn[2]->setVisible(three);
    });
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
    // The same number also names the default button: 0 makes it Refuse, 1 Confirm, both with two
    // buttons, and 2 makes it Ignore, the case in which the third button is shown. Values outside
    // 0 to 2 set no default here and must not reach the array.
    if (buttons_ >= 0 && buttons_ <= 2) Btn[static_cast<size_t>(buttons_)]->setDefault(true);
}

// A choice outside the three buttons, such as the 3 that CancelChoice gives in a two-button
// dialog, becomes kAnswerNone, so the caller can tell a cancelled dialog from a refusal.
void UI_AskMe::WriteResults(int choice) {
    static constexpr int16_t kAnswers[3] = {kAnswerRefuse, kAnswerConfirm, kAnswerIgnore};
    DialogKind = choice >= 0 && choice <= 2 ? kAnswers[choice] : kAnswerNone;
}

void UI_AskMe::FormActivate() {
    IgnoreErrors([] { SoundPlay(7); });
    // The cursor goes to the default button. It has a guard of its own, so a sound that fails does
    // not prevent the move.
    if (buttons_ >= 0 && buttons_ <= 2) IgnoreErrors([&] { CursorToControl(Btn[static_cast<size_t>(buttons_)]); });
}

} // namespace tme
