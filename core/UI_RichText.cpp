#include "core/UI_RichText.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"
#include "core/b_Rtf.h"
#include "core/b_Text.h"
#include "core/c_Config.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_MD5.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/SafeFile.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int16_t kTxtHelpCaption = TextId(0x130A);
constexpr int16_t kSoundOpen = 6;
constexpr int32_t kFlagNoWrap = 1;
constexpr int32_t kFlagSystemColor = 2;
constexpr int32_t kFlagHelp = 4;

std::string HelpCaption() { return StrReplace("&", "", LangText(kTxtHelpCaption)); }

} // namespace

// ---------------------------------------------------------------------------
// Shared state

void ViewerPathAdd(const std::string& path) {
    if (ViewerPaths.empty()) ViewerPaths.resize(1);
    ViewerPaths.resize(static_cast<size_t>(std::max<int16_t>(ViewerCount, 0)) + 1);
    ViewerPaths.push_back(path);
    ViewerCount = static_cast<int16_t>(ViewerPaths.size() - 1);
}

void ViewerPathRemove(const std::string& path) {
    for (size_t i = 1; i < ViewerPaths.size(); ++i) {
        if (ViewerPaths[i] != path) continue;
        ViewerPaths.erase(ViewerPaths.begin() + static_cast<std::ptrdiff_t>(i));
        ViewerCount = static_cast<int16_t>(ViewerPaths.size() - 1);
        return;
    }
}

bool ViewerPathListed(const std::string& path) {
    for (size_t i = 1; i < ViewerPaths.size() && i <= static_cast<size_t>(std::max<int16_t>(ViewerCount, 0)); ++i)
        if (ViewerPaths[i] == path) return true;
    return false;
}

ViewerTextFile ViewerTextDecode(const std::string& bytes) {
    ViewerTextFile f;
    const size_t eol = bytes.find_first_of("\r\n");
    if (eol != std::string::npos) {
        if (bytes[eol] == '\n') f.LineEnd = "\n";
        else if (eol + 1 < bytes.size() && bytes[eol + 1] == '\n') f.LineEnd = "\r\n";
        else f.LineEnd = "\r";
    }
    QString text = AnsiToQString(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    f.Text = text;
    return f;
}

std::string ViewerTextEncode(const QString& text, const std::string& lineEnd) {
    QString t = text;
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const std::string ansi = QStringToAnsi(t);
    if (lineEnd == "\n") return ansi;
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 16);
    for (char c : ansi) {
        if (c == '\n') out += lineEnd;
        else out.push_back(c);
    }
    return out;
}

ViewerQuestion ViewerCloseQuestion(bool byUser) { return byUser ? ViewerQuestion{100, 2} : ViewerQuestion{0, 1}; }

// ---------------------------------------------------------------------------
// The form

UI_RichText::UI_RichText(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("UI_RichText"));
    SetBackColor(this, kDesignBack);
    resize(PixelsX(9600), PixelsY(7800));

    RTF = new QTextBrowser(this);
    RTF->setObjectName(QStringLiteral("RTF"));
    RTF->setOpenLinks(false);
    RTF->setOpenExternalLinks(false);
    RTF->setFrameShape(QFrame::NoFrame);
    RTF->document()->setDocumentMargin(8);
    RTF->document()->setModified(false);
    connect(RTF, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { WebPageOpen(QStringToAnsi(url.toString())); });
    Tim = new QTimer(this);
    Tim->setInterval(kViewerTickMs);
    connect(Tim, &QTimer::timeout, this, [this] { Tick(); });

    // Load.
    kind_ = DialogKind;
    slot_ = static_cast<int16_t>(std::clamp<int32_t>(DialogValues[0], -1, 32767));
    flags_ = DialogValues[1];
    // A page shows no file of the user's: it lists no path (the dialog text
    // may still hold whatever the last dialog left there).
    path_ = kind_ == 0 ? DialogTexts[0] : std::string();
    dressedSkin_ = -1;
    language_ = CfgLanguage;

    if (flags_ & kFlagNoWrap) RTF->setLineWrapMode(QTextEdit::NoWrap);
    QPalette p = RTF->palette();
    p.setColor(QPalette::Base, (flags_ & kFlagSystemColor)
                                   ? QApplication::palette().color(QPalette::Base)
                                   : QColor::fromRgb(ColorToQRgb(SkinColors[1])));
    RTF->setPalette(p);

    if (flags_ & kFlagHelp) {
        setWindowTitle(AnsiToQString(HelpCaption()));
        HelpOpen = -1;
    } else {
        setWindowTitle(AnsiToQString(ImportFileName));
    }
    if (kind_ > 0) {
        if (kind_ < kViewerKinds) ViewerOpen[static_cast<size_t>(kind_)] = -1;
        RTF->setReadOnly(true);
    } else {
        digest_ = FileMd5(path_, 0);
        if (!(flags_ & kFlagHelp))
            IgnoreErrors([&] { setWindowIcon(QIcon(AnsiPath(AddBackslash(FolderProgram) + "GUI/DocumentA.ico"))); });
        RTF->setReadOnly(false);
        RTF->setAcceptRichText(false);
    }
    if (kind_ == 0 || kind_ == 1) Tim->start();
    ViewerPathAdd(path_);
    if (flags_ & kFlagNoWrap) IgnoreErrors([] { SoundPlay(kSoundOpen); });
}

