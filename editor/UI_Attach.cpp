// The attachments dialog (see UI_Attach.h).
#include "editor/UI_Attach.h"

#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "core/b_Controls.h"
#include "core/b_Dialogs.h"
#include "core/c_Config.h"
#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

namespace {

constexpr int32_t kAttachChangedFlag = 0x80;

// Takes measures in fifteenths of a pixel, divided as whole numbers: the list's 150, 150, 4950,
// 2940 become 10, 10, 330, 196.
QRect AttachPx(int l, int t, int w, int h) { return QRect(l / 15, t / 15, w / 15, h / 15); }

// The list box as the pattern object fills it.
class AttachListBox final : public AttachmentListTarget {
public:
    // The list widget is only borrowed; it belongs to the dialog.
    explicit AttachListBox(QListWidget* list) : list_(list) {}
    void Clear() override { list_->clear(); }
    void AddItem(const std::string& text, int32_t itemData) override {
        // Constructed with the list as parent, the item is appended to it and owned by it.
        auto* item = new QListWidgetItem(AnsiToQString(text), list_);
        // The pattern's number for the attachment travels with the line; SelectedAttachment reads
        // it back, so the row position is not used to identify it.
        item->setData(Qt::UserRole, itemData);
    }
    void SetEnabled(bool enabled) override { list_->setEnabled(enabled); }
    void SelectIndex(int32_t index) override { list_->setCurrentRow(index); }

private:
    QListWidget* list_;
};

// The 24 x 24 pictures of the three small buttons: a plus, a minus and an
// arrow out of a box.
QIcon AttachButtonIcon(int16_t index) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 40, 40), 3));
    // The plus is the minus with an upright stroke added, so pictures 1 and 2 share this line.
    if (index == 1 || index == 2) p.drawLine(5, 12, 19, 12);
    if (index == 1) p.drawLine(12, 5, 12, 19);
    if (index == 3) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawRect(3, 9, 12, 12);
        p.drawLine(10, 14, 20, 4);
        p.drawLine(13, 4, 20, 4);
        p.drawLine(20, 4, 20, 11);
    }
    return QIcon(pm);
}

} // namespace

UI_Attach::UI_Attach() : ModalForm(true) {
    setWindowFlags(FixedDialogFlags());
    setFixedSize(5295 / 15, 3780 / 15);
    setWindowTitle(AnsiToQString(LangText(TextId(0x7100))));
    Fil = new QListWidget(this);
    Fil->setGeometry(AttachPx(150, 150, 4950, 2940));
    const int lefts[3] = {150, 720, 1290};
    for (int16_t i = 1; i <= 3; ++i) {
        auto* b = new QPushButton(this);
        b->setGeometry(AttachPx(lefts[i - 1], 3210, 420, 420));
        b->setIcon(AttachButtonIcon(i));
        b->setIconSize(QSize(24, 24));
        // The position in cBtn is also the command number that BtnClick receives: 0 closes, 1
        // adds, 2 removes, 3 opens.
        cBtn[size_t(i)] = b;
    }
    cBtn[0] = new QPushButton(QStringLiteral("Cancel"), this);
    cBtn[0]->setGeometry(AttachPx(3705, 3270, 1410, 345));
    SetTagId(cBtn[0], TextId(0x3801));
    for (int16_t i = 0; i < 4; ++i)
        connect(cBtn[size_t(i)], &QPushButton::clicked, this, [this, i] { BtnClick(i); });
    SetBackColor(this, kDesignBack);
    FormSkinApply(this);
    // Taken once, so the dialog keeps working on this pattern for as long as it is open.
    Pattern = ObjectOfWindowIfAny(CurrentWindow);
    LastFolder = CfgFolderIN;
    LastFilterIndex = 1;
    // Needs Pattern and all the buttons in place, since it reads the one and sets the others.
    AttachListFill();
    // The border and the placing are only appearance; a failure in either does not stop the dialog
    // from opening.
    IgnoreErrors([&] { FormBorderDraw(this); });
    IgnoreErrors([&] { PlaceOverMainForm(); });
}

void UI_Attach::AttachListFill() {
    // A short-lived adapter through which the pattern writes its entries into the list widget.
    AttachListBox box(Fil);
    if (Pattern) {
        Pattern->ClassContentAttach(5, 0, "", 0, &box);
    } else {
        Fil->clear();
        Fil->setEnabled(false);
    }
    const int n = Fil->count();
    cBtn[1]->setEnabled(true);
    // Removing and opening need an entry to act on, so both go off with an empty list.
    cBtn[2]->setEnabled(n != 0);
    cBtn[3]->setEnabled(n != 0);
}

int16_t UI_Attach::SelectedAttachment() const {
    const QListWidgetItem* item = Fil->currentItem();
    return item ? static_cast<int16_t>(item->data(Qt::UserRole).toInt()) : 0;
}

void UI_Attach::BtnClick(int16_t index) {
    switch (index) {
    case 0:
        CloseWith(0);
        return;
    case 1: {
        AttachChoice choice;
        BusyCounterAdd(true);
        // A chooser that has been set replaces the open dialog; both ways fill the same
        // AttachChoice, so the steps after it are shared.
        if (AttachFileChooser) {
            choice = AttachFileChooser(LastFolder, LastFilterIndex);
        } else {
            int32_t factor = 4;
            choice.Folder = FileOpenDialogList(this, LastFolder, false, FileFilter(16, true, 0), LastFilterIndex,
                                               factor, "", true, "");
            // FileList counts from 1, and only its first file is attached.
            if (FileCount > 0) choice.Path = FileList[1];
            choice.FilterIndex = static_cast<int16_t>(FilterIndexChosen);
        }
        BusyCounterAdd(false);
        IgnoreErrors([&] { CursorToControl(cBtn[1]); });
        // A cancelled choice leaves before the folder and filter are remembered, so the next
        // attempt starts from the earlier ones.
        if (choice.Path.empty()) return;
        if (!choice.Folder.empty()) LastFolder = choice.Folder;
        LastFilterIndex = choice.FilterIndex;
        if (Pattern) Pattern->ClassContentAttach(2, 0, choice.Path, 0, nullptr);
        WindowFlagsSet(CurrentWindow, kAttachChangedFlag, false);
        // The list is read anew from the pattern instead of being edited here, so its lines and
        // numbers match what the pattern now holds.
        AttachListFill();
        return;
    }
    case 2: {
        // Anything but a clear confirmation leaves the attachment and the changed flag as they
        // were.
        if (AskMe(24, 0) != kAnswerConfirm) return;
        if (Pattern) Pattern->ClassContentAttach(3, 0, "", SelectedAttachment(), nullptr);
        WindowFlagsSet(CurrentWindow, kAttachChangedFlag, false);
        AttachListFill();
        return;
    }
    case 3:
        // Opening changes nothing in the pattern, so neither the changed flag nor the list is
        // touched.
        if (Pattern) Pattern->ClassContentAttach(6, 0, "", SelectedAttachment(), nullptr);
        return;
    default:
        return;
    }
}

void UI_Attach::FormActivate() {
    IgnoreErrors([&] { CursorToControl(cBtn[0]); });
}

// Nothing is left to hand over on closing, because adding and removing have already acted on the
// pattern.
void UI_Attach::WriteResults(int) {}

bool AttachDialogShow() {
    // Checked before the form is built, as its constructor takes the pattern of the current
    // window.
    if (!ObjectOfWindowIfAny(CurrentWindow)) return false;
    UI_Attach form;
    form.Run();
    return true;
}

} // namespace tme
