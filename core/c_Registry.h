#pragma once
// Single named settings outside the settings file: a root, a key path, a
// value name and a one-letter type. The registry roots ("HKCU", "HKLM",
// "HKU", "HKDD", "HKCC", "HKCR", in any letter case) live in the registry
// store of the user tree; any other root is the path of an existing INI file,
// whose sections are the key paths.
//
// Types (any letter case): "S" text, "B" flag (-1/0, two bytes in the
// registry), "D" 32-bit integer. Statuses: 0 success, 99 unusable root or
// nothing done, otherwise the platform's error code (2 not found, 5 not
// written, 13 damaged value or a value stored with another type, 87 a text
// an INI file cannot hold).
#include <cstdint>
#include <string>
#include <variant>

namespace tme {

// A setting's value: a text, a flag or a 32-bit integer.
class SettingValue {
public:
    SettingValue() = default;
    SettingValue(std::string text) : v_(std::move(text)) {}
    SettingValue(const char* text) : v_(std::string(text ? text : "")) {}
    SettingValue(bool flag) : v_(flag) {}
    SettingValue(int32_t number) : v_(number) {}

    bool IsText() const { return std::holds_alternative<std::string>(v_); }
    bool IsFlag() const { return std::holds_alternative<bool>(v_); }
    bool IsLong() const { return std::holds_alternative<int32_t>(v_); }

    // The value in the form asked for: a number as decimal text, a flag as
    // "True"/"False"; a text as its leading integer (0 when none) or as a flag
    // ("True" or a non-zero number); a number as a flag when non-zero.
    std::string Text() const;
    bool Flag() const;
    int32_t Long() const;

    bool operator==(const SettingValue&) const = default;

private:
    std::variant<std::string, bool, int32_t> v_;
};

constexpr int32_t kSettingOk = 0;
constexpr int32_t kSettingUnusable = 99;

// Root handles of the registry roots; kSettingRootIni for an INI file.
constexpr int32_t kRootClassesRoot = static_cast<int32_t>(0x80000000u);
constexpr int32_t kRootCurrentUser = static_cast<int32_t>(0x80000001u);
constexpr int32_t kRootLocalMachine = static_cast<int32_t>(0x80000002u);
constexpr int32_t kRootUsers = static_cast<int32_t>(0x80000003u);
constexpr int32_t kRootCurrentConfig = static_cast<int32_t>(0x80000005u);
constexpr int32_t kRootDynData = static_cast<int32_t>(0x80000006u);
constexpr int32_t kSettingRootIni = 1;

// The handle of a root: a registry root's handle, kSettingRootIni when root
// is the path of an existing file, 0 otherwise.
int32_t SettingRoot(const std::string& root);

// Puts def into result, then reads the value into result. A failed read
// leaves def there.
int32_t SettingGet(const std::string& root, const std::string& key, const std::string& name,
                   const std::string& type, const SettingValue& def, SettingValue& result);

// Writes the value. An INI file takes texts only (type "S"; other types
// give 99). A registry root with an unknown type creates the key only.
int32_t SettingSave(const std::string& root, const std::string& key, const std::string& name,
                    const std::string& type, const SettingValue& value);

// Removes a value; a value or key that does not exist is no failure. In an
// INI file the entry is set to the empty text.
int32_t SettingDelete(const std::string& root, const std::string& key, const std::string& name);

} // namespace tme
