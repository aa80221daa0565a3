// The program's one HTTP client, the update list and the lesson lists.
#include "mainwindow/b_Download.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/b_WaitWindow.h"
#include "core/c_Config.h"
#include "core/c_NetHosts.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/c_Registry.h"
#include "core/c_Shifts.h"
#include "platform/Ansi.h"
#include "platform/NetModule.h"

namespace tme {

namespace {

constexpr int32_t kDlRunningVersion = 14700;
// An entry of the update list counts only if it has this product number and a version above the
// running one.
constexpr int16_t kDlProductEditor = 11;

void DlProgressShow(int64_t total) {
    if (!DownloadLabel) return;
    // Starts one second in the past, so the first call without a known size passes the half-second
    // limit at once.
    static auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    static int lastPercent = -1;
    std::string text;
    if (DownloadSize != 0) {
        const int p = static_cast<int>(100 * total / DownloadSize);
        // With a known size the text changes only at multiples of five percent and once for each:
        // 5 000 000 of 20 000 000 bytes shows at 25, while 26 is passed over.
        if (p % 5 != 0 || p == lastPercent) return;
        lastPercent = p;
        text = LangText(DownloadTextId, UpdateVersionText, NumberGroups(static_cast<int32_t>(total)),
                        NumberGroups(DownloadSize));
    } else {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::milliseconds(500)) return;
        last = now;
        text = LangText(DownloadTextId, std::string(), NumberGroups(static_cast<int32_t>(total)));
    }
    DownloadLabel->setText(AnsiToQString(text));
    // Paints at once, without waiting for the event loop to come round to it.
    DownloadLabel->repaint();
}

// A little-endian reader of the update list that fails past the end.
struct DlReader {
    // Held by reference, so the bytes have to outlive the reader.
    const std::string& b;
    size_t at = 0;
    bool ok = true;
    // After one failed read each later read returns 0 or an empty text and does not move on. The
    // caller can therefore read a whole entry and test ok once at the end.
    int64_t Int(int bytes) {
        if (!ok || at + static_cast<size_t>(bytes) > b.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        // Goes from the last byte to the first, as the lowest one is stored first: 0B 00 gives 11.
        // The cast below restores the sign, so FF FF read as two bytes gives -1.
        for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
        at += static_cast<size_t>(bytes);
        return bytes == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
    }
    std::string Text(int64_t n) {
        // A negative length fails as well, which covers a two-byte length above 32767.
        if (!ok || n < 0 || at + static_cast<size_t>(n) > b.size()) {
            ok = false;
            return {};
        }
        std::string s = b.substr(at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        return s;
    }
};

std::string DlTrim(const std::string& s) {
    size_t a = 0, e = s.size();
    while (a < e && s[a] == ' ') ++a;
    while (e > a && s[e - 1] == ' ') --e;
    return s.substr(a, e - a);
}

// The end of the download that runs, while one runs.
std::function<void()> DlCancelRunning;

// The wait window of a download: the site, the bytes received and Cancel.
QDialog* DlWaitWindow(const QUrl& url, QPointer<QLabel>& text) {
    return WaitWindowMake(kDownloadWaitName, url.host(),
                          AnsiToQString(LangText(TextId(0x38FA), std::string(), "0")), &text);
}

} // namespace

std::string NumberGroups(int32_t number) {
    // Widened before the sign is turned, because the positive value of the smallest int32_t does
    // not fit into an int32_t.
    std::string digits = std::to_string(number < 0 ? -static_cast<int64_t>(number) : number);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits remains: 1234567 gets one before the
        // 2 and one before the 5, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return number < 0 ? "-" + out : out;
}

std::string UrlHttpPrefix(const std::string& address, bool add) {
    if (add) {
        if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) return address;
        return "http://" + address;
    }
    // Takes off only the plain http prefix; an https address comes back whole.
    return address.rfind("http://", 0) == 0 ? address.substr(7) : address;
}

std::string WebAddress(const std::string& page) { return page; }

void SiteBaseSet() {
    std::string host = UrlHttpPrefix(CfgSiteHost, true);
    while (!host.empty() && host.back() == '/') host.pop_back();
    // The slashes at the end were removed above, so the base ends in just one and file names can
    // be appended directly.
    SiteBase = host + "/";
}

void DownloadCancel() {
    if (DlCancelRunning) DlCancelRunning();
}

std::string DownloadCancelledText() { return LangText(TextId(0x2C65)); }

// Fetches one address into a file and returns only when that has ended; events run in a local loop
// meanwhile. An existing file at localPath stays untouched until the answer is complete and
// accepted. On false, DownloadLastError holds a text for the user.
bool InternetDownloadFile(const std::string& address, const std::string& localPath, bool progress,
                          int64_t maxBytes, const DownloadCheck& check) {
    DownloadLastError.clear();
    DownloadRefused = false;
    if (maxBytes <= 0) maxBytes = DownloadMaxBytes;
    const QUrl url(AnsiToQString(address));
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
        DownloadLastError = LangText(TextId(0x2C52), address);
        return false;
    }
    // Offline (the tests and the X sessions set it): the loopback only.
    const QString host = url.host();
    if (!qEnvironmentVariableIsEmpty("THREADMOOR_OFFLINE") && host != "127.0.0.1" && host != "localhost" &&
        host != "::1") {
        DownloadLastError = LangText(TextId(0x2C53));
        return false;
    }
    // The local loop lets other events run, so a second request can arrive during the first. The
    // cancel function doubles as the sign that a download is running.
    if (DlCancelRunning) {
        DownloadLastError = LangText(TextId(0x2C54));
        return false;
    }
    const NetCalls* const net = NetModule();
    if (!net) {
        DownloadLastError = LangText(TextId(0x2C55));
        return false;
    }
    // Writes to a temporary file that replaces the real one only at commit.
    QSaveFile out(AnsiPath(localPath));
    if (!out.open(QIODevice::WriteOnly)) {
        DownloadLastError = LangText(TextId(0x2C56), localPath);
        return false;
    }
    QIODevice* reply = net->Get(url, DownloadTimeoutMs, QStringLiteral("ThreadmoorEdt"));
    QEventLoop loop;
    int64_t total = 0;
    bool tooLarge = false, writeFailed = false, cancelled = false, late = false;
    std::string body;  // kept for the check
    QPointer<QDialog> wait;
    QPointer<QLabel> waitText;
    const auto received = [&](const QByteArray& block) {
        // Counted before writing, so a block that goes over the limit is never written. False
        // tells the caller to abort.
        total += block.size();
        if (total > maxBytes) {
            tooLarge = true;
            return false;
        }
        if (out.write(block) != block.size()) {
            writeFailed = true;
            return false;
        }
        if (check) body.append(block.constData(), static_cast<size_t>(block.size()));
        return true;
    };
    QObject::connect(reply, &QIODevice::readyRead, &loop, [&] {
        if (!received(reply->readAll())) {
            net->Abort(reply);
            return;
        }
        if (progress) DlProgressShow(total);
        if (waitText) waitText->setText(AnsiToQString(LangText(TextId(0x38FA), std::string(),
                                                               NumberGroups(static_cast<int32_t>(total)))));
    });
    net->On(reply, NetEvent::MetaDataChanged, &loop, [&] {
        // An answer that announces too great a length ends before its body arrives; one that
        // announces none is caught by the running count.
        if (net->ContentLength(reply) > maxBytes) {
            tooLarge = true;
            net->Abort(reply);
        }
    });
    // Refers to local variables, so it has to be reset before this function returns.
    DlCancelRunning = [&] {
        cancelled = true;
        net->Abort(reply);
    };
    // A whole download that takes far longer than its limit ends too.
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, reply, [&] {
        late = true;
        net->Abort(reply);
    });
    overall.start(DownloadTimeoutMs * 4);
    net->On(reply, NetEvent::Finished, &loop, [&loop] { loop.quit(); });
    // Without progress the user's input waits; when the answer takes longer
    // than a moment the wait window comes, modal, so that the user sees it
    // and can end it.
    bool waitNow = false;
    QTimer waitTimer;
    waitTimer.setSingleShot(true);
    QObject::connect(&waitTimer, &QTimer::timeout, &loop, [&] {
        waitNow = true;
        loop.quit();
    });
    if (!progress && !DownloadQuiet) waitTimer.start(kWaitWindowAfterMs);
    // A reply that has already finished sends no further signal, and a loop started after it would
    // not end.
    if (!net->IsFinished(reply))
        loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // Second stage: the loop was left for the wait window and not because the reply ended, so
    // waiting goes on, this time with user input.
    if (waitNow && !net->IsFinished(reply)) {
        wait = DlWaitWindow(url, waitText);
        QObject::connect(wait, &QDialog::rejected, &loop, [&] {
            cancelled = true;
            net->Abort(reply);
        });
        wait->show();
        if (!net->IsFinished(reply)) loop.exec(QEventLoop::AllEvents);
    }
    waitTimer.stop();
    DlCancelRunning = nullptr;
    if (wait) {
        // Disconnected before the window is hidden, so that closing it here cannot count as the
        // user's Cancel.
        QObject::disconnect(wait, nullptr, &loop, nullptr);
        wait->hide();
        wait->deleteLater();
    }
    const int status = net->HttpStatus(reply);
    const NetError error = net->Error(reply);
    // The end can be signalled with bytes still unread. They go through the same limit and the
    // same write as the others.
    if (!tooLarge && !writeFailed && error == NetError::None && reply->bytesAvailable() > 0)
        received(reply->readAll());
    bool ok = false;
    // The order matters: a size limit, a write error, Cancel and the overall timer all end in
    // Abort, after which the reply may carry an error of its own. The specific causes are
    // therefore asked first.
    if (tooLarge)
        DownloadLastError = LangText(TextId(0x2C57), NumberGroups(static_cast<int32_t>(maxBytes)));
    else if (writeFailed)
        DownloadLastError = LangText(TextId(0x2C56), localPath);
    else if (cancelled)
        DownloadLastError = DownloadCancelledText();
    else if (late || error == NetError::Cancelled || error == NetError::Timeout)
        DownloadLastError = LangText(TextId(0x2C58));
    else if (error != NetError::None)
        DownloadLastError = QStringToAnsi(reply->errorString());
    else if (status < 200 || status > 299 || status == 204 || status == 205)  // no content is no file
        DownloadLastError = LangText(TextId(0x2C59), std::to_string(status));
    else {
        // Not what it must be: the file there stays.
        const std::string wrong = check ? check(body) : std::string();
        if (!wrong.empty()) {
            DownloadLastError = wrong;
            // Tells callers that an answer did arrive but the check turned it down.
            DownloadRefused = true;
        } else {
            ok = out.commit();
        }
    }
    if (!ok) {
        out.cancelWriting();
        // A commit that fails has set no message, so it gets the one for a file that cannot be
        // written.
        if (DownloadLastError.empty()) DownloadLastError = LangText(TextId(0x2C56), localPath);
    }
    reply->deleteLater();
    return ok;
}

