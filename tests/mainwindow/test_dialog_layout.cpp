// Every dialog of the program, and the quilting editor's panel, as they come
// up on screens of 96, 120 and 144 dots per inch: no control stands outside
// the window or the frame that holds it, no two controls with words or
// entries lie over each other (their texts as drawn, for labels), and every
// control has the room for the texts it shows (all the entries of a list or
// a combo box, the widest number a count box takes), measured in the fonts
// the program is drawn with. The larger scales run in programs of their own,
// on a screen of that resolution. Screenshots of each dialog in
// build/shots/dialogs/ (dialogs-120/, dialogs-144/).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QTextDocument>
#include <QToolButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "PlainWordsSupport.h"
#include "ToolStripsSupport.h"

#include "core/UI_AskMe.h"
#include "core/UI_FloatMsg.h"
#include "core/UI_InpPtr.h"
#include "core/UI_InpSiz.h"
#include "core/UI_Report.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
#include "core/b_ListTabs.h"
#include "dialogs/UI_Biscornu.h"
#include "dialogs/UI_ChooseDup.h"
#include "dialogs/UI_EdtPal.h"
#include "dialogs/UI_FillPat.h"
#include "dialogs/UI_InBetween.h"
#include "dialogs/UI_InpTxt.h"
#include "dialogs/UI_MyButton.h"
#include "dialogs/UI_MyCharm.h"
#include "dialogs/UI_MyCharmE.h"
#include "dialogs/UI_MyCharmF.h"
#include "dialogs/UI_MyCharmGr.h"
#include "dialogs/UI_MyCharmSt.h"
#include "dialogs/UI_MyCharmSz.h"
#include "dialogs/UI_MyStock.h"
#include "dialogs/UI_New.h"
#include "dialogs/UI_NewFont.h"
#include "dialogs/UI_ObjRep.h"
#include "dialogs/UI_SelPal.h"
#include "dialogs/UI_SelShp.h"
#include "dialogs/b_ShapeLibrary.h"
#include "dialogs/UI_ShwPal.h"
#include "dialogs/UI_SrtPal.h"
#include "dialogs/UI_Usage.h"
#include "editor/UI_Attach.h"
#include "editor/UI_ShowAll.h"
#include "editor/UI_WholeView.h"
#include "editor/UI_Info.h"
#include "editor/UI_MkPic.h"
#include "editor/UI_Underlay.h"
#include "embroidery/UI_EmbHisto.h"
#include "embroidery/UI_EmbSet.h"
#include "formats/UI_Batch.h"
#include "mainwindow/UI_Browser.h"
#include "mainwindow/UI_DwnLoad.h"
#include "mainwindow/UI_Settings.h"
#include "mainwindow/UI_Startup.h"
#include "mainwindow/UI_Vorudedudazove.h"
#include "output/UI_Pdf.h"
#include "output/UI_Print.h"
#include "platform/Process.h"
#include "quilting/UI_QltPanel.h"
#include "quilting/b_Quilting.h"
#include "quilting/c_Qeditor.h"

using namespace tme;

namespace {

// A control a user reads or fills in.
bool Worded(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return !l->text().trimmed().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// A control of a form (not a part of another control: a scroll area's bars
// and viewport, a combo box's line edit, a spin box's edit).
bool Control(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return false;
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
            (void)area;
            return false;
        }
        if (p->isWindow()) break;
    }
    return true;
}

// The part of a control that shows: the drawn text of a label, the box and
// words of a check box or option button, the whole of any other control.
QRect Shown(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (!l->pixmap().isNull() || l->textFormat() == Qt::RichText) return l->rect();
        const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        QRect r = l->fontMetrics().boundingRect(box, flags, l->text());
        return r.intersected(l->rect());
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable() && !b->text().isEmpty()) {
        // A check box or option button shows its box and its words from the left.
        const int width = std::min(w->width(), b->sizeHint().width());
        return QRect(0, 0, width, w->height());
    }
    return w->rect();
}

QString Name(const QWidget* w) {
    QString n = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (auto* l = qobject_cast<const QLabel*>(w)) n += QStringLiteral(" \"") + l->text().left(30) + u'"';
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) n += QStringLiteral(" \"") + b->text().left(30) + u'"';
    return n;
}

