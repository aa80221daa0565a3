// The question, notice and floating message dialogs, driven without a screen:
// every answer and every way of closing, their layouts, their message tables,
// and the busy counter around them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "LangSupport.h"
#include "TestSupport.h"
#include "core/UI_AskMe.h"
#include "core/UI_FloatMsg.h"
#include "core/UI_TellMe.h"
#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/c_Config.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"

using namespace tme;
using tmtest::WhenShown;

namespace {

// The texts the dialogs look up, in English.
const std::map<int, std::string> kTexts = {
    {0x0FFC, "en"},
    {0x0FFF, "en"},
    {0x1090, "Designs"},
    {0x3000, "Confirm action"},
    {0x3001, "Refuse"},
    {0x3002, "Confirm"},
    {0x3008, "Do you want to save the changes to %1?"},
    {0x300A, "%1 has not been saved for %2 minutes. Save it now?"},
    {0x300D, "%1|%2|%3|%4"},
    {0x3009, "Replace %1?"},
    {0x3011, "Ignore"},
    {0x3012, "Ignore keeps the window open."},
    {0x3014, "Move %1 to %2?"},
    {0x301F, "Do you really want to do this?"},
    {0x3024, "Tool %1"},
    {0x3800, "Please note this"},
    {0x3801, "All right"},
    {0x3802, "Cannot read %1."},
    {0x3803, "The file %1 is damaged."},
    {0x3804, "The pattern %1 could not be saved."},
    {0x3807, "The format %1 cannot hold this pattern."},
    {0x3808, "Cannot read %1 inside the archive."},
    {0x3809, "The archive %1 holds no pattern to open."},
    {0x38F2, "Cannot open %1."},
};

void LoadTexts(const std::map<int, std::string>& texts) {
    LangTable.assign(1, CodeName{});
    for (const auto& [id, text] : texts) LangTable.push_back(CodeName{static_cast<int16_t>(id), text});
    LangCount = static_cast<int16_t>(texts.size());
}

// What a test saw inside an open dialog.
struct Seen {
    int16_t busy = -999;
    QString text;
    QString title;
    bool cursorOnTarget = false;
    bool focusOnTarget = false;
    QRect geometry;
    std::vector<QRect> buttons;
    std::vector<bool> buttonVisible;
    QRect txt;
    Qt::Alignment alignment;
};

// The width of a caption as a title bar draws it (bold), twips.
int32_t DialogCaptionTw(const QString& caption) {
    QFont f = QApplication::font();
    f.setBold(true);
    return TextWidthTw(f, caption);
}

template <typename F>
Seen Look(F& form, QWidget* target) {
    Seen s;
    s.busy = BusyCounter;
    s.text = form.Txt->text();
    s.title = form.windowTitle();
    s.geometry = form.geometry();
    s.txt = form.Txt->geometry();
    s.alignment = form.Txt->alignment();
    for (QPushButton* b : form.Btn) {
        s.buttons.push_back(b->geometry());
        s.buttonVisible.push_back(b->isVisible());
    }
    if (target) {
        const QRect global(target->mapToGlobal(QPoint(0, 0)), target->size());
        s.cursorOnTarget = global.contains(QCursor::pos());
        s.focusOnTarget = QApplication::focusWidget() == target;
    }
    return s;
}

enum class Way { Click0, Click1, Click2, Escape, CloseBox, Enter };

template <typename F>
void Close(F& form, Way way) {
    switch (way) {
    case Way::Click0: form.Btn[0]->click(); break;
    case Way::Click1: form.Btn[1]->click(); break;
    case Way::Click2: form.Btn[2]->click(); break;
    case Way::Escape: QTest::keyClick(&form, Qt::Key_Escape); break;
    case Way::CloseBox: form.close(); break;
    case Way::Enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
    }
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        savedTable_ = LangTable;
        savedCount_ = LangCount;
        savedSkin_ = CfgSkinTyp;
        savedSounds_ = CfgPlaySnds;
        savedProgram_ = FolderProgram;
        savedDesigns_ = FolderDesigns;
        savedColors_ = SkinColors;
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        LoadTexts(kTexts);
        CfgSkinTyp = 0;
        SkinColorsSet();
        CfgPlaySnds = -1;
        FolderProgram = programDir_.path();  // no skin pictures: the built-in ones
        SoundPlayer = [this](const std::string& path, int16_t) { sounds_.push_back(path); };
        BusyCounter = 0;
        UpdateFlagsAll = 0;
        DialogValues = {};
    }
    void TearDown() override {
        FloatMsgUnload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainForm = nullptr;
        SoundPlayer = nullptr;
        LangTable = savedTable_;
        LangCount = savedCount_;
        CfgSkinTyp = savedSkin_;
        CfgPlaySnds = savedSounds_;
        FolderProgram = savedProgram_;
        FolderDesigns = savedDesigns_;
        SkinColors = savedColors_;
        BusyCounter = 0;
        UpdateFlagsAll = 0;
    }
    int SoundsOf(int number) const {
        int n = 0;
        for (const auto& s : sounds_) n += s.find("ThreadmoorEdt" + std::to_string(number) + ".wav") != std::string::npos;
        return n;
    }

