#include "PadsLogicFile.h"

#include "PadsLogicTranslator.h"
#include "PadsReader.h"
#include "RT_Importer.h"
#include "RT_Workspace.h"
#include "SysUtils.h"

namespace {

ComPtr<ILogSection> SubSection(ILogSection* parent, const char* name) {
    if (!parent) return nullptr;
    return ComFetch<ILogSection>([&](ILogSection*& s) { return parent->AddSection(AnsiToWide(name), s); });
}

}  // namespace

bool TPADSLogicFile::IsValid() {
    if (!Structure) Analyze(nullptr);
    return Structure && Structure->GetSheetCount() > 0;
}

// The structure is kept after the analysis: the options step reads it.
void TPADSLogicFile::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    Structure = std::make_unique<TPadsFileStructure>();
    Structure->FileName = FileName;
    TPADSReader reader;
    reader.StatusHandler = status;
    if (!reader.LoadFile(*Structure, FileName)) return;
    TPadsLogicTranslator translator(FileName, Structure.get());
    TStringList names;
    translator.ListSheetNames(names);
    for (int i = 0; i < names.Count(); ++i) AddMessage(names.Strings(i));
}

void TPADSLogicFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                            IProject* project) {
    auto structure = std::make_unique<TPadsFileStructure>();
    structure->FileName = FileName;
    {
        TPADSReader reader;
        reader.StatusHandler = status;
        ComPtr<ILogSection> loadLog = SubSection(logSection, "Load Messages");
        reader.LogSection = loadLog;
        if (!reader.LoadFile(*structure, FileName)) {
            if (logSection)
                logSection->AddText(cLogError,
                                    u"The file could not be read as a PADS Logic design: nothing was imported.");
            throw Exception("The PADS file could not be read: " + FileName);
        }
    }
    TPadsLogicTranslator translator(IncludeTrailingPathDelimiter(targetFolder) + ExtractFileName(FileName),
                                    structure.get());
    if (project) translator.SetProject(project);
    translator.Status = status;
    ComPtr<ILogSection> importLog = SubSection(logSection, "Import Messages");
    translator.LogSection = importLog.get();
    translator.TranslateWithOptions(*Options);
}
