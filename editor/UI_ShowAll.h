#pragma once
// The full view: a small, sizable window beside a pattern window that shows
// the whole pattern scaled to fit, with a frame around the part the pattern
// window shows. Dragging the frame moves the pattern window's view (one undo
// step); a check box keeps the window on top. The full view follows its
// pattern window only through the window's update flags, polled by its
// 250 ms timer: it draws again when asked, and closes when the pattern
// window is minimized or a whole view asks it to.
#include <array>
#include <cstdint>
#include <memory>

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTimer;

namespace tme {

class c_Object;
class PictureBox;
class ShapeFrame;

// Update-flag bits the full view reads and writes.
constexpr int32_t kFvSkinChanged = 0x10;
constexpr int32_t kFvFullViewOpen = 0x20;
constexpr int32_t kFvViewMoved = 0x100;
constexpr int32_t kFvFullViewRedraw = 0x200;
constexpr int32_t kFvOnTopChanged = 0x800;
constexpr int32_t kFvFullViewClose = 0x800000;

// ---------------------------------------------------------------------------
// Plain logic

// The preview's place inside the available area aw x ah pixels for a
// rendering of pw x ph pixels: its size w x h (rounded pixels) and its left
// and top in twips.
struct FullViewPlace {
    int32_t W = 0, H = 0;
    int32_t LeftTw = 0, TopTw = 0;
};
FullViewPlace FullViewPlaceFor(int32_t aw, int32_t ah, int32_t pw, int32_t ph, float tppX, float tppY);

// The frame (left, top, width, height in twips of the preview) of the view
// of cols x rows cells from (viewLeft, viewTop) on a preview of lstW x lstH
// twips showing a pattern of patW x patH cells.
std::array<float, 4> FullViewFrame(float lstW, float lstH, int16_t patW, int16_t patH, int16_t viewLeft,
                                   int16_t viewTop, int16_t cols, int16_t rows);

// The view centre (column, row) for a frame at (left, top) of the given
// size, limited so that the view stays in the pattern; halves to even.
std::array<int16_t, 2> FullViewCentre(float frameLeft, float frameTop, float frameW, float frameH, float lstW,
                                      float lstH, int16_t patW, int16_t patH, int16_t cols, int16_t rows);

// ---------------------------------------------------------------------------
// The form

class UI_ShowAll : public QWidget {
    Q_OBJECT
public:
    // Loads the full view of window slot `slot` (DialogKind of the caller).
    explicit UI_ShowAll(int16_t slot);
    ~UI_ShowAll() override;

    PictureBox* Lst = nullptr;
    std::array<ShapeFrame*, 2> Pan{};
    PictureBox* Prv = nullptr;
    PictureBox* Dsp = nullptr;
    QPushButton* Btn = nullptr;
    QCheckBox* Ont = nullptr;
    QTimer* Tim = nullptr;

    int16_t FullViewSlot = 0;
    int16_t FullViewObject = 0;
    std::array<int32_t, 4> GrabPoint{};
    bool Dragging = false;
    bool Activated = false;
    int16_t RedrawCountdown = 0;

    void FullViewDraw();
    void TimerTick();
    void CloseRoutine();
    void OntClick();
    // The preview's mouse (twips of Lst).
    void LstMouseDown(int16_t button, float x, float y);
    void LstMouseMove(int16_t button, float x, float y);
    void LstMouseUp(float x, float y);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Topmost(bool on);
    bool closed_ = false;
};

// The pattern window's full-view button: a new full view of the slot's
// window, captioned with the pattern's title and shown (not modal). Returns
// it (it deletes itself once closed); null for a slot without a pattern.
UI_ShowAll* FullViewOpen(int16_t slot);

} // namespace tme
