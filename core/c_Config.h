#pragma once
// The settings: every key of the settings file lives in a process-wide Cfg
// variable while the program runs. ConfigDefaults gives every one its
// built-in value, ConfigRead takes the values of the settings file at
// start-up and ConfigWrite stores them all at shutdown.
//
// Per-pattern-kind arrays are indexed 0 cross stitch, 1 knitting,
// 2 latch hook, 3 quilting. Flags hold -1 for true and 0 for false.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tme {

// Full path of the settings file: FolderAppData + "/ThreadmoorEdt.cfg",
// set by the start-up before ConfigRead.
inline std::string ConfigFile;

// ---- leading group ($ keys; the recent lists live in c_Recent.h) ----
inline int16_t CfgAutoChk = -1;
inline int16_t CfgDebugON = 0;
inline int16_t CfgPopHelp = -1;
inline int16_t CfgFromZip = 0;
inline int16_t CfgEncrypt = 0;
// The archive password of compressed pattern files. When CfgEncrypt is on,
// saved archives are protected with it; reading always offers it to the
// archiver, which ignores it for an archive without one. Files protected
// with one password can only be read with the same password. Written to the
// settings file (enciphered) only when it differs from this default.
inline std::string CfgArchivePassword = "kx7-Threadmoor-Pattern-Archive";
inline int16_t CfgSkinTyp = 4;
inline int16_t CfgStandPal = 0;
inline int16_t CfgStartDlg = 1;
inline int16_t CfgCursrSet = 0;
inline int16_t CfgEmbdFnt = 0;
inline int16_t CfgLngCmpl = 0;
inline int16_t CfgTinyGUI = 0;
inline int16_t CfgTxtEdit = 0;

// ---- Interface ----
inline int16_t CfgBufferiz = 0;
inline std::string CfgLanguage = "English";
inline int16_t CfgMaximize = 0;
inline int32_t CfgWindowLeft = 0;     // twips
inline int32_t CfgWindowTop = 0;
inline int32_t CfgWindowWidth = 12000;
inline int32_t CfgWindowHeight = 9000;
inline int16_t CfgCtlFocus = 0;
inline int16_t CfgShwHKeys = 0;
inline int16_t CfgPlaySnds = -1;
inline int16_t CfgWinFadit = 0;
inline int16_t CfgWelcomeW = -1;
inline int16_t CfgBehavior = 303;
inline int16_t CfgMkBackup = -1;
inline int16_t CfgShpAutoC = 0;
inline int16_t CfgDownPanl = -1;
inline int16_t CfgDspClock = -1;
inline int16_t CfgRealThrd = -1;
inline int16_t CfgRealThID = 0;
inline float CfgRealThCo = 1.0f;
inline int16_t CfgRealBdID = 0;
inline int16_t CfgSparkles = 4;
inline int16_t CfgDspUnits = -1;      // -1: not chosen yet, the language sets it
inline int16_t CfgDispReFp = 0;
inline int16_t CfgAuSv2Rec = 90;      // seconds
inline int16_t CfgAutoSave = 0;       // seconds

// ---- Options: display ----
inline int16_t CfgPalOrder = 1;
inline int16_t CfgDispBack = -1;
inline int16_t CfgDispGrdC = 3;
inline int16_t CfgDfltGrdC = 3;
inline int16_t CfgDispTexC = 23;
inline int16_t CfgDispTexK = 1;
inline int16_t CfgDispTexL = 1;
inline int16_t CfgDispConC = 3;
inline int16_t CfgDispCenC = 0;
inline int16_t CfgDspEmbTx = -1;
inline int16_t CfgDispGrdE = 3;
inline int16_t CfgDfltGrdE = 3;
inline int16_t CfgDspEmbCe = 0;
inline int16_t CfgDspEmbGa = 0;
inline int16_t CfgDispStyl = 0;
inline int16_t CfgDspByCol = 0;
inline int16_t CfgDispTsxC = 0;
inline int16_t CfgDispTsxK = 0;
inline int16_t CfgDispTsxL = 0;
inline int16_t CfgDspBck3D = 0;
inline int16_t CfgDspBckWd = 1;
inline int16_t CfgDspBScap = 0;
inline int16_t CfgDispObOl = 12;
inline int16_t CfgDispChOl = 0;
inline int16_t CfgDispBdOl = 0;
inline int16_t CfgDspEmbBH = 0;
inline int16_t CfgDspEmbBB = 0;
inline int16_t CfgDspEmb3D = 0;
inline int16_t CfgDspEmbWd = 1;
inline int16_t CfgDspEmbJs = -1;
inline int16_t CfgDspEmbCm = 0;
inline int16_t CfgDspEmbSp = 0;
inline int16_t CfgDspRuler = 3;
inline int16_t CfgOriRuler = 1;
inline int16_t CfgStcRuler = 0;
inline int16_t CfgQualty3D = 1;
inline int16_t CfgFullVwOp = 0;

