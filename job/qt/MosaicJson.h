#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "job/MosaicRecord.h"

namespace tessarine::job {

// The job's mosaic as a project file keeps it: the settings by name, the seed as a decimal
// string (a JSON number holds whole numbers exactly only up to 2^53), the rectangle, the
// original picture's path, and the fitted picture as base64 of its red, green and blue bytes,
// row after row.
QJsonObject MosaicToJson(const MosaicRecord& record);

// The record back; empty, with *error saying which field is wrong, for anything that is not
// such an object: a size outside 1..8, an unknown name, a picture of the wrong length.
std::optional<MosaicRecord> MosaicFromJson(const QJsonObject& object, QString* error);

} // namespace tessarine::job
