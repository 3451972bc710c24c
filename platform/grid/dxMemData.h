// An in-memory table with a current record, and the data source that binds
// it to a data-bound grid.
//
// Fields are defined before the table is opened; every record carries an
// automatic key "RecId" (1, 2, ...). Values are kept as text; integer fields
// read and write through the text. Append or Edit, set fields, Post.
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "Components.h"
#include "SysUtils.h"

QUORIN_EXCEPTION_CLASS(EDatabaseError, Exception);

class TdxMemData;

enum TFieldType { ftString, ftInteger };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TField {
public:
    const AnsiString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    int Index() const { return index_; }
    AnsiString AsString() const;
    void SetAsString(const AnsiString& value);
    int64_t AsInteger() const;
    void SetAsInteger(int64_t value);
    bool IsNull() const { return AsString().empty(); }

private:
    friend class TdxMemData;
    TdxMemData* dataSet_ = nullptr;
    AnsiString name_;
    TFieldType type_ = ftString;
    int size_ = 0;
    int index_ = 0;
};

// Told when the table's records change (a grid binds one).
class TDataLink {
public:
    virtual ~TDataLink() = default;
    virtual void DataSetChanged() = 0;
};

class TdxMemData : public TComponent {
public:
    explicit TdxMemData(TComponent* owner);
    ~TdxMemData() override;

    // Fields (while closed). "RecId" exists from the start.
    TField* AddField(const AnsiString& name, TFieldType type, int size = 0);
    TField* FindField(const AnsiString& name) const;
    // Raises EDatabaseError for an unknown name.
    TField* FieldByName(const AnsiString& name) const;
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const { return fields_.at(static_cast<size_t>(index)).get(); }

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool v) { v ? Open() : Close(); }
    TDataSetState State() const { return state_; }

    void Append();
    void Edit();
    // Writes the edited or appended record; the links are told.
    void Post();
    void Cancel();
    void Delete();
    void EmptyTable();

    void First();
    void Next();
    bool Eof() const { return eof_; }
    int RecordCount() const { return static_cast<int>(records_.size()); }
    // 1-based position of the current record (0: none).
    int RecNo() const { return current_ + 1; }
    void SetRecNo(int recNo);
    // Makes the record whose field has the value current; false when none.
    bool Locate(const AnsiString& fieldName, const AnsiString& value);
    // The value of a field in any record (0-based), without moving.
    AnsiString ValueAt(int record, int fieldIndex) const;

    void DisableControls() { ++disabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

private:
    friend class TField;
    AnsiString Get(int fieldIndex) const;
    void Set(int fieldIndex, const AnsiString& value);
    void CheckActive() const;
    void Notify();

    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<std::vector<AnsiString>> records_;
    std::vector<AnsiString> buffer_;
    std::vector<TDataLink*> links_;
    TDataSetState state_ = dsInactive;
    int current_ = -1;
    bool eof_ = true;
    int disabled_ = 0;
    int64_t nextRecId_ = 1;
};

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner) : TComponent(owner) {}
    TdxMemData* DataSet() const { return dataSet_; }
    void SetDataSet(TdxMemData* dataSet) { dataSet_ = dataSet; }

private:
    TdxMemData* dataSet_ = nullptr;
};