// Reads a two-byte count, then for each entry the product (2 bytes), the version (4), the length
// of an extra block (2), that block and four texts with their lengths. False with damaged unset
// means a sound list that offers nothing newer.
bool UpdateListParse(const std::string& bytes, bool* damaged) {
    if (damaged) *damaged = false;
    UpdateInstaller.clear();
    DownloadSize = 0;
    UpdateDigest.clear();
    UpdateVersion = 0;
    DlReader r{bytes};
    const int64_t count = r.Int(2);
    if (!r.ok || count < 0) {
        if (damaged) *damaged = true;
        return false;
    }
    for (int64_t i = 0; i < count; ++i) {
        const int64_t product = r.Int(2);
        const int64_t version = r.Int(4);
        int64_t extra = r.Int(2);
        int64_t size = 0;
        std::string digest;
        // The extra block may end early or carry more than is known here. With 40 bytes, 4 go to
        // the size and 32 to the digest, and the last 4 are skipped; with 4 there is a size and no
        // digest.
        if (extra >= 4) {
            size = r.Int(4);
            extra -= 4;
        }
        if (extra >= 32) {
            digest = r.Text(32);
            extra -= 32;
        }
        r.Text(extra);
        const std::string en = r.Text(r.Int(2));
        const std::string fr = r.Text(r.Int(2));
        // Two further texts are read only to get past them to the next entry.
        r.Text(r.Int(2));
        r.Text(r.Int(2));
        if (!r.ok) {
            // An entry read before the damage may already have set the installer; clearing it
            // keeps a broken list from offering an update.
            UpdateInstaller.clear();
            if (damaged) *damaged = true;
            return false;
        }
        if (product == kDlProductEditor && version > kDlRunningVersion) {
            // A later entry that passes the same test replaces this one.
            UpdateVersion = static_cast<int32_t>(version);
            UpdateVersionText = VersionText(static_cast<int32_t>(version), 0);
            UpdateInstaller = "ThreadmoorEdt-" + UpdateVersionText + "-setup.exe";
            // A size of 0 makes DlProgressShow count bytes instead of percent.
            DownloadSize = static_cast<int32_t>(size < 0 ? 0 : size);
            UpdateDigest = digest;
            UpdateNotesEn = DlTrim(en);
            UpdateNotesFr = DlTrim(fr);
        }
    }
    return !UpdateInstaller.empty();
}

