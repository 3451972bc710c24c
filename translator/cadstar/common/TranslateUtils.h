// The translation state shared by all CADSTAR translations of the plug-in:
// the resolution and header that decide length and angle units, the log
// section messages go to, and the list of pending translation messages.
// Translations run one at a time on the importing thread; nothing is guarded.
#pragma once

#include "CsObject.h"
#include "RT_Importer.h"

void SetCurrentResolution(const TCsResolution* resolution);
void SetCurrentHeader(const TCsHeader* header);
const TCsHeader* GetCurrentHeader();
void SetLogSection(ILogSection* section);
ILogSection* GetLogSection();

// Archive lengths are 2540 units per mil.
double ArchiveUnitsToMils(double length);
// Older archives (format 2.0, sub-version up to 8) give angles in tenths of a
// degree, all others in thousandths.
double ArchiveAngleToDegrees(double angle);

// Pending messages: sorted, each distinct text (without regard to case) once.
// Every translation message reports a problem: AddMessage a change made or a
// detail left out (a warning), AddError an object that was dropped or could
// not be built (an error). A text given both ways is an error.
void AddMessage(const AnsiString& text);
void AddError(const AnsiString& text);
void ClearMessages();
int MessageCount();
// The log kind (cLogError, cLogWarning) of a pending text; -1 when it is not
// pending.
int PendingMessageKind(const AnsiString& text);
// Writes the pending messages into a new child section of the current log
// section, each with its kind so that the log counts it, and empties the
// list; no section when there is nothing to say. Without a current log
// section the messages are kept for a later flush.
void FlushMessagesToLogSection(const AnsiString& sectionName);
