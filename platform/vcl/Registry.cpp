/*
 * Gives access to registry values in three layers: plain calls on a current key, ini-style calls
 * that treat sub-keys as sections, and a wrapper that offers those through the ini file interface.
 * Value lookups and writes go to the current key, or to the root key when none is open. A section
 * call makes the section's key current through a scope object, reuses the plain methods and then
 * restores the old key. The current key is therefore shared state, and whatever runs inside a
 * scope acts on the section.
 */
#include "Registry.h"

#include <cstring>

namespace {

// Types without a case here, such as REG_MULTI_SZ or REG_QWORD, become rdUnknown; the typed
// readers refuse these, but ReadBinaryData still copies their bytes.
TRegDataType DataTypeOf(DWORD type) {
    switch (type) {
        case REG_SZ: return rdString;
        case REG_EXPAND_SZ: return rdExpandString;
        case REG_DWORD: return rdInteger;
        case REG_BINARY: return rdBinary;
        default: return rdUnknown;
    }
}

// Does not return, so code after a failed type check can rely on the type and size.
[[noreturn]] void ReadError(const AnsiString& name) {
    throw ERegistryException("Invalid data type for '" + name + "'");
}

// Makes a section's key current for the length of a call, then puts the old
// one back and closes the section's key.
class SectionScope {
public:
    // The old key is noted before the switch. When the section cannot be opened, key_ stays null,
    // the current key is unchanged and the destructor does nothing, so callers must test the scope
    // before using values.
    SectionScope(TRegistry& reg, const AnsiString& section) : reg_(reg), old_(reg.CurrentKey()) {
        key_ = reg.GetKey(section);
        if (key_) reg.SetCurrentKey(key_);
    }
    ~SectionScope() {
        if (key_) {
            // The old key comes back before the section's key is closed, so the current key is
            // never a closed handle.
            reg_.SetCurrentKey(old_);
            RegCloseKey(key_);
        }
    }
    explicit operator bool() const { return key_ != nullptr; }

private:
    TRegistry& reg_;
    HKEY old_;
    HKEY key_ = nullptr;
};

}  // namespace

// --- TRegistry -------------------------------------------------------------------------

TRegistry::TRegistry(REGSAM access) : access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY root) {
    if (root == rootKey_) return;
    rootKey_ = root;
    // The open key was reached from the former root, so it cannot stay current under the new one.
    CloseKey();
}

// May be called repeatedly: a null currentKey_ means nothing is open.
void TRegistry::CloseKey() {
    if (currentKey_) {
        RegCloseKey(currentKey_);
        currentKey_ = nullptr;
        currentPath_.clear();
    }
}

// A relative name starts at the current key when there is one; otherwise the lookup starts at the
// root key.
HKEY TRegistry::GetBaseKey(bool relative) const {
    return (!currentKey_ || !relative) ? rootKey_ : currentKey_;
}

// Takes over the handle, which CloseKey will close later. The former key is closed here, so a
// relative open must be finished before this call.
void TRegistry::ChangeKey(HKEY key, const AnsiString& path) {
    CloseKey();
    currentKey_ = key;
    currentPath_ = path;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
    AnsiString s = key;
    bool relative = IsRelative(s);
    // A name that is not relative loses its first character and is looked up from the root key.
    if (!relative) s.erase(0, 1);
    HKEY temp = nullptr;
    bool ok;
    // An empty name stands for the base key itself, so there is nothing to create.
    if (!canCreate || s.empty())
        ok = RegOpenKeyEx(GetBaseKey(relative), s, 0, access_, temp) == ERROR_SUCCESS;
    else
        ok = RegCreateKeyEx(GetBaseKey(relative), s, access_, temp) == ERROR_SUCCESS;
    if (ok) {
        // The path is extended while currentPath_ still holds the old one: "Software\App" and
        // "View" give "Software\App\View". If opening fails, the old key stays current.
        if (currentKey_ && relative) s = currentPath_ + "\\" + s;
        ChangeKey(temp, s);
    }
    return ok;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
    AnsiString s = key;
    bool relative = IsRelative(s);
    if (!relative) s.erase(0, 1);
    HKEY temp = nullptr;
    if (RegOpenKeyEx(GetBaseKey(relative), s, 0, KEY_READ, temp) != ERROR_SUCCESS) return false;
    // Set only after success, and it stays: later opens through access_ are read-only as well.
    access_ = KEY_READ;
    if (currentKey_ && relative) s = currentPath_ + "\\" + s;
    ChangeKey(temp, s);
    return true;
}