// ---- Options: new-pattern defaults and remembered dialog choices ----
inline std::string CfgPalDeflt = "DMC";
inline std::array<int16_t, 4> CfgPatDefWd{50, 50, 50, 250};
inline std::array<int16_t, 4> CfgPatDefHg{50, 50, 50, 250};
inline std::array<int16_t, 4> CfgPatDefHc{14, 5, 3, 0};
inline std::array<int16_t, 4> CfgPatDefVc{14, 5, 3, 0};
inline std::array<std::string, 4> CfgPatDefCP{"DMC", "RH2", "MCG", ""};
inline std::string CfgFabDeflt = "CUS";
inline std::string CfgFabDefRf = "1";
inline int32_t CfgFabDefCo = 16777215;
inline std::string CfgFabDefDs = "Aida";
inline std::array<std::string, 4> CfgThreadDf{};

// The four user fill patterns: size (pattern 0..3; 0 width, 1 height, in
// cells, 2..30; 0 a pattern never set) and rows (pattern 0..3, row 0..30, one
// 32-bit value per row; bit n is column n). Only rows 0..29 and bits 0..29
// are used.
constexpr int kFillPatMaxRows = 31;
constexpr int kFillPatMinSize = 2;
constexpr int kFillPatMaxSize = 30;
constexpr int32_t kFillPatRowMask = (int32_t{1} << kFillPatMaxSize) - 1;
inline std::array<std::array<uint8_t, 2>, 4> CfgFillPatSize{};
inline std::array<std::array<int32_t, kFillPatMaxRows>, 4> CfgFillPatRows{};
// The fill dialog and the fill tool's names for the user motifs' sizes and rows.
inline std::array<std::array<uint8_t, 2>, 4>& FillSize = CfgFillPatSize;
inline std::array<std::array<int32_t, kFillPatMaxRows>, 4>& FillRows = CfgFillPatRows;
// The user fill pattern in use (0..3); chosen in the fill pattern dialog, not
// stored in the settings.
inline int16_t FillSlot = 0;

inline std::array<std::string, 7> CfgDefInfo{};   // DefInfo1..DefInfo7
inline std::string CfgSymbFont = "Arial";
inline std::string CfgCurLibFi;
inline std::string CfgCurChaFi;
inline std::array<std::string, 2> CfgCurTxtFi{"Arial", "Default"};  // CurTxtFi, CurTxtSt
inline int16_t CfgCurTxtSz = 12;
inline int16_t CfgCurTxtMo = 0;
inline std::string CfgFolderIN;
inline int16_t CfgFilterIN = 1;
inline std::array<int16_t, 5> CfgFiltrOUT{1, 1, 1, 1, 0};  // FiltrOUT, FiltOUT2..FiltOUT5
inline std::string CfgFolderPI;
inline std::string CfgFolderPC;
inline std::string CfgFolderPT;
// FolderKY: the documents folder (long form); not kept in the settings file.
inline std::string CfgFolderKY;
inline std::string CfgFolderXP;

// Four stored sets of the charm style dialog (set 0..3, value 0..9); bit n of
// CfgPicFltrSet is set when set n is present.
inline std::array<std::array<int16_t, 10>, 4> CfgPicFltr{};
inline int16_t CfgPicFltrSet = 0;

// ---- Print and Sew ----
inline std::string CfgPrintDev;
inline std::string CfgPrintPap;
inline int16_t CfgPrintMrg = 7;
inline int16_t CfgPrintRul = 0;
inline int16_t CfgPrintPal = 0;
inline int16_t CfgPrintScl = 0;
inline int16_t CfgSewDelay = 2;
inline int16_t CfgEmbMaxLg = 22;
inline int16_t CfgEmbSvPDF = 0;
inline int16_t CfgEmbCBSLg = 3;

// ---- Online library, browser and PDF ----
inline int16_t CfgCyberSrt = 0;
inline std::string CfgCyberCat;
inline std::string CfgCyberAut;
inline int16_t CfgCyberRtn = 0;
inline int16_t CfgBrowsrCl = -1;
inline int16_t CfgMkPdfSiz = 0;
inline int16_t CfgMkPdfSty = 0;
inline int16_t CfgMkPdfOpt = 0;

// The state and placement of the main window that the settings writer
// stores. The main window installs MainPlacementGet; while it is not set the
// stored settings (CfgMaximize, CfgWindow...) are written as they are.
struct MainPlacement {
    bool Maximized = false;
    int32_t Left = 0;     // twips
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};
inline std::function<MainPlacement()> MainPlacementGet;

// Every setting to its built-in default; the recent lists are emptied.
void ConfigDefaults();
// Overwrites the settings with the values of ConfigFile; a missing file
// leaves every setting as it is.
void ConfigRead();
// Rewrites ConfigFile from the current settings. The old file is replaced
// only once the new one is complete. Returns false when it could not be
// written (the old file then stays as it was).
bool ConfigWrite();
// The repairs the start-up makes after ConfigRead: missing folders get their
// defaults again and the remembered grid styles follow the grid settings.
void ConfigRepair();

} // namespace tme
