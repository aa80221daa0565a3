// The rich text reader and writer (checked against an independent Python
// reader too), its filling of a text document, and the rich text viewer:
// shared viewer lists, text files kept byte for byte, the question before a
// changed file closes, page viewers and the redressing after a skin change.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTextBlock>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include "TestSupport.h"
#include "core/UI_AskMe.h"
#include "core/UI_RichText.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/b_Rtf.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/b_ProgramState.h"
#include "pattern/b_HandlerWindows.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"

using namespace tme;
using tmtest::WhenShown;
using tmtest::ReadFile;
using tmtest::TempDir;
using tmtest::WriteFile;

namespace {

std::u32string U(const char* utf8) { return QString::fromUtf8(utf8).toStdU32String(); }

// Encodes a 3 by 2 pixel image in memory. The tests use the same numbers as the picture's pixel
// size, and compare these bytes with what the reader gets back.
std::string PngBytes() {
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// The independent reader's view of an RTF file.
QJsonObject PythonRead(const std::string& rtfPath) {
    std::string out;
    // ASSERT_TRUE can't be used in a function that returns a value. If the script fails the test
    // goes on with an empty object, and the callers' ASSERT on the array sizes stops it before any
    // element is read.
    EXPECT_TRUE(tmtest::RunPython("rtf_plain.py", {rtfPath}, &out));
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

// A model with everything the writer writes.
RtfDocument FullDocument() {
    RtfDocument d;
    d.DefaultFont = 0;
    // Font 2 is the hard one: its name holds the single byte E9, not UTF-8, and braces that must
    // be escaped so they don't end the font's group. The independent reader must see it as "Café
    // {mono}".
    d.Fonts = {{0, RtfFamily::Swiss, 0, "Arial"}, {1, RtfFamily::Roman, 0, "Times New Roman"},
               {2, RtfFamily::Modern, 0, "Caf\xE9 {mono}"}};
    // Entry 0 has no colour of its own. In the file it is the empty entry before the first
    // semicolon of the colour table, so real colours start at index 1.
    d.Colors = {std::nullopt, RGB(255, 0, 0), RGB(0, 128, 128)};
    // 450 by 300 is the size in twips. At 15 twips to a pixel the width comes to 30 pixels, which
    // FillsATextDocument checks.
    d.Pictures.push_back({"png", PngBytes(), 3, 2, 450, 300, 100, 100});
    RtfParagraph title;
    title.Format.Align = RtfAlign::Center;
    title.Format.SpaceAfter = 120;
    RtfRun t;
    // Sizes are in half points: 32 is 16 points.
    t.Format.HalfPoints = 32;
    t.Format.Bold = true;
    t.Format.ColorIndex = 1;
    t.Text = U("Welcome \u2014 \u00abthreads\u00bb & {braces} \\ back");
    title.Runs.push_back(t);
    RtfParagraph body;
    body.Format.LeftIndent = 360;
    // A negative first indent gives a hanging first line: it starts at 360 - 180 = 180 twips,
    // while the following lines start at 360.
    body.Format.FirstIndent = -180;
    body.Format.RightIndent = 240;
    body.Format.SpaceBefore = 60;
    body.Format.Align = RtfAlign::Justify;
    RtfRun a;
    a.Format.Font = 1;
    a.Format.Italic = true;
    a.Text = U("Euro \u20ac, arrow \u2192, tab\there\u2028next line, nbsp\u00a0x, \U0001F9F5 thread");
    RtfRun b;
    b.Format.Font = 2;
    b.Format.Underline = true;
    b.Format.Strike = true;
    b.Format.BackIndex = 2;
    b.Format.Vertical = RtfVertical::Super;
    b.Text = U("mono");
    RtfRun link;
    link.Link = "https://www.threadmoor.example/help?page=2";
    link.Text = U("the web site");
    RtfRun pic;
    // A picture run has no text; it points to its picture by index in Pictures.
    pic.Picture = 0;
    RtfRun sub;
    sub.Format.Vertical = RtfVertical::Sub;
    sub.Format.HalfPoints = 16;
    sub.Text = U("2");
    body.Runs = {a, b, link, pic, sub};
    // A paragraph without runs must survive writing and reading, and it must still count as a
    // block in the text document.
    RtfParagraph empty;
    RtfParagraph right;
    right.Format.Align = RtfAlign::Right;
    RtfRun r;
    r.Text = U("end");
    right.Runs.push_back(r);
    d.Paragraphs = {title, body, empty, right};
    return d;
}

} // namespace

// ---------------------------------------------------------------------------
// Reader and writer

TEST(Rtf, ReadsWhatAWordProcessorLeavesInATemplate) {
    const std::string png = PngBytes();
    std::string hex;
    for (unsigned char c : png) {
        static const char* d = "0123456789ABCDEF";
        // High half first, then the low half: the byte 0x89 that starts a PNG becomes "89".
        hex.push_back(d[c >> 4]);
        hex.push_back(d[c & 15]);
    }
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
        "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}{\\f1\\froman\\fcharset0{\\*\\panose 02020603050405020304}"
        "Times New Roman;}}\r\n"
        "{\\colortbl ;\\red0\\green0\\blue128;\\red255\\green0\\blue0;}\r\n"
        "{\\stylesheet{ Normal;}{\\s1 heading 1;}}"
        "{\\info{\\title The help}{\\author nobody}}"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\qc\\sa200\\sl276\\slmult1\\cf1\\b\\f0\\fs32 Help \\'e0 la carte\\b0\\fs20\\par\r\n"
        "\\pard\\li720\\fi-360\\cf0 Caf\\'e9 \\u8364?5, \\uc2\\u8594\\'3f\\'3f done\\tab x\\line y\\par\r\n"
        "{\\field{\\*\\fldinst{HYPERLINK \"https://www.threadmoor.example/\" }}"
        "{\\fldrslt{\\ul\\cf2 site}}}\\f1  and {\\*\\shppict{\\pict\\pngblip\\picw3\\pich2\\picwgoal45\\pichgoal30 " +
        hex + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}\\par\r\n"
              "last line without par}";
    const RtfDocument d = RtfRead(rtf);
    ASSERT_EQ(d.Fonts.size(), 2u);
    EXPECT_EQ(d.Fonts[0].Name, "Arial");
    EXPECT_EQ(d.Fonts[0].Family, RtfFamily::Swiss);
    EXPECT_EQ(d.Fonts[1].Name, "Times New Roman");
    ASSERT_EQ(d.Colors.size(), 3u);
    EXPECT_FALSE(d.Colors[0].has_value());
    EXPECT_EQ(*d.Colors[1], RGB(0, 0, 128));
    EXPECT_EQ(*d.Colors[2], RGB(255, 0, 0));
    // Three \par marks end three paragraphs; the words after the last one make the fourth,
    // although no \par closes it.
    ASSERT_EQ(d.Paragraphs.size(), 4u);

    const RtfParagraph& p0 = d.Paragraphs[0];
    EXPECT_EQ(p0.Format.Align, RtfAlign::Center);
    EXPECT_EQ(p0.Format.SpaceAfter, 200);
    ASSERT_EQ(p0.Runs.size(), 1u);  // \b0\fs20 before \par starts no run
    EXPECT_EQ(p0.Runs[0].Text, U("Help \u00e0 la carte"));
    EXPECT_TRUE(p0.Runs[0].Format.Bold);
    EXPECT_EQ(p0.Runs[0].Format.HalfPoints, 32);
    EXPECT_EQ(p0.Runs[0].Format.ColorIndex, 1);
    // \b0 came before the first \par, and \pard resets only paragraph settings, so the second
    // paragraph is plain because of the \b0.
    EXPECT_FALSE(d.Paragraphs[1].Runs[0].Format.Bold);

    const RtfParagraph& p1 = d.Paragraphs[1];
    EXPECT_EQ(p1.Format.LeftIndent, 720);
    EXPECT_EQ(p1.Format.FirstIndent, -360);
    EXPECT_EQ(p1.Format.Align, RtfAlign::Left);
    EXPECT_EQ(RtfPlainText(RtfDocument{0, {}, {}, {}, {p1}}), U("Caf\u00e9 \u20ac5, \u2192 done\tx\ny"));

    const RtfParagraph& p2 = d.Paragraphs[2];
    // At least three, because the reader may split the text after the picture into further runs;
    // the first three are fixed.
    ASSERT_GE(p2.Runs.size(), 3u);
    EXPECT_EQ(p2.Runs[0].Text, U("site"));
    EXPECT_EQ(p2.Runs[0].Link, "https://www.threadmoor.example/");
    EXPECT_TRUE(p2.Runs[0].Format.Underline);
    // The link ends with its field group. Of the two spaces after \f1 the first only ends the
    // control word, so the text keeps one leading space.
    EXPECT_EQ(p2.Runs[1].Text, U(" and "));
    EXPECT_TRUE(p2.Runs[1].Link.empty());
    EXPECT_EQ(p2.Runs[2].Picture, 0);
    ASSERT_EQ(d.Pictures.size(), 1u);  // the metafile stand-in is skipped
    EXPECT_EQ(d.Pictures[0].Data, png);
    EXPECT_EQ(d.Pictures[0].GoalWidth, 45);
    EXPECT_EQ(d.Paragraphs[3].Runs[0].Text, U("last line without par"));
}

TEST(Rtf, WriteThenReadGivesTheSameDocument) {
    const RtfDocument d = FullDocument();
    const std::string rtf = RtfWrite(d);
    EXPECT_TRUE(RtfIsRtf(rtf));
    for (unsigned char c : rtf) ASSERT_LT(c, 0x80) << "the writer writes 7-bit text";
    // Compares the whole model: fonts, colours, pictures, paragraphs and runs. A field the writer
    // drops or the reader misreads shows up here.
    EXPECT_EQ(RtfRead(rtf), d);
    // A second round must give the same bytes, so opening and saving a page again doesn't change
    // the file.
    EXPECT_EQ(RtfWrite(RtfRead(rtf)), rtf);
}

TEST(Rtf, AnIndependentReaderSeesTheSameText) {
    TempDir dir;
    const RtfDocument d = FullDocument();
    const std::string path = dir.file("page.rtf");
    WriteFile(path, RtfWrite(d));
    const QJsonObject seen = PythonRead(path);

    const QJsonArray paragraphs = seen.value("paragraphs").toArray();
    // ASSERT, because the loop below indexes both lists by the same number.
    ASSERT_EQ(paragraphs.size(), static_cast<qsizetype>(d.Paragraphs.size()));
    for (size_t i = 0; i < d.Paragraphs.size(); ++i) {
        const std::u32string ours = RtfPlainText(RtfDocument{0, {}, {}, {}, {d.Paragraphs[i]}});
        // The independent reader gives \line as "\n" and knows no surrogate
        // pairs: compare in UTF-16.
        EXPECT_EQ(paragraphs[static_cast<qsizetype>(i)].toString(),
                  QString::fromUcs4(ours.data(), static_cast<qsizetype>(ours.size())))
            << i;
    }
    const QJsonArray colors = seen.value("colors").toArray();
    ASSERT_EQ(colors.size(), 3);
    // The colour table's empty first entry is null on the Python side, as it is nullopt in the
    // model.
    EXPECT_TRUE(colors[0].isNull());
    EXPECT_EQ(colors[1].toArray(), (QJsonArray{255, 0, 0}));
    EXPECT_EQ(colors[2].toArray(), (QJsonArray{0, 128, 128}));
    EXPECT_EQ(seen.value("fonts").toObject().value("1").toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(seen.value("fonts").toObject().value("2").toString(), QString::fromUtf8("Caf\u00e9 {mono}"));
    EXPECT_EQ(seen.value("links").toArray(), (QJsonArray{"https://www.threadmoor.example/help?page=2"}));
    const QJsonArray pictures = seen.value("pictures").toArray();
    ASSERT_EQ(pictures.size(), 1);
    // Element 1 of a picture entry is its length in bytes, so this compares only the size of the
    // data, not its content.
    EXPECT_EQ(pictures[0].toArray()[1].toInt(), static_cast<int>(d.Pictures[0].Data.size()));

    // And the other way: the Python reader's text of a hand-written page
    // equals ours.
    const std::string page = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard A\\'e9\\u8364?{\\b B}\\par\\qc C\\~D\\par}";
    WriteFile(path, page);
    const QJsonArray theirs = PythonRead(path).value("paragraphs").toArray();
    const RtfDocument ours = RtfRead(page);
    // The page has two \par marks and nothing after the second, so the final \par must not open an
    // empty third paragraph.
    ASSERT_EQ(theirs.size(), 2);
    ASSERT_EQ(ours.Paragraphs.size(), 2u);
    EXPECT_EQ(theirs[0].toString(), QString::fromUtf8("A\u00e9\u20acB"));
    EXPECT_EQ(theirs[1].toString(), QString::fromUtf8("C\u00a0D"));
    // Plain text puts "\n" between paragraphs and none after the last one.
    const std::u32string plain = RtfPlainText(ours);
    EXPECT_EQ(QString::fromUcs4(plain.data(), static_cast<qsizetype>(plain.size())),
              theirs[0].toString() + "\n" + theirs[1].toString());
}

TEST(Rtf, DamagedTextNeverFails) {
    struct Case {
        std::string rtf;
        const char* plain;
    } cases[] = {
        {"", ""},
        {"plain words", "plain words"},
        {"{\\rtf1 unclosed {\\b group", "unclosed group"},
        {"{\\rtf1 extra}}}} closing}", "extra closing"},
        {"{\\rtf1 cut in \\'4", "cut in 4"},  // a cut escape: its digit stays text
        {"{\\rtf1 \\u-4064? minus\\par}", "\uf020 minus"},
        {"{\\rtf1 \\fs99999999999999 huge\\li-99999999999  x}", "huge x"},
        {"{\\rtf1 bin \\bin999999 never}", "bin "},
        {"{\\rtf1 {\\*\\unknown skipped {nested}} kept}", " kept"},
        {"{\\rtf1 lone \\u55357? surrogate}", "lone \ufffd surrogate"},
        {"{\\rtf1 {\\colortbl;\\red300\\green-5\\blue20;}{\\cf7 colour}}", "colour"},
    };
    // Each case also goes through RtfToDocument, since a damaged file must be able to reach the
    // screen, not only the parser.
    for (const auto& c : cases) {
        const RtfDocument d = RtfRead(c.rtf);
        EXPECT_EQ(RtfPlainText(d), U(c.plain)) << c.rtf;
        QTextDocument doc;
        RtfToDocument(d, doc);  // out-of-range colour and font indexes are ignored
    }
    // Deep nesting: read as if the braces beyond the limit were not there.
    const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " end}";
    // A reader that recursed once for each brace without a limit could run out of stack on 100000
    // levels. The text inside and after the nest must both be kept.
    EXPECT_EQ(RtfPlainText(RtfRead(deep)), U("deep end"));
    // Colour parts are clamped to 0..255: 300 becomes 255, -5 becomes 0 and 20 stays.
    EXPECT_EQ(RtfRead("{\\rtf1 {\\colortbl;\\red300\\green-5\\blue20;}x}").Colors[1], RGB(255, 0, 20));
}

TEST(Rtf, FillsATextDocument) {
    const RtfDocument d = FullDocument();
    QTextDocument doc;
    RtfToDocument(d, doc);
    // One block for each paragraph, the empty one included. A new text document already has one
    // block, so the filling must use it and not leave an extra one.
    ASSERT_EQ(doc.blockCount(), 4);
    QTextBlock first = doc.firstBlock();
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first.text(), QString::fromUtf8("Welcome \u2014 \u00abthreads\u00bb & {braces} \\ back"));
    QTextCursor c(first);
    // A cursor's charFormat is that of the character before it, so it is moved past the "W" first.
    c.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat f = c.charFormat();
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    // 32 half points.
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 16.0);
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));

    const QTextBlock body = first.next();
    // Twips become pixels at 96 dpi: 1440 / 96 = 15 twips a pixel, so the indent is 24 pixels and
    // the first line hangs by 12.
    EXPECT_DOUBLE_EQ(body.blockFormat().leftMargin(), 360 / 15.0);
    EXPECT_DOUBLE_EQ(body.blockFormat().textIndent(), -180 / 15.0);
    ASSERT_EQ(body.blockFormat().tabPositions().size(), 1);  // the hanging line tabs to the indent
    EXPECT_DOUBLE_EQ(body.blockFormat().tabPositions()[0].position, 360 / 15.0);
    EXPECT_DOUBLE_EQ(doc.defaultTextOption().tabStopDistance(), 720 / 15.0);
    // The loop checks links and images only where it finds them; without these flags a document
    // that lost both would pass.
    bool sawLink = false, sawImage = false;
    for (auto it = body.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.charFormat().isAnchor()) {
            sawLink = true;
            EXPECT_EQ(frag.charFormat().anchorHref(), QStringLiteral("https://www.threadmoor.example/help?page=2"));
        }
        if (frag.charFormat().isImageFormat()) {
            sawImage = true;
            const QTextImageFormat img = frag.charFormat().toImageFormat();
            EXPECT_DOUBLE_EQ(img.width(), 30.0);  // 450 twips
            // The image format holds only a name. The picture itself must be registered in the
            // document under that name, or nothing could be drawn.
            EXPECT_FALSE(doc.resource(QTextDocument::ImageResource, QUrl(img.name())).isNull());
        }
    }
    EXPECT_TRUE(sawLink);
    EXPECT_TRUE(sawImage);
    // \line stays inside the block as U+2028 and doesn't start a new one.
    EXPECT_EQ(body.text().count(QChar::LineSeparator), 1);
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(Rtf, PlainTextDocuments) {
    // "\r\n" counts as one line end, and a lone "\r" or "\n" as one too, so this mix gives four
    // paragraphs and not five.
    const RtfDocument d = RtfFromPlainText(U("one\r\ntwo\rthree\nfour"));
    ASSERT_EQ(d.Paragraphs.size(), 4u);
    EXPECT_EQ(RtfPlainText(d), U("one\ntwo\nthree\nfour"));
    EXPECT_EQ(RtfRead(RtfWrite(d)), d);
    // Even empty text gives one paragraph, never an empty list.
    EXPECT_EQ(RtfFromPlainText(U("")).Paragraphs.size(), 1u);
}

