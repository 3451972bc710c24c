// The importer file of a PADS Logic design: its analysis lists the sheet
// documents the import writes; the import writes them into the target folder
// and adds them to the project.
#pragma once

#include "PadsLoad.h"

class TPADSLogicFile : public TPADSFile {
    QUORIN_ADAPTED_CLASS(TPADSLogicFile, TPADSFile)
public:
    explicit TPADSLogicFile(const AnsiString& fileName) : TPADSFile(fileName, cPadsFileLogic) {}
    // The options step: the Logic options dialog where the plug-in has one
    // (without it the file's options stand, as if confirmed); false when
    // the file cannot be read or holds no sheet.
    bool IsValid() override;
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;
};

// The schematic editor's road: the Logic file read into the schematic
// document the host opened for it (documentHandle, or the current document
// when 0): its first sheet fills that document, the others are written
// beside it. Raises "Invalid Schematic Document !" when no open schematic
// document has the file's name.
bool ImportFileIntoSch(const AnsiString& fileName, void* documentHandle);
