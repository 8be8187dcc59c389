#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>

namespace tessarine::chart {

// The time that SOURCE_DATE_EPOCH gives, in seconds since 1970 (UTC), when it is set to a
// whole number: the convention by which a build or a batch asks for files that do not
// depend on when they were made.
std::optional<std::int64_t> SourceDateEpoch();

// Gives the PDF in bytes the creation date of SOURCE_DATE_EPOCH, when it is set, in place of
// the moment the PDF writer wrote; otherwise leaves it as it is. The date is written in UTC,
// the same bytes in every time zone, and the offsets of the file's cross-reference table are
// moved with it.
void StampSourceDate(QByteArray& pdf);

// The same with the time given, for the tests.
void StampCreationDate(QByteArray& pdf, std::int64_t secondsSince1970);

} // namespace tessarine::chart