    std::vector<std::string> sounds_;
    tmtest::TempDir programDir_;

private:
    std::vector<CodeName> savedTable_;
    int16_t savedCount_ = 0, savedSkin_ = 0, savedSounds_ = 0;
    std::string savedProgram_, savedDesigns_;
    std::array<Color, 11> savedColors_{};
};

int Px(int32_t twips) { return PixelsX(twips); }

// ---------------------------------------------------------------------------
// Question

TEST_F(Dialogs, QuestionAnswersEveryWayOfClosing) {
    struct Case {
        int16_t buttons;
        Way way;
        int16_t answer;
    };
    const Case cases[] = {
        {0, Way::Click0, 0},   {0, Way::Click1, -1},  {1, Way::Click0, 0},    {1, Way::Click1, -1},
        {2, Way::Click2, -2},  {2, Way::Click1, -1},  {2, Way::Click0, 0},
        // Escape or the close box is never the refusal (which may discard
        // changes): on a question of three buttons the third answer, on one
        // of two no answer at all (kAnswerNone).
        {0, Way::Escape, 1},   {1, Way::Escape, 1},   {2, Way::Escape, -2},   {0, Way::CloseBox, 1},
        {1, Way::CloseBox, 1}, {2, Way::CloseBox, -2}, {0, Way::Enter, 0},
        {1, Way::Enter, -1},   {2, Way::Enter, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << " way " << static_cast<int>(c.way));
        BusyCounter = 3;
        sounds_.clear();
        Seen seen;
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            seen = Look(f, f.Btn[static_cast<size_t>(c.buttons)]);
            Close(f, c.way);
        });
        const int16_t answer = AskMe(24, c.buttons, "", "");
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(DialogKind, c.answer);
        EXPECT_EQ(seen.busy, 4);
        EXPECT_EQ(BusyCounter, 3);
        EXPECT_TRUE(seen.cursorOnTarget);
        EXPECT_TRUE(seen.focusOnTarget);
        EXPECT_EQ(seen.title, "Confirm action");
        EXPECT_EQ(seen.text, "Do you really want to do this?");
        EXPECT_EQ(SoundsOf(7), 1);
    }
}

TEST_F(Dialogs, QuestionTwoAndThreeButtonLayouts) {
    Seen two, three;
    MessageLayout twoLayout;
    int lineSpacing = 0;
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            two = Look(f, nullptr);
            twoLayout = f.Layout;
            f.Btn[0]->click();
        });
        AskMe(-100, 0, "Sure?");
    }
    // A short message: client area 3000 by 1620, or wider for the caption
    // beside the title bar's buttons; buttons 1200 by 300 at M - 1350 and
    // M + 150, 450 above the bottom of the client size read back; Ignore
    // hidden.
    const int32_t width = std::max(3000, DialogCaptionTw(two.title) + kMsgCaptionRoomTw);
    EXPECT_EQ(twoLayout.ClientW, width);
    EXPECT_EQ(twoLayout.ClientH, 1620);
    EXPECT_EQ(two.geometry.size(), QSize(Px(width), 108));
    const double mid = ((Px(width) + 1) * 15) / 2.0;
    EXPECT_EQ(two.buttons[0], QRect(Px(CLng(mid - 1350)), Px(109 * 15 - 450), 80, 20));
    EXPECT_EQ(two.buttons[1], QRect(Px(CLng(mid + 150)), Px(109 * 15 - 450), 80, 20));
    EXPECT_FALSE(two.buttonVisible[2]);
    EXPECT_TRUE(two.buttonVisible[0] && two.buttonVisible[1]);

    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            three = Look(f, f.Btn[2]);
            lineSpacing = QFontMetrics(f.font()).lineSpacing();
            // The widgets stand where the layout says.
            EXPECT_EQ(f.size(), QSize(Px(f.Layout.ClientW), Px(f.Layout.ClientH)));
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ(f.Btn[i]->geometry(),
                          QRect(Px(f.Layout.BtnLeft[i]), Px(f.Layout.BtnTop), 80, 20));
            EXPECT_EQ(f.Txt->geometry().topLeft(), QPoint(Px(f.Layout.TxtLeft), Px(f.Layout.TxtTop)));
            f.Btn[2]->click();
        });
        EXPECT_EQ(AskMe(100, 2, "Rose garden"), kAnswerIgnore);
    }
    // Two lines: 3008 with «T0», then 3012; at least 4500 wide inside; Ignore
    // right of Confirm right of Refuse, under the cursor.
    EXPECT_EQ(three.text, AnsiToQString("Do you want to save the changes to \xABRose garden\xBB?\nIgnore keeps the window open."));
    EXPECT_GE(three.geometry.width(), 300);
    EXPECT_TRUE(three.buttonVisible[2]);
    EXPECT_LT(three.buttons[0].x(), three.buttons[1].x());
    EXPECT_LT(three.buttons[1].x(), three.buttons[2].x());
    EXPECT_EQ(three.buttons[1].x() - three.buttons[0].x(), 90);  // 1350 twips apart
    EXPECT_TRUE(three.cursorOnTarget);
    EXPECT_GE(three.txt.height(), 2 * lineSpacing);  // no line is cut
}

