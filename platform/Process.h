#pragma once
// Runs an outside program with an argument list (no shell, no command string)
// and waits for it to end.
#include <string>
#include <vector>

namespace tme {

struct ProcessResult {
    bool started = false;   // the program was found and started
    bool finished = false;  // it ended by itself within the time allowed
    int exitCode = -1;      // its exit status when it ended normally
    bool timedOut = false;  // it was still running at the time limit and was stopped
    bool ok() const { return started && finished && exitCode == 0; }
};

// The full path of a program found on the search path, or empty.
std::string FindProgram(const std::string& name);

// Runs program (a name found on the search path, or a path) with args in
// workDir (empty: the current folder). timeoutMs < 0 waits without limit;
// with a limit the program leads a process group of its own, and a program
// still running at the limit is killed with every process of its group
// (timedOut). Safe to call from any thread. The program's output goes
// to *output when given; its input is *input when given (then closed), else
// empty. Passing a secret on the input keeps it off the command line, which
// other users can read.
ProcessResult ProcessRun(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir = {}, int timeoutMs = -1,
                         std::string* output = nullptr, const std::string* input = nullptr);

// Starts program with args and does not wait for it (a player, a viewer).
// False when it cannot be found or started.
bool ProcessStart(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workDir = {});

} // namespace tme
