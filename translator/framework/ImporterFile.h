// One source file chosen for import: its validity test, its analysis
// messages and its import into a host project. Each format derives its file
// classes from TImporterFile and its file adapter from TImporterFileAdapterT.
//
// A file goes through: created -> optionally IsValid -> Analyze (marks it
// analysed and refills its messages) -> Import (once or more) -> freed by its
// owner. Import does not require Analyze first.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "ImporterObject.h"
#include "RT_Importer.h"

class TImporterFile : public TImporterObject {
    QUORIN_ADAPTED_CLASS(TImporterFile, TImporterObject)
public:
    explicit TImporterFile(const AnsiString& fileName) : FileName(fileName) {}
    // Frees the messages, then detaches the adapter.
    ~TImporterFile() override = default;

    virtual bool IsValid();                          // 0: false
    // Marks the file analysed and clears its messages; subclasses call it
    // first and then add their messages.
    virtual void Analyze(IHandler_Status* status);  // 1
    virtual void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                        IProject* project);          // 2: nothing

    void AddMessage(const AnsiString& text) { Messages.Add(text); }
    void ClearMessages() { Messages.Clear(); }
    int32_t GetMessageCount() const { return Messages.Count(); }
    // An index outside the list raises EStringListError.
    AnsiString GetMessage(int32_t index) const { return Messages.Strings(index); }

    AnsiString FileName;
    bool Analyzed = false;
    TStringList Messages;
};

// The adapter of an importer file. I is IImporterFile or a format's interface
// derived from it.
template <class I = IImporterFile>
class TImporterFileAdapterT : public TImporterObjectAdapterT<I> {
    using Base = TImporterObjectAdapterT<I>;

public:
    using Base::Base;
    QUORIN_ADAPTER_INTERFACES(Base, IImporterFile)

    HRESULT GetFileName(WideString& fileName) override {
        fileName.clear();
        return this->Guarded([&] { fileName = AnsiToWide(File()->FileName); });
    }
    HRESULT GetMessageCount(int32_t& count) override {
        count = 0;
        return this->Guarded([&] { count = File()->GetMessageCount(); });
    }
    HRESULT GetMessage(int32_t index, WideString& message) override {
        message.clear();
        return this->Guarded([&] { message = AnsiToWide(File()->GetMessage(index)); });
    }
    HRESULT IsValid(bool& valid) override {
        valid = false;
        return this->Guarded([&] { valid = File()->IsValid(); });
    }
    HRESULT Analyze(IHandler_Status* status) override {
        return this->Guarded([&] { File()->Analyze(status); });
    }
    HRESULT Import(IHandler_Status* status, ILogSection* logSection, const WideString& targetFolder,
                   IProject* project) override {
        return this->Guarded([&] { File()->Import(status, logSection, WideToAnsiString(targetFolder), project); });
    }

protected:
    TImporterFile* File() const { return this->template ObjectAs<TImporterFile>(); }
};
using TImporterFileAdapter = TImporterFileAdapterT<IImporterFile>;
