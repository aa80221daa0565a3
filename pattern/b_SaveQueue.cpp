/*
 * Runs saves one after the other and keeps each outcome until somebody collects it. A job enters
 * through SaveJobStart, receives a number and passes through SaveJobRun, either on the caller's
 * thread or on one worker thread. A single mutex guards the queue, the marks of the running job,
 * the outcomes and the number counter, while the packing and disk work runs without it. One
 * condition variable serves both the worker waiting for jobs and the callers waiting for jobs to
 * end.
 */
#include "pattern/b_SaveQueue.h"

#include "core/c_Paths.h"

#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

// A job that the worker runs is in neither waiting nor outcomes; only runningId and runningSlot
// show it. A runningId of 0 means idle, which is why nextId starts at 1.
struct SqQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<int64_t, SaveJob>> waiting;
    int64_t runningId = 0;
    int16_t runningSlot = -1;
    std::vector<SaveOutcome> outcomes;
    int64_t nextId = 1;
    bool stop = false;
    std::thread worker;

    // The mutex must be free again before the join, because the worker has to retake it to leave
    // its wait and see stop.
    ~SqQueue() {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Every job given is finished before the program ends.
            changed.wait(lock, [this] { return waiting.empty() && runningId == 0; });
            stop = true;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || !waiting.empty(); });
            // Being woken with an empty queue can only mean stop; jobs still queued would run
            // first.
            if (waiting.empty()) return;
            auto [id, job] = std::move(waiting.front());
            waiting.pop_front();
            // Marked under the same lock that took the job off the queue, so Pending never sees a
            // moment at which the job seems gone.
            runningId = id;
            runningSlot = job.Slot;
            // Unlocked for the long part, so that other threads can queue jobs or ask for pending
            // ones during a save.
            lock.unlock();
            SaveOutcome outcome = SaveJobRun(job);
            outcome.Id = id;
            lock.lock();
            // Stored before runningId is cleared and under one lock, so whoever returns from
            // SaveJobsWait finds the outcome already there.
            outcomes.push_back(std::move(outcome));
            runningId = 0;
            runningSlot = -1;
            changed.notify_all();
            // The queued connection runs the call in the application object's thread, and the link
            // is tested there, not here. Without an application object the outcome simply stays
            // for SaveOutcomesTake.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] { if (SaveJobDoneLink) SaveJobDoneLink(); }, Qt::QueuedConnection);
        }
    }

    // The caller must hold the mutex. A job given with Slot 0 is found only by asking for slot 0,
    // which matches all jobs.
    bool Pending(int16_t slot) const {
        if (runningId != 0 && (slot == 0 || runningSlot == slot)) return true;
        for (const auto& w : waiting)
            if (slot == 0 || w.second.Slot == slot) return true;
        return false;
    }
};

SqQueue& SqTheQueue() {
    static SqQueue queue;
    return queue;
}

// Tells three cases apart through mode: -1 when there is no regular file, -2 when it exists but
// cannot be opened (why is set only then), else its permission bits, such as 0644.
std::string SqReadOld(const std::string& path, bool& exists, int& mode, std::string& why) {
    exists = false;
    mode = -1;
    const std::string native = SysPath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    exists = true;
    mode = static_cast<int>(st.st_mode & 07777);
    QFile f(AnsiPath(path));
    if (!f.open(QIODevice::ReadOnly)) {
        mode = -2;
        why = f.errorString().toStdString();
        return {};
    }
    const QByteArray all = f.readAll();
    return std::string(all.constData(), static_cast<size_t>(all.size()));
}

} // namespace