TEST_F(Dialogs, QuestionSizeFollowsTheMessage) {
    // An empty message gives the smallest dialog; a long line makes the client
    // area the text width plus 1380.
    Seen empty, wide;
    int32_t tw = 0;
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) { empty = Look(f, nullptr); f.Btn[0]->click(); });
        EXPECT_EQ(AskMe(-100, 0, ""), 0);
    }
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.geometry.size(), QSize(Px(std::max(3000, DialogCaptionTw(empty.title) + kMsgCaptionRoomTw)), 108));
    const std::string line(60, 'W');
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            wide = Look(f, nullptr);
            tw = TextWidthTw(f.font(), f.Txt->text());
            f.Btn[1]->click();
        });
        EXPECT_EQ(AskMe(-100, 0, line), -1);
    }
    ASSERT_GT(tw, 1620);
    EXPECT_EQ(wide.geometry.width(), Px(tw + 1380));
    // The label starts right of the picture and is as wide as the text + 300.
    EXPECT_EQ(wide.txt.x(), 68);
    EXPECT_EQ(wide.txt.width(), Px(tw + 300));
}

TEST_F(Dialogs, MessageLayoutRules) {
    struct Case {
        MessageRow row;
        int32_t tw, th;
        int32_t clientW, clientH;
    };
    const Case cases[] = {
        {MessageRow::Question2, 0, 0, 3000, 1620},     {MessageRow::Question2, 1620, 870, 3000, 1620},
        {MessageRow::Question2, 1635, 885, 3015, 1635}, {MessageRow::Question3, 3120, 240, 4500, 1620},
        {MessageRow::Question3, 3135, 240, 4515, 1620}, {MessageRow::Notice, 1000, 225, 3000, 1275},
        {MessageRow::Notice, 1000, 450, 3000, 1500},    {MessageRow::Notice, 2400, 450, 3780, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tw << "x" << c.th);
        const MessageLayout l = MessageLayoutFor(c.row, c.tw, c.th);
        EXPECT_EQ(l.ClientW, c.clientW);
        EXPECT_EQ(l.ClientH, c.clientH);
        // Read back one pixel more; B = CH - 450, the text centred above it.
        EXPECT_EQ(l.ReadW, c.clientW + 15);
        EXPECT_EQ(l.ReadH, c.clientH + 15);
        EXPECT_EQ(l.BtnTop, l.ReadH - 450);
        EXPECT_EQ(l.TxtTop, CLng((l.BtnTop - c.th) / 2.0));
        EXPECT_EQ(l.TxtLeft, 1020);
        EXPECT_EQ(l.TxtWidth, c.tw + 300);
        const double m = l.ReadW / 2.0;
        if (c.row == MessageRow::Question2) {
            EXPECT_EQ(l.BtnLeft[0], CLng(m - 1350));
            EXPECT_EQ(l.BtnLeft[1], CLng(m + 150));
        } else if (c.row == MessageRow::Question3) {
            EXPECT_EQ(l.BtnLeft[0], CLng(m - 1950));
            EXPECT_EQ(l.BtnLeft[1], CLng(m - 600));
            EXPECT_EQ(l.BtnLeft[2], CLng(m + 750));
        } else {
            EXPECT_EQ(l.BtnLeft[0], CLng(m - 600));
            // One line: the text about 300 below the top, the button TH + 600 down.
            EXPECT_NEAR(l.TxtTop, 300, 8);
            EXPECT_NEAR(l.BtnTop, c.th + 600, 15);
        }
    }
    // A caption wider than the short message's window: the window is as
    // wide as the caption with the title bar's buttons beside it; a short
    // caption leaves the window as the message makes it.
    EXPECT_EQ(MessageLayoutFor(MessageRow::Notice, 1000, 225, 2400).ClientW, 2400 + kMsgCaptionRoomTw);
    EXPECT_EQ(MessageLayoutFor(MessageRow::Notice, 1000, 225, 900).ClientW, 3000);
    EXPECT_EQ(MessageLayoutFor(MessageRow::Notice, 6000, 225, 2400).ClientW, 7380);
}

