#pragma once
// The one wiring of the program: every link (a std::function through which
// a lower layer reaches a part that is built above it, or a part that is not
// built yet) is installed here, by ProgramWire, which main.cpp and the test
// main both call before anything else runs.
//
// Every link of the program is listed in one of the tables of b_Wiring.cpp:
//   - Wired: ProgramWire installs its target.
//   - Missing: its target is a part of the program that is not built yet.
//     ProgramWire installs a stand-in that tells the user what is missing
//     (MissingPartNotice) and answers "nothing done": never success, never
//     silence; a few stay unset where the code's own unset answer already
//     says what is missing. The list of these is the table MissingParts();
//     an issue that builds one of the parts deletes its row and wires the
//     target instead.
//   - Seam: its unset state is the program's own behaviour (the system's
//     file dialog, the editor's own mouse entries, a plain clock); tests put
//     their own stand-in there for their scope.
//   - Scoped: set by a caller for the span of one run (the batch conversion
//     sets its progress callbacks while it converts).
// The wiring test (tests/mainwindow/test_wiring.cpp) starts the program as
// main.cpp does and fails on any link that no table names, on a Wired or
// Missing link left unset and on a Seam that something set.
#include <functional>
#include <string>
#include <vector>

namespace tme {

enum class LinkKind { Wired, Missing, Seam, Scoped };

struct LinkRow {
    std::string Name;        // as declared: "ZoomHost.FitArea", "c_Object::MouseDownLink"
    LinkKind Kind = LinkKind::Wired;
    std::string Note;        // Missing: the notice; Seam and Scoped: what stands behind it unset
    std::function<bool()> IsSet;
    // Takes a copy of the link's value and returns what puts it back.
    std::function<std::function<void()>()> Save;
    // Missing: the link stays unset, because the code's own answer while it
    // is unset already tells the user what is missing (and how).
    bool UnsetAnswers = false;
};

// Every link of the program, by kind.
const std::vector<LinkRow>& ProgramLinks();

// Installs every Wired and Missing link. Safe to call again (it installs the
// same values anew).
void ProgramWire();

// Tells the user that a part of the program is not built yet: the notice of
// the missing link's row, in the main window's status line (and on the
// error stream, so that it is never lost).
void MissingPartNotice(const std::string& link);

// The notice of a missing link ("" for a name that is not missing).
std::string MissingPartText(const std::string& link);

// The last notice that MissingPartNotice gave ("" none); tests read it.
inline std::string LastMissingNotice;

} // namespace tme
