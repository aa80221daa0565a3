#pragma once
// The question dialog behind AskMe: a message built from the code in
// DialogKind and the texts in DialogTexts, two or three answer buttons as
// DialogButtons asks, a picture, and a size that follows the message.
#include <array>
#include <cstdint>
#include <string>

#include "core/b_Dialogs.h"
#include "core/b_FormDressing.h"

class QLabel;
class QPushButton;

namespace tme {

// The update check's record as the offer of a newer version (code -2) shows
// it.
struct UpdateNotice {
    std::string VersionText;  // the newer version, "1.48.00"
    std::string SetupName;    // its setup program's file name
    std::string NotesEn;      // notes for English readers
    std::string NotesFr;      // notes for French readers
};

// The record of the last update check.
UpdateNotice CurrentUpdateNotice();

// The sentence of a question code with its two texts (the table of the
// question dialog); "" for a code outside the table.
std::string AskMeMessage(int16_t code, const std::string& t0, const std::string& t1,
                         const UpdateNotice& update);

// The four arguments of the offer of a newer version (code -2): the running
// version, the new version, the site host followed by the notes of the
// interface language, the setup name in guillemets.
std::array<std::string, 4> UpdateOfferArguments(const UpdateNotice& update);

class UI_AskMe : public ModalForm {
    Q_OBJECT
public:
    // The form's load: reads DialogKind, DialogButtons and DialogTexts.
    UI_AskMe();

    QLabel* Txt = nullptr;
    QLabel* Image1 = nullptr;
    std::array<QPushButton*, 3> Btn{};

    // The layout the load applied (twips).
    MessageLayout Layout;

protected:
    void WriteResults(int choice) override;
    void FormActivate() override;
    // Escape and the close box cancel: the third button of three, else no
    // answer at all (kAnswerNone), never the refusal, which may throw changes
    // away.
    int CancelChoice() const override { return buttons_ == 2 ? 2 : kNoAnswerChoice; }
    static constexpr int kNoAnswerChoice = 3;

private:
    int16_t buttons_ = 0;  // DialogButtons as the form loaded
};

} // namespace tme