TEST_F(Dialogs, QuestionMessageTable) {
    const UpdateNotice none;
    EXPECT_EQ(AskMeMessage(-100, "as is", "x", none), "as is");
    EXPECT_EQ(AskMeMessage(24, "x", "y", none), "Do you really want to do this?");
    EXPECT_EQ(AskMeMessage(6, "a.kxpat", "", none), "Replace a.kxpat?");
    EXPECT_EQ(AskMeMessage(13, "A", "B", none), "Move \xAB" "A\xBB to \xAB" "B\xBB?");
    EXPECT_EQ(AskMeMessage(-1, "Rose", "10", none), "\xABRose\xBB has not been saved for 10 minutes. Save it now?");
    EXPECT_EQ(AskMeMessage(0, "Rose", "", none), "Do you want to save the changes to \xABRose\xBB?");
    EXPECT_EQ(AskMeMessage(29, "Fill", "", none), "Tool Fill");
    // Outside the table: no message of its own.
    EXPECT_EQ(AskMeMessage(55, "x", "y", none), "");
    EXPECT_EQ(AskMeMessage(-3, "x", "y", none), "");
    // A text the language lacks shows its id.
    EXPECT_EQ(AskMeMessage(1, "", "", none), "3003?");
}

TEST_F(Dialogs, NewerVersionOfferPicksTheNotesOfTheLanguage) {
    MakerSiteHost = "site.example";
    const UpdateNotice update{"1.48.00", "ThreadmoorEdt-1.48.00-setup.exe", "\r\nEnglish notes\r\n", "Notes FR"};
    struct Case {
        std::string code, fallback;
        std::string notesEn, notesFr;
        std::string third;
    };
    const std::string bb = "\r\n\r\n";
    const Case cases[] = {
        {"en", "en", update.NotesEn, update.NotesFr, "site.example" + bb + "English notes"},
        {"fr", "en", update.NotesEn, update.NotesFr, "site.example" + bb + "Notes FR"},
        {"de", "en", update.NotesEn, update.NotesFr, "site.example" + bb + "English notes"},
        {"de", "fr", update.NotesEn, update.NotesFr, "site.example" + bb + "Notes FR"},
        {"de", "it", update.NotesEn, update.NotesFr, "site.example" + bb + "English notes" + bb + "Notes FR"},
        {"de", "it", "\r\n", update.NotesFr, "site.example" + bb + "Notes FR"},
        {"en", "en", "", "", "site.example"},
    };
    for (const Case& c : cases) {
        auto texts = kTexts;
        texts[0x0FFF] = c.code;
        texts[0x0FFC] = c.fallback;
        LoadTexts(texts);
        UpdateNotice u = update;
        u.NotesEn = c.notesEn;
        u.NotesFr = c.notesFr;
        const auto a = UpdateOfferArguments(u);
        EXPECT_EQ(a[0], "1.47");
        EXPECT_EQ(a[1], "1.48");
        EXPECT_EQ(a[2], c.third) << c.code << "/" << c.fallback;
        EXPECT_EQ(a[3], "\xABThreadmoorEdt-1.48.00-setup.exe\xBB");
        EXPECT_EQ(AskMeMessage(-2, "", "", u), a[0] + "|" + a[1] + "|" + a[2] + "|" + a[3]);
    }
    MakerSiteHost = "www.threadmoor.example";
}

TEST_F(Dialogs, QuestionThatCannotOpenHasNoAnswer) {
    // The busy counter cannot be raised: the dialog never opens and the
    // answer is neither a yes nor a no, whatever the caller asked.
    BusyCounter = 32767;
    auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
        ADD_FAILURE() << "dialog shown";
        f.Btn[1]->click();
    });
    EXPECT_EQ(AskMe(24, 1), kAnswerNone);
    EXPECT_EQ(DialogKind, kAnswerNone);
    EXPECT_EQ(BusyCounter, 32767);
    watch->stop();
}