// ---------------------------------------------------------------------------
// Viewer lists and text files

TEST(RichTextViewer, PathListKeepsTheOthers) {
    // Slot 0 is a placeholder and paths start at 1, so an empty list has size 1 and count 0.
    ViewerPaths.assign(1, std::string());
    ViewerCount = 0;
    ViewerPathAdd("/a.txt");
    ViewerPathAdd("/b.txt");
    ViewerPathAdd("/c.txt");
    ViewerPathRemove("/b.txt");
    EXPECT_EQ(ViewerCount, 2);
    EXPECT_TRUE(ViewerPathListed("/a.txt"));
    EXPECT_FALSE(ViewerPathListed("/b.txt"));
    // Removing closes the gap: with slots 1 to 3 holding a, b and c, taking b out moves c from 3
    // to 2.
    EXPECT_EQ(ViewerPaths[2], "/c.txt");
    // Removing a path that isn't listed must leave the count alone.
    ViewerPathRemove("/missing.txt");
    EXPECT_EQ(ViewerCount, 2);
    ViewerPathRemove("/a.txt");
    ViewerPathRemove("/c.txt");
    EXPECT_EQ(ViewerCount, 0);
    EXPECT_EQ(ViewerPaths.size(), 1u);
}

TEST(RichTextViewer, TextFilesKeepTheirBytes) {
    const std::string cases[] = {
        "line one\r\nline two\r\n", "unix\nlines\n", "old mac\rlines", "no line end",
        "", "caf\xE9 \x80 \x81 tabs\there\r\n\r\n",
    };
    for (const std::string& bytes : cases) {
        // Decoding also reports the kind of line end, and encoding needs it back: the text alone
        // no longer says whether the file had "\r\n", "\n" or "\r". The last case holds byte 81,
        // which Windows-1252 leaves unassigned, yet it must come back unchanged.
        const ViewerTextFile f = ViewerTextDecode(bytes);
        EXPECT_EQ(ViewerTextEncode(f.Text, f.LineEnd), bytes) << bytes;
        // Through a text document as the viewer holds it.
        QTextDocument doc;
        doc.setPlainText(f.Text);
        // toRawText separates paragraphs with U+2029 instead of "\n", so the encoder must accept
        // that too. toPlainText would turn no-break spaces into plain ones and so change the
        // file's bytes.
        EXPECT_EQ(ViewerTextEncode(doc.toRawText(), f.LineEnd), bytes) << bytes;
    }
    // True stands for a closing by the user and false for one by the program. The form tests see
    // the same values: code 100 with buttons 2 after UserClose, code 0 with buttons 1 after
    // close().
    EXPECT_EQ(ViewerCloseQuestion(true).Code, 100);
    EXPECT_EQ(ViewerCloseQuestion(true).Buttons, 2);
    EXPECT_EQ(ViewerCloseQuestion(false).Code, 0);
    EXPECT_EQ(ViewerCloseQuestion(false).Buttons, 1);
}

