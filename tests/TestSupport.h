#pragma once
// Small helpers shared by the tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Process.h"

namespace tmtest {

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    std::string path() const { return dir_.path().toStdString(); }
    std::string file(const std::string& name) const { return path() + "/" + name; }
private:
    QTemporaryDir dir_;
};

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v & 0xFF));
    return s;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Runs a python3 script of tests/tools with arguments; its output in *out.
inline bool RunPython(const std::string& script, const std::vector<std::string>& args,
                      std::string* out = nullptr) {
    std::vector<std::string> all{std::string(TM_TEST_TOOLS) + "/" + script};
    all.insert(all.end(), args.begin(), args.end());
    const tme::ProcessResult r = tme::ProcessRun("python3", all, {}, 60000, out);
    return r.ok();
}

inline std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        if (!s.empty()) s.push_back(' ');
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

} // namespace tmtest