// Leaves the current key as it is and closes the new handle at once. Failure raises an exception,
// so a returned value is always true.
bool TRegistry::CreateKey(const AnsiString& key) {
    AnsiString s = key;
    bool relative = IsRelative(s);
    if (!relative) s.erase(0, 1);
    HKEY temp = nullptr;
    if (RegCreateKeyEx(GetBaseKey(relative), s, KEY_ALL_ACCESS, temp) != ERROR_SUCCESS)
        throw ERegistryException("Failed to create key " + key);
    RegCloseKey(temp);
    return true;
}

// The caller owns the returned handle and must close it. Null means that the key could not be
// opened with the rights in access_.
HKEY TRegistry::GetKey(const AnsiString& key) {
    AnsiString s = key;
    bool relative = IsRelative(s);
    if (!relative) s.erase(0, 1);
    HKEY result = nullptr;
    if (RegOpenKeyEx(GetBaseKey(relative), s, 0, access_, result) != ERROR_SUCCESS) return nullptr;
    return result;
}

bool TRegistry::DeleteKey(const AnsiString& key) {
    AnsiString s = key;
    bool relative = IsRelative(s);
    if (!relative) s.erase(0, 1);
    if (s.empty()) return false;  // never the base key itself
    HKEY oldKey = currentKey_;
    REGSAM oldAccess = access_;
    // Listing the children needs this right; it is added just for the open, then the old rights
    // return.
    access_ |= KEY_ENUMERATE_SUB_KEYS;
    HKEY target = GetKey(key);
    access_ = oldAccess;
    if (target) {
        // Makes the recursive calls resolve child names under the key being deleted.
        currentKey_ = target;
        // Children first: the platform deletes only keys without sub-keys.
        for (;;) {
            std::string child;
            // Index 0 each time, because deleting a child moves the next one up. A child that
            // cannot be deleted ends the loop, which would otherwise meet it forever.
            if (RegEnumKeyEx(target, 0, child) != ERROR_SUCCESS) break;
            if (!DeleteKey(child)) break;
        }
        // Restored before the final delete, whose name is relative to the original base key.
        currentKey_ = oldKey;
        RegCloseKey(target);
    }
    return RegDeleteKey(GetBaseKey(relative), s) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const AnsiString& name) {
    // With no key open this returns false and leaves the root key's values alone.
    return currentKey_ && RegDeleteValue(currentKey_, name) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(const AnsiString& key) {
    REGSAM oldAccess = access_;
    // Asks for read rights only, so a key that may be read but not written still counts as
    // existing.
    access_ = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
    HKEY k = GetKey(key);
    access_ = oldAccess;
    if (!k) return false;
    RegCloseKey(k);
    return true;
}

bool TRegistry::ValueExists(const AnsiString& name) {
    TRegDataInfo info;
    return GetDataInfo(name, info);
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& info) {
    // Cleared first, so after a failure the caller sees no counts from an earlier call.
    info = TRegKeyInfo();
    DWORD subKeys = 0, maxSubKeyLen = 0, values = 0, maxValueLen = 0, maxDataLen = 0;
    HKEY k = currentKey_ ? currentKey_ : rootKey_;
    if (RegQueryInfoKey(k, &subKeys, &maxSubKeyLen, &values, &maxValueLen, &maxDataLen) != ERROR_SUCCESS)
        return false;
    info.NumSubKeys = static_cast<int>(subKeys);
    info.MaxSubKeyLen = static_cast<int>(maxSubKeyLen);
    info.NumValues = static_cast<int>(values);
    info.MaxValueLen = static_cast<int>(maxValueLen);
    info.MaxDataLen = static_cast<int>(maxDataLen);
    return true;
}

bool TRegistry::HasSubKeys() {
    TRegKeyInfo info;
    return GetKeyInfo(info) && info.NumSubKeys > 0;
}

bool TRegistry::GetDataInfo(const AnsiString& name, TRegDataInfo& info) {
    info = TRegDataInfo();
    DWORD type = REG_NONE;
    std::string data;
    HKEY k = currentKey_ ? currentKey_ : rootKey_;
    if (RegQueryValueEx(k, name, &type, &data) != ERROR_SUCCESS) return false;
    info.RegData = DataTypeOf(type);
    // Text counts one byte more for its terminator: three bytes of text give 4, three bytes of
    // binary data give 3.
    info.DataSize = static_cast<int>(data.size()) + ((type == REG_SZ || type == REG_EXPAND_SZ) ? 1 : 0);
    return true;
}

// -1 means no such value, which keeps it apart from an empty binary value of size 0.
int TRegistry::GetDataSize(const AnsiString& name) {
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) {
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.RegData : rdUnknown;
}

void TRegistry::GetKeyNames(TStrings& strings) {
    strings.Clear();
    HKEY k = currentKey_ ? currentKey_ : rootKey_;
    std::string name;
    // Enumeration ends at the first index that fails, normally the one past the last key.
    for (DWORD i = 0; RegEnumKeyEx(k, i, name) == ERROR_SUCCESS; ++i) strings.Add(name);
}

void TRegistry::GetValueNames(TStrings& strings) {
    strings.Clear();
    HKEY k = currentKey_ ? currentKey_ : rootKey_;
    std::string name;
    for (DWORD i = 0; RegEnumValue(k, i, name) == ERROR_SUCCESS; ++i) strings.Add(name);
}

void TRegistry::RenameValue(const AnsiString& oldName, const AnsiString& newName) {
    // An existing value under the new name is not overwritten.
    if (ValueExists(newName) || !ValueExists(oldName)) return;
    std::string data;
    DWORD type = REG_NONE;
    HKEY k = currentKey_ ? currentKey_ : rootKey_;
    if (RegQueryValueEx(k, oldName, &type, &data) != ERROR_SUCCESS) return;
    // Written first with its original type; if this raises, the old value is still there.
    PutData(newName, data.data(), static_cast<int>(data.size()), type);
    DeleteValue(oldName);
}

bool TRegistry::GetData(const AnsiString& name, std::string& data, TRegDataType& type) {
    DWORD t = REG_NONE;
    HKEY k = currentKey_ ? currentKey_ : rootKey_;
    if (RegQueryValueEx(k, name, &t, &data) != ERROR_SUCCESS) return false;
    type = DataTypeOf(t);
    return true;
}

void TRegistry::PutData(const AnsiString& name, const void* buffer, int size, DWORD type) {
    HKEY k = currentKey_ ? currentKey_ : rootKey_;
    if (RegSetValueEx(k, name, type, buffer, static_cast<DWORD>(size)) != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

AnsiString TRegistry::ReadString(const AnsiString& name) {
    std::string data;
    TRegDataType type;
    // A missing value reads as empty text, unlike ReadInteger and ReadFloat, which raise.
    if (!GetData(name, data, type)) return AnsiString();
    if (type != rdString && type != rdExpandString) ReadError(name);
    // Text ends at the first zero byte, so a stored terminator does not become part of the result.
    size_t z = data.find('\0');
    if (z != std::string::npos) data.resize(z);
    return data;
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
    PutData(name, value.data(), static_cast<int>(value.size()), REG_SZ);
}

void TRegistry::WriteExpandString(const AnsiString& name, const AnsiString& value) {
    PutData(name, value.data(), static_cast<int>(value.size()), REG_EXPAND_SZ);
}

int32_t TRegistry::ReadInteger(const AnsiString& name) {
    std::string data;
    TRegDataType type;
    if (!GetData(name, data, type)) throw ERegistryException("Failed to get data for '" + name + "'");
    if (type != rdInteger || data.size() != 4) ReadError(name);
    uint32_t v = 0;
    // Lowest byte is stored first, so the loop runs from the last: 2C 01 00 00 gives 0x012C = 300.
    // WriteInteger lays the bytes out the same way.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

void TRegistry::WriteInteger(const AnsiString& name, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    PutData(name, b, 4, REG_DWORD);
}

bool TRegistry::ReadBool(const AnsiString& name) { return ReadInteger(name) != 0; }
void TRegistry::WriteBool(const AnsiString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

double TRegistry::ReadFloat(const AnsiString& name) {
    std::string data;
    TRegDataType type;
    if (!GetData(name, data, type)) throw ERegistryException("Failed to get data for '" + name + "'");
    if (type != rdBinary || data.size() != sizeof(double)) ReadError(name);
    double v;
    std::memcpy(&v, data.data(), sizeof v);
    return v;
}

void TRegistry::WriteFloat(const AnsiString& name, double value) {
    // Stores the bytes of the double as they are in memory; ReadFloat accepts exactly that size.
    PutData(name, &value, sizeof value, REG_BINARY);
}

int TRegistry::ReadBinaryData(const AnsiString& name, void* buffer, int bufSize) {
    std::string data;
    TRegDataType type;
    if (!GetData(name, data, type)) return 0;
    // Data larger than the buffer raises instead of being cut, so nothing is written past bufSize.
    if ((type != rdBinary && type != rdUnknown) || static_cast<int>(data.size()) > bufSize) ReadError(name);
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return static_cast<int>(data.size());
}

void TRegistry::WriteBinaryData(const AnsiString& name, const void* buffer, int bufSize) {
    PutData(name, buffer, bufSize, REG_BINARY);
}

// --- TRegIniFile -------------------------------------------------------------------------

TRegIniFile::TRegIniFile(const AnsiString& fileName, REGSAM access) : TRegistry(access), fileName_(fileName) {
    // The file name serves as a key path; the sections are the sub-keys below it.
    OpenKey(fileName, true);
}

AnsiString TRegIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
    SectionScope scope(*this, section);
    if (!scope) return def;
    // The existence test is needed because the plain ReadString returns empty text for a missing
    // value, which would hide def.
    return ValueExists(ident) ? TRegistry::ReadString(ident) : def;
}

void TRegIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
    // The scope only opens existing keys, so a new section has to be created first.
    if (!section.empty()) CreateKey(section);
    SectionScope scope(*this, section);
    if (scope) TRegistry::WriteString(ident, value);
}

int32_t TRegIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int32_t def) {
    SectionScope scope(*this, section);
    if (!scope || !ValueExists(ident)) return def;
    // Accepts both forms, a REG_DWORD and the text that WriteInteger of this class stores. Text
    // that is no number gives def.
    if (GetDataType(ident) == rdInteger) return TRegistry::ReadInteger(ident);
    return StrToIntDef(TRegistry::ReadString(ident), def);
}

void TRegIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int32_t value) {
    WriteString(section, ident, IntToStr(value));
}

bool TRegIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) {
    // The default passes through as 1 or 0, and any other nonzero number also reads as true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TRegIniFile::ReadSection(const AnsiString& section, TStrings& strings) {
    SectionScope scope(*this, section);
    if (scope) GetValueNames(strings);
    else strings.Clear();
}