// ---------------------------------------------------------------------------
// The viewer form

namespace {

// Counts the questions asked while it lives and answers them with a button.
struct QuestionWatch {
    int asked = 0;
    // Start values that no expected question uses, so a test that reads them without a question
    // fails.
    int16_t code = -999, buttons = -999;
    std::string text;
    int button = 0;
    QTimer timer;
    QuestionWatch() {
        // close() doesn't return while the question is open, so the test can't click in line. The
        // timer still fires in the dialog's own event loop and answers from there. A watch must
        // therefore exist before the closing starts.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* f = qobject_cast<UI_AskMe*>(QApplication::activeModalWidget());
            // Null when no dialog is open or when the modal one is of another kind, such as a
            // UI_TellMe notice; those are left for the test to answer.
            if (!f || !f->isVisible()) return;
            ++asked;
            // The question's settings are in shared globals, so they are copied before the click
            // lets the program go on and perhaps reuse them.
            code = DialogKind;
            buttons = DialogButtons;
            text = DialogTexts[0];
            // The button is read at the moment of the click, so a test can change it between two
            // closings with the same watch.
            f->Btn[static_cast<size_t>(button)]->click();
        });
        timer.start();
    }
};

void Flush() {
    QCoreApplication::processEvents();
    // processEvents alone may leave deleteLater requests waiting, so they are sent by hand. After
    // this a closed viewer is really gone and the QPointers to it are null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The user closes the window through its close box: a close event from the
// window system. When the window takes it, it goes as the window system's
// close would take it (the viewer unloads on closing).
bool UserClose(QWidget* w) {
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    // QWidget::event is protected but QObject::event is public; the call is virtual, so the cast
    // still reaches the viewer's own handler.
    static_cast<QObject*>(w)->event(&e);  // sendEvent would make it a program's event
    // After true the widget no longer exists; callers may look at it only through a QPointer.
    if (e.isAccepted()) delete w;
    return e.isAccepted();
}

// Viewers talk to the rest of the program through globals, so each test starts from a known set of
// them and gets its own folder in dir_. FolderTemp points there as well, which lets a test look
// for leftover work files.
class ViewerForm : public ::testing::Test {
protected:
    void SetUp() override {
        savedTemp_ = FolderTemp;
        FolderTemp = dir_.path();
        ViewerPaths.assign(1, std::string());
        ViewerCount = 0;
        ViewerOpen = {};
        HelpOpen = 0;
        ViewerCloseRequest = 0;
        BusyCounter = 0;
        CfgSkinTyp = 0;
        // Works out SkinColors from CfgSkinTyp, so it has to come after the assignment.
        SkinColorsSet();
        LangTable.assign(1, CodeName{});
        // The table counts from 1 behind a placeholder, so this is entry 1 and LangCount is 1. The
        // page viewer test expects this text as its window title, without the "&".
        LangTable.push_back(CodeName{TextId(0x130A), "&Help"});
        LangCount = 1;
    }
    void TearDown() override {
        // Viewers still waiting for deletion go first, while the folder and the language table
        // they may use are in place.
        Flush();
        FolderTemp = savedTemp_;
        LangTable.assign(1, CodeName{});
        LangCount = 0;
    }

    // A kind-0 viewer of a text file, loaded as the File menu does.
    UI_RichText* OpenText(const std::string& path) {
        // The viewer gets its arguments through these shared globals, so they are set before it is
        // constructed. They are overwritten by the next dialog, so a viewer can't rely on them
        // later.
        DialogKind = 0;
        DialogTexts[0] = path;
        DialogValues[1] = 3;
        ImportFileName = path;
        // Nobody here deletes the viewer: it goes away once its closing is accepted, so tests hold
        // it in a QPointer.
        auto* v = new UI_RichText();
        EXPECT_TRUE(v->LoadFile(path, 1));
        v->show();
        Flush();
        return v;
    }

    TempDir dir_;
    std::string savedTemp_;
};

} // namespace