bool UpdateReadList(bool quiet) {
    UpdateInstaller.clear();
    DownloadSize = 0;
    UpdateDigest.clear();
    SiteBaseSet();
    if (FolderTemp.empty()) {
        DownloadLastError = LangText(TextId(0x2C5A));
        return false;
    }
    const std::string local = AddBackslash(FolderTemp) + "_updates.dat";
    // Parses the answer before it replaces the local file. This fills the update variables too,
    // but the return value comes from the second parse of the saved file. An empty text accepts
    // the answer.
    const DownloadCheck isList = [](const std::string& bytes) {
        bool damaged = false;
        UpdateListParse(bytes, &damaged);
        return damaged ? LangText(TextId(0x2C5B)) : std::string();
    };
    // Put back after the download whatever its result, so the quiet mode does not leak into later
    // ones.
    const bool kept = DownloadQuiet;
    DownloadQuiet = quiet;
    // The quiet check lets the program's windows work meanwhile; the asked
    // one shows the wait window when the answer is slow.
    const bool fetched = InternetDownloadFile(SiteBase + "_updates.dat", local, quiet, 1024 * 1024, isList);
    DownloadQuiet = kept;
    if (!fetched) return false;
    std::string bytes;
    if (!FileReadWhole(local, bytes)) {
        DownloadLastError = LangText(TextId(0x2C5C), local);
        return false;
    }
    return UpdateListParse(bytes);
}

