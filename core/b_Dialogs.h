#pragma once
// The three ways every subsystem talks to the user: a question (AskMe), a
// notice (TellMe) and the floating message shown while long work runs
// (FloatMsgShow). Callers pass a message code and up to two texts; the dialog
// turns the code into a sentence through its own table (UI_AskMe.h,
// UI_TellMe.h); code -100 shows the first text as it is.
//
// Modal dialogs talk through the shared dialog variables below: the caller
// sets them, shows the dialog modally and reads the answer from them
// afterwards. One modal dialog is open at a time.
#include <array>
#include <cstdint>
#include <string>

#include <QFont>
#include <QPixmap>

class QLabel;
class QWidget;

namespace tme {

// Before a dialog opens: the message code (or dialog kind). After AskMe: the
// answer. The notice leaves 0 in it.
inline int16_t DialogKind = 0;
// Buttons of the question and the button under the cursor: 0 Refuse and
// Confirm (cursor on Refuse), 1 the same with the cursor on Confirm, 2 Refuse,
// Confirm and Ignore (cursor on Ignore).
inline int16_t DialogButtons = 0;
// The texts a message takes as arguments.
inline std::array<std::string, 2> DialogTexts{};
// Index 0: the notice's left-align flag, the floating message's cursor flag;
// the input dialogs use 0..3 in their own ways.
inline std::array<int32_t, 6> DialogValues{};
// Sizes, limits and answer of the size dialog.
inline std::array<int16_t, 10> DialogInts{};
// The inputs a caller hands to a dialog (element 0 its mode).
inline std::array<int32_t, 6>& DialogParams = DialogValues;
// Values a dialog hands back (the new-pattern dialog: 0 crop to the used
// area -1, 1 the margin, 2 the pattern type).
inline std::array<int16_t, 6> DialogResults{};
// Numbers with a fraction a dialog hands back (the font creation tool: 0 the
// size in points).
inline std::array<float, 2> DialogSingles{};
// A text a dialog hands back (the code of the chosen palette list); empty
// when it was cancelled.
inline std::string DialogResultText;

// Answers of a question.
constexpr int16_t kAnswerConfirm = -1;
constexpr int16_t kAnswerRefuse = 0;
constexpr int16_t kAnswerIgnore = -2;
// No answer: the question could not be shown, or a question of two buttons
// was closed with Escape or its close box. Neither a yes nor a no.
constexpr int16_t kAnswerNone = 1;

// The host of the maker's web site, named in the offer of a newer version.
inline std::string MakerSiteHost = "www.threadmoor.example";

// Asks a question and returns the answer: -1 Confirm, 0 Refuse, -2 Ignore.
// Closing the dialog in any other way (Escape, the window's close box) is
// the Ignore of three buttons and no answer (kAnswerNone) with two, never
// Refuse; a dialog that cannot be shown gives no answer either (without a
// screen at all: Refuse). The answer also stays in DialogKind.
int16_t AskMe(int16_t code, int16_t buttons, const std::string& text1 = {}, const std::string& text2 = {});

// Shows a notice with one button; a non-zero leftAlign shows it flush left.
void TellMe(int16_t code, const std::string& text = {}, int32_t leftAlign = 0);

// Mode 1 shows the floating message with the text (the cursor flag puts the
// mouse on it), mode 2 replaces its text, mode 0 removes it and asks the
// full-view windows to redraw; other modes do nothing. A non-zero event flag
// (modes 1 and 2) lets pending events run once before returning.
void FloatMsgShow(int16_t mode, const std::string& text, int16_t cursor = 0, int16_t events = 0);

// ---------------------------------------------------------------------------
// What the two modal message dialogs share.

// The layout rows of the message dialogs.
enum class MessageRow { Question2, Question3, Notice };

// Where the message dialogs put things (twips): the client size they ask for
// and, after reading back the client size the window got, their label and
// buttons.
struct MessageLayout {
    int32_t ClientW = 0, ClientH = 0;   // asked for
    int32_t ReadW = 0, ReadH = 0;       // ClientWidth/ClientHeight read back
    int32_t TxtLeft = 0, TxtTop = 0, TxtWidth = 0;
    int32_t BtnTop = 0;
    std::array<int32_t, 3> BtnLeft{};
};

// The layout for a message text of width tw and height th (twips). The client
// size read back is one pixel more each way than the size the window gets.
// captionTw: the width of the window's caption; the window is wide enough
// for it beside the buttons of the frame's title bar
// (kMsgCaptionRoomTw).
MessageLayout MessageLayoutFor(MessageRow row, int32_t tw, int32_t th, int32_t captionTw = 0);
// The room a title bar takes beside its caption (the window manager's
// buttons and margins), twips.
constexpr int32_t kMsgCaptionRoomTw = 1800;

// Button size of the message dialogs (twips).
constexpr int32_t kMsgButtonWidth = 1200;
constexpr int32_t kMsgButtonHeight = 300;

// The built-in 64 by 64 picture of a dialog: 0 question, 1 notice.
QPixmap BuiltInPicture(int kind);

// The design both message dialogs start from: the design title, the form's
// font, colours and size, the picture *image (built-in picture `picture`) and
// the message label *txt, made as children of form.
void MessageFormDesign(QWidget* form, const char* title, int picture, QLabel*& image, QLabel*& txt);

// The font of the message dialogs' buttons.
QFont MessageButtonFont();

// Fits form to the text of txt in the given row: the form gets the layout's
// client size (wide enough for its caption too) and the label its place, as
// high as its lines. The caller places its buttons from the returned layout.
MessageLayout MessageFormFit(QWidget* form, QLabel* txt, MessageRow row);

} // namespace tme