// A long page or file is shown from its beginning, not scrolled to its end.
TEST_F(ViewerForm, ALongPageOpensAtItsTop) {
    std::string rtf = "{\\rtf1\\ansi ";
    std::string text;
    for (int i = 1; i <= 200; ++i) {
        rtf += "Line " + std::to_string(i) + "\\par ";
        text += "Line " + std::to_string(i) + "\n";
    }
    rtf += "}";
    WriteFile(dir_.file("long.rtf"), rtf);
    WriteFile(dir_.file("long.txt"), text);
    for (const char* name : {"long.rtf", "long.txt"}) {
        DialogKind = 0;
        DialogTexts[0] = dir_.file(name);
        DialogValues[1] = 0;
        auto* v = new UI_RichText();
        // Small enough that 200 lines can't fit, so there is something to scroll.
        v->resize(400, 300);
        ASSERT_TRUE(v->SetFileName(dir_.file(name)));
        v->show();
        Flush();
        EXPECT_EQ(v->RTF->textCursor().position(), 0) << name;
        EXPECT_EQ(v->RTF->verticalScrollBar()->value(), 0) << name;
        // Without a scroll range the check for position 0 would pass for a page that was never
        // laid out.
        EXPECT_GT(v->RTF->verticalScrollBar()->maximum(), 0) << name;
        v->close();
        Flush();
    }
}