// A control that is the scrolled content of its holder (larger than it:
// a canvas in its viewport, a tall page moved by a scroll bar), or lies in
// such content.
bool Scrolled(const QWidget* w, const QWidget* form) {
    for (const QWidget* c = w; c && c != form; c = c->parentWidget()) {
        const QWidget* holder = c->parentWidget();
        if (holder && !Worded(c) && (c->width() > holder->width() || c->height() > holder->height())) return true;
    }
    return false;
}

// What is wrong with a shown form: controls outside their holder, worded
// controls over each other.
QStringList LayoutFaults(QWidget* form) {
    QStringList faults;
    std::vector<QWidget*> controls;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(form) || !Control(w) || w->width() <= 0 || w->height() <= 0) continue;
        if (Scrolled(w, form)) continue;
        controls.push_back(w);
        QWidget* holder = w->parentWidget();
        const QRect inHolder = w->geometry();
        const QRect room = holder->rect();
        if (!room.adjusted(-1, -1, 1, 1).contains(inHolder))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 outside %6 (%7x%8)")
                          .arg(Name(w))
                          .arg(inHolder.x())
                          .arg(inHolder.y())
                          .arg(inHolder.width())
                          .arg(inHolder.height())
                          .arg(holder == form ? QStringLiteral("the window") : Name(holder))
                          .arg(room.width())
                          .arg(room.height());
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        QWidget* a = controls[i];
        if (!Worded(a)) continue;
        const QRect ra(a->mapTo(form, Shown(a).topLeft()), Shown(a).size());
        for (size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* b = controls[j];
            if (!Worded(b) || a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect rb(b->mapTo(form, Shown(b).topLeft()), Shown(b).size());
            const QRect both = ra.intersected(rb);
            if (both.width() > 1 && both.height() > 1)
                faults << QStringLiteral("%1 and %2 overlap (%3x%4 pixels)")
                              .arg(Name(a), Name(b))
                              .arg(both.width())
                              .arg(both.height());
        }
    }
    return faults;
}

// A text as a control draws it: "&" marks an access key and is not drawn,
// "&&" draws one.
QString Drawn(QString t) {
    t.replace(QStringLiteral("&&"), QChar(1));
    t.remove(u'&');
    t.replace(QChar(1), u'&');
    return t;
}

// The width of a list entry as the item view draws it: its cells at tab
// stops of 80 pixels (the view's default), between the text margins.
int EntryWidth(const QListWidget* list, const QListWidgetItem* item) {
    const QFontMetrics fm(item->data(Qt::FontRole).isValid() ? item->data(Qt::FontRole).value<QFont>() : list->font());
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    int x = 0;
    const QStringList cells = item->text().split(u'\t');
    for (int c = 0; c < cells.size(); ++c) {
        if (c > 0) x = (x / 80 + 1) * 80;
        x += fm.horizontalAdvance(cells[c]);
    }
    if (!item->icon().isNull()) x += list->iconSize().width() + margin;
    return x + 2 * margin;
}

// Whether a control's words are drawn in a font the program ships: the
// forms' own fonts (the toolkit's default, Arial and Times New Roman) are
// answered by the DejaVu and Liberation fonts the set-up installs. A font
// the user chose (the sample of a font, a pen's symbol font) is not the
// program's.
bool FontShipped(const QFont& f) {
    const QString asked = f.family();
    const bool own = asked == QApplication::font().family() || asked == QStringLiteral("Arial") ||
                     asked == QStringLiteral("Times New Roman") || asked.startsWith(QStringLiteral("Liberation")) ||
                     asked.startsWith(QStringLiteral("DejaVu"));
    if (!own) return true;
    const QString family = QFontInfo(f).family();
    return family.startsWith(QStringLiteral("DejaVu")) || family.startsWith(QStringLiteral("Liberation"));
}