TEST_F(Dialogs, FormDroppedWithoutClosingGivesTheCounterBack) {
    DialogKind = 24;
    DialogButtons = 0;
    BusyCounter = 2;
    {
        UI_AskMe form;
        EXPECT_EQ(BusyCounter, 3);
    }
    EXPECT_EQ(BusyCounter, 2);
    // Hidden by other means than its closing path: Run still writes the
    // answer, which is no answer at all (never the refusal).
    DialogKind = 24;
    {
        UI_AskMe form;
        QTimer::singleShot(0, &form, [&] { form.hide(); });
        form.Run();
        EXPECT_EQ(DialogKind, kAnswerNone);
    }
    EXPECT_EQ(BusyCounter, 2);
}

// ---------------------------------------------------------------------------
// Notice

TEST_F(Dialogs, NoticeEveryWayOfClosing) {
    for (Way way : {Way::Click0, Way::Escape, Way::CloseBox, Way::Enter}) {
        SCOPED_TRACE(static_cast<int>(way));
        BusyCounter = 5;
        sounds_.clear();
        Seen seen;
        auto watch = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            seen = Look(f, f.Btn[0]);
            Close(f, way);
        });
        TellMe(1, "a.xsd");
        EXPECT_EQ(DialogKind, 0);
        EXPECT_EQ(seen.busy, 6);
        EXPECT_EQ(BusyCounter, 5);
        EXPECT_TRUE(seen.cursorOnTarget);
        EXPECT_TRUE(seen.focusOnTarget);
        EXPECT_EQ(seen.title, "Please note this");
        EXPECT_EQ(seen.text, AnsiToQString("Cannot read \xAB" "a.xsd\xBB."));
        EXPECT_EQ(SoundsOf(7), 1);
    }
}

TEST_F(Dialogs, NoticeAlignmentAndHeight) {
    Seen left, centred, oneLine, twoLines;
    QFont font;
    auto show = [&](int16_t code, const std::string& text, int32_t align, Seen& out) {
        auto watch = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            out = Look(f, nullptr);
            font = f.font();
            EXPECT_EQ(f.Layout.ClientH, TextHeightTw(f.font(), f.Txt->text()) + 1050);
            f.Btn[0]->click();
        });
        TellMe(code, text, align);
    };
    show(-100, "first line\r\nsecond, longer line", -1, left);
    show(-100, "first line\r\nsecond, longer line", 0, centred);
    EXPECT_EQ(left.text, "first line\nsecond, longer line");
    EXPECT_TRUE(left.alignment & Qt::AlignLeft);
    EXPECT_TRUE(centred.alignment & Qt::AlignHCenter);

    show(-100, "one line", 0, oneLine);
    show(-100, "one line\r\ntwo lines", 0, twoLines);
    const int line = QFontMetrics(font).lineSpacing();
    EXPECT_EQ(twoLines.geometry.height() - oneLine.geometry.height(), line);
    // One line: the button sits 450 above the bottom (one pixel less, as the
    // client size is read one pixel larger), centred at M - 600.
    const int32_t th = TwipsY(line);
    EXPECT_EQ(oneLine.geometry.height(), Px(th + 1050));
    EXPECT_EQ(oneLine.buttons[0].y(), Px(th + 600) + 1);
    EXPECT_EQ(oneLine.buttons[0].x(), Px(CLng((oneLine.geometry.width() + 1) * 15 / 2.0 - 600)));
    EXPECT_EQ(oneLine.txt.y(), Px(CLng((TwipsY(oneLine.geometry.height() + 1) - 450 - th) / 2.0)));
}

TEST_F(Dialogs, NoticeMessageTable) {
    tmtest::TempDir designs;
    FolderDesigns = designs.path();
    EXPECT_EQ(TellMeMessage(-100, "as is"), "as is");
    EXPECT_EQ(TellMeMessage(-3, "http://x"), "Cannot open \xABhttp://x\xBB.");
    EXPECT_EQ(TellMeMessage(6, "\xABPDF\xBB"), "The format \xABPDF\xBB cannot hold this pattern.");
    // A path inside the program's own folders shows the folder's name.
    EXPECT_EQ(TellMeMessage(2, designs.file("Roses/a.kxpat")), "The file \xAB" "Designs/Roses/a.kxpat\xBB is damaged.");
    EXPECT_EQ(TellMeMessage(2, "/elsewhere/a.kxpat"), "The file \xAB/elsewhere/a.kxpat\xBB is damaged.");
    // The messages of archives name the file in guillemets too.
    EXPECT_EQ(TellMeMessage(8, "notes.bz2"), "The archive \xABnotes.bz2\xBB holds no pattern to open.");
    EXPECT_EQ(TellMeMessage(7, "a.kxpat"), "Cannot read \xAB" "a.kxpat\xBB inside the archive.");
    EXPECT_EQ(TellMeMessage(0, "x"), "");
    EXPECT_EQ(TellMeMessage(39, "x"), "");
}