UI_RichText::~UI_RichText() {
    Tim->stop();
    ViewerPathRemove(path_);
    ViewerActive = 0;
    if ((flags_ & kFlagHelp) && HelpOpen) HelpOpen = 0;
    if (kind_ > 0) {
        if (kind_ < kViewerKinds) ViewerOpen[static_cast<size_t>(kind_)] = 0;
        if (slot_ >= 0 && slot_ < kViewerSlots && ViewerSlots[static_cast<size_t>(slot_)] == this)
            ViewerSlots[static_cast<size_t>(slot_)] = nullptr;
    }
}

bool UI_RichText::LoadFile(const std::string& path, int16_t fileType) {
    std::string bytes;
    if (!FileReadWhole(path, bytes)) return false;
    if (fileType == 1) {
        const ViewerTextFile f = ViewerTextDecode(bytes);
        lineEnd_ = f.LineEnd;
        RTF->setPlainText(f.Text);
    } else {
        RtfToDocument(RtfRead(bytes), *RTF->document());
    }
    // A page or a file is read from its beginning.
    RTF->moveCursor(QTextCursor::Start);
    RTF->document()->setModified(false);
    return true;
}

bool UI_RichText::SetFileName(const std::string& path) {
    std::string bytes;
    if (!FileReadWhole(path, bytes)) return false;
    return LoadFile(path, RtfIsRtf(bytes) ? 0 : 1);
}

std::string UI_RichText::SavedText() const { return ViewerTextEncode(RTF->document()->toRawText(), lineEnd_); }

void UI_RichText::Dress() {
    IgnoreErrors([&] { FormSkinApply(this); });
    IgnoreErrors([&] { FormBorderDraw(this); });
    dressed_ = true;
    dressedSkin_ = CfgSkinTyp;
    update();
}

void UI_RichText::Tick() {
    if (kind_ == 0) {
        if (dressedSkin_ != CfgSkinTyp) Dress();
        if (CfgLanguage != language_) {
            language_ = CfgLanguage;
            if (HelpOpen) setWindowTitle(AnsiToQString(HelpCaption()));
        }
    } else if (kind_ == 1 && ViewerCloseRequest == 1) {
        ViewerCloseRequest = 0;
        close();
    }
}

bool UI_RichText::CloseCheck(bool byUser) {
    // Nothing typed since the file was loaded: nothing to ask.
    if (!RTF->document()->isModified()) return true;
    const std::string bytes = SavedText();
    if (c_MD5::Of(bytes) == digest_) return true;
    const ViewerQuestion q = ViewerCloseQuestion(byUser);
    const int16_t answer = AskMe(q.Code, q.Buttons, FilePart(1, path_));
    if (answer == kAnswerIgnore) return false;
    if (answer != kAnswerConfirm) return true;
    if (ReplaceFileContents(path_, bytes) == 0) {
        digest_ = c_MD5::Of(bytes);
        RTF->document()->setModified(false);
        return true;
    }
    // The file was not written: say so and keep the text on the screen.
    TellMe(-2, path_);
    return false;
}

void UI_RichText::closeEvent(QCloseEvent* event) {
    if (kind_ == 0 && !CloseCheck(event->spontaneous())) {
        event->ignore();
        return;
    }
    if (flags_ & kFlagHelp) HelpOpen = 0;
    Tim->stop();
    event->accept();
}

void UI_RichText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int32_t w = TwipsX(width());
    const int32_t h = TwipsY(height());
    if (kind_ > 0) {
        RTF->setGeometry(rect());
    } else if (h > 480) {
        MoveTw(RTF, 240, 240, w - 480, h - 480);
        Dress();
    }
}

void UI_RichText::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!dressed_ || kind_ != 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int32_t w = TwipsX(width());
    const int32_t h = TwipsY(height());
    // The white field behind the text box.
    p.fillRect(QRect(QPoint(PixelsX(120), PixelsY(120)), QPoint(PixelsX(w - 240), PixelsY(h - 240))), Qt::white);
    // A sunken three-dimensional border around it.
    const int left = 8, top = 8, right = ClientWidth(this, false) - 16, bottom = ClientHeight(this, false) - 16;
    const QPalette& pal = QApplication::palette();
    auto line = [&](const QColor& c, std::initializer_list<QPoint> pts) {
        p.setPen(QPen(c, 0));
        const QPoint* prev = nullptr;
        for (const QPoint& pt : pts) {
            if (prev) p.drawLine(*prev, pt);
            prev = &pt;
        }
    };
    line(pal.color(QPalette::Dark), {{right, top}, {left, top}, {left, bottom}});
    line(pal.color(QPalette::Light), {{left, bottom}, {right, bottom}, {right, top}});
    line(pal.color(QPalette::Shadow), {{right - 1, top + 1}, {left + 1, top + 1}, {left + 1, bottom - 1}});
    line(pal.color(QPalette::Midlight), {{left + 1, bottom - 1}, {right - 1, bottom - 1}, {right - 1, top + 1}});
}

void UI_RichText::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) ViewerActive = isActiveWindow() ? -1 : 0;
}

} // namespace tme
