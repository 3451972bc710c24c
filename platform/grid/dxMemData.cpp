// The in-memory table.
#include "dxMemData.h"

#include <algorithm>

AnsiString TField::AsString() const { return dataSet_->Get(index_); }

// The checks come before Set, so a refused integer leaves the record untouched. Integers are
// stored in one form, "007" as "7", which matters to Locate because it compares text exactly. An
// empty value is allowed and reads as null.
void TField::SetAsString(const AnsiString& value) {
    AnsiString v = value;
    if (type_ == ftString && size_ > 0 && static_cast<int>(v.size()) > size_) v.resize(static_cast<size_t>(size_));
    if (type_ == ftInteger && !v.empty()) {
        int64_t n = 0;
        if (!TryStrToInt64(v, n)) throw EDatabaseError("'" + value + "' is not a valid integer value for field '" +
                                                       name_ + "'");
        v = IntToStr(n);
    }
    dataSet_->Set(index_, v);
}

int64_t TField::AsInteger() const { return StrToInt64Def(AsString(), 0); }

void TField::SetAsInteger(int64_t value) { SetAsString(IntToStr(value)); }

// RecId has to stay the first field, because Append writes the new key to buffer_[0].
TdxMemData::TdxMemData(TComponent* owner) : TComponent(owner) { AddField("RecId", ftInteger); }

TdxMemData::~TdxMemData() = default;

TField* TdxMemData::AddField(const AnsiString& name, TFieldType type, int size) {
    // A record holds one value per field, so a field added while records exist would leave them
    // one value short. Close drops the records.
    if (Active()) throw EDatabaseError("Cannot add a field to an open table");
    if (FindField(name)) throw EDatabaseError("Duplicate field name '" + name + "'");
    auto f = std::make_unique<TField>();
    f->dataSet_ = this;
    f->name_ = name;
    f->type_ = type;
    f->size_ = size;
    f->index_ = static_cast<int>(fields_.size());
    fields_.push_back(std::move(f));
    return fields_.back().get();
}

TField* TdxMemData::FindField(const AnsiString& name) const {
    for (const auto& f : fields_)
        if (SameText(f->name_, name)) return f.get();
    return nullptr;
}

TField* TdxMemData::FieldByName(const AnsiString& name) const {
    TField* f = FindField(name);
    if (!f) throw EDatabaseError("Field '" + name + "' not found");
    return f;
}

void TdxMemData::CheckActive() const {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TdxMemData::Open() {
    if (Active()) return;
    state_ = dsBrowse;
    First();
    Notify();
}

// nextRecId_ is not reset, so records added after reopening do not reuse earlier keys.
void TdxMemData::Close() {
    state_ = dsInactive;
    records_.clear();
    current_ = -1;
    eof_ = true;
    Notify();
}

// During an edit or append the fields read from the buffer and show unposted values; ValueAt still
// gives the posted ones.
AnsiString TdxMemData::Get(int fieldIndex) const {
    if (state_ == dsEdit || state_ == dsInsert) return buffer_.at(static_cast<size_t>(fieldIndex));
    if (current_ < 0 || current_ >= RecordCount()) return {};
    return records_[static_cast<size_t>(current_)].at(static_cast<size_t>(fieldIndex));
}

void TdxMemData::Set(int fieldIndex, const AnsiString& value) {
    CheckActive();
    if (state_ == dsBrowse) Edit();
    buffer_.at(static_cast<size_t>(fieldIndex)) = value;
}

AnsiString TdxMemData::ValueAt(int record, int fieldIndex) const {
    if (record < 0 || record >= RecordCount() || fieldIndex < 0 || fieldIndex >= FieldCount()) return {};
    return records_[static_cast<size_t>(record)][static_cast<size_t>(fieldIndex)];
}

void TdxMemData::Append() {
    CheckActive();
    if (state_ != dsBrowse) Post();
    buffer_.assign(fields_.size(), AnsiString());
    // The number is used up even when the append is cancelled.
    buffer_[0] = IntToStr(nextRecId_++);
    state_ = dsInsert;
}

void TdxMemData::Edit() {
    CheckActive();
    if (state_ != dsBrowse) return;
    if (current_ < 0 || current_ >= RecordCount()) throw EDatabaseError("Cannot modify an empty dataset");
    buffer_ = records_[static_cast<size_t>(current_)];
    state_ = dsEdit;
}

void TdxMemData::Post() {
    CheckActive();
    if (state_ == dsInsert) {
        records_.push_back(buffer_);
        current_ = RecordCount() - 1;
    } else if (state_ == dsEdit) {
        records_[static_cast<size_t>(current_)] = buffer_;
    } else {
        return;
    }
    eof_ = false;
    // Back to browse before the links are told: a listener may read or move, and in an editing
    // state that would read the buffer or cancel it.
    state_ = dsBrowse;
    Notify();
}

// Append does not move current_, so cancelling it makes the earlier record current again.
void TdxMemData::Cancel() {
    if (state_ == dsEdit || state_ == dsInsert) state_ = dsBrowse;
}

void TdxMemData::Delete() {
    CheckActive();
    Cancel();
    if (current_ < 0 || current_ >= RecordCount()) throw EDatabaseError("Cannot delete from an empty dataset");
    records_.erase(records_.begin() + current_);
    // The following record takes the deleted one's place. Deleting the last of three leaves
    // current_ at 1, the new last record; an emptied table gets -1 and Eof.
    if (current_ >= RecordCount()) current_ = RecordCount() - 1;
    eof_ = current_ < 0;
    Notify();
}

void TdxMemData::EmptyTable() {
    Cancel();
    records_.clear();
    current_ = -1;
    eof_ = true;
    Notify();
}

void TdxMemData::First() {
    Cancel();
    current_ = RecordCount() > 0 ? 0 : -1;
    eof_ = current_ < 0;
}

// First, SetRecNo and Locate drop unposted changes, whereas this posts them. On the last record
// the position stays and only Eof changes.
void TdxMemData::Next() {
    if (state_ != dsBrowse) Post();
    if (current_ + 1 < RecordCount())
        ++current_;
    else
        eof_ = true;
}

void TdxMemData::SetRecNo(int recNo) {
    Cancel();
    if (recNo >= 1 && recNo <= RecordCount()) {
        current_ = recNo - 1;
        eof_ = false;
    }
}

// The text must match exactly, and the first match wins. Without a match the position stays, but
// an unposted edit has already been cancelled.
bool TdxMemData::Locate(const AnsiString& fieldName, const AnsiString& value) {
    CheckActive();
    Cancel();
    int f = FieldByName(fieldName)->Index();
    for (int i = 0; i < RecordCount(); ++i)
        if (records_[static_cast<size_t>(i)][static_cast<size_t>(f)] == value) {
            current_ = i;
            eof_ = false;
            return true;
        }
    return false;
}

void TdxMemData::EnableControls() {
    // Calls nest: only the one that brings the count to 0 notifies, once for all changes made
    // meanwhile. A surplus call does nothing.
    if (disabled_ > 0 && --disabled_ == 0) Notify();
}

void TdxMemData::AddLink(TDataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TdxMemData::RemoveLink(TDataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

void TdxMemData::Notify() {
    if (disabled_ > 0) return;
    // DataSetChanged may add or remove links, as the grid does when its table changes, so the loop
    // runs over a copy.
    std::vector<TDataLink*> copy = links_;
    for (TDataLink* l : copy) l->DataSetChanged();
}
