/*
 * Reads, saves and deletes single values addressed by a root text, a key path and a value name,
 * and converts such values between text, flag and 32-bit integer. Each operation first turns the
 * root text into a handle through SettingRoot. It then goes either to the INI functions or, with
 * the handle turned back into a store name, to the registry store. Failures come back as status
 * numbers: standard exceptions are caught here and do not reach the caller.
 */
#include "core/c_Registry.h"

#include <cctype>
#include <charconv>
#include <exception>

#include <QFileInfo>

#include "platform/Ansi.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"

namespace tme {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

struct RootName {
    const char* name;
    int32_t handle;
};

// Read in both directions: SettingRoot goes from name to handle, StoreRoot from handle to name.
// The names must stay upper case, since SettingRoot compares them with an upper-cased root.
constexpr RootName kRoots[] = {
    {"HKCU", kRootCurrentUser}, {"HKLM", kRootLocalMachine}, {"HKU", kRootUsers},
    {"HKDD", kRootDynData},     {"HKCC", kRootCurrentConfig}, {"HKCR", kRootClassesRoot},
};

// The store's name of a registry root handle.
std::string StoreRoot(int32_t handle) {
    for (const auto& r : kRoots)
        if (r.handle == handle) return r.name;
    return {};
}

// The leading integer of a text (blanks and a sign allowed); 0 when none.
int32_t LeadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // from_chars takes a minus sign but no plus, so a plus is stepped over here.
    if (i < text.size() && text[i] == '+') ++i;
    int32_t n = 0;
    // n stays 0 when no digit follows and also when the number does not fit 32 bits: " 12abc"
    // gives 12, "abc" and "3000000000" both give 0.
    std::from_chars(text.data() + i, text.data() + text.size(), n);
    return n;
}

} // namespace

std::string SettingValue::Text() const {
    if (const auto* s = std::get_if<std::string>(&v_)) return *s;
    if (const auto* b = std::get_if<bool>(&v_)) return *b ? "True" : "False";
    return std::to_string(std::get<int32_t>(v_));
}

bool SettingValue::Flag() const {
    if (const auto* b = std::get_if<bool>(&v_)) return *b;
    if (const auto* n = std::get_if<int32_t>(&v_)) return *n != 0;
    const std::string& s = std::get<std::string>(v_);
    // With this test and the next, "true", "-1" and "12abc" count as set, while "False", "yes" and
    // "" do not.
    if (Upper(s) == "TRUE") return true;
    return LeadingInt(s) != 0;
}

int32_t SettingValue::Long() const {
    if (const auto* n = std::get_if<int32_t>(&v_)) return *n;
    // True becomes -1, the same number SettingSave stores for a flag.
    if (const auto* b = std::get_if<bool>(&v_)) return *b ? -1 : 0;
    return LeadingInt(std::get<std::string>(v_));
}

int32_t SettingRoot(const std::string& root) {
    try {
        // The registry names are tried before the file test, so a file that happens to be called
        // HKCU cannot be taken for an INI root.
        const std::string u = Upper(root);
        for (const auto& r : kRoots)
            if (u == r.name) return r.handle;
        if (root.empty()) return 0;
        // Only a plain existing file (no pattern, no folder) is an INI root.
        if (root.find_first_of("*?") != std::string::npos) return 0;
        // A path that does not exist gives 0 as well, so an INI file has to be there before the
        // first save into it.
        return QFileInfo(AnsiPath(root)).isFile() ? kSettingRootIni : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t SettingGet(const std::string& root, const std::string& key, const std::string& name,
                   const std::string& type, const SettingValue& def, SettingValue& result) {
    int32_t status = kSettingUnusable;
    // Set before anything can fail, so that the early returns below leave the default in place.
    result = def;
    try {
        const int32_t handle = SettingRoot(root);
        if (handle == 0) return status;
        const std::string t = Upper(type);
        if (handle == kSettingRootIni) {
            // For an INI file only type S is told apart; B, D and unknown types all go through
            // IniReadInt.
            if (t == "S")
                result = IniReadText(root, key, name, def.Text());
            else
                result = IniReadInt(root, key, name, 0);
            return kSettingOk;
        }
        const std::string store = StoreRoot(handle);
        // The key is opened before the type is looked at, so a key that fails to open gives its
        // error code even when the type is unknown.
        status = RegistryKeyOpen(store, key);
        if (status != kRegOk) return status;
        RegType want;
        if (t == "S") want = RegType::String;
        else if (t == "B") want = RegType::Flag;
        else if (t == "D") want = RegType::Dword;
        else return kSettingOk;  // an unknown type reads nothing
        RegValue rv;
        status = RegistryRead(store, key, name, rv);
        if (status != kRegOk) return status;
        // A value stored under another type is not converted: asking for D where a text is stored
        // gives kRegInvalidData and leaves def in result.
        if (rv.type != want) return status = kRegInvalidData;
        // For a flag, the comparison with 0 yields a bool, so result holds a flag and not a
        // number.
        if (want == RegType::String) result = rv.text;
        else if (want == RegType::Flag) result = rv.number != 0;
        else result = rv.number;
        return kSettingOk;
    } catch (const std::exception&) {
        result = def;
        return status;
    }
}

int32_t SettingSave(const std::string& root, const std::string& key, const std::string& name,
                    const std::string& type, const SettingValue& value) {
    int32_t status = kSettingUnusable;
    try {
        const int32_t handle = SettingRoot(root);
        if (handle == 0) return status;
        const std::string t = Upper(type);
        if (handle == kSettingRootIni) {
            // Turned down before the file is touched.
            if (t != "S") return status;
            return status = IniWriteText(root, key, name, value.Text());
        }
        const std::string store = StoreRoot(handle);
        RegValue rv;
        if (t == "S") {
            rv.type = RegType::String;
            rv.text = value.Text();
        } else if (t == "B") {
            rv.type = RegType::Flag;
            rv.number = value.Flag() ? -1 : 0;
        } else if (t == "D") {
            rv.type = RegType::Dword;
            // Long() converts what it is given, so the text "12abc" saved as D stores 12, and a
            // true flag stores -1.
            rv.number = value.Long();
        } else {
            // An unknown type makes the key and stores nothing.
            status = RegistryKeyCreate(store, key);
            return status == kRegOk ? kSettingOk : status;
        }
        // Writing the value makes its key in the same write of the store.
        return status = RegistryWrite(store, key, name, rv);
    } catch (const std::exception&) {
        // status is assigned only from calls that returned, and nothing after them throws, so it
        // is still kSettingUnusable here.
        return status;
    }
}

int32_t SettingDelete(const std::string& root, const std::string& key, const std::string& name) {
    int32_t status = kSettingUnusable;
    try {
        const int32_t handle = SettingRoot(root);
        if (handle == 0) return status;
        if (handle == kSettingRootIni) return status = IniWriteText(root, key, name, {});
        status = RegistryDelete(StoreRoot(handle), key, name);
        // Makes a repeated delete return 0 both times, while other error codes pass through.
        if (status == kRegNotFound) status = kSettingOk;
        return status;
    } catch (const std::exception&) {
        return status;
    }
}

} // namespace tme
