#pragma once

#include <QByteArray>

#include "picture/qt/SourcePicture.h"

namespace tessarine::picture {

// Whether a picture file's bytes, held in memory (the original a project embeds), are a
// picture that the fit reads, and why not. They go through the same decoders as a file
// does, under the same bounds: JPEG, PNG, GIF and most BMP files band by band, needing only
// a few rows whatever their size, the other formats whole by Qt's reader within
// SourcePicture's limit. A picture whose file ends early still counts as read, as it loads.
PictureProblem ProblemOfPictureBytes(const QByteArray& bytes);

} // namespace tessarine::picture
