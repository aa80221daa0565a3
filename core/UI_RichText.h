#pragma once
// The rich text viewer: a window that shows a text file the user opened
// through the File menu (kind 0: editable, asks about saving changes when it
// closes) or a help or information page the main window built as rich text
// (kinds 1 and up, one viewer per page slot). Several viewers may be open at
// once, each its own form.
//
// The opener sets the shared dialog variables, creates the form, then loads
// the text (LoadFile with type 1 for a text file, SetFileName for a page) and
// shows it:
//   DialogKind      the kind (0..11)
//   DialogTexts[0]  kind 0: the path of the file shown
//   DialogValues[0] kinds above 0: the page slot (0..3)
//   DialogValues[1] flags: 1 lines are not wrapped and sound 6 plays on
//                   opening, 2 the system window colour as background
//                   instead of the skin's, 4 a help page (help caption)
// The caption is ImportFileName unless flag 4 is set.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QTimer;

namespace tme {

class UI_RichText;

constexpr int kViewerKinds = 12;
constexpr int kViewerSlots = 4;

// Per kind above 0: a viewer of that kind is open (-1).
inline std::array<int16_t, kViewerKinds> ViewerOpen{};
// The page viewers by slot (filled by the opener, emptied when they unload).
inline std::array<QPointer<UI_RichText>, kViewerSlots> ViewerSlots{};
// The paths of the open viewers at 1..ViewerCount (element 0 is a spare);
// the File menu refuses to open a file listed here a second time.
inline std::vector<std::string> ViewerPaths(1);
inline int16_t ViewerCount = 0;
// A viewer is the active window.
inline int16_t ViewerActive = 0;
// A help page viewer is open.
inline int16_t HelpOpen = 0;
// Set to 1 by the File menu: an open kind-1 viewer closes on its next tick.
inline int16_t ViewerCloseRequest = 0;

constexpr int kViewerTickMs = 500;

// Adds a path at the end of ViewerPaths.
void ViewerPathAdd(const std::string& path);
// Removes the first entry equal to the path (the entries after it move up).
void ViewerPathRemove(const std::string& path);
// True when the path is listed.
bool ViewerPathListed(const std::string& path);

// A text file as the viewer holds it: the text with "\n" line ends, and the
// line end the file used (its first one; CR LF when it has none).
struct ViewerTextFile {
    QString Text;
    std::string LineEnd = "\r\n";
};
ViewerTextFile ViewerTextDecode(const std::string& bytes);
// The bytes of a text to save: Windows-1252 with the file's line end.
std::string ViewerTextEncode(const QString& text, const std::string& lineEnd);

// The question before a changed text file closes: code 100 with buttons 2
// when the user closes the window, code 0 with buttons 1 when the program
// does.
struct ViewerQuestion {
    int16_t Code;
    int16_t Buttons;
};
ViewerQuestion ViewerCloseQuestion(bool byUser);

class UI_RichText : public QWidget {
    Q_OBJECT
public:
    // The form's load, from the shared dialog variables.
    explicit UI_RichText(QWidget* parent = nullptr);
    ~UI_RichText() override;

    QTextBrowser* RTF = nullptr;
    QTimer* Tim = nullptr;

    int16_t Kind() const { return kind_; }
    int16_t Slot() const { return slot_; }
    int32_t Flags() const { return flags_; }
    const std::string& Path() const { return path_; }
    const std::string& Digest() const { return digest_; }
    int16_t DressedSkin() const { return dressedSkin_; }

    // Loads a file into RTF: type 0 rich text, type 1 plain text. False (RTF
    // unchanged) when the file cannot be read.
    bool LoadFile(const std::string& path, int16_t fileType);
    // The file-name property of RTF: loads rich text, or plain text when the
    // file is not rich text.
    bool SetFileName(const std::string& path);

    // The text of RTF as it would be saved.
    std::string SavedText() const;

    // One tick of Tim.
    void Tick();
    // Dresses the form (skin, frame, white field and sunken border).
    void Dress();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Kind 0 before closing: true when the window may close.
    bool CloseCheck(bool byUser);

    int16_t kind_ = 0;
    int16_t slot_ = 0;
    int32_t flags_ = 0;
    std::string path_;
    std::string digest_;
    int16_t dressedSkin_ = -1;
    std::string language_;
    std::string lineEnd_ = "\r\n";
    bool dressed_ = false;
};

} // namespace tme
