// Every dialog of the program at 96 dots per inch, as it comes up: no control
// stands outside the window or the frame that holds it, and no two controls
// with words or entries lie over each other (their texts as drawn, for
// labels). Screenshots of each dialog in build/shots/dialogs/.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "ToolStripsSupport.h"

#include "core/UI_AskMe.h"
#include "core/UI_FloatMsg.h"
#include "core/UI_InpPtr.h"
#include "core/UI_InpSiz.h"
#include "core/UI_Report.h"
#include "core/UI_TellMe.h"
#include "core/b_Dialogs.h"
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
        tme::TwipsPerPixelX = tme::TwipsPerPixelY = 15.0f;   // 96 dots per inch
        Open(Threads(4));
        QDir().mkpath(QString::fromLatin1(tmtest::ShotsDir()) + QStringLiteral("/dialogs"));
    }
    void TearDown() override {
        FolderShapes = folders_[0];
        FolderMasks = folders_[1];
        FolderPapers = folders_[2];
        ToolStripsTest::TearDown();
    }
    std::array<std::string, 3> folders_;
    void Check(const FormCase& c) {
        SCOPED_TRACE(c.name);
        DialogKind = 0;
        DialogTexts = {};
        std::unique_ptr<QWidget> form = c.make();
        ASSERT_NE(form, nullptr);
        form->show();
        QApplication::processEvents();
        form->grab().save(QString::fromLatin1(tmtest::ShotsDir()) + QStringLiteral("/dialogs/") +
                          QString::fromLatin1(c.name) + QStringLiteral(".png"));
        const QStringList faults = LayoutFaults(form.get());
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        form->hide();
    }
};

TEST_F(DialogLayout, EveryControlInsideItsWindowAndNoWordsOverOthers) {
    const FormCase cases[] = {
        {"UI_AskMe", Make<UI_AskMe>([] { DialogKind = 0; DialogButtons = 2; })},
        {"UI_TellMe", Make<UI_TellMe>([] { DialogKind = 9; })},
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
        {"UI_FloatMsg", Make<UI_FloatMsg>()},
        {"UI_DwnLoad", [] { return std::unique_ptr<QWidget>(new UI_DwnLoad(0)); }},
        {"UI_Vorudedudazove", Make<UI_Vorudedudazove>()},
        {"UI_Browser", Make<UI_Browser>()},
        {"UI_WholeView", Make<UI_WholeView>()},
        {"UI_ShowAll", [this] { return std::unique_ptr<QWidget>(new UI_ShowAll(slot_)); }},
    };
    const char* only = std::getenv("TM_DIALOG");
    for (const FormCase& c : cases)
        if (!only || std::string(only) == c.name) Check(c);
}

} // namespace