SaveOutcome SaveJobRun(const SaveJob& job) {
    SaveOutcome out;
    out.Slot = job.Slot;
    out.Autosave = job.Autosave;
    out.Target = job.Target;
    // Returns a copy of out as it stands, so FullFolder, BackupFailed and OldUnread must be set
    // before this is called.
    const auto fail = [&out](int16_t status, const std::string& reason) {
        out.Status = status;
        out.Reason = reason;
        return out;
    };
    std::string archiveBytes;
    const CompressResult packed = ArchivePack(job.Content, job.Password, job.Call, archiveBytes);
    // The packing works in the temporary folder: a full disk is that one's.
    if (!packed.ok()) {
        out.FullFolder = job.Call.WorkRoot;
        return fail(packed.Status, packed.Detail);
    }
    const std::string wrapped = CompressWrap(archiveBytes);
    archiveBytes.clear();
    // The backup comes before the target is touched, so any failure here leaves the old file in
    // place. When the target does not exist yet, there is nothing to copy and the step is passed
    // over.
    if (!job.Backup.empty()) {
        bool exists = false;
        int mode = -1;
        std::string why;
        const std::string old = SqReadOld(job.Target, exists, mode, why);
        if (exists) {
            // What failed is told in the language's words by the program's
            // thread (SaveOutcome::BackupFailed); the reason is the system's.
            if (mode == -2) {
                out.BackupFailed = job.Backup;
                out.OldUnread = true;
                return fail(kCompressFileError, why);
            }
            FileReplaceOptions keep;
            keep.Mode = mode;   // the copy is as private as the file
            std::string error;
            const int32_t code = FileReplaceKeeping(job.Backup, old, keep, &error);
            out.FullFolder = FilePart(2, job.Backup);
            if (code != 0) {
                out.BackupFailed = job.Backup;
                return fail(code == ErrDiskFull ? kCompressDiskFull : kCompressFileError, error);
            }
        }
    }
    FileReplaceOptions options;
    options.AllowReadOnly = job.AllowReadOnly;
    std::string error;
    const int32_t code = FileReplaceKeeping(job.Target, wrapped, options, &error);
    // Set ahead of the check so that a failure carries it; a success clears it again below.
    out.FullFolder = FilePart(2, job.Target);
    if (code != 0) return fail(code == ErrDiskFull ? kCompressDiskFull : kCompressFileError, error);
    out.FullFolder.clear();
    out.Written = FileStampOf(job.Target);
    return out;
}

// A job run at once is numbered first and holds no lock while it works; it neither sets runningId
// nor calls SaveJobDoneLink. The worker thread is created with the first background job and then
// kept.
int64_t SaveJobStart(SaveJob job) {
    SqQueue& q = SqTheQueue();
    if (!SaveInBackground) {
        int64_t id = 0;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            id = q.nextId++;
        }
        SaveOutcome outcome = SaveJobRun(job);
        outcome.Id = id;
        std::lock_guard<std::mutex> lock(q.mutex);
        q.outcomes.push_back(std::move(outcome));
        return id;
    }
    std::lock_guard<std::mutex> lock(q.mutex);
    const int64_t id = q.nextId++;
    q.waiting.emplace_back(id, std::move(job));
    if (!q.worker.joinable()) q.worker = std::thread([&q] { q.Work(); });
    q.changed.notify_all();
    return id;
}

bool SaveJobsPending(int16_t slot) {
    SqQueue& q = SqTheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.Pending(slot);
}

void SaveJobsWait(int16_t slot) {
    SqQueue& q = SqTheQueue();
    std::unique_lock<std::mutex> lock(q.mutex);
    // Jobs of the slot that are added during the wait prolong it.
    q.changed.wait(lock, [&q, slot] { return !q.Pending(slot); });
}

// Splits the outcomes without changing their order: with slots 1, 2, 1 stored, asking for 1
// returns the first and third and keeps the second.
std::vector<SaveOutcome> SaveOutcomesTake(int16_t slot) {
    SqQueue& q = SqTheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    std::vector<SaveOutcome> taken, kept;
    for (SaveOutcome& o : q.outcomes) {
        if (slot == 0 || o.Slot == slot) taken.push_back(std::move(o));
        else kept.push_back(std::move(o));
    }
    q.outcomes = std::move(kept);
    return taken;
}

} // namespace tme
