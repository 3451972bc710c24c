// Registry classes: TRegistry over the platform's registry, and the ini-file
// forms over a registry key (sections are sub-keys, identifiers are values).
//
// Key paths use "\" between keys; a path that starts with "\" is taken from
// the root key, any other from the current key (or the root when none is
// open).
#pragma once

#include <cstdint>
#include <string>

#include "Classes.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "WinRegistry.h"

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
    int NumSubKeys = 0;
    int MaxSubKeyLen = 0;
    int NumValues = 0;
    int MaxValueLen = 0;
    int MaxDataLen = 0;
};

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

// Reading a value of another type raises ERegistryException "Invalid data
// type for '<name>'"; a failed write "Failed to set data for '<name>'";
// reading a missing integer, flag, number or binary value "Failed to get
// data for '<name>'" (a missing string reads as empty).
class TRegistry {
public:
    explicit TRegistry(REGSAM access = KEY_ALL_ACCESS);
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;
    virtual ~TRegistry();

    HKEY RootKey() const { return rootKey_; }
    // Closes the current key.
    void SetRootKey(HKEY root);
    HKEY CurrentKey() const { return currentKey_; }
    // The current key's path from the root, without a leading "\".
    const AnsiString& CurrentPath() const { return currentPath_; }
    REGSAM Access() const { return access_; }
    void SetAccess(REGSAM access) { access_ = access; }
    // Changes are always written at once; kept for callers that set it.
    bool LazyWrite = true;

    void CloseKey();
    bool OpenKey(const AnsiString& key, bool canCreate);
    // Opens for reading only (and keeps read access for later opens).
    bool OpenKeyReadOnly(const AnsiString& key);
    // Creates the key; ERegistryException "Failed to create key <key>".
    bool CreateKey(const AnsiString& key);
    // Deletes the key with all its sub-keys.
    bool DeleteKey(const AnsiString& key);
    bool DeleteValue(const AnsiString& name);
    bool KeyExists(const AnsiString& key);
    bool ValueExists(const AnsiString& name);
    bool HasSubKeys();
    bool GetKeyInfo(TRegKeyInfo& info);
    bool GetDataInfo(const AnsiString& name, TRegDataInfo& info);
    // -1 when the value does not exist.
    int GetDataSize(const AnsiString& name);
    TRegDataType GetDataType(const AnsiString& name);
    void GetKeyNames(TStrings& strings);
    void GetValueNames(TStrings& strings);
    void RenameValue(const AnsiString& oldName, const AnsiString& newName);

    AnsiString ReadString(const AnsiString& name);
    void WriteString(const AnsiString& name, const AnsiString& value);
    void WriteExpandString(const AnsiString& name, const AnsiString& value);
    int32_t ReadInteger(const AnsiString& name);
    void WriteInteger(const AnsiString& name, int32_t value);
    bool ReadBool(const AnsiString& name);
    void WriteBool(const AnsiString& name, bool value);
    // Stored as the 8 bytes of a double.
    double ReadFloat(const AnsiString& name);
    void WriteFloat(const AnsiString& name, double value);
    // Copies a binary value into buffer; answers its size (0 when missing).
    // A value larger than bufSize raises "Invalid data type".
    int ReadBinaryData(const AnsiString& name, void* buffer, int bufSize);
    void WriteBinaryData(const AnsiString& name, const void* buffer, int bufSize);

    // The key a path names, opened with this object's access, without
    // changing the current key; null when it does not exist. The caller closes
    // it with RegCloseKey.
    HKEY GetKey(const AnsiString& key);
    // Makes key the current key for a while (not closing the old one).
    void SetCurrentKey(HKEY key) { currentKey_ = key; }

protected:
    HKEY GetBaseKey(bool relative) const;
    void ChangeKey(HKEY key, const AnsiString& path);
    static bool IsRelative(const AnsiString& key) { return key.empty() || key[0] != '\\'; }

private:
    bool GetData(const AnsiString& name, std::string& data, TRegDataType& type);
    void PutData(const AnsiString& name, const void* buffer, int size, DWORD type);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    HKEY currentKey_ = nullptr;
    AnsiString currentPath_;
    REGSAM access_;
};

// The ini-file interface over a registry key (fileName is the key's path from
// the root, created when missing). Values, integers and flags are kept as
// strings.
class TRegIniFile : public TRegistry {
public:
    explicit TRegIniFile(const AnsiString& fileName, REGSAM access = KEY_ALL_ACCESS);

    const AnsiString& FileName() const { return fileName_; }
    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def);
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
    int32_t ReadInteger(const AnsiString& section, const AnsiString& ident, int32_t def);
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int32_t value);
    bool ReadBool(const AnsiString& section, const AnsiString& ident, bool def);
    void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
    void ReadSection(const AnsiString& section, TStrings& strings);
    void ReadSections(TStrings& strings);
    void ReadSectionValues(const AnsiString& section, TStrings& strings);
    void EraseSection(const AnsiString& section);
    void DeleteKey(const AnsiString& section, const AnsiString& ident);
    // Whether the section holds a value of the name, looked up by name.
    bool SectionValueExists(const AnsiString& section, const AnsiString& ident);

private:
    AnsiString fileName_;
};

// TCustomIniFile over a TRegIniFile. Integers are written as numbers and read
// from numbers or strings; flags are written as "0"/"1".
class TRegistryIniFile : public TCustomIniFile {
public:
    explicit TRegistryIniFile(const AnsiString& fileName, REGSAM access = KEY_ALL_ACCESS);
    ~TRegistryIniFile() override;

    TRegIniFile& RegIniFile() { return *regIniFile_; }

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) override;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
    int32_t ReadInteger(const AnsiString& section, const AnsiString& ident, int32_t def) override;
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int32_t value) override;
    double ReadFloat(const AnsiString& section, const AnsiString& ident, double def) override;
    void WriteFloat(const AnsiString& section, const AnsiString& ident, double value) override;
    void ReadSection(const AnsiString& section, TStrings& strings) override;
    // Looked up by name, not by listing the section: an importer asks for
    // each of a hundred layer names at every start.
    bool ValueExists(const AnsiString& section, const AnsiString& ident) override;
    void ReadSections(TStrings& strings) override;
    void ReadSectionValues(const AnsiString& section, TStrings& strings) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    void UpdateFile() override {}

private:
    std::unique_ptr<TRegIniFile> regIniFile_;
};
