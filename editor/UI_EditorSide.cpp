// The pattern window's side panels: the stitching-sequence strip hosted by
// the window, the picture-tool controls and their lists at load, and the
// cursor marker's pulse (the rest of the window is UI_Editor.cpp).
#include "editor/UI_Editor.h"

#include <algorithm>

#include <QComboBox>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/b_Controls.h"
#include "core/b_ProgramState.h"
#include "core/c_Lang.h"
#include "editor/b_PatternWindow.h"
#include "editor/b_PictureToolLists.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "core/b_Skins.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/PictureBox.h"
#include "render/b_WorkPictures.h"

namespace tme {

namespace {

// The side band that the view leaves beside embroidery and picture patterns
// (twips): it starts this far left of the vertical scroll bar, and its
// panels lie this far below the top, level with the rulers.
constexpr float kSideBand = 2040.0f;
constexpr float kSideTop = 390.0f;
// Inside the strip's panel: the frame, the slider beside it, the button.
constexpr float kSideFrameWidth = 1125.0f;
constexpr float kSideSliderLeft = 1155.0f;
constexpr float kSideSliderWidth = 240.0f;
constexpr float kSideButtonLeft = 1455.0f;

// Texts of the picture tools' fixed lists.
constexpr int16_t kSideRotTexts[] = {TextId(0x4012), TextId(0x4013), TextId(0x4014)};
constexpr int16_t kSideMirTexts[] = {TextId(0x4016), TextId(0x4017), TextId(0x4018)};
constexpr int16_t kSideClrTexts[] = {TextId(0x4021), TextId(0x4022), TextId(0x4023), TextId(0x4024),
                                     TextId(0x4025), TextId(0x4026), TextId(0x4027)};
constexpr int16_t kSideSpkTexts[] = {TextId(0x401A), TextId(0x401B), TextId(0x401C), TextId(0x401D)};
constexpr int16_t kSideShpTexts[] = {TextId(0x4016), TextId(0x405A), TextId(0x405B), TextId(0x405C),
                                     TextId(0x405D)};

template <size_t N>
void SideListFill(QComboBox* list, const int16_t (&ids)[N]) {
    list->clear();
    for (int16_t id : ids) list->addItem(AnsiToQString(" " + LangText(id)));
    list->setCurrentIndex(0);
}

QScrollBar* SideSlider(QWidget* parent, const char* name, int lo, int hi, int small, int large) {
    auto* s = new QScrollBar(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setSingleStep(small);
    s->setPageStep(large);
    return s;
}

} // namespace

void UI_Editor::SidePanelsBuild() {
    // The strip's controls become the window's (their icon rows are given
    // by the window).
    Sequence = new QWidget(this);
    Sequence->setObjectName(QStringLiteral("Sequence"));
    Sequence->hide();
    Slw = Strip->Slw;
    Slw->setObjectName(QStringLiteral("Slw"));
    Slw->SetPixelSize(20, 20);
    Seq = Strip->Seq;
    Seq->setParent(Sequence);
    Seq->setObjectName(QStringLiteral("Seq"));
    Seq->SetPixelSize(20, 20);
    Seq->show();
    SeqFrm = Strip->SeqFrm;
    SeqFrm[0]->setParent(Sequence);
    SeqFrm[0]->Move(0.0f, 0.0f, kSideFrameWidth, float(kSeqRowTwips) + 75.0f);
    SeqFrm[0]->show();
    for (int i = 0; i < 2; ++i) SeqFrm[size_t(i)]->setObjectName(QStringLiteral("SeqFrm%1").arg(i));
    SeqSld = Strip->SeqSld;
    SeqSld->setParent(Sequence);
    SeqSld->setObjectName(QStringLiteral("SeqSld"));
    SeqSld->setEnabled(false);
    MoveTw(SeqSld, kSideSliderLeft, 0.0, kSideSliderWidth, SeqFrm[0]->Height());
    SeqSld->show();
    SeqSrs = Strip->SeqSrs;
    SeqSrs->setObjectName(QStringLiteral("SeqSrs"));
    SeqCsr = Strip->SeqCsr;
    for (int i = 0; i < 2; ++i) SeqCsr[size_t(i)]->setObjectName(QStringLiteral("SeqCsr%1").arg(i));
    Strip->WheelTarget = 1;
    Strip->ActivateLink = [this](int16_t) { ActivateIfNotCurrent(); };

    // The picture tools: lists and sliders in the panel, above its Done
    // button.
    auto* column = new QVBoxLayout(Settings);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    const auto list = [&](const char* name) {
        auto* l = new QComboBox(Settings);
        l->setObjectName(QString::fromLatin1(name));
        column->addWidget(l);
        return l;
    };
    PicSz = list("PicSz");
    PicRot = list("PicRot");
    PicMir = list("PicMir");
    PicClr = list("PicClr");
    PicBal = SideSlider(Settings, "PicBal", -5, 5, 1, 1);
    PicCon = SideSlider(Settings, "PicCon", -70, 70, 5, 10);
    PicBri = SideSlider(Settings, "PicBri", -70, 70, 5, 10);
    PicAlg = SideSlider(Settings, "PicAlg", 2, 31, 1, 1);
    for (QScrollBar* s : {PicBal, PicCon, PicBri, PicAlg}) column->addWidget(s);
    PicRed = list("PicRed");
    PicSpk = list("PicSpk");
    PicShp = list("PicShp");
    column->addWidget(PicOK);
    column->addStretch(1);
}

void UI_Editor::SidePanelsPlace(float w, float h) {
    const float left = w - 240.0f - kSideBand;
    const float height = std::max(h - kSideTop - 300.0f, float(kSeqRowTwips));
    if (!Sequence->isHidden()) {
        MoveTw(Sequence, left, kSideTop, kSideBand - 60.0f, height);
        SeqFrm[0]->Move(0.0f, 0.0f, kSideFrameWidth);
        MoveTw(SeqSld, kSideSliderLeft, 0.0, kSideSliderWidth, SeqFrm[0]->Height());
        Seq->Move(kSideButtonLeft, 0.0f);
    }
    if (!Settings->isHidden()) MoveTw(Settings, left, kSideTop, kSideBand - 60.0f, height);
}

void UI_Editor::PictureSourceTake() {
    if (PatFromPicture == 0) return;
    for (int i = 0; i < 2; ++i) {
        PictureBox& from = WorkPicture(WorkPictureKind::AnyObjDsp, i);
        PictureBox* to = Src[size_t(i)];
        to->SetPixelSize(from.PixelWidth(), from.PixelHeight());
        to->SetPicture(from.HasPicture() ? from.Picture() : from.Image());
        PictureClear(from);
    }
}

void UI_Editor::PictureToolsFill() {
    ControlsUpdating = true;
    struct Lower {
        ~Lower() { ControlsUpdating = false; }
    } lower;
    if (WinObject->ClassIsSrc(0) == 0) return;
    // The result sizes of the source picture.
    PicSz->clear();
    const std::vector<PictureSizeChoice> sizes =
        PictureSizeChoices(Src[0]->Width(), Src[0]->Height(), TwipsPerPixelX, TwipsPerPixelY);
    for (const PictureSizeChoice& c : sizes) PicSz->addItem(AnsiToQString(c.Text), c.Limit);
    PicSz->setCurrentIndex(PictureSizeStart(sizes));
    SideListFill(PicRot, kSideRotTexts);
    SideListFill(PicMir, kSideMirTexts);
    SideListFill(PicClr, kSideClrTexts);
    // Actual colours: 2 up to the pattern's pens, the last chosen.
    PicRed->clear();
    for (int16_t n = 2; n <= PenCount; ++n) PicRed->addItem(QStringLiteral(" %1").arg(n));
    PicRed->setCurrentIndex(PicRed->count() - 1);
    SideListFill(PicSpk, kSideSpkTexts);
    SideListFill(PicShp, kSideShpTexts);
    for (QScrollBar* s : {PicBal, PicCon, PicBri}) s->setValue(0);
    PicAlg->setValue(12);
    Settings->show();
}

void UI_Editor::CursorMarkerPulse() {
    ShapeFrame* marker = Shp[3];
    if (!marker || !marker->isVisible()) return;
    const Color fill = RGB(static_cast<uint8_t>(std::clamp<int>(PulseLevel, 0, 255)), 255,
                           static_cast<uint8_t>(255 - std::clamp<int>(PulseLevel, 0, 255)));
    marker->setProperty("FillColor", static_cast<uint>(ColorToQRgb(fill)));
    QPalette pal = marker->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(ColorToQRgb(fill)));
    marker->setPalette(pal);
    marker->setAutoFillBackground(true);
}

} // namespace tme