TEST_F(Dialogs, NoticeThatCannotOpenReachesTheCaller) {
    BusyCounter = 32767;
    auto watch = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
        ADD_FAILURE() << "dialog shown";
        f.Btn[0]->click();
    });
    EXPECT_THROW(TellMe(1, "x"), RuntimeError);
    EXPECT_EQ(BusyCounter, 32767);
    watch->stop();
}

TEST_F(Dialogs, DialogsUseTheSkinPictureWhenThereIsOne) {
    // A readable picture replaces the built-in one; a damaged one is skipped.
    const std::string skins = programDir_.file("Skins/Orange");
    QDir().mkpath(QString::fromStdString(skins));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(skins + "/img-ask.png")));
    tmtest::WriteFile(skins + "/img-msg.png", "not a picture");
    QRgb askPixel = 0, msgPixel = 0;
    {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            askPixel = f.Image1->pixmap().toImage().pixel(32, 32);
            f.Btn[0]->click();
        });
        AskMe(24, 0);
    }
    {
        auto watch = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            msgPixel = f.Image1->pixmap().toImage().pixel(32, 32);
            f.Btn[0]->click();
        });
        TellMe(-100, "x");
    }
    EXPECT_EQ(askPixel, qRgb(255, 0, 0));
    EXPECT_EQ(msgPixel, BuiltInPicture(1).toImage().pixel(32, 32));
}

// ---------------------------------------------------------------------------
// Floating message

class FloatMsg : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        main_ = std::make_unique<QWidget>();
        main_->setGeometry(100, 80, 640, 480);
        main_->show();
        MainForm = main_.get();
    }
    void TearDown() override {
        Dialogs::TearDown();
        main_.reset();
    }
    std::unique_ptr<QWidget> main_;
};

TEST_F(FloatMsg, ShowReplaceRemove) {
    BusyCounter = 2;
    FloatMsgShow(1, "Reading the file", -1, -1);
    UI_FloatMsg* f = FloatMsgForm();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Msg->text(), "Reading the file");
    EXPECT_EQ(f->size(), QSize(312, 64));
    // Centred over the main window.
    EXPECT_EQ(f->frameGeometry().center(), main_->frameGeometry().center());
    // The cursor flag put the pointer on the text where the window showed it
    // first, in the middle of its column.
    EXPECT_TRUE(f->frameGeometry().contains(QCursor::pos()));
    EXPECT_EQ(QCursor::pos().x(), f->Msg->mapToGlobal(QPoint(f->Msg->width() / 2, 0)).x());
    EXPECT_EQ(DialogValues[0], -1);

    FloatMsgShow(2, "Line 2 of 10", -1, -1);
    EXPECT_EQ(FloatMsgForm(), f);
    EXPECT_EQ(f->Msg->text(), "Line 2 of 10");

    // Other modes change nothing.
    for (int16_t mode : {3, -1}) {
        FloatMsgShow(mode, "ignored", -1, -1);
        EXPECT_EQ(f->Msg->text(), "Line 2 of 10");
    }
    EXPECT_EQ(BusyCounter, 2);  // the message does not hold back the timer
    FloatMsgShow(0, "", 0, 0);
    EXPECT_EQ(FloatMsgForm(), nullptr);
    EXPECT_EQ(UpdateFlagsAll & 0x800, 0x800);
    EXPECT_EQ(BusyCounter, 2);
}

TEST_F(FloatMsg, CursorFlagZeroLeavesThePointer) {
    QCursor::setPos(5, 5);
    FloatMsgShow(1, "Working", 0, -1);
    ASSERT_NE(FloatMsgForm(), nullptr);
    EXPECT_EQ(QCursor::pos(), QPoint(5, 5));
    EXPECT_EQ(DialogValues[0], 0);
}

TEST_F(FloatMsg, TwoLinesCentredAsOneBlock) {
    FloatMsgShow(1, "First line\r\nSecond line", 0, 0);
    UI_FloatMsg* f = FloatMsgForm();
    ASSERT_NE(f, nullptr);
    const int32_t th = FloatMsgTextHeight(*f, "First line\nSecond line");
    EXPECT_EQ(th, TwipsY(2 * QFontMetrics(f->Msg->font()).lineSpacing()));
    EXPECT_EQ(f->Msg->y(), PixelsY((ClientHeight(f, true) - th) * 0.5));
    EXPECT_GE(f->Msg->height(), PixelsY(th));
    // Its left and width stay.
    EXPECT_EQ(f->Msg->x(), 64);
    EXPECT_EQ(f->Msg->width(), 230);
}

