#include "mainwindow/b_FontCommands.h"

#include "core/b_Dialogs.h"
#include "core/b_MenuItems.h"
#include "core/c_Lang.h"
#include "dialogs/UI_NewFont.h"
#include "dialogs/b_FontCreate.h"
#include "dialogs/b_MyText.h"
#include "dialogs/b_TextInput.h"
#include "core/UI_Input.h"
#include "mainwindow/b_ToolPalette.h"
#include "mainwindow/b_FileCommands.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/b_StitchedFonts.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/c_Object.h"
#include "render/b_Redraw.h"

namespace tme {

namespace {

bool FontWindowOpenFc(int32_t w, int32_t h, int32_t below) {
    return PatternWindowForLive(0, 1, [w, h, below](WindowSlot& slot) {
        slot.FontWidth = static_cast<uint8_t>(std::clamp(w, 0, 255));
        slot.FontHeight = static_cast<uint8_t>(std::clamp(h, 0, 255));
        slot.FontBelow = static_cast<uint8_t>(std::clamp(below, 0, 255));
    });
}

} // namespace

bool NewFontCommand() {
    DialogKind = 0;
    {
        UI_NewFont form;
        form.Run();
    }
    if (DialogKind != -1) return false;
    const int32_t w = DialogResults[0], h = DialogResults[1], b = DialogResults[2];
    if (w < 1 || h < 2 || b < 0 || b > FontBelowMax(h)) return false;
    try {
        FontPatternEmpty(w, h);
    } catch (const std::exception& e) {
        TellMe(-100, e.what());
        return false;
    }
    return FontWindowOpenFc(w, h, b);
}

bool FontCreationCommand() {
    {
        UI_Fonter form;
        form.Run();
    }
    if (DialogKind != -1) return false;
    const std::string font = DialogResultText;
    const float size = DialogSingles[0];
    const int16_t bits = DialogResults[1], style = DialogResults[2];
    FloatMsgShow(1, LangText(0x3A10));
    FontBuildCell cell;
    try {
        cell = FontPatternBuild(font, size, bits, style);
    } catch (const std::exception& e) {
        FloatMsgShow(0, {});
        TellMe(-100, e.what());
        return false;
    }
    FloatMsgShow(0, {});
    if (cell.Width <= 0) return false;
    return FontWindowOpenFc(cell.Width, cell.Height, 0);
}

void FontBaseLineDialog(int16_t slot) {
    WindowSlot* w = WindowIfUsed(slot);
    if (!w || w->FontWidth == 0) return;
    const int16_t previous = CurrentWindow;
    CurrentWindow = slot;
    DialogKind = 1;
    {
        UI_NewFont form;
        form.Run();
    }
    CurrentWindow = previous;
    if (DialogKind != -1) return;
    const int32_t below = std::clamp<int32_t>(DialogResults[2], 0, FontBelowMax(w->FontHeight));
    w->FontBelow = static_cast<uint8_t>(below);
    if (auto obj = ObjectOfWindowIfAny(slot)) Redraw(*obj, 0, 0);
}

bool MyTextCommand() {
    const int16_t window = CurrentWindow;
    WindowSlot* win = WindowIfUsed(window);
    auto doc = ObjectOfWindowIfAny(window);
    if (!win || !doc) return false;
    const std::string text = InputText(9, 0, MyTextLast, false);
    if (text.empty()) return false;
    const std::string font = DialogTexts[1];
    const std::array<int16_t, 6> r{DialogResults[0], DialogResults[1], DialogResults[2],
                                   DialogResults[3], DialogResults[4], DialogResults[5]};
    // The builder itself says when the slow shaded pass runs (not when it
    // reuses the last one).
    const bool made = CharmTextMake(text, font, r[0], r[1], r[2], r[3], r[4], r[5]);
    if (!made) return false;
    if (win->Tool != 11) {
        doc->UndoSave(10);
        win->Tool = 11;
        ToolPaletteDraw();
    }
    return true;
}

bool FontSamplePattern(int16_t gap) {
    const FontSheetInfo sheet = FontSheet;
    const int16_t sourceWindow = CurrentWindow;
    std::shared_ptr<c_Object> source = ObjectOfWindowIfAny(sourceWindow);
    const int32_t w = sheet.GlyphWidth, h = sheet.GlyphHeight;
    // Only a sheet its reader described can be laid out; anything else (or a
    // glyph size no font cell can take) is said and changes nothing.
    if (!sheet.Read || !source || w < 1 || h < 1 || w > 255 || h > 255 || sheet.PerRow < 1 || gap < 0) {
        TellMe(-100, LangText(0x384C));
        return false;
    }
    if (AskMe(19, 0) != kAnswerConfirm) return false;
    FloatMsgShow(1, LangText(0x3A0D));
    bool opened = false;
    try {
        PatWidth = static_cast<int16_t>(FontPatternSide(w));
        PatHeight = static_cast<int16_t>(FontPatternSide(h));
        PatternReset(true);
        PatTitle = sheet.FontName;
        PatAuthor = sheet.Second;
        PatCopyright = sheet.Third;
        opened = FontWindowOpenFc(w, h, std::clamp<int32_t>(sheet.Descent, 0, FontBelowMax(h)));
        std::shared_ptr<c_Object> target = opened ? ObjectOfWindowIfAny(CurrentWindow) : nullptr;
        if (target) {
            int32_t x = 1, y = 1;
            for (char ch : FontSheetCharacters(sheet)) {
                const int16_t k = FontGlyphIndex(static_cast<unsigned char>(ch), false);
                const bool inside = x + w - 1 <= source->Width && y + h - 1 <= source->Height;
                if (k != 0 && inside) {
                    const int16_t clip = source->AreaCopyToObject(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                                  static_cast<int16_t>(x + w - 1),
                                                                  static_cast<int16_t>(y + h - 1), "FontClip");
                    target->AreaPasteFromObject(static_cast<int16_t>(((k - 1) % 12) * (w + 1) + 2),
                                                static_cast<int16_t>(((k - 1) / 12) * (h + 1) + 2), clip);
                    ObjectFree(clip, true);
                }
                x += w + gap;
                if (x >= (w + gap) * sheet.PerRow) {
                    x = 1;
                    y += h + gap;
                }
            }
            target->ColorRemove(-1, 0, 0);
            target->ClassSetData(0, 0);
            Redraw(*target, 0, 0);
        }
    } catch (const std::exception& e) {
        FloatMsgShow(0, {});
        TellMe(-100, e.what());
        return false;
    }
    FloatMsgShow(0, {});
    return opened;
}

void FontCommandsInstall() {
    MenuCommandLink = [previous = MenuCommandLink](const std::string& menu, int16_t index) {
        if (menu == "m_ChBtOp" && index == 2) {
            MyTextCommand();
            return true;
        }
        if (menu == "m_ToolsOp" && index == 2) {
            FontCreationCommand();
            return true;
        }
        if (menu == "m_ToolsOp" && index == 11) {
            NewFontCommand();
            return true;
        }
        return previous && previous(menu, index);
    };
    FontCellDialogLink = FontBaseLineDialog;
}

} // namespace tme
