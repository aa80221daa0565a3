#include "platform/RegistryStore.h"

#include <charconv>

#include <QByteArray>
#include <QSettings>

#include "platform/Ansi.h"
#include "platform/Folders.h"

namespace tme {

namespace {

std::string gStorePath;

// Group "root/key/path" in lower case; value names lower case too.
QString GroupOf(const std::string& root, const std::string& keyPath) {
    QString g = AnsiToQString(root + "\\" + keyPath).toLower();
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.contains(QStringLiteral("//"))) g.replace(QStringLiteral("//"), QStringLiteral("/"));
    while (g.endsWith(QLatin1Char('/'))) g.chop(1);
    return g;
}

// The entry that marks a key as existing; no value name maps onto it.
const QString kKeyMark = QStringLiteral("@key");

QString NameOf(const std::string& name) {
    // An empty name is the key's default value ("@"); names that start with
    // "@" get one more, so that "@key" stays free for the key mark.
    QString n = AnsiToQString(name).toLower();
    if (n.isEmpty() || n.startsWith(QLatin1Char('@'))) n.prepend(QLatin1Char('@'));
    n.replace(QLatin1Char('\\'), QLatin1Char('_'));
    n.replace(QLatin1Char('/'), QLatin1Char('_'));
    return n;
}

bool ParseNumber(const std::string& text, int32_t& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

int32_t Synced(QSettings& s) {
    s.sync();
    return s.status() == QSettings::NoError ? kRegOk : kRegAccessDenied;
}

} // namespace

std::string RegistryStorePath() {
    if (!gStorePath.empty()) return gStorePath;
    const std::string dir = SpecialFolderPath(SpecialFolder::AppData);
    if (dir.empty()) return {};
    return dir + "/Registry.ini";
}

void SetRegistryStorePath(const std::string& path) { gStorePath = path; }

int32_t RegistryRead(const std::string& root, const std::string& keyPath,
                     const std::string& name, RegValue& out) {
    const std::string file = RegistryStorePath();
    if (file.empty()) return kRegNotFound;
    QSettings s(AnsiPath(file), QSettings::IniFormat);
    const QString key = GroupOf(root, keyPath) + QLatin1Char('/') + NameOf(name);
    const QVariant v = s.value(key);
    if (!v.isValid()) return kRegNotFound;
    const QByteArray raw = v.toByteArray();
    if (raw.isEmpty()) return kRegNotFound;
    const std::string payload(raw.constData() + 1, static_cast<size_t>(raw.size() - 1));
    int32_t number = 0;
    switch (raw.at(0)) {
    case 'S':
        out.type = RegType::String;
        out.text = payload;
        break;
    case 'B':
        if (!ParseNumber(payload, number)) return kRegInvalidData;
        out.type = RegType::Flag;
        out.number = number != 0 ? -1 : 0;
        break;
    case 'D':
        if (!ParseNumber(payload, number)) return kRegInvalidData;
        out.type = RegType::Dword;
        out.number = number;
        break;
    default:
        return kRegInvalidData;
    }
    return kRegOk;
}

int32_t RegistryWrite(const std::string& root, const std::string& keyPath,
                      const std::string& name, const RegValue& value) {
    const std::string file = RegistryStorePath();
    if (file.empty()) return kRegNotFound;
    QSettings s(AnsiPath(file), QSettings::IniFormat);
    QByteArray raw(1, static_cast<char>(value.type));
    if (value.type == RegType::String)
        raw.append(value.text.data(), static_cast<qsizetype>(value.text.size()));
    else
        raw.append(QByteArray::number(value.type == RegType::Flag ? (value.number ? -1 : 0) : value.number));
    const QString group = GroupOf(root, keyPath);
    s.setValue(group + QLatin1Char('/') + kKeyMark, true);
    s.setValue(group + QLatin1Char('/') + NameOf(name), raw);
    return Synced(s);
}

int32_t RegistryDelete(const std::string& root, const std::string& keyPath,
                       const std::string& name) {
    const std::string file = RegistryStorePath();
    if (file.empty()) return kRegNotFound;
    QSettings s(AnsiPath(file), QSettings::IniFormat);
    const QString key = GroupOf(root, keyPath) + QLatin1Char('/') + NameOf(name);
    if (!s.contains(key)) return kRegNotFound;
    s.remove(key);
    return Synced(s);
}

int32_t RegistryKeyCreate(const std::string& root, const std::string& keyPath) {
    const std::string file = RegistryStorePath();
    if (file.empty()) return kRegNotFound;
    QSettings s(AnsiPath(file), QSettings::IniFormat);
    s.setValue(GroupOf(root, keyPath) + QLatin1Char('/') + kKeyMark, true);
    return Synced(s);
}

int32_t RegistryKeyOpen(const std::string& root, const std::string& keyPath) {
    const std::string file = RegistryStorePath();
    if (file.empty()) return kRegNotFound;
    const QString group = GroupOf(root, keyPath);
    if (group == GroupOf(root, {})) return kRegOk;
    QSettings s(AnsiPath(file), QSettings::IniFormat);
    s.beginGroup(group);
    return s.allKeys().isEmpty() ? kRegNotFound : kRegOk;
}

} // namespace tme
