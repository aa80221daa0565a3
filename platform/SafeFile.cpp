#include "platform/SafeFile.h"

#include <QFile>
#include <QSaveFile>

#include <optional>

#include "platform/Ansi.h"
#include "platform/Errors.h"

namespace tme {

SafeFileWriter::SafeFileWriter(const std::string& path)
    : file_(std::make_unique<QSaveFile>(AnsiPath(path))) {}

SafeFileWriter::~SafeFileWriter() { Cancel(); }

int32_t SafeFileWriter::Open() {
    if (file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return 0;
    failed_ = true;
    error_ = file_->errorString().toStdString();
    return file_->error() == QFileDevice::PermissionsError ? ErrPermissionDenied : ErrPathFileAccess;
}

bool SafeFileWriter::Write(const void* data, size_t n) {
    if (failed_ || !file_->isOpen()) return false;
    if (n == 0) return true;
    const qint64 want = static_cast<qint64>(n);
    if (file_->write(static_cast<const char*>(data), want) != want) {
        failed_ = true;
        error_ = file_->errorString().toStdString();
        file_->cancelWriting();
        return false;
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (failed_ || !file_->isOpen()) {
        Cancel();
        return false;
    }
    if (file_->commit()) return true;
    error_ = file_->errorString().toStdString();
    return false;
}

void SafeFileWriter::Cancel() {
    if (file_ && file_->isOpen()) {
        file_->cancelWriting();
        file_->commit();  // with writing cancelled this only removes the temporary file
    }
}

int32_t ReplaceFileContents(const std::string& path, const std::string& bytes) {
    SafeFileWriter w(path);
    if (const int32_t e = w.Open()) return e;
    if (!w.Write(bytes) || !w.Commit()) return ErrDeviceIO;
    return 0;
}

namespace {

// The content of a file, or nothing when there is no file to read.
std::optional<std::string> SafeFileOldContent(const std::string& path) {
    QFile f(AnsiPath(path));
    if (!f.exists()) return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = f.readAll();
    return std::string(all.constData(), static_cast<size_t>(all.size()));
}

} // namespace

int32_t ReplaceFileSet(const std::vector<std::pair<std::string, std::string>>& files, std::string* error) {
    std::vector<std::unique_ptr<SafeFileWriter>> writers;
    const auto fail = [error](const SafeFileWriter& w, int32_t code) {
        if (error) *error = w.ErrorText();
        return code;
    };
    for (const auto& [path, bytes] : files) {
        writers.push_back(std::make_unique<SafeFileWriter>(path));
        SafeFileWriter& w = *writers.back();
        if (const int32_t e = w.Open()) return fail(w, e);
        if (!w.Write(bytes)) return fail(w, ErrDeviceIO);
    }
    // Every new content is written: the old ones are kept until all renames
    // went through. A target that exists but cannot be read cannot be put
    // back, so nothing is replaced then.
    std::vector<std::optional<std::string>> old;
    for (const auto& f : files) {
        QFile probe(AnsiPath(f.first));
        std::optional<std::string> content = SafeFileOldContent(f.first);
        if (probe.exists() && !content) {
            if (error) *error = "the file " + f.first + " cannot be read";
            return ErrPathFileAccess;
        }
        old.push_back(std::move(content));
    }
    for (size_t i = 0; i < writers.size(); ++i) {
        if (writers[i]->Commit()) continue;
        if (error) *error = writers[i]->ErrorText();
        for (size_t k = 0; k < i; ++k) {
            if (old[k]) ReplaceFileContents(files[k].first, *old[k]);
            else QFile::remove(AnsiPath(files[k].first));
        }
        return ErrDeviceIO;
    }
    return 0;
}

int32_t CopyFileSafely(const std::string& source, const std::string& target) {
    QFile in(AnsiPath(source));
    if (!in.open(QIODevice::ReadOnly)) return ErrPathFileAccess;
    const QByteArray all = in.readAll();
    if (in.error() != QFileDevice::NoError) return ErrPathFileAccess;
    return ReplaceFileContents(target, std::string(all.constData(), static_cast<size_t>(all.size())));
}

} // namespace tme
