#include "platform/Process.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "platform/Ansi.h"

namespace tme {

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    return PathToAnsi(QStandardPaths::findExecutable(AnsiToQString(name)));
}

ProcessResult ProcessRun(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, int timeoutMs, std::string* output,
                         const std::string* input) {
    ProcessResult r;
    std::string exe = program;
    if (program.find('/') == std::string::npos) exe = FindProgram(program);
    if (exe.empty()) return r;

    QStringList qargs;
    for (const auto& a : args) qargs << AnsiToQString(a);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!output) p.setStandardOutputFile(QProcess::nullDevice());
    if (!input) p.setStandardInputFile(QProcess::nullDevice());
    if (!workDir.empty()) p.setWorkingDirectory(AnsiPath(workDir));
    // The program leads a process group of its own, so that the time limit
    // stops whatever it started too.
    if (timeoutMs >= 0) p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(AnsiPath(exe), qargs);
    if (!p.waitForStarted(-1)) return r;
    r.started = true;
    if (input) {
        p.write(input->data(), static_cast<qint64>(input->size()));
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = p.state() != QProcess::NotRunning;
        const auto group = static_cast<pid_t>(p.processId());
        if (r.timedOut && group > 0) ::kill(-group, SIGKILL);
        p.kill();
        p.waitForFinished(-1);
        return r;
    }
    if (output) *output = QStringToAnsi(QString::fromLocal8Bit(p.readAll()));
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = r.finished ? p.exitCode() : -1;
    return r;
}

bool ProcessStart(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workDir) {
    std::string exe = program;
    if (program.find('/') == std::string::npos) exe = FindProgram(program);
    if (exe.empty()) return false;
    QStringList qargs;
    for (const auto& a : args) qargs << AnsiToQString(a);
    QProcess p;
    p.setProgram(AnsiPath(exe));
    p.setArguments(qargs);
    if (!workDir.empty()) p.setWorkingDirectory(AnsiPath(workDir));
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return p.startDetached();
}

} // namespace tme
