/*
 * Converts between twips and Qt's pixels, and builds widget moves, text measures, cursor placement
 * and list scrolling on that conversion. List scrolling runs in stages: ListShowIndex passes a
 * closure to ViewScrollWhenReleased, which runs it at once or parks it in a helper object on the
 * view until the view is shown and the mouse is released; ListShowIndexNow then works out the top
 * row. Other functions draw a grid of characters, glide a form to a new place, read the state of
 * buttons and modifier keys, and count names in the shared NameTable.
 */
#include "core/b_Controls.h"

#include <cmath>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QFontDatabase>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include "core/b_Misc.h"
#include "core/c_Config.h"
#include "core/b_ProgramState.h"
#include "core/b_Skins.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Numeric.h"
#include "platform/PictureBox.h"

namespace tme {

namespace {

// nearbyint follows the current rounding mode, by default half to even: at 15 twips per pixel both
// 22.5 and 37.5 twips give 2 pixels.
int ToPixels(double twips, float perPixel) {
    return static_cast<int>(std::nearbyint(twips / static_cast<double>(perPixel)));
}

// A window is measured with its frame, in screen coordinates; a child by its own rectangle, in its
// parent's coordinates. The four getters below inherit this difference.
QRect OuterRect(const QWidget* w) { return w->isWindow() ? w->frameGeometry() : w->geometry(); }

} // namespace

int PixelsX(double twips) { return ToPixels(twips, TwipsPerPixelX); }
int PixelsY(double twips) { return ToPixels(twips, TwipsPerPixelY); }
int32_t TwipsX(double pixels) { return CLng(pixels * static_cast<double>(TwipsPerPixelX)); }
int32_t TwipsY(double pixels) { return CLng(pixels * static_cast<double>(TwipsPerPixelY)); }

int32_t LeftTw(const QWidget* w) { return TwipsX(OuterRect(w).x()); }
int32_t TopTw(const QWidget* w) { return TwipsY(OuterRect(w).y()); }
int32_t WidthTw(const QWidget* w) { return TwipsX(OuterRect(w).width()); }
int32_t HeightTw(const QWidget* w) { return TwipsY(OuterRect(w).height()); }

// A negative width or height keeps the present one; left and top are applied in every case, so a
// caller that only resizes has to pass the current position.
void MoveTw(QWidget* w, double left, double top, double width, double height) {
    if (!w) return;
    if (w->isWindow()) {
        // Outer sizes: the frame keeps its size, the client area takes the rest.
        const QRect outer = w->frameGeometry();
        // Qt resizes the client area, so the frame's share is taken off the outer size asked for.
        // With an outer width of 816 and a client width of 800, a request for 600 pixels gives a
        // client of 584.
        const int frameW = outer.width() - w->width();
        const int frameH = outer.height() - w->height();
        w->move(PixelsX(left), PixelsY(top));
        const int cw = width >= 0 ? std::max(0, PixelsX(width) - frameW) : w->width();
        const int ch = height >= 0 ? std::max(0, PixelsY(height) - frameH) : w->height();
        if (cw != w->width() || ch != w->height()) w->resize(cw, ch);
    } else {
        w->setGeometry(PixelsX(left), PixelsY(top), width >= 0 ? std::max(0, PixelsX(width)) : w->width(),
                       height >= 0 ? std::max(0, PixelsY(height)) : w->height());
        // A widget that is not shown gets its resize event only when it is
        // shown: a picture box takes its new size now, so that what is drawn
        // on it before it shows covers the whole box.
        if (auto* box = qobject_cast<PictureBox*>(w)) box->SetPixelSize(w->width(), w->height());
    }
}

QString ScreenLines(const QString& text) {
    QString s = text;
    // The pair has to go first: replacing single returns before it would turn one line break into
    // two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

int32_t TextWidthTw(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString& line : ScreenLines(text).split(QChar('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return TwipsX(widest);
}

int32_t TextHeightTw(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    // An empty text still counts as one line, and a break at the end adds another, so "a" followed
    // by a break measures two lines high.
    const auto lines = ScreenLines(text).split(QChar('\n')).size();
    return TwipsY(static_cast<double>(lines) * fm.lineSpacing());
}

void FormRefresh(QWidget* form) {
    // repaint draws before it returns, whereas update would wait for the event loop; a caller busy
    // with long work still gets its form drawn.
    if (form) form->repaint();
}

void CtlSetFocus(QWidget* control) {
    // Qt's setFocus does not look at the focus policy, so without this test a widget that refuses
    // focus would take it.
    if (control && control->isEnabled() && control->focusPolicy() != Qt::NoFocus) control->setFocus();
}

void WorkAreaGet(std::array<int32_t, 4>& rect) {
    rect = {0, 0, 0, 0};
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect a = screen->availableGeometry();
    // The order is left, top, right, bottom, with the far edges just past the last pixel.
    // QRect::right and bottom would give one pixel less. With no screen all four stay zero.
    rect = {TwipsX(a.x()), TwipsY(a.y()), TwipsX(a.x() + a.width()), TwipsY(a.y() + a.height())};
}

QWidget* FormOf(const QWidget* control) {
    for (QWidget* w = const_cast<QWidget*>(control); w; w = w->parentWidget()) {
        if (w->isWindow()) return w;
        // A form inside an MDI area is not a window of its own. Stopping at the child of the
        // QMdiSubWindow returns that form; climbing on would end at the window around the area.
        if (w->parentWidget() && w->parentWidget()->inherits("QMdiSubWindow")) return w;
    }
    return nullptr;
}

int32_t ClientWidth(const QWidget* form, bool inTwips) {
    // One pixel is added before the conversion: a client 300 pixels wide gives 301, or 4515 twips
    // at 15 per pixel.
    const int32_t px = form->width() + 1;
    return inTwips ? TwipsX(px) : px;
}

int32_t ClientHeight(const QWidget* form, bool inTwips) {
    const int32_t px = form->height() + 1;
    return inTwips ? TwipsY(px) : px;
}

bool IsWindowless(const QWidget* control) {
    // A widget without the property yields an invalid variant, which reads as false. The control
    // must not be null.
    return qobject_cast<const QLabel*>(control) != nullptr || control->property("Windowless").toBool();
}

QPoint CursorPointFor(const QWidget* control, float x, float y) {
    const auto half = [](float twips, float perPixel) {
        // Halves go up, unlike in PixelsX: 2.5 becomes 3 here and 2 there.
        return static_cast<int>(std::floor(twips / perPixel + 0.5f));
    };
    if (!IsWindowless(control) || control->isWindow()) {
        // -1 asks for the middle on that axis alone; other values are twips from the control's own
        // top left corner. A windowless control ignores both arguments and always gets its middle.
        if (x == -1.0f) x = static_cast<float>(WidthTw(control)) * 0.5f;
        if (y == -1.0f) y = static_cast<float>(HeightTw(control)) * 0.5f;
        return control->mapToGlobal(QPoint(half(x, TwipsPerPixelX), half(y, TwipsPerPixelY)));
    }
    // No coordinates of its own: the middle of the control in its container.
    const float mx = static_cast<float>(LeftTw(control)) + static_cast<float>(WidthTw(control)) * 0.5f;
    const float my = static_cast<float>(TopTw(control)) + static_cast<float>(HeightTw(control)) * 0.5f;
    const QPoint p(half(mx, TwipsPerPixelX), half(my, TwipsPerPixelY));
    const QWidget* container = control->parentWidget();
    return container ? container->mapToGlobal(p) : p;
}

void CursorToControl(QWidget* control, float x, float y) {
    if (!control) return;
    if (control->isEnabled()) CtlSetFocus(control);
    // The pointer moves even when the control is disabled and gets no focus.
    QCursor::setPos(CursorPointFor(control, x, y));
}

// Gives the new top row that keeps one row in sight beyond the selected one, or -1 to leave the
// list as it is. With 10 rows visible and top 5, index 14 on the last row gives 6, and index 5 on
// the first row gives 4.
int32_t ListShowIndexTop(int32_t listIndex, int32_t topIndex, int32_t listCount, float height, float itemHeight) {
    // Written as a negated test so that a NaN height is refused as well.
    if (!(itemHeight > 0.0f)) RaiseError(ErrDivisionByZero, "division by zero");
    const int16_t rows = Narrow16(static_cast<int64_t>(std::floor(height / itemHeight)));
    if (listIndex >= listCount) return -1;
    if (topIndex == listIndex - rows + 1 && listIndex >= rows - 1) return topIndex + 1;
    if (listIndex == topIndex && topIndex >= 1) return topIndex - 1;
    return -1;
}

namespace {

// Waits beside a view for the end of the press that holds its scroll, then
// hands the scroll to the event loop, after the release has reached the view.
class ScrollAfterRelease : public QObject {
public:
    ScrollAfterRelease(QAbstractItemView* view, std::function<void()> scroll)
        : QObject(view), view_(view), scroll_(std::move(scroll)) {
        setObjectName(QStringLiteral("ScrollAfterRelease"));
        // The filter sits on the application because the release may be delivered to another
        // widget than the view. As a child of the view, this object goes away with it.
        qApp->installEventFilter(this);
    }
    void Replace(std::function<void()> scroll) { scroll_ = std::move(scroll); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        // The release of any button ends the wait, even if another one is still held.
        if (event->type() != QEvent::MouseButtonRelease) return false;
        qApp->removeEventFilter(this);
        setObjectName(QString());   // a scroll asked for from now on waits for the next press
        QPointer<QAbstractItemView> view = view_;
        std::function<void()> scroll = std::move(scroll_);
        // The queued call carries its own copies and does not refer to this object, which is about
        // to be deleted. The scroll was moved out for the same reason.
        QMetaObject::invokeMethod(
            view_, [view, scroll] { if (view && scroll) scroll(); }, Qt::QueuedConnection);
        // Not a plain delete: the object is still running its own event filter.
        deleteLater();
        return false;
    }

private:
    QAbstractItemView* view_;
    std::function<void()> scroll_;
};

// Waits for a view that is not on the screen yet to be shown: its size and
// its scroll range are set only then, and a scroll asked for while its
// window is being built would be lost. The scroll runs from the event loop
// once the view has shown.
class ScrollWhenShown : public QObject {
public:
    ScrollWhenShown(QAbstractItemView* view, std::function<void()> scroll)
        : QObject(view), view_(view), scroll_(std::move(scroll)) {
        setObjectName(QStringLiteral("ScrollWhenShown"));
        view->installEventFilter(this);
    }
    void Replace(std::function<void()> scroll) { scroll_ = std::move(scroll); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_ || event->type() != QEvent::Show) return false;
        view_->removeEventFilter(this);
        // Takes this object out of the lookup by name, so that a later request does not hand its
        // scroll to an object that has already passed its own on.
        setObjectName(QString());
        QPointer<QAbstractItemView> view = view_;
        std::function<void()> scroll = std::move(scroll_);
        QMetaObject::invokeMethod(
            view_,
            [view, scroll] {
                // Goes through the whole check again, since by now a button may be held or the
                // view hidden once more; the scroll then simply waits further.
                if (view && scroll) ViewScrollWhenReleased(view, scroll);
            },
            Qt::QueuedConnection);
        deleteLater();
        return false;
    }

private:
    QAbstractItemView* view_;
    std::function<void()> scroll_;
};

void ListShowIndexNow(QListWidget* list, float itemHeight);

} // namespace

// Runs the scroll at once, after the release or after the view shows, depending on the state of
// the view and the mouse. While it waits, a newer request replaces the older one, so only the last
// scroll runs. The closure may run long after the call and has to guard what it captures.
void ViewScrollWhenReleased(QAbstractItemView* view, std::function<void()> scroll) {
    if (!view || !scroll) return;
    // The view scrolls through here alone: its own scrolling while a held
    // button moves near its edge would take the rows that come under the
    // pointer for a row pressed at the edge.
    view->setAutoScroll(false);
    if (!view->isVisible()) {
        // The helper classes do not declare Q_OBJECT, so findChild cannot tell them from other
        // children by type. The object name is what selects the right one and must match the name
        // set in the constructor.
        if (auto* waiting = view->findChild<ScrollWhenShown*>(QStringLiteral("ScrollWhenShown"),
                                                              Qt::FindDirectChildrenOnly))
            waiting->Replace(std::move(scroll));
        else
            new ScrollWhenShown(view, std::move(scroll));
        return;
    }
    // With no button held the scroll has finished when this function returns.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        scroll();
        return;
    }
    if (auto* waiting = view->findChild<ScrollAfterRelease*>(QStringLiteral("ScrollAfterRelease"),
                                                             Qt::FindDirectChildrenOnly)) {
        waiting->Replace(std::move(scroll));
        return;
    }
    new ScrollAfterRelease(view, std::move(scroll));
}

void ListShowIndex(QListWidget* list, float itemHeight) {
    if (!list) return;
    QPointer<QListWidget> kept = list;
    // The selected row is not captured: ListShowIndexNow reads it when it runs, so a delayed
    // scroll follows the selection of that moment.
    ViewScrollWhenReleased(list, [kept, itemHeight] {
        if (kept) ListShowIndexNow(kept, itemHeight);
    });
}

namespace {

void ListShowIndexNow(QListWidget* list, float itemHeight) {
    QScrollBar* bar = list->verticalScrollBar();
    const bool perItem = list->verticalScrollMode() == QAbstractItemView::ScrollPerItem;
    // In per-item mode the scroll bar counts rows; otherwise its value is in pixels and the row at
    // the top edge is looked up. An empty list gives -1 there, raised to 0 below.
    int32_t top = perItem ? bar->value() : list->indexAt(QPoint(0, 0)).row();
    if (top < 0) top = 0;
    const int32_t shown = top;
    const int32_t li = list->currentRow();
    const float height = static_cast<float>(list->viewport()->height()) * TwipsPerPixelY;
    if (itemHeight > 0.0f && li >= 0 && li < list->count()) {
        const auto rows = static_cast<int32_t>(std::floor(height / itemHeight));
        // First brings the selected row just inside the view; ListShowIndexTop then adds the row
        // beyond it. With 10 rows visible, top 0 and row 14 selected, top becomes 5 here and 6
        // after the next step.
        if (rows >= 1 && li > top + rows - 1) top = li - rows + 1;
        else if (li < top) top = li;
    }
    // A row height of zero or less raises ErrDivisionByZero here; the test above only skips its
    // own division.
    const int32_t next = ListShowIndexTop(li, top, list->count(), height, itemHeight);
    if (next >= 0 && next < list->count()) top = next;
    if (top == shown) return;
    if (perItem) bar->setValue(top);
    else list->scrollToItem(list->item(top), QAbstractItemView::PositionAtTop);
}

} // namespace

float ListRowTwips(const QListWidget* list) {
    const int px = list && list->count() > 0 ? list->sizeHintForRow(0) : 0;
    // An empty list has no row to measure and gets 195 twips, which is 13 pixels at 15 twips per
    // pixel, so the result can still serve as a divisor.
    return px > 0 ? static_cast<float>(px) * TwipsPerPixelY : 195.0f;
}

void PictureClear(DrawSurface& picture) {
    // One pixel each way, as the size is given in twips.
    picture.SetWidth(TwipsPerPixelX);
    picture.SetHeight(TwipsPerPixelY);
    picture.ClearPicture();
    picture.SetFontBold(false);
    picture.SetFontItalic(false);
    picture.SetFontUnderline(false);
}

// Draws codes 32 to 255 in 32 rows of 7. Code 65 lies 33 places after the first, so it falls in
// row 5, column 6, at x 2700 and y 2160 twips. A selected code outside that range marks nothing.
void CharGridDraw(DrawSurface& picture, const std::array<bool, 256>& used, const std::string& fontName,
                  int16_t selected) {
    // Every failing step sets the font to the symbol font setting and goes on.
    const auto step = [&](auto&& f) {
        try {
            f();
        } catch (...) {
            try {
                picture.SetFontName(CfgSymbFont);
            } catch (...) {
            }
        }
    };
    step([&] {
        // Qt quietly substitutes another font for an unknown family, so the check is made by hand.
        // When it fails, the size and style settings that follow in this step are skipped too.
        if (!QFontDatabase::hasFamily(AnsiToQString(fontName))) RaiseError(ErrInvalidArgument, "no such font");
        picture.SetFontName(fontName);
        picture.SetFontSize(18.0f);
        picture.SetFontBold(false);
        picture.SetFontItalic(false);
        picture.SetFontStrikethru(false);
        picture.SetFontUnderline(false);
    });
    step([&] { picture.ClearPicture(); });
    int code = 32;
    float y = 0.0f;
    for (int row = 1; row <= 32; ++row) {
        float x = 0.0f;
        for (int column = 1; column <= 7; ++column) {
            // Within a cell the order matters: the filled background comes first, then the border
            // and the selection frame, and the character last so that nothing covers it.
            step([&] {
                if (used[static_cast<size_t>(code)]) picture.Box(x, y, x + 510.0f, y + 510.0f, SkinColors[3], true);
            });
            step([&] {
                RECT r;
                // This rectangle is in pixels while the other drawing is in twips; 36 and 34
                // pixels match 540 and 510 twips at 15 per pixel.
                r.left = (column - 1) * 36;
                r.top = (row - 1) * 36;
                r.right = r.left + 34;
                r.bottom = r.top + 34;
                Border3DDraw(&picture, picture, r, 3);
            });
            step([&] {
                if (code != selected) return;
                picture.SetDrawWidth(2);
                picture.Box(x + 15.0f, y + 15.0f, x + 15.0f + 495.0f, y + 15.0f + 495.0f, RGB(255, 0, 0));
                // Back to the thin pen, or the drawing of later cells would use the thick one.
                picture.SetDrawWidth(1);
            });
            step([&] {
                const std::string ch(1, static_cast<char>(code));
                // Centres the character in the 510 twip cell: one 210 twips wide starts 150 from
                // the left edge.
                picture.SetCurrentX(x + (510.0f - picture.TextWidth(ch)) * 0.5f);
                picture.SetCurrentY(y + (510.0f - picture.TextHeight(ch)) * 0.5f);
                picture.Print(ch, false);
            });
            // Counted outside the steps, so a step that fails does not shift the codes of the
            // cells after it.
            ++code;
            x += 540.0f;
        }
        y += 540.0f;
    }
    step([&] { picture.PictureFromImage(); });
}

// Moves the form in ten equal steps, with x0 and y0 as the running position. The first place shown
// is already one step along: from 0 to 1000 it goes 100, 200 and so on. The height runs from its
// present value to h1 while the width stays.
void ControlGlide(QWidget* form, float x0, float y0, float x1, float y1, float h1) {
    const float dx = (x1 - x0) / 10.0f;
    const float dy = (y1 - y0) / 10.0f;
    float h = static_cast<float>(HeightTw(form));
    const float dh = (h1 - h) / 10.0f;
    for (int i = 1; i <= 10; ++i) {
        x0 += dx;
        y0 += dy;
        h += dh;
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(h)) RaiseError(ErrOverflow, "overflow");
        MoveTw(form, x0, y0, WidthTw(form), h);
        QThread::msleep(1);
        // Set before the events are processed, so handlers that run during the glide see it true
        // for nine steps and false at the last.
        AnimationRunning = (i != 10);
        QCoreApplication::processEvents();
    }
}

bool MouseButtonDown() {
    return (QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) != 0;
}

// Knows the left and right mouse buttons (1, 2) and Shift, Control and Alt (16, 17, 18); other
// codes read as not pressed. The modifiers are asked of the system at the moment of the call,
// while the buttons are as Qt last saw them in its events.
bool KeyIsDown(int32_t vk) {
    switch (vk) {
    case 1: return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
    case 2: return (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
    case 16: return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    case 17: return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    case 18: return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
    default: return false;
    }
}

void NameTableSet(const std::string& name, bool mark) {
    // Entry 0 is a placeholder that the search skips; names start at index 1.
    if (NameTable.empty()) NameTable.resize(1);
    for (size_t i = 1; i < NameTable.size(); ++i) {
        if (NameTable[i].Name == name) {
            // Code counts how often the name was given, starting at 1; the checked addition raises
            // an error past 32767 where a plain one would wrap.
            NameTable[i].Code = CheckedAdd<int16_t>(NameTable[i].Code, 1);
            return;
        }
    }
    NameTable.push_back(CodeName{1, mark ? name + '\x01' : name});
}

void TraceNote(bool) {}

} // namespace tme