TEST_F(ViewerForm, UneditedFileClosesWithoutAQuestion) {
    const std::string path = dir_.file("notes.txt");
    WriteFile(path, "first\nsecond\n");
    QPointer<UI_RichText> v = OpenText(path);
    EXPECT_EQ(v->windowTitle(), QString::fromStdString(path));
    EXPECT_FALSE(v->RTF->isReadOnly());
    EXPECT_EQ(v->RTF->lineWrapMode(), QTextEdit::NoWrap);  // flag 1
    EXPECT_TRUE(ViewerPathListed(path));
    EXPECT_EQ(ViewerCount, 1);
    QuestionWatch q;
    v->windowHandle()->close();  // the user closes it
    Flush();
    EXPECT_EQ(q.asked, 0);
    EXPECT_TRUE(v.isNull());
    EXPECT_FALSE(ViewerPathListed(path));
    EXPECT_EQ(ViewerCount, 0);
    EXPECT_EQ(ReadFile(path), "first\nsecond\n");
}

TEST_F(ViewerForm, TypingAndUndoingAsksNothing) {
    const std::string path = dir_.file("same.txt");
    WriteFile(path, "text\r\n");
    QPointer<UI_RichText> v = OpenText(path);
    QTest::keyClick(v->RTF, Qt::Key_X);
    // Backspace is a second edit, not an undo, so the document still counts as modified. No
    // question may come, so the viewer has to compare the content and not trust that flag alone.
    QTest::keyClick(v->RTF, Qt::Key_Backspace);
    QuestionWatch q;
    v->close();
    Flush();
    EXPECT_EQ(q.asked, 0);
    EXPECT_TRUE(v.isNull());
}

