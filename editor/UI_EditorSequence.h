#pragma once
// The stitching-sequence strip of a pattern window and its slow redraw.
//
// A machine-embroidery pattern shows beside its canvas a column of entries,
// one per colour of its stitching sequence, under a first entry for the
// whole pattern. Pointing at an entry shows its counts; pressing it makes the
// view draw only that entry, or every entry up to it (the sequence button
// Seq switches between the two). The slow-redraw button Slw replays the
// drawing of the stitches at the speed chosen in the main window's menu.
//
// SequenceStrip owns these controls of the pattern window (created on the
// window's form, which places and sizes them in its layout) and the window
// fields they share: the entry count, the display mode, the strip's drawn
// state and the entries' statistics, the wheel target and the slow-redraw
// button state. The pattern window makes one per window and calls its
// handlers; SequenceStripFill draws the strip (once, until cleared).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QObject>

class QScrollBar;
class QWidget;

namespace tme {

class c_Object;
class PictureBox;
class ShapeFrame;

// Height of one strip row in twips.
constexpr int32_t kSeqRowTwips = 900;

// The hover text of strip row r (0 the whole pattern) for seqCount entries:
// "1~<count>" for row 0; for r >= 1 the entry alone (or r = 1) as "r",
// otherwise "1~r", then " - " and the thread; then a line with text 5603 and
// one with text 5604, each with the row's count and, beyond row 1, the
// running total in brackets. data rows are entries, columns 0..4.
std::string SequenceHoverText(int16_t r, int16_t seqCount, int16_t cumulative, const std::string& thread,
                              const std::vector<std::array<int32_t, 5>>& data);

// The strip row under y (twips of the strip picture), limited to 0..seqCount.
int16_t SequenceRowAt(float y, int16_t seqCount);

// The thumbnail of the window's pattern limited to sequence entry `entry`
// (0 the whole pattern), fitted into w x h twips on back colour bg, drawn
// into target at (0, 0). The window's pattern must be current.
void SequenceThumbnailDraw(c_Object& object, int16_t slot, int16_t entry, float w, float h, uint32_t bg,
                           PictureBox& target);

class SequenceStrip : public QObject {
    Q_OBJECT
public:
    // The controls are made on form for window slot `slot`.
    SequenceStrip(QWidget* form, int16_t slot);

    // Makes the window current before a handler acts (the window's
    // ActivateIfNotCurrent). Unset: the handlers refuse to act (error).
    std::function<void(int16_t slot)> ActivateLink;

    // Controls.
    std::array<PictureBox*, 2> SeqFrm{};  // 0 the frame, 1 the strip picture in it
    PictureBox* SeqSrs = nullptr;         // the slow-redraw indicator in the strip
    std::array<ShapeFrame*, 2> SeqCsr{};  // the cursor frame around the chosen entry
    QScrollBar* SeqSld = nullptr;
    PictureBox* Seq = nullptr;            // the sequence button
    PictureBox* Slw = nullptr;            // the slow-redraw button

    // Window fields.
    int16_t WinSlot = 0;
    int16_t SeqCount = 0;
    int16_t SeqCumulative = 0;
    bool SeqStripFilled = false;
    std::vector<std::array<int32_t, 5>> SeqStripData{std::array<int32_t, 5>{}};
    int16_t WheelTarget = 0;
    int16_t SlowButtonBusy = 0;

    PictureBox& Strip() const;

    void SequenceStripFill();
    void SlowRedrawButtonState(int16_t state);
    // Handlers.
    void SeqClick();
    void SeqMouseMove();
    void SeqFrmMouseDown(int16_t index, int16_t button, float x, float y);
    void SeqFrmMouseMove(int16_t index, float x, float y);
    void SeqSldChange();
    void SlwMouseDown(int16_t button);
    void SlwMouseMove();

private:
    void Activate();
    c_Object& Object() const;
};

} // namespace tme
