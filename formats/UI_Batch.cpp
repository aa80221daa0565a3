/*
 * Window that lists the pattern files of a source folder and converts them in one run. A timer
 * calls Tick, which rescans when the source differs from lastScanned_ and decides whether the
 * convert button is enabled; most handlers only clear that remembered state and leave the work to
 * the next tick. Convert hands Lines to BatchConvert and shows progress through two global
 * callbacks. Events are still processed during the run, so converting_ guards against a second
 * start or a rescan, and cancel_ carries a wish to stop.
 */
#include "formats/UI_Batch.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "core/c_FileDialogs.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "platform/Ansi.h"

namespace tme {

namespace {

std::string BatchFieldText(const QLineEdit* field) { return QStringToAnsi(field->text()); }

} // namespace

UI_Batch::UI_Batch() : ModalForm(true) {
    setWindowTitle(AnsiToQString(LangText(0x5300)));
    auto* grid = new QGridLayout(this);
    for (size_t i = 0; i < Fld.size(); ++i) Fld[i] = new QLineEdit(this);
    for (size_t i = 0; i < Lgd.size(); ++i) Lgd[i] = new QLabel(this);
    for (size_t i = 0; i < Typ.size(); ++i) {
        Typ[i] = new QComboBox(this);
        // The combo boxes get object names Typ0 and Typ1, by which they can be found among the
        // window's children.
        Typ[i]->setObjectName(QStringLiteral("Typ%1").arg(i));
    }
    for (size_t i = 0; i < Opt.size(); ++i) Opt[i] = new QCheckBox(this);
    for (size_t i = 0; i < Btn.size(); ++i) Btn[i] = new QPushButton(this);
    Content = new QListWidget(this);
    Lgd[0]->setText(AnsiToQString(LangText(0x5301)));
    Lgd[1]->setText(AnsiToQString(LangText(0x5302)));
    Lgd[2]->setText(AnsiToQString(LangText(0x5305)));
    Lgd[3]->setText(AnsiToQString(LangText(0x5303)));
    Lgd[4]->setText(AnsiToQString(LangText(0x5304)));
    Opt[0]->setText(AnsiToQString(LangText(0x530B)));
    Opt[1]->setText(AnsiToQString(LangText(0x530C)));
    Btn[0]->setText(AnsiToQString(LangText(0x5308)));
    Btn[1]->setText(AnsiToQString(LangText(0x5306)));
    Btn[2]->setText("...");
    Btn[3]->setText("...");
    // The position in this list is the type number: Tick and Convert pass the combo's current
    // index on, so the items must keep the order of BatchSourceTypes.
    for (const BatchSourceType& t : BatchSourceTypes()) Typ[0]->addItem(AnsiToQString(t.Label));
    Typ[0]->setCurrentIndex(kBatchDefaultType);
    Typ[1]->addItem(AnsiToQString(kBatchTargetLabel));
    Typ[1]->setCurrentIndex(0);
    Btn[1]->setEnabled(false);
    Content->setEnabled(false);

    grid->addWidget(Lgd[3], 0, 0);
    grid->addWidget(Typ[0], 0, 1, 1, 2);
    grid->addWidget(Lgd[0], 1, 0);
    grid->addWidget(Fld[0], 1, 1);
    grid->addWidget(Btn[2], 1, 2);
    grid->addWidget(Opt[0], 2, 1, 1, 2);
    grid->addWidget(Lgd[4], 3, 0);
    grid->addWidget(Typ[1], 3, 1, 1, 2);
    grid->addWidget(Lgd[1], 4, 0);
    grid->addWidget(Fld[1], 4, 1);
    grid->addWidget(Btn[3], 4, 2);
    grid->addWidget(Opt[1], 5, 1, 1, 2);
    grid->addWidget(Lgd[2], 6, 0, 1, 3);
    grid->addWidget(Content, 7, 0, 1, 3);
    grid->addWidget(Lgd[5], 8, 0, 1, 3);
    grid->addWidget(Btn[1], 9, 1);
    grid->addWidget(Btn[0], 9, 2);

    connect(Btn[0], &QPushButton::clicked, this, [this] { CloseWith(0); });
    connect(Btn[1], &QPushButton::clicked, this,
            [this] { Convert(BatchFieldText(Fld[0]), BatchFieldText(Fld[1])); });
    connect(Btn[2], &QPushButton::clicked, this, [this] {
        const std::string folder = FolderChoose(this, LangText(0x5309));
        // An empty result leaves the folder entered before untouched.
        if (!folder.empty()) Fld[0]->setText(AnsiToQString(folder));
    });
    connect(Btn[3], &QPushButton::clicked, this, [this] {
        const std::string folder = FolderChoose(this, LangText(0x530A));
        if (!folder.empty()) Fld[1]->setText(AnsiToQString(folder));
    });
    // A new target makes another run possible: ResetScan clears lastTarget_, which otherwise keeps
    // the convert button off after a run, and the old summary goes too.
    connect(Fld[1], &QLineEdit::textChanged, this, [this] {
        ResetScan();
        Lgd[5]->clear();
    });
    connect(Typ[0], &QComboBox::currentIndexChanged, this, [this] { ResetScan(); });
    for (QCheckBox* box : Opt)
        connect(box, &QCheckBox::clicked, this, [this] {
            // Forces a rescan at the next tick, as the subfolder choice changes which files are
            // listed.
            lastScanned_.clear();
            // With the second box ticked the results go to the source folder, so the target field
            // and its browse button are switched off.
            const bool own = !Opt[1]->isChecked();
            Fld[1]->setEnabled(own);
            Btn[3]->setEnabled(own);
        });
    Tim = new QTimer(this);
    Tim->setInterval(100);
    connect(Tim, &QTimer::timeout, this, [this] { Tick(); });
    Tim->start();
}

// Scans nothing itself. With lastScanned_ empty, an existing source folder counts as new at the
// next tick.
void UI_Batch::ResetScan() {
    lastScanned_.clear();
    lastTarget_.clear();
}

// Runs ten times a second, so a folder that appears or vanishes on disk is noticed without any
// input in the window.
void UI_Batch::Tick() {
    const std::string source = BatchFieldText(Fld[0]);
    if (source.empty() || !FolderExists(source)) {
        if (Content->count() > 0) Content->clear();
        Lines.clear();
        // Forgetting the folder makes the list fill again when the same path comes back.
        lastScanned_.clear();
    } else if (source != lastScanned_ && !converting_) {
        Lgd[5]->clear();
        Lines = BatchList(source, static_cast<int16_t>(Typ[0]->currentIndex()), Opt[0]->isChecked());
        Content->clear();
        for (const BatchLine& line : Lines) {
            // A file rose.xsd in subfolder flowers is shown as flowers/rose.xsd; one without a
            // subfolder is shown by its name alone.
            const std::string shown = line.SubFolder.empty() ? line.Name : line.SubFolder + "/" + line.Name;
            Content->addItem(AnsiToQString(" " + shown));
        }
        lastScanned_ = source;
        Content->setEnabled(Content->count() > 0);
    }
    std::string caption = LangText(0x5305);
    if (Content->count() > 0) caption += " (" + std::to_string(Content->count()) + ")";
    // Compared first, so that an unchanged caption is not set again at every tick.
    if (Lgd[2]->text() != AnsiToQString(caption)) Lgd[2]->setText(AnsiToQString(caption));
    const std::string target = BatchFieldText(Fld[1]);
    // Needs rows to convert, no run in progress or already done for this state, and a place to
    // write to: the source folder itself or an existing target.
    Btn[1]->setEnabled(!converting_ && lastTarget_.empty() && Content->count() > 0 &&
                       (Opt[1]->isChecked() || (!target.empty() && FolderExists(target))));
}

void UI_Batch::Convert(const std::string& sourceFolder, const std::string& targetFolder) {
    if (converting_) return;
    converting_ = true;
    cancel_ = false;
    const bool toOriginal = Opt[1]->isChecked();
    lastTarget_ = toOriginal ? sourceFolder : targetFolder;
    Btn[0]->setEnabled(false);
    Btn[1]->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callbacks are global, so the former ones are kept and put back on both ways out; the new
    // ones capture this and must not outlive the run.
    const auto lineDone = BatchLineDone;
    const auto cancelAsk = BatchCancelRequested;
    BatchLineDone = [this](size_t i) {
        // Rows and Lines share one index, because Tick filled both in the same order; a row that
        // does not exist gives null and is skipped.
        if (QListWidgetItem* item = Content->item(static_cast<int>(i))) {
            Content->setCurrentRow(static_cast<int>(i));
            item->setText(item->text() + "\t" + AnsiToQString(Lines[i].Result));
        }
        // Lets the window repaint and lets Escape or a close request arrive while the loop in
        // BatchConvert is still running.
        QApplication::processEvents();
    };
    BatchCancelRequested = [this] { return cancel_; };
    BatchSummary summary;
    try {
        summary = BatchConvert(sourceFolder, targetFolder, static_cast<int16_t>(Typ[0]->currentIndex()), toOriginal,
                               Lines);
    } catch (...) {
        // Undoes the run's state before the error travels on; otherwise the wait cursor would stay
        // and closeEvent would keep refusing to close.
        BatchLineDone = lineDone;
        BatchCancelRequested = cancelAsk;
        QApplication::restoreOverrideCursor();
        converting_ = false;
        Btn[0]->setEnabled(true);
        throw;
    }
    BatchLineDone = lineDone;
    BatchCancelRequested = cancelAsk;
    Lgd[5]->setText(AnsiToQString(summary.Text));
    // Takes away the row highlight that followed the progress.
    Content->setCurrentRow(-1);
    QApplication::restoreOverrideCursor();
    Btn[0]->setEnabled(true);
    converting_ = false;
}

void UI_Batch::keyPressEvent(QKeyEvent* event) {
    if (converting_ && event->key() == Qt::Key_Escape) {
        // Only notes the wish; BatchConvert learns of it through BatchCancelRequested. The key is
        // not passed on to ModalForm during a run.
        cancel_ = true;
        return;
    }
    ModalForm::keyPressEvent(event);
}

void UI_Batch::closeEvent(QCloseEvent* event) {
    if (converting_) {
        // Closing during a run turns into a cancel request and the window stays open, since
        // Convert is still using its members further up the call stack.
        cancel_ = true;
        event->ignore();
        return;
    }
    ModalForm::closeEvent(event);
}

} // namespace tme
