// Snapshots and animated pictures of a pattern window's view (see
// b_PictureExport.h).
#include "editor/b_PictureExport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QImage>

#include "core/b_ProgramState.h"
#include "core/c_Paths.h"
#include "editor/UI_Editor.h"
#include "pattern/b_HandlerObjects.h"
#include "pattern/b_HandlerWindows.h"
#include "pattern/b_PatternDefinition.h"
#include "pattern/c_Object.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "render/FreeImageWrap.h"
#include "render/b_PictureEffects.h"
#include "render/b_Redraw.h"
#include "render/c_Sparkle.h"
#include "core/c_Lang.h"

namespace tme {

namespace {

namespace pefs = std::filesystem;

// Turns what the current pattern window shows into one picture file, or into numbered GIF frames
// that gifsicle merges. For an animation, GifAnimate either follows the plan of GifColourStepPlan,
// redrawing and grabbing one layer at a time, or lets the window's sparkle animation record its
// frames while events run. Both ways end in a command text, which GifArguments splits for the one
// gifsicle run. The two saving entry points clear PictureExportFailure first, and failing steps
// leave their reason there.
void PexEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

bool PexFail(const std::string& why) {
    PictureExportFailure = why;
    return false;
}

std::string PexJoin(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The frames' folder, made when missing.
std::string PexFramesFolder() {
    std::string folder = FolderSparkles;
    if (folder.empty()) folder = PexJoin(FolderTemp, "Sparkles");
    // With an error code given, a folder that cannot be made raises no filesystem error here; the
    // path is returned either way.
    std::error_code ec;
    pefs::create_directories(SysFsPath(folder), ec);
    return folder;
}

} // namespace

// The snapshot itself, without letting events run first.
bool PexSnapshot(const std::string& path);

std::string MkPicBaseName(const std::string& title) {
    std::string out;
    // Characters are dropped, not replaced, so "Rose 1.2" gives "Rose_12" and a title of full
    // stops alone gives an empty name.
    for (char c : title) {
        switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': case '.':
            break;
        case ' ': out.push_back('_'); break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string MkPicExtension(bool animated, int16_t formatPosition) {
    if (animated) return "gif";
    switch (formatPosition) {
    case 1: return "gif";
    case 2: return "jpg";
    default: return "bmp";
    }
}

int32_t MkPicSizeTwips(int16_t position) {
    static const int32_t kSizes[9] = {1500, 2250, 3000, 3750, 7500, 9600, 12000, 15000, 30000};
    return kSizes[std::clamp<int>(position, 0, 8)];
}

// The clamp keeps the delay within 12 to 48: speed 0 gives 48, speed 3 gives 12.
int16_t GifFrameDelay(int16_t speed) { return static_cast<int16_t>((4 - std::clamp<int>(speed, 0, 3)) * 12); }

// With n = 2, speed 3 and fading, the grabbed frames are 1, 3 and 5 and the command is "gifsicle
// -m -d12 1.gif -d6 2.gif -d12 3.gif -d6 4.gif -d100 5.gif". A -d option holds for the frames
// after it, so the normal delay has to be set again after each blend except the last.
GifColourPlan GifColourStepPlan(int16_t n, int16_t speed, bool fading) {
    GifColourPlan plan;
    const std::string s0 = " -d" + std::to_string(GifFrameDelay(speed));
    const std::string s1 = " -d6";
    plan.Command = "gifsicle -m" + s0;
    int32_t f = 1;
    const int32_t step = fading ? 2 : 1;
    for (int32_t i = -1; i <= n; ++i) {
        // Layer 0 is passed over before the frame number advances, so the numbering has no gap
        // between layer -1 and layer 1.
        if (i == 0) continue;
        GifColourStep st;
        st.Layer = static_cast<int16_t>(i);
        st.Frame = f;
        if (fading && i >= 1) {
            st.BlendFrame = f - 1;
            plan.Command += s1 + " " + std::to_string(f - 1) + ".gif";
            if (i != n) plan.Command += s0;
        }
        if (i == n) plan.Command += " -d100";
        plan.Command += " " + std::to_string(f) + ".gif";
        plan.Steps.push_back(st);
        f += step;
    }
    return plan;
}

// Counting stops at the first unused pen: with pens 1, 2 and 4 in use the result is 2.
int16_t GifColourCount(const c_Object& object) {
    int16_t n = 0;
    while (n < object.PenCount &&
           EmbStitchPenUsed(object.EmbStitches, object.EmbStitchCount, static_cast<int16_t>(n + 1)))
        ++n;
    return n;
}

std::vector<std::string> GifArguments(const std::string& command, const std::string& output) {
    std::vector<std::string> args;
    size_t i = 0;
    bool first = true;
    while (i < command.size()) {
        while (i < command.size() && command[i] == ' ') ++i;
        size_t j = i;
        while (j < command.size() && command[j] != ' ') ++j;
        if (j > i) {
            if (!first) args.push_back(command.substr(i, j - i));
            first = false;
        }
        i = j;
    }
    for (const char* a : {"-o"}) args.emplace_back(a);
    // The output path is added whole, after the splitting, so blanks in it do not break it into
    // several arguments.
    args.push_back(output);
    for (const char* a : {"-O2", "--careful", "--use-colormap", "web"}) args.emplace_back(a);
    return args;
}

bool ViewSnapshotSave(const std::string& path) {
    PictureExportFailure.clear();
    PexEvents();
    return PexSnapshot(path);
}

bool PexSnapshot(const std::string& path) {
    auto obj = ObjectOfWindowIfAny(CurrentWindow);
    if (!obj) return PexFail(LangText(TextId(0x2C35)));
    const QImage shot =
        PatternViewSnapshot(CurrentWindow, obj->ClassGetFrameCorner(0), obj->ClassGetFrameCorner(1));
    if (shot.isNull()) return PexFail(LangText(TextId(0x2C36)));
    try {
        PictureSaveAny(shot, path);
    } catch (const RuntimeError& e) {
        return PexFail(LangText(TextId(0x2C37), e.what()));
    }
    return true;
}

bool GifAnimate(const std::string& path, int16_t kind, int16_t speed, bool fading) {
    PictureExportFailure.clear();
    const int16_t slot = CurrentWindow;
    auto obj = ObjectOfWindowIfAny(slot);
    WindowSlot* win = WindowIfUsed(slot);
    if (!obj || !win) return PexFail(LangText(TextId(0x2C38)));
    const std::string gifsicle = FindProgram("gifsicle");
    if (gifsicle.empty()) return PexFail(LangText(TextId(0x2C39)));
    const std::string folder = PexFramesFolder();
    std::string command;
    if (obj->ClassIsTyp(1) != 0) {
        // Colour steps: the view with one more thread colour at a time.
        const int16_t keptLayer = win->SeqLayer;
        // Layer and mode are kept because the loop overwrites both in the window itself to make
        // Redraw show a single step.
        const int16_t keptMode = win->SeqMode;
        win->SeqMode = kind;
        const GifColourPlan plan = GifColourStepPlan(GifColourCount(*obj), speed, fading);
        bool ok = true;
        for (const GifColourStep& st : plan.Steps) {
            // Pending events first (a layout of the window shows every pen
            // again), then the layer drawn and taken at once.
            PexEvents();
            win->SeqLayer = st.Layer;
            win->SeqMode = kind;
            Redraw(*obj, 0, 0);
            const std::string frame = PexJoin(folder, std::to_string(st.Frame) + ".gif");
            // A failed step leaves by break, not by return, so that the window's layer and mode
            // are still put back below.
            if (!PexSnapshot(frame)) {
                ok = false;
                break;
            }
            if (st.BlendFrame > 0) {
                try {
                    // The blend reads its two neighbours from disk, so it can only be made once
                    // the later one is saved: frames 1 and 3 give frame 2.
                    PictureCrossFade(PexJoin(folder, std::to_string(st.BlendFrame - 1) + ".gif"), frame,
                                     PexJoin(folder, std::to_string(st.BlendFrame) + ".gif"), 0.5f);
                } catch (const RuntimeError& e) {
                    PictureExportFailure = LangText(TextId(0x2C3A), e.what());
                    ok = false;
                    break;
                }
            }
            SoundPlay(3);
        }
        win->SeqLayer = keptLayer;
        win->SeqMode = keptMode;
        Redraw(*obj, 0, 0);
        if (!ok) return false;
        command = plan.Command;
    } else {
        // Sparkles: the window's running animation grabs the frames.
        if (!win->Sparkle || win->Sparkle->ItemCount <= 0)
            return PexFail(LangText(TextId(0x2C3B)));
        SparkleFrames.Folder = folder;
        SparkleFrames.GifCommand = "gifsicle -m -d12";
        // For sparkles, kind is the number of frames wanted. Nothing in this function counts
        // FramesLeft down; that has to happen while PexEvents runs in the loop below.
        SparkleFrames.FramesTotal = SparkleFrames.FramesLeft = kind;
        const auto start = std::chrono::steady_clock::now();
        while (SparkleFrames.FramesLeft > 0) {
            PexEvents();
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(GifSparkleWaitMs)) break;
        }
        // A counter at zero is not enough: the last frame must also be named in the command.
        // Frames count from 0, so 10 frames need " 9.gif"; the leading blank keeps a name such as
        // "19.gif" from matching.
        const bool complete = SparkleFrames.FramesLeft == 0 &&
                              SparkleFrames.GifCommand.find(" " + std::to_string(kind - 1) + ".gif") != std::string::npos;
        // Ends the recording after a timeout too, where frames would still be owed.
        SparkleFrames.FramesLeft = 0;
        if (!complete) return PexFail(LangText(TextId(0x2C3C)));
        command = SparkleFrames.GifCommand;
    }
    // gifsicle writes beside the target; the finished file is renamed over it.
    const pefs::path target = SysFsPath(path);
    // The part file lies in the target's own folder so that the rename stays within one directory;
    // "rose.gif" is first written as ".~rose.gif.part".
    const pefs::path part = target.parent_path() / (".~" + target.filename().string() + ".part");
    const std::string partName = PathFromSys(part);
    // The frames' folder is the working directory because the command names the frames without a
    // path.
    const ProcessResult r = ProcessRun(gifsicle, GifArguments(command, partName), folder, 120000);
    std::error_code ec;
    // A good exit code without a file counts as a failure too, and whatever was partly written is
    // removed before the target has been touched.
    if (!r.ok() || !pefs::exists(part, ec)) {
        pefs::remove(part, ec);
        return PexFail(r.started ? LangText(TextId(0x2C3D), std::to_string(r.exitCode)) : LangText(TextId(0x2C3E)));
    }
    // Replaces an existing target in one step. The call sets ec afresh, so what exists left in it
    // does not matter.
    pefs::rename(part, target, ec);
    if (ec) {
        pefs::remove(part, ec);
        return PexFail(LangText(TextId(0x2C3F), path));
    }
    return true;
}

} // namespace tme