TEST_F(FloatMsg, ModeTwoWithoutAMessageShowsNothing) {
    FloatMsgShow(2, "progress", -1, -1);
    UI_FloatMsg* f = FloatMsgForm();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->Msg->text(), "progress");
    FloatMsgShow(0, "", 0, 0);
    EXPECT_EQ(FloatMsgForm(), nullptr);

    // Mode 0 with nothing loaded still asks for the redraw.
    UpdateFlagsAll = 0;
    FloatMsgShow(0, "", 0, 0);
    EXPECT_EQ(UpdateFlagsAll, 0x800);
}

TEST_F(FloatMsg, ClickedAwayStaysAway) {
    FloatMsgShow(1, "Converting", -1, -1);
    UI_FloatMsg* f = FloatMsgForm();
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->Msg, Qt::LeftButton);
    EXPECT_EQ(FloatMsgForm(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Later progress lines of the same work make no window appear.
    FloatMsgShow(2, "Line 3", -1, -1);
    ASSERT_NE(FloatMsgForm(), nullptr);
    EXPECT_FALSE(FloatMsgForm()->isVisible());
    // A new mode 1 builds a fresh, visible window.
    FloatMsgShow(1, "Again", 0, 0);
    EXPECT_TRUE(FloatMsgForm()->isVisible());
}

// What the shown floating message looks like: its place, its label's text
// and place, and its pixels.
struct FloatLook {
    QRect Frame, Label;
    QString Text;
    QImage Pixels;
    bool operator==(const FloatLook&) const = default;
};
FloatLook LookOf(UI_FloatMsg& f) {
    return {f.frameGeometry(), f.Msg->geometry(), f.Msg->text(), f.grab().toImage()};
}

// A form built anew as FloatMsgShow shows one.
FloatLook FreshLook(const std::string& text) {
    UI_FloatMsg fresh;
    fresh.PlaceOverMainForm();
    fresh.show();
    fresh.PlaceOverMainForm();
    fresh.MessageSet(QString::fromStdString(text));
    return LookOf(fresh);
}

// The form built ahead and hidden, nullptr when there is none.
UI_FloatMsg* FormBuiltAhead() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<UI_FloatMsg*>(w); f && f != FloatMsgForm() && !f->isVisible()) return f;
    return nullptr;
}