// The ink of a line of text drawn in a box of height h with the vertical
// alignment: whether it stays inside the box (the line's top and bottom
// pixels that a glyph actually covers).
int InkOutside(const QFontMetrics& fm, const QString& line, int h, Qt::Alignment align) {
    const QRect ink = fm.tightBoundingRect(line);
    int top = 0;
    if (align & Qt::AlignBottom) top = h - fm.height();
    else if (!(align & Qt::AlignTop)) top = (h - fm.height()) / 2;
    const int baseline = top + fm.ascent();
    return std::max(0, -(baseline + ink.top())) + std::max(0, baseline + ink.bottom() - (h - 1));
}

// What does not fit: for every control that shows words, the texts it can
// show that need more room than it gives them ("need > room", pixels).
QStringList TextFaults(QWidget* form) {
    QStringList faults;
    const auto cut = [&faults](const QWidget* w, const QString& text, int need, int room, const char* what = "wide") {
        if (need > room)
            faults << QStringLiteral("%1: \"%2\" needs %3 pixels, %4 %5")
                          .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                         : w->objectName(),
                               text.left(60))
                          .arg(need)
                          .arg(QString::fromLatin1(what))
                          .arg(room);
    };
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(form) || !Control(w) || w->width() <= 0 || w->height() <= 0) continue;
        if (!Worded(w) && !qobject_cast<QListWidget*>(w) && !qobject_cast<QGroupBox*>(w)) continue;
        const QFontMetrics fm(w->font());
        QStyle* st = w->style();
        const bool words = [&] {
            if (auto* l = qobject_cast<QLabel*>(w)) return !l->text().trimmed().isEmpty();
            if (auto* b = qobject_cast<QAbstractButton*>(w)) return !b->text().trimmed().isEmpty();
            if (auto* g = qobject_cast<QGroupBox*>(w)) return !g->title().trimmed().isEmpty();
            return true;
        }();
        if (words && !FontShipped(w->font()))
            faults << QStringLiteral("%1 is drawn in %2, a font the program does not ship")
                          .arg(w->objectName(), QFontInfo(w->font()).family());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->pixmap().isNull() || l->text().trimmed().isEmpty()) continue;
            const QRect room = l->contentsRect().adjusted(l->margin(), 0, -l->margin(), 0);
            if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
                QTextDocument doc;
                doc.setDefaultFont(l->font());
                doc.setDocumentMargin(0);
                doc.setHtml(l->text());
                if (l->wordWrap()) doc.setTextWidth(room.width());
                cut(l, doc.toPlainText(), static_cast<int>(std::ceil(doc.idealWidth())), room.width());
                cut(l, doc.toPlainText(), static_cast<int>(std::ceil(doc.size().height())), room.height() + 1, "high");
                continue;
            }
            if (l->wordWrap()) {
                const QRect r = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                                static_cast<int>(l->alignment()) | Qt::TextWordWrap, l->text());
                cut(l, l->text(), r.width(), room.width());
                cut(l, l->text(), r.height(), room.height() + 1, "high");
            } else {
                const QStringList lines = l->text().split(u'\n');
                for (const QString& line : lines) cut(l, line, fm.horizontalAdvance(line), room.width());
                if (lines.size() == 1)
                    cut(l, l->text(), room.height() + InkOutside(fm, l->text(), room.height(), l->alignment()),
                        room.height(), "high");
                else
                    cut(l, l->text(), fm.height() + (static_cast<int>(lines.size()) - 1) * fm.lineSpacing(),
                        room.height() + 1, "high");
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QString text = Drawn(b->text());
            if (text.trimmed().isEmpty()) continue;
            int need = fm.horizontalAdvance(text);
            if (!b->icon().isNull()) need += b->iconSize().width() + 4;
            int room = b->width();
            if (auto* c = qobject_cast<QCheckBox*>(b)) {
                QStyleOptionButton o;
                o.initFrom(c);
                o.text = c->text();
                room = st->subElementRect(QStyle::SE_CheckBoxContents, &o, c).width();
            } else if (auto* r = qobject_cast<QRadioButton*>(b)) {
                QStyleOptionButton o;
                o.initFrom(r);
                o.text = r->text();
                room = st->subElementRect(QStyle::SE_RadioButtonContents, &o, r).width();
            } else if (auto* p = qobject_cast<QPushButton*>(b)) {
                QStyleOptionButton o;
                o.initFrom(p);
                o.text = p->text();
                o.features = p->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
                room = st->subElementRect(QStyle::SE_PushButtonContents, &o, p).width();
            } else {
                room = b->width() - 6;
            }
            cut(b, text, need, room);
            cut(b, text, b->height() + InkOutside(fm, text, b->height(), Qt::AlignVCenter), b->height(), "high");
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.editable = c->isEditable();
            const int room = st->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width() - 2;
            for (int i = 0; i < c->count(); ++i) {
                int need = fm.horizontalAdvance(c->itemText(i));
                if (!c->itemIcon(i).isNull()) need += c->iconSize().width() + 4;
                cut(c, c->itemText(i), need, room);
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->echoMode() != QLineEdit::Normal) continue;
            const int room = e->contentsRect().width() - e->textMargins().left() - e->textMargins().right() - 4;
            // A box of a few characters shows the widest number it takes.
            if (e->maxLength() <= 6) cut(e, QString(e->maxLength(), u'0'), fm.horizontalAdvance(QString(e->maxLength(), u'0')), room);
            if (!e->text().isEmpty() && e->maxLength() <= 6) cut(e, e->text(), fm.horizontalAdvance(e->text()), room);
        } else if (auto* sp = qobject_cast<QAbstractSpinBox*>(w)) {
            QStringList texts;
            if (auto* i = qobject_cast<QSpinBox*>(sp))
                texts << i->prefix() + QString::number(i->minimum()) + i->suffix()
                      << i->prefix() + QString::number(i->maximum()) + i->suffix();
            else if (auto* d = qobject_cast<QDoubleSpinBox*>(sp))
                texts << d->textFromValue(d->minimum()) << d->textFromValue(d->maximum());
            QStyleOptionSpinBox o;
            o.initFrom(sp);
            o.frame = sp->hasFrame();
            o.subControls = QStyle::SC_SpinBoxEditField;
            const int room = st->subControlRect(QStyle::CC_SpinBox, &o, QStyle::SC_SpinBoxEditField, sp).width() - 4;
            for (const QString& t : texts) cut(sp, t, fm.horizontalAdvance(t), room);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            const int room = list->viewport()->width();
            const bool tabs = ListDrawsTabStops(list);
            for (int r = 0; r < list->count(); ++r) {
                const QListWidgetItem* item = list->item(r);
                if (item->isHidden() || item->text().isEmpty()) continue;
                cut(list, item->text(), tabs ? ListRowTextWidth(list, r) : EntryWidth(list, item), room);
            }
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            QStyleOptionGroupBox o;
            o.initFrom(g);
            o.text = g->title();
            o.subControls = QStyle::SC_GroupBoxLabel;
            const QRect label = st->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
            cut(g, Drawn(g->title()), label.right() + 1, g->width());
        }
    }
    return faults;
}

