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
constexpr int32_t kRegNotFound = 2;

int32_t RegistryRead(const std::string& root, const std::string& keyPath,
                     const std::string& name, RegValue& out);
int32_t RegistryWrite(const std::string& root, const std::string& keyPath,
                      const std::string& name, const RegValue& value);
// Deletes one value; a missing key or value gives kRegNotFound.
int32_t RegistryDelete(const std::string& root, const std::string& keyPath,
                       const std::string& name);

// The file that holds the store (default: Registry.ini in the user tree).
std::string RegistryStorePath();
void SetRegistryStorePath(const std::string& path);

} // namespace tme
