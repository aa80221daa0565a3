#pragma once
// The registry: named values under a root and a key path, kept in a settings
// file in the user tree. Roots and key paths compare without regard to case,
// as the platform's registry does; key paths use "\" between keys.
#include <cstdint>
#include <string>

namespace tme {

enum class RegType : char { String = 'S', Flag = 'B', Dword = 'D' };

struct RegValue {
    RegType type = RegType::String;
    std::string text;    // String
    int32_t number = 0;  // Flag (-1/0) and Dword
};

// Status codes, as the platform gives them.
constexpr int32_t kRegOk = 0;
constexpr int32_t kRegNotFound = 2;        // no such key or value, or no store
constexpr int32_t kRegAccessDenied = 5;    // the store file could not be written
constexpr int32_t kRegInvalidData = 13;    // the stored value is damaged

int32_t RegistryRead(const std::string& root, const std::string& keyPath,
                     const std::string& name, RegValue& out);
int32_t RegistryWrite(const std::string& root, const std::string& keyPath,
                      const std::string& name, const RegValue& value);
// Deletes one value; a missing key or value gives kRegNotFound. The key stays.
int32_t RegistryDelete(const std::string& root, const std::string& keyPath,
                       const std::string& name);

// Keys: writing a value creates its key; RegistryKeyCreate creates a key with
// no values. A key exists once created, or when a key below it exists.
int32_t RegistryKeyCreate(const std::string& root, const std::string& keyPath);
// kRegOk when the key exists, kRegNotFound when not. The key path of a root
// itself (empty) always exists.
int32_t RegistryKeyOpen(const std::string& root, const std::string& keyPath);

// The file that holds the store (default: Registry.ini in the user tree).
std::string RegistryStorePath();
void SetRegistryStorePath(const std::string& path);

} // namespace tme