std::string LessonListName(const std::string& stem, int16_t kind, const std::string& code) {
    // Stem "abc", kind 1 and code "en" give "_abc-lessons-en.dax"; a kind other than 1 gives
    // "bonus" in the middle.
    return "_" + stem + "-" + (kind == 1 ? "lessons" : "bonus") + "-" + code + ".da" + "x";
}

bool LessonListParse(const std::string& text) {
    // Row 0 is an empty placeholder, so lessons count from 1 and a table with just one row holds
    // none.
    LessonTable.assign(1, {});
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        size_t a = 0;
        for (;;) {
            const size_t bar = line.find('|', a);
            // Empty fields keep their place: "a|b||d" gives four fields, the third of them empty.
            fields.push_back(line.substr(a, bar == std::string::npos ? std::string::npos : bar - a));
            if (bar == std::string::npos) break;
            a = bar + 1;
        }
        // One line with too many fields discards the whole table, not just that line.
        if (fields.size() > 4) {
            LessonTable.assign(1, {});
            return false;
        }
        // Stops after 10000 rows besides the placeholder and keeps those read so far.
        if (LessonTable.size() > 10000) break;
        std::array<std::string, 4> row;
        for (size_t k = 0; k < fields.size(); ++k) row[k] = fields[k];
        LessonTable.push_back(row);
    }
    return LessonTable.size() > 1;
}