struct FormCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

template <typename F>
std::function<std::unique_ptr<QWidget>()> Make(std::function<void()> before = {}) {
    return [before] {
        if (before) before();
        return std::unique_ptr<QWidget>(new F());
    };
}

class DialogLayout : public tmtest::ToolStripsTest {
protected:
    void SetUp() override {
        ToolStripsTest::SetUp();
        folders_ = {FolderShapes, FolderMasks, FolderPapers};
        FolderShapes = std::string(TM_SOURCE_DIR) + "/resources/Shapes";
        FolderMasks = FolderShapes + "/Masks";
        FolderPapers = std::string(TM_SOURCE_DIR) + "/resources/Papers";
        // The screen's scale, as the start-up takes it (96 dots per inch:
        // 15 twips to the pixel).
        dpi_ = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
        tme::TwipsPerPixelX = tme::TwipsPerPixelY = static_cast<float>(1440.0 / dpi_);
        Open(Threads(4));
        shots_ = QString::fromLatin1(tmtest::ShotsDir()) + QStringLiteral("/dialogs") +
                 (dpi_ == 96 ? QString() : QStringLiteral("-%1").arg(dpi_));
        QDir().mkpath(shots_);
        std::printf("dots per inch: %d\n", dpi_);
    }
    void TearDown() override {
        tme::TwipsPerPixelX = tme::TwipsPerPixelY = 15.0f;
        FolderShapes = folders_[0];
        FolderMasks = folders_[1];
        FolderPapers = folders_[2];
        ToolStripsTest::TearDown();
    }
    std::array<std::string, 3> folders_;
    int dpi_ = 96;
    QString shots_;
    std::vector<FormCase> Cases();
    void Check(const FormCase& c) {
        SCOPED_TRACE(c.name);
        DialogKind = 0;
        DialogTexts = {};
        std::unique_ptr<QWidget> form = c.make();
        ASSERT_NE(form, nullptr);
        form->show();
        QApplication::processEvents();
        form->grab().save(shots_ + u'/' + QString::fromLatin1(c.name) + QStringLiteral(".png"));
        const QStringList faults = LayoutFaults(form.get()) + TextFaults(form.get());
        EXPECT_TRUE(faults.isEmpty()) << c.name << " at " << dpi_ << " dots per inch:\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
        form->hide();
    }
};