void TRegIniFile::ReadSections(TStrings& strings) { GetKeyNames(strings); }

bool TRegIniFile::SectionValueExists(const AnsiString& section, const AnsiString& ident) {
    SectionScope scope(*this, section);
    return scope && ValueExists(ident);
}

void TRegIniFile::ReadSectionValues(const AnsiString& section, TStrings& strings) {
    strings.Clear();
    SectionScope scope(*this, section);
    if (!scope) return;
    TStringList names;
    GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) {
        TRegDataType t = GetDataType(names[i]);
        // A REG_DWORD of 5 named Count gives "Count=5". Values that are neither numbers nor text
        // are listed with nothing after the "=".
        AnsiString value = t == rdInteger ? IntToStr(TRegistry::ReadInteger(names[i]))
                                          : (t == rdString || t == rdExpandString ? TRegistry::ReadString(names[i])
                                                                                  : AnsiString());
        strings.Add(names[i] + "=" + value);
    }
}

// Removes the section with all its sub-keys. An empty section name deletes nothing, as DeleteKey
// refuses it.
void TRegIniFile::EraseSection(const AnsiString& section) { TRegistry::DeleteKey(section); }

void TRegIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    SectionScope scope(*this, section);
    if (scope) DeleteValue(ident);
}

// --- TRegistryIniFile -------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const AnsiString& fileName, REGSAM access)
    : TCustomIniFile(fileName), regIniFile_(std::make_unique<TRegIniFile>(fileName, access)) {}