TEST_F(ViewerForm, EditedFileAsksAndSavesAsPlainText) {
    const std::string path = dir_.file("edit.txt");
    WriteFile(path, "alpha\r\nbeta\r\n");
    QPointer<UI_RichText> v = OpenText(path);
    v->RTF->moveCursor(QTextCursor::End);
    QTest::keyClicks(v->RTF, QStringLiteral("gamma"));
    v->RTF->insertPlainText(QString::fromUtf8("\u00e9"));
    QuestionWatch q;
    q.button = 1;  // Confirm: save
    v->close();    // the program closes it
    Flush();
    EXPECT_EQ(q.asked, 1);
    EXPECT_EQ(q.code, 0);
    EXPECT_EQ(q.buttons, 1);
    // The question names the file without its folder.
    EXPECT_EQ(q.text, "edit.txt");
    EXPECT_TRUE(v.isNull());
    // The old line ends stay "\r\n", the typed é is stored as the one byte E9, and no line end is
    // added after the last line.
    EXPECT_EQ(ReadFile(path), "alpha\r\nbeta\r\ngamma\xE9");
    EXPECT_EQ(BusyCounter, 0);
}

TEST_F(ViewerForm, RefusingClosesWithoutSaving) {
    const std::string path = dir_.file("keep.txt");
    WriteFile(path, "original");
    QPointer<UI_RichText> v = OpenText(path);
    QTest::keyClicks(v->RTF, QStringLiteral("new "));
    QuestionWatch q;
    q.button = 0;  // Refuse
    // The typed text is dropped, but the closing itself is accepted; Refuse turns down the saving,
    // not the closing.
    EXPECT_TRUE(UserClose(v));
    Flush();
    EXPECT_EQ(q.asked, 1);
    EXPECT_EQ(q.code, 100);
    EXPECT_EQ(q.buttons, 2);
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(ReadFile(path), "original");
}