// Every form of the program, with what it needs before it opens.
std::vector<FormCase> DialogLayout::Cases() {
    return {
        {"UI_AskMe", Make<UI_AskMe>([] { DialogKind = 0; DialogButtons = 2; })},
        {"UI_TellMe", Make<UI_TellMe>([] { DialogKind = 9; })},
        {"UI_AskMe_LibraryCheck", Make<UI_AskMe>([] {
             // The check of the online library's kept files: a question of
             // five lines.
             DialogKind = -100;
             DialogButtons = 1;
             DialogTexts[0] = LangText(TextId(0x2C4A));
         })},
        {"UI_InpSiz", Make<UI_InpSiz>()},
        {"UI_InpPtr", Make<UI_InpPtr>()},
        {"UI_Report", Make<UI_Report>()},
        {"UI_FillPat", Make<UI_FillPat>([] { FillMode = 1; })},
        {"UI_EmbSet", Make<UI_EmbSet>([] { PatWidth = 100; PatHeight = 80; PatFabricX = 14; })},
        {"UI_EmbHisto", [this] { return std::unique_ptr<QWidget>(new UI_EmbHisto(*ObjectOfWindow(slot_))); }},
        {"UI_New", Make<UI_New>()},
        {"UI_SelShp", Make<UI_SelShp>([] {
             ShapeListFill(2);   // the shapes of the cross-stitch tool, as Tools > Shapes shows them
             DialogKind = 3;
         })},
        {"UI_ObjRep", Make<UI_ObjRep>()},
        {"UI_Biscornu", Make<UI_Biscornu>([] { DialogKind = 6; })},
        {"UI_MyButton", Make<UI_MyButton>()},
        {"UI_MyCharm", Make<UI_MyCharm>()},
        {"UI_MyCharmE", Make<UI_MyCharmE>()},
        {"UI_MyCharmF", Make<UI_MyCharmF>()},
        {"UI_MyCharmGr", Make<UI_MyCharmGr>()},
        {"UI_MyCharmSt", Make<UI_MyCharmSt>()},
        {"UI_MyCharmSz",
         [] {
             QImage picture(400, 300, QImage::Format_RGB32);
             picture.fill(Qt::darkCyan);
             return std::unique_ptr<QWidget>(new UI_MyCharmSz(picture, 1200 * 15.0f, 1200 * 15.0f));
         }},
        {"UI_InpTxt", Make<UI_InpTxt>()},
        {"UI_NewFont", Make<UI_NewFont>()},
        {"UI_SelPal", Make<UI_SelPal>()},
        {"UI_ShwPal", Make<UI_ShwPal>()},
        {"UI_SrtPal", Make<UI_SrtPal>()},
        {"UI_EdtPal", Make<UI_EdtPal>()},
        {"UI_InBetween", Make<UI_InBetween>()},
        {"UI_ChooseDup", Make<UI_ChooseDup>()},
        {"UI_Usage", Make<UI_Usage>()},
        {"UI_MyStock", Make<UI_MyStock>()},
        {"UI_Info", Make<UI_Info>()},
        {"UI_Attach", Make<UI_Attach>()},
        {"UI_MkPic", Make<UI_MkPic>()},
        {"UI_Underlay", Make<UI_Underlay>()},
        {"UI_Settings", Make<UI_Settings>()},
        {"UI_Startup", Make<UI_Startup>()},
        {"UI_Batch", Make<UI_Batch>()},
        {"UI_Print", [this] { return std::unique_ptr<QWidget>(new UI_Print(slot_)); }},
        {"UI_Pdf", [] { return std::unique_ptr<QWidget>(new UI_Pdf(true)); }},
        {"UI_Fonter", Make<UI_Fonter>()},
        {"UI_FloatMsg",
         [] {
             // As it always shows: with a message of the work that runs.
             auto f = std::make_unique<UI_FloatMsg>();
             f->MessageSet(QStringLiteral("Printing...\n\nPage 12"));
             return std::unique_ptr<QWidget>(f.release());
         }},
        {"UI_DwnLoad", [] { return std::unique_ptr<QWidget>(new UI_DwnLoad(0)); }},
        {"UI_Vorudedudazove", Make<UI_Vorudedudazove>()},
        {"UI_Browser",
         [] {
             // Its list of "drives" holds the user's home folder: a long
             // one, whatever the tester's home is.
             const QByteArray home = qgetenv("HOME");
             qputenv("HOME", "/home/a-tester-whose-home-folder-has-a-name-much-longer-than-the-box-is-wide/and-deeper");
             auto f = std::make_unique<UI_Browser>();
             qputenv("HOME", home);
             return std::unique_ptr<QWidget>(f.release());
         }},
        {"UI_WholeView", Make<UI_WholeView>()},
        {"UI_ShowAll", [this] { return std::unique_ptr<QWidget>(new UI_ShowAll(slot_)); }},
        {"UI_QltPanel",
         [this] {
             // The panel as the quilting editor of a window fills it.
             c_Qeditor& editor = QltEditorCreate(slot_);
             auto panel = std::make_unique<UI_QltPanel>(nullptr, slot_);
             panel->Fill(editor);
             return std::unique_ptr<QWidget>(panel.release());
         }},
    };
}

