#pragma once
// Helpers for the PDF writer tests: writing a document, cutting it into its
// objects and page streams, and small BMP fixtures.
#include <functional>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include "TestSupport.h"
#include "output/c_PDF.h"

namespace tmpdf {

using tme::c_PDF;

// What a checking tool printed and its exit code (-1: it did not start,
// crashed, or ran past waitMs, when it is ended).
struct ToolResult {
    int code = -1;
    std::string out, err;
};

inline ToolResult RunTool(const std::string& program, const QStringList& args, int waitMs = 120000) {
    QProcess p;
    p.start(QString::fromStdString(program), args);
    ToolResult r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not run";
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// Writes a document: setup runs before InitPDFFile, between runs after it
// (fonts, pictures, forms), then each page body between BeginPage and EndPage.
inline std::string WriteDoc(const std::string& path, const std::function<void(c_PDF&)>& setup,
                            const std::function<void(c_PDF&)>& between,
                            const std::vector<std::function<void(c_PDF&)>>& pages) {
    c_PDF pdf;
    if (setup) setup(pdf);
    std::string name = path;
    pdf.InitPDFFile(name);
    EXPECT_TRUE(pdf.AccessOK()) << pdf.LastError();
    if (between) between(pdf);
    for (const auto& body : pages) {
        pdf.BeginPage();
        if (body) body(pdf);
        pdf.EndPage();
    }
    pdf.ClosePDFFile();
    return tmtest::ReadFile(path);
}

// The text of object n, from after its "n 0 obj" line to before "endobj".
inline std::string Obj(const std::string& doc, int n) {
    const std::string head = "\n" + std::to_string(n) + " 0 obj\r\n";
    const size_t at = doc.find(head);
    if (at == std::string::npos) return {};
    const size_t start = at + head.size();
    const size_t end = doc.find("endobj\r\n", start);
    return doc.substr(start, end - start);
}

// The data of the stream of object n.
inline std::string StreamOf(const std::string& doc, int n) {
    const std::string o = Obj(doc, n);
    const size_t s = o.find("stream\r\n");
    const size_t e = o.rfind("endstream");
    if (s == std::string::npos || e == std::string::npos) return {};
    return o.substr(s + 8, e - s - 8);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t e = text.find("\r\n", pos);
        if (e == std::string::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, e - pos));
        pos = e + 2;
    }
    return out;
}

// One BMP file: bits per pixel, width, height (negative: top-down), the
// colour table as 0xRRGGBB values, and the stored rows as they lie in the
// file (already padded), bottom row first for a positive height.
inline std::string Bmp(int bits, int width, int height, const std::vector<uint32_t>& colours,
                       const std::string& rows, int headerSize = 40, int compression = 0) {
    tmtest::Out table;
    for (uint32_t c : colours) table.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF).u8(0);
    const int offset = 14 + headerSize + int(table.b.size());
    tmtest::Out f;
    f.raw("BM").i32(offset + int64_t(rows.size())).i16(0).i16(0).i32(offset);
    f.i32(headerSize).i32(width).i32(height).i16(1).i16(bits).i32(compression).i32(int64_t(rows.size()));
    f.i32(2835).i32(2835).i32(int64_t(colours.size())).i32(0);
    for (int k = 40; k < headerSize; ++k) f.u8(0);
    f.raw(table.b).raw(rows);
    return f.b;
}

} // namespace tmpdf
