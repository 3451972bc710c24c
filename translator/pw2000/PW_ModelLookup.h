// The SPICE model lookup of a library device: where its model files are,
// the plain-name rule for every file name a model file gives, and the cache
// that reads each model file once per import.
#pragma once

#include <map>
#include <memory>

#include "WinStrings.h"

class TPlexwrighterDataModel;

// Model files of the models folder, matched without regard to letter case,
// and their texts, each read once.
class TModelFileCache {
public:
    // The path of the regular file of that name in the folder; empty when
    // there is none.
    AnsiString Find(const AnsiString& folder, const AnsiString& name);
    // The file's text; nullptr when it cannot be read.
    const AnsiString* Text(const AnsiString& path);

private:
    std::map<AnsiString, std::map<AnsiString, AnsiString>> folders_;  // folder -> upper-case name -> name
    std::map<AnsiString, std::unique_ptr<AnsiString>> texts_;
};

// A name that stays inside the folder it is joined to: no folder part, not
// "." or "..", no control character.
bool IsPlainFileName(const AnsiString& name);
// The folder the model files are written to: the model output folder, else
// the target project's folder; with a trailing delimiter (empty when neither).
AnsiString HostModelsFolder(const TPlexwrighterDataModel* model);
// The file stem of a model name: up to 8 letters and digits, upper-cased;
// "*" when the name starts with ':'.
AnsiString ModelFileStem(const AnsiString& modelName);
