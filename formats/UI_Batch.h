#pragma once
// The dialog "Batch conversion tool": a source folder and type, a target
// folder, the list of the files found and, after Convert, each file's result
// and a summary line. The converting itself is BatchConvert
// (formats/b_BatchConvert.h); the form lists, shows and starts it.
#include <array>
#include <string>
#include <vector>

#include "core/b_FormDressing.h"
#include "formats/b_BatchConvert.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace tme {

class UI_Batch : public ModalForm {
    Q_OBJECT
public:
    UI_Batch();

    std::array<QLineEdit*, 2> Fld{};
    std::array<QLabel*, 6> Lgd{};
    std::array<QComboBox*, 2> Typ{};
    std::array<QCheckBox*, 2> Opt{};
    std::array<QPushButton*, 4> Btn{};
    QListWidget* Content = nullptr;
    QTimer* Tim = nullptr;

    // The timer's work: the list follows the source folder, type and
    // sub-folder choice; Convert is enabled when a conversion may start.
    void Tick();
    // Converts every listed file into the target.
    void Convert(const std::string& sourceFolder, const std::string& targetFolder);

    std::vector<BatchLine> Lines;
    bool Converting() const { return converting_; }

protected:
    void WriteResults(int) override {}
    void keyPressEvent(QKeyEvent* event) override;
    // The close box while converting asks what Escape asks: a stop after the
    // file in hand, with the dialog left up to show what was done. Once idle
    // it closes the dialog as Cancel does.
    void closeEvent(QCloseEvent* event) override;

private:
    void ResetScan();
    std::string lastScanned_;
    std::string lastTarget_;
    bool converting_ = false;
    bool cancel_ = false;
};

} // namespace tme
