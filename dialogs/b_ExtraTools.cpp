// Tools > More (see b_ExtraTools.h).
#include "dialogs/b_ExtraTools.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include "core/b_Dialogs.h"
#include "core/b_ProgramState.h"
#include "core/b_Text.h"
#include "core/c_Lang.h"
#include "pattern/b_ThreadStock.h"
#include "platform/Ansi.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace tme {

namespace {

namespace xtfs = std::filesystem;

std::string XtDocuments() {
    if (!ExtraToolsDocuments.empty()) return ExtraToolsDocuments;
    return QStringToAnsi(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

std::string XtTemp() {
    if (!ExtraToolsTemp.empty()) return ExtraToolsTemp;
    return QStringToAnsi(QDir::tempPath());
}

std::string XtTrim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return s.substr(a, b - a);
}

bool XtIdLine(const std::string& line) {
    if (line.size() != 4) return false;
    for (char c : line)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string XtLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> XtFileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(SysFsPath(path), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

} // namespace

int32_t XspRecover(const std::string& tempFolder, const std::string& targetFolder) {
    std::error_code ec;
    xtfs::create_directories(SysFsPath(targetFolder), ec);
    int32_t n = 0;
    std::vector<std::string> names;
    for (const auto& e : xtfs::directory_iterator(SysFsPath(tempFolder), ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = PathFromSys(e.path().filename());
        if (name.size() > 4 && XtLower(name.substr(name.size() - 4)) == ".xsu") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string to = name.substr(0, name.size() - 3) + "xsp";
        xtfs::copy_file(SysFsPath(tempFolder + "/" + name), SysFsPath(targetFolder + "/" + to),
                        xtfs::copy_options::overwrite_existing, ec);
        ++n;
    }
    return n;
}

std::vector<std::string> LanguageReportLines(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : xtfs::directory_iterator(SysFsPath(folder), ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = PathFromSys(e.path().filename());
        if (name.size() > 4 && XtLower(name.substr(name.size() - 4)) == ".lng") names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return XtLower(a) < XtLower(b); });
    if (names.size() > 64) names.resize(64);
    const size_t L = names.size();
    // Counting pass: the rows of the table.
    size_t R = 0;
    for (const std::string& n : names) {
        size_t ids = 0;
        for (const std::string& l : XtFileLines(folder + "/" + n)) {
            std::string t = XtTrim(l);
            for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (XtIdLine(t)) ++ids;
        }
        R = std::max(R, ids);
    }
    struct Row {
        bool used = false;
        uint16_t id = 0;
        std::vector<std::string> texts;
    };
    std::vector<Row> rows(R);
    for (Row& r : rows) r.texts.assign(L, std::string());
    size_t nextRow = 0;
    const auto store = [&](size_t column, const std::string& idText, const std::string& text) {
        const uint16_t id = static_cast<uint16_t>(std::stoul(idText, nullptr, 16));
        for (Row& r : rows)
            if (r.used && r.id == id) {
                r.texts[column] = text;
                return;
            }
        if (nextRow < rows.size()) {
            rows[nextRow].used = true;
            rows[nextRow].id = id;
            rows[nextRow].texts[column] = text;
            ++nextRow;
        }
    };
    const auto read = [&](size_t column) {
        std::string id, text;
        bool pending = false;
        for (const std::string& raw : XtFileLines(folder + "/" + names[column])) {
            const std::string line = XtTrim(raw);
            std::string upper = line;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (XtIdLine(upper)) {
                if (pending) store(column, id, text);
                id = upper;
                text.clear();
                pending = true;
            } else if (!line.empty() && line[0] != ';') {
                text += (text.empty() ? "" : "\n") + line;
            }
        }
    };
    for (size_t j = 0; j < L; ++j)
        if (XtLower(names[j]) == "english.lng") read(j);
    for (size_t j = 0; j < L; ++j) read(j);
    std::vector<std::string> out = {"", " Languages", ""};
    for (size_t j = 0; j < L; ++j) out.push_back(" " + std::to_string(j + 1) + " | " + names[j]);
    for (size_t k = 0; k + 1 < R; ++k) {
        out.emplace_back();
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", rows[k].id);
        out.push_back(std::string(" - ") + hex + " - ");
        out.emplace_back();
        for (size_t j = 0; j < L; ++j) {
            std::string t = rows[k].texts[j];
            std::string joined;
            for (char c : t) {
                if (c == '\n') joined += "\r\n   | ";
                else joined.push_back(c);
            }
            out.push_back(" " + std::to_string(j + 1) + " | " + joined);
        }
    }
    out.emplace_back();
    out.push_back(" - FFFF -");
    return out;
}

void ExtendedToolRun(int16_t index) {
    switch (index) {
    case 0: {
        const std::string target = XtDocuments() + "/My XSP files";
        const int32_t n = XspRecover(XtTemp(), target);
        if (n == 0) return;
        TellMe(-100, LangText(TextId(0x3890), std::to_string(n),
                              Quoted(LangText(TextId(0x1092)) + "/My XSP files", true)));
        return;
    }
    case 1: {
        FloatMsgShow(1, LangText(TextId(0x3A15)));
        std::string text;
        for (const std::string& l : LanguageReportLines(FolderLanguages)) text += l + "\r\n";
        const std::string path = XtDocuments() + "/Languages.txt";
        std::error_code ec;
        std::filesystem::create_directories(SysFsPath(XtDocuments()), ec);
        const int32_t rc = ReplaceFileContents(path, text);
        FloatMsgShow(0, std::string());
        if (rc != 0) {
            TellMe(-100, LangText(TextId(0x2C33), path));
            return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(AnsiPath(path)));
        return;
    }
    case 2:
    case 3: {
        if (AskMe(24, 0) != kAnswerConfirm) return;
        try {
            StockExchangeCounts counts;
            if (index == 2) {
                counts = StockImportStx(FolderCompanionUser);
            } else {
                const std::string suffix =
                    QDateTime::currentDateTime().toString(QStringLiteral("-yyyy_MM_dd-hh_mm_ss")).toStdString() + ".bak";
                counts = StockExportStx(FolderCompanionUser, FolderCompanionPalettes, suffix);
            }
            TellMe(-100, StockExchangeReport(counts));
        } catch (const RuntimeError& e) {
            TellMe(-100, e.what());
        }
        return;
    }
    default: return;
    }
}

} // namespace tme
