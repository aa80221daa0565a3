#pragma once
// The commands of the main window's menus built here: the display options
// and the View menu, the option submenus, the simple interface, the
// forwarding of pop-up commands to the pattern object, the Help menu and the
// open-more, recent-folder and clipboard-copy commands. Each Click handler
// takes the item's index, as the menu registry (b_Menus.h) calls it.
//
// MenuLinks holds the two points where tests watch what leaves the menus:
// the commands sent to the pattern object and the documents handed to the
// desktop.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

namespace tme {

class c_Object;

// The menus of the shapes, 3-D views and buttons: the 3-D view menu and its
// quality, the charm Outline submenu (its shape and mask open the chooser)
// and the button designer of the charm and button menu.
void ShapeMenusHandlersInstall();
void View3DQualityClick(int16_t index);

struct MenuCommandLinks {
    // Watches the commands sent to the pattern object (tests); unset, they
    // go to the object's dispatcher MenuClick(id, text, value, 0, 0).
    std::function<void(c_Object& object, int16_t id, const std::string& text, int32_t a, int32_t b, int32_t c)>
        ObjectMenuClick;
    // Opens a local document or a web address; unset: the desktop's handler.
    std::function<bool(const std::string& url)> DocumentOpen;
};
inline MenuCommandLinks MenuLinks;

// The chosen file of the online library and the file browser.
inline std::string DialogFile;

// Display options of the View menu (11.121 of the design).
void BeadsOpClick(int16_t index);
void CharmsOpClick(int16_t index);
void ObjectsOpClick(int16_t index);
void ObjectsHigOpClick(int16_t index);
void DspBSOpClick(int16_t index);
void DspCSOpClick(int16_t index);
void DspESOpClick(int16_t index);
void GridCSOpClick(int16_t index);
void GridCSOpOpClick(int16_t index);
void GridESOpClick(int16_t index);
void FadeOpClick(int16_t index);
void MountOpClick(int16_t index);
void MarkersOpClick(int16_t index);
void MarkersOpCoClick(int16_t index);
void MarkersOpSiClick(int16_t index);
// The View title opened: the check marks of its enabled submenus.
void DisplayTitleClick();

// View menu.
void ViewClick(int16_t index);
void View1Click();
void View2Click(int16_t index);
void View4Click(int16_t index);
void View5Click(int16_t index);
void RulersOpClick(int16_t index);
void WindowTitleClick();

// Option submenus.
void UnitsClick(int16_t index);
void RemindMeClick(int16_t index);
void SecSaveClick(int16_t index);

// Simple interface.
void SimpleFileClick(int16_t index);
void SimpleViewTitleClick();
void SimpleViewClick(int16_t index);
void SimpleHelpClick(int16_t index);
void SimpleDisplayReset();
// The message of the simple File menu's "Information..." for an object.
std::string SimpleInformationText(const c_Object& object);

// Pop-up forwarding: the command id of (menu, index), or -1 when the item
// sends nothing. An id beyond 16 bits is an overflow error.
int16_t ForwardCommandId(const std::string& menu, int16_t index);
// Sends the command of (menu, index) to the current window's pattern object;
// the items that ask a question or show a dialog first send only when it
// was confirmed.
void ForwardClick(const std::string& menu, int16_t index);
// The items of the menus that call one operation of the current window's
// pattern object directly (m_BSmodeCM, m_EmbEditOp, m_EmbEditOpFab,
// m_GlobChg, m_GlobChgBd); an operation that fails tells the user.
void ForwardDirectClick(const std::string& menu, int16_t index);

// Help menu.
void HelpClick(int16_t index);
// The text of the lessons or bonus offer from entry titles ("" none).
std::string LessonOfferList(const std::vector<std::string>& titles, const std::function<bool(int16_t k)>& offered);

// File menu submenus.
void FileMoreClick(int16_t index);
void FileFolderClick(int16_t index);
void FileClipboardClick(int16_t index);
// The File menu commands that are not built here: Exit ends the program,
// the submenu titles do nothing, everything else goes to MenuCommandLink.
void FileClick(int16_t index);

} // namespace tme
