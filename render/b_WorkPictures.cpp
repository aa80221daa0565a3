// The hidden work pictures of the view drawing.
#include "render/b_WorkPictures.h"

#include "platform/Errors.h"
#include "platform/PictureBox.h"

namespace tme {

PictureBox& WorkPicture(WorkPictureKind kind, int index) {
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= kWorkPictureKinds || index < 0 || index >= WorkPictureCounts[static_cast<size_t>(k)])
        RaiseError(ErrSubscript, "work picture outside its kind");
    PictureBox*& handed = WorkPictureBoxes[static_cast<size_t>(k)][static_cast<size_t>(index)];
    if (handed) return *handed;
    // Hidden widgets made once and kept for the life of the program (never
    // destroyed, so none outlives the application object).
    static std::array<std::array<PictureBox*, 4>, kWorkPictureKinds> own{};
    PictureBox*& box = own[static_cast<size_t>(k)][static_cast<size_t>(index)];
    if (!box) box = new PictureBox();
    return *box;
}

} // namespace tme
