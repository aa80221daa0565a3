#pragma once
// Form dressing: FormSkinApply gives a form and its controls the current skin
// colours and the current language's captions; FormBorderDraw paints the
// shaded four-line frame inside a form. With them, the conventions every form
// of the program follows.
//
// How a form is written
// ---------------------
// - The form is a class named as the form (UI_AskMe), a QDialog subclass for a
//   modal dialog (derive from ModalForm below) or a QWidget subclass for a
//   window that is not modal. Its controls are public members named as the
//   controls (Txt, Image1); a control array is an indexed container of
//   pointers (std::array<QPushButton*, 3> Btn; Btn[0]).
// - The constructor is the form's load: it builds the controls at their design
//   places (twips, MoveTw of core/b_Controls.h), sets their design colours with
//   SetBackColor / SetForeColor and their tags with SetTagId (the tag of a
//   control is its text id, kept in the dynamic property "tag"; write the id
//   as TextId(0xNNNN) so the id check finds it), then calls FormSkinApply and
//   goes on with the rest of its load. A tag beginning with "-" keeps the
//   control's design colours and caption.
// - A modal form is shown with Run() (exec() underneath) and is unloaded when
//   the caller's object goes out of scope.
// - A modal form has ONE closing path, CloseWith(choice): a button, Escape and
//   the window's close box all end in it. It writes the dialog's results
//   (WriteResults), lowers the busy counter raised by the load and hides the
//   form. Escape and the close box give CancelChoice(). Run() makes sure the
//   results are written even when the form was hidden some other way, and the
//   destructor gives the busy counter back when the closing path never ran.
// - What happens when the form is first shown (sound, the mouse pointer onto
//   its default control) goes into FormActivate(); a form that wants it each
//   time it becomes the active window again asks for that with
//   ActivateEveryTime().
// - Logic (message tables, layouts) lives in plain functions beside the form,
//   which tests call without a window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <QDialog>
#include <QRect>

#include "platform/Color.h"

class QLabel;
class QCloseEvent;

namespace tme {

// The main window, once it exists: dialogs open over it and the floating
// message centres itself on it. nullptr before (then the screen is used).
// The colours of a dialog in its design state (before its skin is applied).
constexpr Color kDesignBack = RGB(255, 192, 128);
constexpr Color kDesignText = RGB(128, 0, 0);

inline QWidget* MainForm = nullptr;

// A notice in the main window's status bar (nothing without a main window):
// it goes at the user's next key or mouse press, or after StatusNoticeMs.
inline int StatusNoticeMs = 6000;
void MainStatusNotice(const std::string& text);

// Set while a form fills its own controls: their change handlers do nothing.
inline int16_t ControlsLoading = 0;

// ---------------------------------------------------------------------------
// Tags

// The control's tag text (the dynamic property "tag").
void SetTag(QObject* control, const std::string& tag);
std::string TagOf(const QObject* control);
// The tag of a text id: four upper-case hexadecimal digits ("3001").
void SetTagId(QObject* control, int16_t id);

enum class TagKind {
    Keep,        // begins with "-" (after removing "*"): colours and caption stay
    ColorsOnly,  // empty: skin colours, no caption
    Caption,     // skin colours and the caption of the text id
};
// How the dressing reads a tag: every "*" is ignored; otherwise the leading
// hexadecimal digits are the id (none gives id 0). An id that does not fit a
// 16-bit text id leaves the caption alone (ColorsOnly).
TagKind TagParse(const std::string& tag, int16_t& id);

// ---------------------------------------------------------------------------
// Design colours: kept in the dynamic properties "BackColor", "ForeColor" and
// "BorderColor" (Color values) and shown through the control's palette. A
// control without one of them keeps what it has.

void SetBackColor(QWidget* w, Color c);
void SetForeColor(QWidget* w, Color c);
std::optional<Color> BackColorOf(const QWidget* w);
std::optional<Color> ForeColorOf(const QWidget* w);

// Sets the caption of a control that has one (buttons, labels, group boxes,
// menus and menu items); false for a control without a caption.
bool SetCaption(QObject* control, const std::string& ansiText);

// ---------------------------------------------------------------------------
// The two dressing operations

// The form's own colours, then every control of the form (menus and menu
// items included), in the order of the form's controls: a "-" tag leaves the
// control alone; otherwise its back, fore and border colours go through
// SkinColorMap, and a tag with an id gives the caption LangText(id).
// Failing steps are skipped.
void FormSkinApply(QWidget* form);

// One line rectangle of the form border, in client pixels, with its colour.
struct BorderRect {
    QRect Rect;  // left, top, right, bottom as the corner points of the lines
    Color LineColor;
};
// The four rectangles of the frame of a form whose ClientWidth/ClientHeight
// in twips are clientWidthTw and clientHeightTw, outermost first, shaded from
// the background colour (12/16 .. 15/16 of it).
std::array<BorderRect, 4> FormBorderRects(int32_t clientWidthTw, int32_t clientHeightTw, Color back);
// Paints the frame inside the form (again after a resize: call it again).
void FormBorderDraw(QWidget* form);

// ---------------------------------------------------------------------------
// Pictures

// Loads a picture file into an image control; false (the control keeps its
// picture) when the file is missing or unreadable.
bool PictureLoad(QLabel* image, const std::string& path);

// ---------------------------------------------------------------------------
// ModalForm: the base of every modal dialog (see the conventions above).

class ModalForm : public QDialog {
    Q_OBJECT
public:
    // With raisesBusy the load raises the busy counter (an overflow of the
    // counter is thrown from here, before anything else happens).
    explicit ModalForm(bool raisesBusy = true, QWidget* parent = nullptr);
    ~ModalForm() override;

    // Shows the form modally; returns when it is hidden. Afterwards the
    // results are always written (a form hidden by other means counts as
    // CancelChoice()).
    void Run();

    // The one closing path; a second call does nothing.
    void CloseWith(int choice);
    bool Closed() const { return closed_; }

    // What Escape and the window's close box mean.
    virtual int CancelChoice() const { return 0; }

protected:
    virtual void WriteResults(int choice) = 0;
    // Runs when the form is first shown; after ActivateEveryTime() also each
    // time the form becomes the active window again.
    virtual void FormActivate() {}
    // From now on FormActivate() runs on every activation, not only the first.
    void ActivateEveryTime() { everyActivation_ = true; }
    // Centres the form over the main window (or the screen without one).
    void PlaceOverMainForm();
    // Moves the form across so that it is centred on the main window's width;
    // its top stays.
    void CentreAcrossMainForm();

    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void LowerBusy();
    bool busyRaised_ = false;
    bool closed_ = false;
    bool activated_ = false;
    bool firstActivationDone_ = false;
    bool everyActivation_ = false;
};

// Window flags of a fixed dialog with a title bar and no close box, window
// menu, minimize or maximize button.
Qt::WindowFlags FixedDialogFlags();

} // namespace tme