TEST_F(ViewerForm, IgnoreKeepsTheViewerOpenAndLeavesNoWorkFile) {
    const std::string path = dir_.file("open.txt");
    WriteFile(path, "original");
    QPointer<UI_RichText> v = OpenText(path);
    QTest::keyClicks(v->RTF, QStringLiteral("more "));
    QuestionWatch q;
    q.button = 2;  // Ignore: cancel the closing
    EXPECT_FALSE(UserClose(v));
    Flush();
    EXPECT_EQ(q.code, 100);
    EXPECT_EQ(q.asked, 1);
    ASSERT_FALSE(v.isNull());
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(ViewerPathListed(path));
    // FolderTemp is this test's folder, so a work file made for the comparison would be found
    // here.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir_.file("RtfMd5.tmp"))));
    EXPECT_EQ(ReadFile(path), "original");
    // The text is still changed, so the second closing asks again; this time Refuse lets the
    // viewer go.
    q.button = 0;
    v->close();
    Flush();
    EXPECT_TRUE(v.isNull());
}

TEST_F(ViewerForm, AFailedSaveKeepsTheTextOnScreen) {
    const std::string path = dir_.file("file.txt");
    WriteFile(path, "original");
    QPointer<UI_RichText> v = OpenText(path);
    QTest::keyClicks(v->RTF, QStringLiteral("changed "));
    // The file's place is taken by a folder: nothing can be written there.
    QFile::remove(QString::fromStdString(path));
    QDir().mkpath(QString::fromStdString(path));
    QuestionWatch q;
    q.button = 1;
    bool told = false;
    auto notice = WhenShown<UI_TellMe>([&](UI_TellMe& f) {
        told = true;
        f.Btn[0]->click();
    });
    v->close();
    Flush();
    EXPECT_EQ(q.asked, 1);
    EXPECT_TRUE(told);
    // A failed save cancels the closing, since the window then holds the only copy of the changes.
    ASSERT_FALSE(v.isNull());
    EXPECT_TRUE(v->RTF->toPlainText().startsWith(QStringLiteral("changed ")));
    EXPECT_TRUE(ViewerPathListed(path));
    EXPECT_EQ(BusyCounter, 0);
    // Clearing the flag makes the viewer take its text as unchanged. Otherwise it would ask and
    // try to save onto the folder again, and it would stay open.
    v->RTF->document()->setModified(false);
    v->close();
    Flush();
    EXPECT_TRUE(v.isNull());
}

