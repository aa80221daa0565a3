#include "platform/SafeFile.h"

#include <QSaveFile>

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

} // namespace tme