TRegistryIniFile::~TRegistryIniFile() = default;

AnsiString TRegistryIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
    return regIniFile_->ReadString(section, ident, def);
}

void TRegistryIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
    regIniFile_->WriteString(section, ident, value);
}

int32_t TRegistryIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int32_t def) {
    TRegIniFile& reg = *regIniFile_;
    SectionScope scope(reg, section);
    if (!scope) return def;
    TRegDataInfo info;
    // Looked up inside the scope, so ident is sought in the section's key.
    if (!reg.GetDataInfo(ident, info)) return def;
    if (info.RegData == rdString || info.RegData == rdExpandString)
        return StrToIntDef(reg.TRegistry::ReadString(ident), def);
    // The qualified call picks the plain method on the current key rather than the section
    // version. A type other than REG_DWORD raises here.
    return reg.TRegistry::ReadInteger(ident);
}

void TRegistryIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int32_t value) {
    TRegIniFile& reg = *regIniFile_;
    if (!section.empty()) reg.CreateKey(section);
    SectionScope scope(reg, section);
    // Stored as a REG_DWORD, while TRegIniFile writes text; the integer readers of both classes
    // take either form.
    if (scope) reg.TRegistry::WriteInteger(ident, value);
}

double TRegistryIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double def) {
    TRegIniFile& reg = *regIniFile_;
    SectionScope scope(reg, section);
    if (!scope) return def;
    TRegDataInfo info;
    if (!reg.GetDataInfo(ident, info)) return def;
    // Binary data is taken as a stored double and must have its size; text is parsed instead, with
    // def when that fails. An integer value raises in ReadString.
    if (info.RegData == rdBinary) return reg.TRegistry::ReadFloat(ident);
    double v;
    return TryStrToFloat(reg.TRegistry::ReadString(ident), v) ? v : def;
}

void TRegistryIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value) {
    TRegIniFile& reg = *regIniFile_;
    if (!section.empty()) reg.CreateKey(section);
    SectionScope scope(reg, section);
    if (scope) reg.TRegistry::WriteFloat(ident, value);
}

void TRegistryIniFile::ReadSection(const AnsiString& section, TStrings& strings) {
    regIniFile_->ReadSection(section, strings);
}

bool TRegistryIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
    // Goes through SectionValueExists, which opens the section for the test and answers false when
    // there is no such section.
    return regIniFile_->SectionValueExists(section, ident);
}

void TRegistryIniFile::ReadSections(TStrings& strings) { regIniFile_->ReadSections(strings); }

void TRegistryIniFile::ReadSectionValues(const AnsiString& section, TStrings& strings) {
    regIniFile_->ReadSectionValues(section, strings);
}

void TRegistryIniFile::EraseSection(const AnsiString& section) { regIniFile_->EraseSection(section); }

void TRegistryIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    regIniFile_->DeleteKey(section, ident);
}
