// Files attached to a pattern: read from and written into the content,
// added, removed, listed and opened with the program associated with their
// type. (The embedded symbol fonts travel in the view record; the content
// writer and reader hand them to the symbol-font module.)
#include "pattern/c_Object.h"

#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/Process.h"

#include "core/c_FileDialogs.h"
#include "core/c_Files.h"
#include "core/c_Lang.h"
#include "core/c_Paths.h"
#include "core/b_ProgramState.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/FileLayer.h"

namespace tme {

namespace {

int64_t FileLength(const std::string& path) {
    const QFileInfo info(AnsiPath(path));
    return info.isFile() ? info.size() : -1;
}

// The folder holds the path's file directly (the folder + "/" + a plain name).
bool InFolder(const std::string& path, const std::string& folder) {
    const std::string prefix = AddBackslash(folder);
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    return ContentSafeBaseName(path.substr(prefix.size())) == path.substr(prefix.size());
}

} // namespace

std::string c_Object::AttachmentFolder() const {
    return AddBackslash(AddBackslash(FolderTemp) + "Attachments") + std::to_string(ObjectId);
}

std::vector<ContentFile> c_Object::AttachmentsParse(ContentReader& reader) {
    const int16_t n = reader.I16();
    if (n < 0) RaiseError(ErrInputPastEnd, "damaged content: attachment count");
    reader.Need(static_cast<uint64_t>(n) * 6);
    std::vector<ContentFile> files;
    files.reserve(static_cast<size_t>(n));
    for (int16_t i = 0; i < n; ++i) {
        ContentFile f;
        f.Name = reader.S2();
        f.Bytes = reader.S4();
        files.push_back(std::move(f));
    }
    return files;
}

bool c_Object::AttachmentsExtract(const std::vector<ContentFile>& files) {
    std::vector<std::string> paths(1);
    if (!files.empty()) {
        if (FolderTemp.empty()) return false;
        const std::string folder = AttachmentFolder();
        FolderCreate(AddBackslash(FolderTemp) + "Attachments");
        FolderCreate(folder);
        // The folder is emptied of its files first (never followed through
        // a link, never below it).
        QDir dir(AnsiPath(folder));
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& e : entries) QFile::remove(e.absoluteFilePath());
        std::set<std::string> used;
        for (size_t i = 0; i < files.size(); ++i) {
            std::string name = ContentSafeBaseName(files[i].Name);
            if (name.empty()) name = "Attachment" + std::to_string(i + 1);
            if (used.count(name)) name = std::to_string(i + 1) + "_" + name;
            used.insert(name);
            const std::string path = AddBackslash(folder) + name;
            try {
                FileWriteAll(files[i].Bytes, path);
            } catch (const RuntimeError&) {
                return false;
            }
            paths.push_back(path);
        }
    }
    Attachments = std::move(paths);
    AttachmentCount = static_cast<int16_t>(Attachments.size() - 1);
    return true;
}

void c_Object::AttachmentsWrite(int16_t fn) {
    const int64_t countPos = FileSeekPos(fn);
    FilePutInt16(fn, AttachmentCount);
    int16_t written = 0;
    for (int32_t i = 1; i <= AttachmentCount && static_cast<size_t>(i) < Attachments.size(); ++i) {
        const std::string& file = Attachments[static_cast<size_t>(i)];
        // A working copy in the temporary folder that is gone would leave
        // the attachment out of the file: the save stops instead.
        if (InFolder(file, AttachmentFolder()) && !FileExists(file))
            RaiseError(ErrFileNotFound, LangText(0x3853, FilePart(1, file)));
        if (FileLength(file) <= 0) continue;
        const std::string bytes = FileReadAll(file);
        if (bytes.empty()) continue;
        FilePutString(FilePart(1, file), 2, fn);
        FilePutString(bytes, 3, fn);
        ++written;
    }
    if (written != AttachmentCount) {
        const int64_t end = FileSeekPos(fn);
        FileSeek(fn, countPos);
        FilePutInt16(fn, written);
        FileSeek(fn, end);
    }
}

void c_Object::ClassContentAttach(int16_t mode, int16_t fn, const std::string& path, int16_t index,
                                  AttachmentListTarget* list) {
    try {
        switch (mode) {
        case 0: {
            // The records at the file's position, read whole before anything
            // changes; the file then stands after them.
            const int64_t start = FileSeekPos(fn);
            const int64_t length = FileLOF(fn);
            if (start > length + 1 || length - start + 1 > kContentFileMax) return;
            const std::string data = FileGetBytes(fn, static_cast<size_t>(length - start + 1));
            ContentReader reader(data);
            std::vector<ContentFile> files;
            try {
                files = AttachmentsParse(reader);
            } catch (const RuntimeError&) {
                FileSeek(fn, start);
                return;
            }
            FileSeek(fn, start + static_cast<int64_t>(reader.Pos()));
            AttachmentsExtract(files);
            return;
        }
        case 1:
            AttachmentsWrite(fn);
            return;
        case 2:
            if (FileLength(path) > 0) {
                Attachments.push_back(path);
                AttachmentCount = static_cast<int16_t>(Attachments.size() - 1);
            }
            return;
        case 3: {
            if (index < 1 || index > AttachmentCount || static_cast<size_t>(index) >= Attachments.size()) return;
            const std::string& file = Attachments[static_cast<size_t>(index)];
            if (InFolder(file, AttachmentFolder())) QFile::remove(AnsiPath(file));
            Attachments.erase(Attachments.begin() + index);
            AttachmentCount = static_cast<int16_t>(Attachments.size() - 1);
            return;
        }
        case 5:
            if (!list) return;
            list->Clear();
            for (int32_t i = 1; i <= AttachmentCount && static_cast<size_t>(i) < Attachments.size(); ++i)
                list->AddItem(FilePart(1, Attachments[static_cast<size_t>(i)]) + " ", i);
            list->SetEnabled(AttachmentCount > 0);
            if (AttachmentCount > 0) list->SelectIndex(0);
            return;
        case 6: {
            // The attachment is handed to the program associated with its
            // type; the attachment itself is never run.
            if (index < 1 || index > AttachmentCount || static_cast<size_t>(index) >= Attachments.size()) return;
            const std::string file = Attachments[static_cast<size_t>(index)];
            if (!FileExists(file)) return;
            const std::string program = FileFindProgram(file, false);
            if (program.empty()) return;
            const QString canonicalFile = QFileInfo(AnsiPath(file)).canonicalFilePath();
            if (canonicalFile == QFileInfo(AnsiPath(program)).canonicalFilePath()) return;
            if (AttachmentLauncher) {
                AttachmentLauncher(program, file);
            } else {
                ProcessStart(program, {file});
            }
            return;
        }
        default:
            return;
        }
    } catch (const RuntimeError&) {
        // Every error of the attachment operations is ignored.
    }
}

} // namespace tme
