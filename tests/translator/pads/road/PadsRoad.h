// The developer's road for a PADS file, until the plug-in takes it: a host
// started on an install folder, a new board (or PCB library for a decal
// library), the file read by the PADS reader, translated with the layer
// table and options the file gives, and the document saved by the host.
// Shared by the translator tests and the pads_translate program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PadsModel.h"
#include "PadsImporterPreferences.h"
#include "RT_Importer.h"
#include "RT_PCB.h"

class TPadsTranslator;

namespace padsroad {

// Starts a host on installFolder (its System folder holds QelPcb.dll and
// Hearth.DLL), settings in settingsFolder, and binds this program to it.
void StartHost(const std::string& installFolder, const std::string& settingsFolder);
void StopHost();

struct TRoadResult {
    bool Loaded = false;      // the reader accepted the file
    bool Translated = false;  // the translator ran to its end
    std::string Document;     // the saved document, empty when none
    std::string Error;        // why the road stopped, when it did
    int ConnectionsLeft = 0;  // the connections the model's signals hold after the translation
};

using TBeforeTranslate = std::function<void(TPadsFileStructure& structure, TPadsTranslator& translator,
                                           std::vector<TV7_Layer>& table, TPADSImporterOption& options)>;

// The road on a running host: the document is written into outFolder under
// the file's name with ".PcbDoc" (or ".PcbLib"). beforeTranslate may adjust
// the translator, the table and the options the file gave before they are
// used. Without save the document is only made; it is closed either way.
TRoadResult TranslateFile(const std::string& file, const std::string& outFolder, ILogSection* log,
                          IHandler_Status* status = nullptr, const TBeforeTranslate& beforeTranslate = {},
                          bool save = true);

}  // namespace padsroad