TEST_F(DialogLayout, EveryControlInsideItsWindowAndNoWordsOverOthers) {
    const char* only = std::getenv("TM_DIALOG");
    for (const FormCase& c : Cases())
        if (!only || std::string(only) == c.name) Check(c);
    WindowTable[slot_].Qeditor.reset();
}

// Every word a form shows comes from the language file: with the language's
// texts given accents, no caption, title, entry or tooltip of any form holds
// a plain word. The controls passed over show the user's data.
TEST_F(DialogLayout, EveryWordOfEveryFormComesFromTheLanguageFile) {
    tmtest::LanguageAccentsOn();
    // The pens' threads named without words.
    for (const auto& o : {ObjectOfWindow(slot_)})
        for (PalEnt& p : o->Pens) p.FlossName[1] = "Nr " + p.FlossNo[1];
    ObjectOfWindow(slot_)->ClassSetData(0, 0);
    // Controls that show data: the thread makers, the formats of other
    // programs by their names, the system's fonts, the printers and their
    // papers by the names the printing system gives, the test's own message.
    const std::map<std::string, QStringList> data = {
        {"UI_New", {QStringLiteral("AvPl2")}},
        {"UI_Print", {QStringLiteral("Dev"), QStringLiteral("Qua")}},
        {"UI_Batch", {QStringLiteral("Typ0"), QStringLiteral("Typ1")}},
        {"UI_Fonter", {QStringLiteral("Fnt")}},
        {"UI_FloatMsg", {QStringLiteral("Msg")}},
    };
    // Names: pictures' formats, paper sizes, a knitting machine, a font's
    // sample letters.
    const QStringList names = {QStringLiteral("GIF"),    QStringLiteral("EXE"),    QStringLiteral("Letter"),
                               QStringLiteral("Legal"),  QStringLiteral("letter"), QStringLiteral("legal"),
                               QStringLiteral("Passap"), QStringLiteral("AaBb")};
    const char* only = std::getenv("TM_DIALOG");
    for (const FormCase& c : Cases()) {
        if (only && std::string(only) != c.name) continue;
        SCOPED_TRACE(c.name);
        DialogKind = 0;
        DialogTexts = {};
        std::unique_ptr<QWidget> form = c.make();
        ASSERT_NE(form, nullptr);
        form->show();
        QApplication::processEvents();
        const auto own = data.find(c.name);
        const QStringList plain =
            tmtest::PlainWordsOf(form.get(), own == data.end() ? QStringList() : own->second, names);
        EXPECT_TRUE(plain.isEmpty()) << c.name << " shows words that are not language texts:\n  "
                                     << plain.join(QStringLiteral("\n  ")).toStdString();
        form->hide();
    }
    WindowTable[slot_].Qeditor.reset();
}