TEST_F(FloatMsg, AFormBuiltAheadShowsAsAFormBuiltAnew) {
    // The message shown takes the form built ahead (with another text laid
    // out in it) and shows as a fresh one shows: a shorter text, then a
    // longer one.
    for (const char* text : {"Saving", "First line\r\nSecond line"}) {
        FloatMsgPrepare("Reading the file");
        UI_FloatMsg* ahead = FormBuiltAhead();
        ASSERT_NE(ahead, nullptr);
        EXPECT_EQ(FloatMsgForm(), nullptr);
        // One form ahead at a time.
        FloatMsgPrepare("Reading the file");
        EXPECT_EQ(FormBuiltAhead(), ahead);
        FloatMsgShow(1, text, 0, 0);
        ASSERT_EQ(FloatMsgForm(), ahead) << text;
        EXPECT_TRUE(ahead->isVisible());
        EXPECT_TRUE(LookOf(*ahead) == FreshLook(text)) << text;
        FloatMsgShow(0, "", 0, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A message shown and taken away is gone, not kept.
        EXPECT_EQ(FormBuiltAhead(), nullptr);
    }
}

TEST_F(FloatMsg, AFormBuiltAheadOfAChangeOfTheSkinOrTheScreenIsBuiltAnew) {
    const std::string orange = programDir_.file("Skins/Orange");
    const std::string grey = programDir_.file("Skins/Grey");
    QDir().mkpath(QString::fromStdString(orange));
    QDir().mkpath(QString::fromStdString(grey));
    const auto picture = [](const std::string& path, Qt::GlobalColor c) {
        QImage im(64, 64, QImage::Format_RGB32);
        im.fill(c);
        ASSERT_TRUE(im.save(QString::fromStdString(path)));
    };
    struct Change {
        const char* what;
        std::function<void()> make;
    } const changes[] = {
        {"another skin", [] { CfgSkinTyp = 1; SkinColorsSet(); }},
        {"the skin's picture", [&] { picture(orange + "/img-msg.png", Qt::blue); }},
        {"the screen's twips per pixel", [] { TwipsPerPixelX = TwipsPerPixelY = 12.0f; }},
    };
    for (const Change& c : changes) {
        CfgSkinTyp = 0;
        SkinColorsSet();
        TwipsPerPixelX = TwipsPerPixelY = 15.0f;
        picture(orange + "/img-msg.png", Qt::red);
        picture(grey + "/img-msg.png", Qt::green);
        const FloatLook before = FreshLook("Reading the file");
        FloatMsgPrepare("Reading the file");
        ASSERT_NE(FormBuiltAhead(), nullptr);
        c.make();
        FloatMsgShow(1, "Reading the file", 0, 0);
        ASSERT_NE(FloatMsgForm(), nullptr);
        const FloatLook after = LookOf(*FloatMsgForm());
        EXPECT_TRUE(after == FreshLook("Reading the file")) << c.what;
        EXPECT_FALSE(after == before) << c.what;
        FloatMsgShow(0, "", 0, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TwipsPerPixelX = TwipsPerPixelY = 15.0f;
}

TEST_F(FloatMsg, ShownWithoutAMainWindowCentresOnTheScreen) {
    MainForm = nullptr;
    FloatMsgShow(1, "Starting", 0, 0);
    ASSERT_NE(FloatMsgForm(), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((FloatMsgForm()->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

// ---------------------------------------------------------------------------
// Pictures of the dialogs under a real window system. Runs only when
// TM_SCREENSHOTS names a folder: each dialog is grabbed into it as a PNG.

TEST_F(Dialogs, Screenshots) {
    const char* dir = std::getenv("TM_SCREENSHOTS");
    if (!dir) GTEST_SKIP() << "TM_SCREENSHOTS not set";
    FolderProgram = std::string(TM_SOURCE_DIR) + "/resources";
    const std::string out = dir;
    auto grabAsk = [&](const std::string& name, int16_t code, int16_t buttons, const std::string& t0) {
        auto watch = WhenShown<UI_AskMe>([&](UI_AskMe& f) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&f, 10000));
            EXPECT_TRUE(f.grab().save(QString::fromStdString(out + "/" + name)));
            f.Btn[0]->click();
        });
        AskMe(code, buttons, t0);
    };
    auto grabTell = [&](const std::string& name, int16_t code, const std::string& t0, int32_t align) {
        auto watch = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&f, 10000));
            EXPECT_TRUE(f.grab().save(QString::fromStdString(out + "/" + name)));
            f.Btn[0]->click();
        });
        TellMe(code, t0, align);
    };
    for (int16_t skin : {0, 4}) {
        CfgSkinTyp = skin;
        SkinColorsSet();
        const std::string s = std::to_string(skin);
        grabAsk("ask24_skin" + s + ".png", 24, 0, "");
        grabAsk("ask100_skin" + s + ".png", 100, 2, "Rose garden");
        grabTell("tell3_skin" + s + ".png", 3, "/home/anne/Patterns/Rose garden.kxpat", 0);
        grabTell("tell_left_skin" + s + ".png", -100,
                 "The pattern was converted.\r\n\r\n  Colours: 24\r\n  Back stitches: 118\r\n  Beads: 0", -1);
        FloatMsgShow(1, "Reading \xABRose garden.kxpat\xBB", 0, -1);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FloatMsgForm(), 10000));
        EXPECT_TRUE(FloatMsgForm()->grab().save(QString::fromStdString(out + "/float_skin" + s + ".png")));
        FloatMsgShow(0, "", 0, 0);
    }
}

} // namespace

// Every message of the two message tables, given its texts, has each of its
// places filled: a table entry that passes fewer texts than its English text
// takes would show a raw "%2".
TEST(MessageTables, EveryMessageGivenItsTextsHasEveryPlaceFilled) {
    tmtest::LangStateGuard guard;
    FolderLanguages = std::string(TM_SOURCE_DIR) + "/resources/Languages";
    CfgLanguage = "English";
    CfgLngCmpl = 0;
    LangLoad();
    auto unfilled = [](const std::string& text) {
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') return true;
        return false;
    };
    UpdateNotice offer;
    offer.VersionText = "15.00";
    offer.SetupName = "setup-15.exe";
    int seen = 0;
    for (int code = -99; code <= 300; ++code) {
        const std::string notice = TellMeMessage(static_cast<int16_t>(code), "first");
        const std::string question = AskMeMessage(static_cast<int16_t>(code), "first", "second", offer);
        seen += !notice.empty() + !question.empty();
        EXPECT_FALSE(unfilled(notice)) << code << ": " << notice;
        EXPECT_FALSE(unfilled(question)) << code << ": " << question;
    }
    EXPECT_GT(seen, 60);
}
