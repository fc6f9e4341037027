// The last payment number given, kept beside the booth's journal files ("payment-number-<booth>.txt"
// in the journal folder, see PaymentNumberFilePath), so that a number is never given twice whatever becomes
// of the month files (one dated ahead by a wrong clock, one saved again by a spreadsheet program in another
// format, one moved away). Each number is appended after a line break of its own and flushed to the device
// before the row that carries it is written. A number cut short by a power cut is a shorter
// number than the one that was to be written, and no row carries the one that was to be: reading
// takes the highest number in the file, so neither does any harm.
#pragma once

#include "journal/durable_append.h"
#include "journal/journal_names.h"

#include <filesystem>

namespace cassivo {

// Raises highest to the highest number in the file; false when the file is there but cannot be
// read (a missing file is no number yet).
bool ReadPaymentNumberFile(const JournalFiles& files, long long& highest);

// Appends number to the file and flushes it to the device; the folder is created when it is
// missing, the folder that holds it never. False when it is not on the device.
bool RecordPaymentNumber(const JournalFiles& files, long long number, DurableAppend append = AppendDurably);

// A file grown beyond 4 kB (some 500 payments) is replaced by one that holds only highest, the
// highest number on record. The new file is flushed before it takes the old one's place, so a
// power cut leaves the one or the other.
void ShortenPaymentNumberFile(const JournalFiles& files, long long highest);

} // namespace cassivo
