#pragma once
// The floating message: a small window without title bar, centred over the
// main window and above the other windows, with a picture, a short text and
// the hourglass pointer, shown while long work runs (FloatMsgShow in
// core/b_Dialogs.h drives it). A click on it takes it away.
#include <array>
#include <cstdint>
#include <string>

#include <QWidget>

#include "platform/Color.h"

class QLabel;

namespace tme {

class UI_FloatMsg : public QWidget {
    Q_OBJECT
public:
    // The form's load: design, dressing and the skin picture.
    UI_FloatMsg();
    ~UI_FloatMsg() override;

    QLabel* Image1 = nullptr;
    QLabel* Msg = nullptr;

    // Sets the text and centres it vertically as one block.
    void MessageSet(const QString& text);
    // Centres the window over the main window (outer sizes).
    void PlaceOverMainForm();

    // What a form is built from besides its design: the skin's folder and
    // colours, the screen's twips per pixel and the skin's picture file.
    struct Made {
        std::string Folder;
        std::array<Color, 11> Colours{};
        float TppX = 0.0f, TppY = 0.0f;
        qint64 PictureSize = -1;
        qint64 PictureTime = 0;
        bool operator==(const Made&) const;
    };
    static Made MadeNow();
    const Made& MadeFrom() const { return made_; }
    // A form taken again: its text and places as built.
    void Reset();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // When the window becomes the program's active window.
    void FormActivate();
    bool deactivated_ = false;
    Made made_;
};

// The loaded floating message, nullptr when none is loaded.
UI_FloatMsg* FloatMsgForm();
// Loads the floating message when it is not loaded; returns it.
UI_FloatMsg* FloatMsgLoad();
// Unloads it (nothing happens when it is not loaded).
void FloatMsgUnload();
// Builds a form ahead, hidden, with the text laid out in it once, unless
// one is loaded or built ahead already: the next load takes it (text and
// places as built) unless the skin, its picture or the screen's twips per
// pixel changed since.
void FloatMsgPrepare(const std::string& text);

// Height (twips) of a text in the message label's font, wrapped within its
// width.
int32_t FloatMsgTextHeight(const UI_FloatMsg& form, const QString& text);

} // namespace tme