// The same on screens of 120 and 144 dots per inch: this program runs the
// test above again on an offscreen screen of that resolution (fonts, the
// style's measures and the twips of the forms all follow it).
TEST(DialogLayoutScales, EveryFormKeepsItsTextsOnLargerScreenScales) {
    tmtest::TempDir dir;
    for (int dpi : {120, 144}) {
        SCOPED_TRACE(dpi);
        // A screen whose base is its own resolution: the toolkit does not
        // scale the program's pixels, so the twips of the forms and the
        // point sizes of the fonts follow the screen, as with the
        // toolkit's scaling switched off. (With the scaling on, its default,
        // a form at these resolutions is the form at 96 drawn larger.)
        const QJsonObject screen{{"name", "screen"}, {"x", 0},           {"y", 0},      {"width", 2400},
                                 {"height", 1600},  {"logicalDpi", dpi}, {"logicalBaseDpi", dpi}, {"dpr", 1.0}};
        const std::string config = dir.file("screen-" + std::to_string(dpi) + ".json");
        tmtest::WriteFile(config, QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson().toStdString());
        std::string out;
        const ProcessResult r =
            ProcessRun(QCoreApplication::applicationFilePath().toStdString(),
                       {"-platform", "offscreen:configfile=" + config,
                        "--gtest_filter=DialogLayout.EveryControlInsideItsWindowAndNoWordsOverOthers"},
                       {}, 300000, &out);
        ASSERT_TRUE(r.finished) << out;
        EXPECT_NE(out.find("dots per inch: " + std::to_string(dpi)), std::string::npos) << out;
        // The faults the run found, without the toolkit's notes.
        std::string faults;
        for (const QString& line : QString::fromStdString(out).split(u'\n'))
            if (!line.startsWith(QStringLiteral("This plugin"))) faults += line.toStdString() + "\n";
        EXPECT_EQ(r.exitCode, 0) << faults;
    }
}

} // namespace

namespace {

// The dialogs as a user meets them, each from its menu, in the built editor
// under an X server with a window manager (tests/tools/xvfb_dialog_layouts.py):
// the hint about a picture's pattern and its palette at the top of the main
// window, File > New of a quilting pattern with both counts at 254, the
// fill-pattern dialog that narrows and stays centred when the checkerboard is
// clicked, with the real pointer on the checkerboard's row in its new place
// (a click there chooses that row again), and widens again for the user's
// motifs, and the embroidery settings, the picture creation tool and the
// settings at their sizes. The screenshots are in
// build/shots (xvfb-dialogs-*.png).
TEST(DialogLayoutUnderX, TheDialogsFromTheirMenusKeepTheirTextsAndPlaces) {
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const QString program = build + QStringLiteral("/ThreadmoorEdt");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the editor is not built";
    std::string out;
    const ProcessResult r =
        ProcessRun("python3",
                   {std::string(TM_TEST_TOOLS) + "/xvfb_dialog_layouts.py", program.toStdString(), tmtest::ShotsDir()},
                   {}, 600000, &out);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished) << out;
    if (r.exitCode == 77) GTEST_SKIP() << "xvfb-run, xdotool, xwd, xwininfo or openbox is not installed";
    EXPECT_EQ(r.exitCode, 0) << out;
    EXPECT_NE(out.find("dialogs: all shown from their menus"), std::string::npos) << out;
}

} // namespace