// Decides whether a downloaded text is a lesson list at all, so that an error page does not
// replace the kept copy. Each line that is not blank needs a name, a bar and a description with a
// colon: "a.pdf|Lesson 1: Start" passes. The result is empty for a good list and the message
// otherwise.
std::string LessonListCheck(const std::string& text) {
    const std::string kNoList = LangText(TextId(0x2C5D));
    size_t start = 0;
    bool any = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t bar = line.find('|');
        if (bar == std::string::npos) return kNoList;
        const std::string name = line.substr(0, bar);
        const size_t bar2 = line.find('|', bar + 1);
        const std::string description = line.substr(bar + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
        size_t fields = 1;
        for (char c : line) fields += c == '|' ? 1 : 0;
        if (fields > 4 || name.empty() || description.find(':') == std::string::npos)
            return kNoList;
        // Read as unsigned, so accented letters above 127 are not mistaken for control characters.
        for (unsigned char c : line)
            if (c < 32 && c != '\t') return kNoList;
        any = true;
    }
    // A text without a usable line is refused too; LessonsDownload uses that to get this message.
    return any ? std::string() : std::string(kNoList);
}

bool LessonsDownload(const std::string& stem, int16_t kind) {
    SiteBaseSet();
    LessonListProblem.clear();
    LessonListFromKept = false;
    std::string found;
    bool fetched = false;
    FolderCreate(FolderLessons);
    std::string tried;
    // Tries the list in the first language, then in the fallback one. A copy of the first kept on
    // disk wins over a download of the second.
    for (const int16_t id : {TextId(0x0FFF), TextId(0x0FFC)}) {
        const std::string name = LessonListName(stem, kind, LangText(id));
        if (name == tried) continue;  // the fallback language is the first one
        tried = name;
        const std::string kept = AddBackslash(FolderLessons) + name;
        // The answer replaces the kept copy only when it is a list.
        if (InternetDownloadFile(SiteBase + name, kept, false, 1024 * 1024, LessonListCheck)) {
            found = kept;
            fetched = true;
            break;
        }
        // Keeps the first problem, so a failure in the fallback language does not hide it.
        if (LessonListProblem.empty()) LessonListProblem = DownloadLastError;
        if (FileExists(kept)) {
            // The copy kept from before serves.
            found = kept;
            break;
        }
        // After the user's Cancel the second language is not tried; other failures go on to it.
        if (DownloadLastError == DownloadCancelledText()) break;
    }
    if (fetched) LessonListProblem.clear();
    LessonListFile = found;
    if (found.empty()) return false;
    // With a kept copy the problem text stays set, so the caller can still tell why the download
    // failed.
    LessonListFromKept = !fetched;
    std::string text;
    if (!FileReadWhole(found, text)) {
        LessonListProblem = LangText(TextId(0x2C5C), found);
        return false;
    }
    if (!LessonListParse(text)) {
        LessonListProblem = LessonListCheck(std::string());
        return false;
    }
    return true;
}

std::string PdfCheck(const std::string& bytes) {
    // An answer shorter than four bytes compares as different and is refused as well.
    return bytes.compare(0, 4, "%PDF") == 0 ? std::string() : LangText(TextId(0x2C5E));
}

bool PdfName(const std::string& name) {
    if (name.size() < 5) return false;
    std::string end = name.substr(name.size() - 4);
    // Goes through unsigned char because tolower is undefined for negative values, which letters
    // above 127 can be in a char.
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".pdf";
}

std::string LessonFileName(int16_t i) {
    if (i < 1 || static_cast<size_t>(i) >= LessonTable.size()) return {};
    const std::string& name = LessonTable[static_cast<size_t>(i)][0];
    // The name comes from the downloaded list and is joined to the lessons folder, so a separator,
    // a colon or a leading dot yields an empty name. Callers have to treat that as no file.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == ".." ||
        name[0] == '.')
        return {};
    return name;
}

bool LessonItemPending(int16_t i, const std::string& key) {
    if (i < 1 || static_cast<size_t>(i) >= LessonTable.size()) return false;
    const auto& row = LessonTable[static_cast<size_t>(i)];
    if (row[2].empty() || row[3].empty()) return false;
    SettingValue v;
    SettingGet("HKLM", key, "Version" + row[2], "S", SettingValue(std::string()), v);
    const std::string installed = v.Text();
    // Any difference counts, not just a higher version: with "2" installed and "1" in the list the
    // item is pending.
    if (!installed.empty()) return installed != row[3];
    const std::string file = LessonFileName(i);
    // With no version recorded the item is pending only if its file already lies in the lessons
    // folder.
    return !file.empty() && FileExists(AddBackslash(FolderLessons) + file);
}

} // namespace tme