TEST_F(ViewerForm, TwoViewersEachKeepTheirPath) {
    const std::string a = dir_.file("a.txt"), b = dir_.file("b.txt");
    WriteFile(a, "a");
    WriteFile(b, "b");
    QPointer<UI_RichText> va = OpenText(a);
    // Opening the second viewer overwrites the shared dialog texts and ImportFileName. Closing the
    // first must still take its own path off the list, not the last one opened.
    QPointer<UI_RichText> vb = OpenText(b);
    EXPECT_EQ(ViewerCount, 2);
    va->close();
    Flush();
    EXPECT_FALSE(ViewerPathListed(a));
    EXPECT_TRUE(ViewerPathListed(b));
    EXPECT_EQ(ViewerCount, 1);
    vb->close();
    Flush();
    EXPECT_EQ(ViewerCount, 0);
}

TEST_F(ViewerForm, SkinChangeRedressesWithinOneTick) {
    const std::string path = dir_.file("skin.txt");
    WriteFile(path, "x");
    QPointer<UI_RichText> v = OpenText(path);
    EXPECT_EQ(v->Tim->interval(), 500);
    EXPECT_TRUE(v->Tim->isActive());
    // Called directly, so the test needn't wait for the 500 ms timer.
    v->Tick();
    EXPECT_EQ(v->DressedSkin(), 0);
    // The text box sits 240 twips inside the client area.
    EXPECT_EQ(v->RTF->geometry().topLeft(), QPoint(16, 16));
    CfgSkinTyp = 3;
    SkinColorsSet();
    // Nothing tells the viewer about the new skin; its tick notices that the configured one
    // differs from the one it wears.
    v->Tick();
    EXPECT_EQ(v->DressedSkin(), 3);
    EXPECT_EQ(v->palette().color(QPalette::Window), QColor::fromRgb(ColorToQRgb(SkinColors[1])));
    // Pixel 10,10 lies inside the 16 pixel border around the text box (240 / 15), so it shows the
    // form and not the text.
    const QImage shot = v->grab().toImage();
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 255, 255)) << "the white field around the text box";
    v->close();
    Flush();
}

TEST_F(ViewerForm, PageViewersAndTheirRequests) {
    const std::string page = dir_.file("Temp.rtf");
    WriteFile(page, "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\qc\\b Welcome\\b0\\par Text\\par}");
    // Only kind 0 is tied to a file to edit. A page viewer must ignore a path left here, and the
    // check below makes sure it isn't put on the list.
    DialogTexts[0] = "/left/over/by/another/dialog.txt";
    DialogKind = 1;
    DialogValues[0] = 0;
    DialogValues[1] = 4;
    auto* v = new UI_RichText();
    ViewerSlots[0] = v;
    ASSERT_TRUE(v->SetFileName(page));
    v->show();
    Flush();
    QPointer<UI_RichText> watch(v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Help"));
    // -1 is the set state of these flags and 0 the cleared one. ViewerOpen is indexed by the
    // viewer's kind, here 1.
    EXPECT_EQ(HelpOpen, -1);
    EXPECT_EQ(ViewerOpen[1], -1);
    EXPECT_TRUE(v->RTF->isReadOnly());
    EXPECT_EQ(v->RTF->toPlainText(), QStringLiteral("Welcome\nText"));
    // A page fills the whole form, without the border a text file gets.
    EXPECT_EQ(v->RTF->geometry(), v->rect());
    EXPECT_FALSE(ViewerPathListed("/left/over/by/another/dialog.txt"));
    // A tick without a request must leave the viewer open.
    v->Tick();
    EXPECT_FALSE(watch.isNull());
    ViewerCloseRequest = 1;
    // The tick takes the request, closes the viewer and sets the request back to 0, so it can't
    // close the next one. ViewerSlots holds a guarded pointer, which turns null by itself when the
    // viewer is deleted.
    v->Tick();
    Flush();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(ViewerCloseRequest, 0);
    EXPECT_EQ(ViewerOpen[1], 0);
    EXPECT_TRUE(ViewerSlots[0].isNull());
    EXPECT_EQ(HelpOpen, 0);
    EXPECT_EQ(ViewerCount, 0);
}

TEST_F(ViewerForm, AMissingFileIsNotLoaded) {
    DialogKind = 0;
    DialogTexts[0] = dir_.file("missing.txt");
    DialogValues[1] = 0;
    auto* v = new UI_RichText();
    QPointer<UI_RichText> watch(v);
    // A failed load returns false and leaves the form usable: it has an empty text and can be
    // closed without a question.
    EXPECT_FALSE(v->LoadFile(dir_.file("missing.txt"), 1));
    EXPECT_TRUE(v->RTF->toPlainText().isEmpty());
    QuestionWatch q;
    v->close();
    Flush();
    EXPECT_EQ(q.asked, 0);
    EXPECT_TRUE(watch.isNull());
}
