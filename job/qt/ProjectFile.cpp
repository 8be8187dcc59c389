// The `.tessarine` file: JSON in UTF-8, read with QJsonDocument and checked field by field.
// Keys the reader does not know are passed over, so that later versions can add to the file
// without older ones refusing it; a higher "version" is refused, since its meaning may have
// changed.

#include "job/qt/ProjectFile.h"

#include <algorithm>

#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "job/ProjectLimits.h"
#include "job/qt/MosaicJson.h"
#include "palette/Mappings.h"
#include "picture/Adjustments.h"
#include "picture/qt/FileNames.h"
#include "picture/qt/PictureBytes.h"
#include "platform/FileCommit.h"

namespace tessarine::job {

namespace {

// These sizes are part of the file format. Cells is the length arrayAt demands of each picture and
// of each palette's choices, and the bound on progress cell numbers, so a changed value makes
// existing files fail those checks.
constexpr int Side = palette::PictureSide;
constexpr int Cells = Side * Side;
constexpr int Palettes = palette::PaletteCount;
constexpr int Colors = palette::ColorsPerPalette;

// Pairs a word in the file with an enumerator held as int, so that one nameOf and one namedAt
// serve three unrelated enums; the callers cast back.
struct Named {
    const char* name;
    int value;
};
// The words are the format: renaming one makes files that hold it unreadable, since namedAt
// refuses a word it does not find. A new enumerator needs a row here before a project can keep it.
constexpr Named MethodNames[] = {
    {"closest", static_cast<int>(palette::Method::Closest)},
    {"speckle", static_cast<int>(palette::Method::Speckle)},
    {"floyd-steinberg", static_cast<int>(palette::Method::FloydSteinberg)},
    {"atkinson", static_cast<int>(palette::Method::Atkinson)},
    {"bayer4", static_cast<int>(palette::Method::Bayer4)},
    {"bayer8", static_cast<int>(palette::Method::Bayer8)},
};
// As with the methods, the order of the rows matters in one way: the first is the name nameOf
// falls back on.
constexpr Named MetricNames[] = {
    {"rgb", static_cast<int>(palette::Metric::Rgb)},
    {"ciede2000", static_cast<int>(palette::Metric::Ciede2000)},
    {"oklab", static_cast<int>(palette::Metric::Oklab)},
};
constexpr Named FitNames[] = {
    {"fill", static_cast<int>(picture::FitMode::Fill)},
    {"fit", static_cast<int>(picture::FitMode::Fit)},
    {"stretch", static_cast<int>(picture::FitMode::Stretch)},
};

// Searches the table from the top. A value without a row is not reported; it is written as the
// first row's name, so for methods it would read back as "closest".
template <std::size_t N> QString nameOf(const Named (&names)[N], int value) {
    for (const Named& named : names) {
        if (named.value == value) {
            return QString::fromLatin1(named.name);
        }
    }
    return QString::fromLatin1(names[0].name);
}

// ---- writing

QJsonArray colorJson(RGBValue color) {
    // RGBValue keeps red in the low byte.
    return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

// Writes the pixels in the order the array holds them, one [red, green, blue] triple each;
// pixelsAt puts entry i back at index i.
QJsonArray pixelsJson(const palette::SourcePixels& pixels) {
    QJsonArray array;
    for (const RGBValue pixel : pixels) {
        array.append(colorJson(pixel));
    }
    return array;
}

// Writes one array for each palette, its cells row after row with the column running fastest. The
// table counts from 1 and takes the column before the row, so column 3 of row 2 lands at index
// Side + 2, which is where choicesAt looks for it.
QJsonArray choicesJson(const palette::ColorChoiceTable& table) {
    QJsonArray palettes;
    for (int p = 1; p <= Palettes; ++p) {
        QJsonArray cells;
        for (int row = 1; row <= Side; ++row) {
            for (int column = 1; column <= Side; ++column) {
                cells.append(table(p, column, row));
            }
        }
        palettes.append(cells);
    }
    return palettes;
}

// The counterpart of BytesFromName in readSource: a path must go through both, or a name that is
// not UTF-8 would not find its file again.
QString pathText(const std::string& bytes) {
    return picture::NameFromBytes(QByteArray::fromStdString(bytes));
}

// Keys with nothing to tell are left out: the digest, the embedded bytes, neutral adjustments and
// an absent fit. readSource tests for each of these before reading it, while the pixels, path,
// width and height are required.
QJsonObject sourceJson(const Project& project) {
    const SourcePicture& source = project.job.source;
    // A name's bytes that are not UTF-8 go as lone surrogates, which the JSON keeps as the
    // escapes \udc80..\udcff: the file stays UTF-8 and the name comes back byte for byte.
    QJsonObject original{{"path", pathText(source.originalPath)},
                         {"width", source.originalWidth},
                         {"height", source.originalHeight}};
    // The digest can stand without the bytes: TakeOriginal keeps just the digest of a file too
    // large to embed.
    if (!project.originalSha256.isEmpty()) {
        original.insert("sha256", project.originalSha256);
    }
    // Base64 turns 3 bytes into 4 characters, so the picture takes a third more room in the file
    // than its own size.
    if (!project.originalBytes.isEmpty()) {
        original.insert("bytes", QString::fromLatin1(project.originalBytes.toBase64()));
    }
    QJsonObject json{{"pixels", pixelsJson(source.pixels)}, {"original", original}};
    if (!source.adjustments.IsNeutral()) {
        json.insert("adjustments", QJsonObject{{"brightness", source.adjustments.brightness},
                                               {"contrast", source.adjustments.contrast},
                                               {"saturation", source.adjustments.saturation},
                                               {"gamma", source.adjustments.gamma}});
    }
    // The square is written for each mode, although the reader holds it against the picture's size
    // for a fill alone.
    if (source.fit.has_value()) {
        json.insert("fit",
                    QJsonObject{{"mode", nameOf(FitNames, static_cast<int>(source.fit->mode))},
                                {"squareLeft", source.fit->squareLeft},
                                {"squareTop", source.fit->squareTop},
                                {"squareSide", source.fit->squareSide}});
    }
    return json;
}

// Keeps what was asked for together with what came out. The mapping has its own copy of the pixels
// it was made from, apart from "source.pixels", and the reader does not require the two to agree.
QJsonObject mappingJson(const MappingRecord& mapping) {
    QJsonArray errors;
    for (int p = 1; p <= Palettes; ++p) {
        // PaletteError counts palettes from 1, so entry 0 of the array belongs to palette 1;
        // readMapping shifts the index back in the same way.
        errors.append(mapping.result.PaletteError(p));
    }
    const palette::MappingRequest& request = mapping.request;
    // Only a speckled mapping draws random numbers; any other keeps a seed of 0, never a
    // number that means nothing and makes two saves of one job differ. The keys stay, so
    // that a Tessarine that requires them reads the file too.
    const bool draws = request.method == palette::Method::Speckle;
    // Whole 64-bit numbers do not survive a JSON number; they go as text.
    const QJsonObject requestJson{{"method", nameOf(MethodNames, static_cast<int>(request.method))},
                                  {"metric", nameOf(MetricNames, static_cast<int>(request.metric))},
                                  {"strength", request.strength},
                                  {"seed", QString::number(draws ? request.seed : 0)},
                                  {"skip", QString::number(draws ? request.skip : 0)}};
    return {
        {"request", requestJson},
        {"name", QString::fromStdString(mapping.name)},
        {"pictureName", QString::fromStdString(mapping.pictureName)},
        {"source", pixelsJson(mapping.source)},
        {"choices", choicesJson(mapping.result.ColorChoice)},
        {"errors", errors},
    };
}

// A settings box's text as the project keeps it: all of it, up to the longest a box holds,
// so that the reader takes back whatever is written.
QString settingsText(const std::string& text) {
    // The cut is made after the conversion, because both left() and the size() that textAt tests
    // count UTF-16 units. Counting the UTF-8 bytes of the std::string instead would give a
    // different limit for text beyond ASCII.
    return QString::fromStdString(text).left(static_cast<qsizetype>(LongestSettingsText));
}

// Lists the numbers of the marked cells, counted from 0 and rising. A palette with no marks still
// gives an empty array, since readProgress demands one entry for each palette.
QJsonArray progressJson(const std::array<DoneCells, Palettes>& done) {
    QJsonArray palettes;
    for (const DoneCells& cells : done) {
        QJsonArray marked;
        for (int cell = 0; cell < Cells; ++cell) {
            if (cells.test(static_cast<std::size_t>(cell))) {
                marked.append(cell);
            }
        }
        palettes.append(marked);
    }
    return palettes;
}

// ---- reading

// Why a project is refused; thrown inside the reader, caught at its door.
struct Refusal {
    // Worded as the end of a sentence, in lower case and without a full stop: fileProblem sets it
    // after "cannot be opened:" and adds the stop.
    QString reason;
};

// Being noreturn lets callers such as namedAt end on a refusal without a return value. ReadProject
// is what catches the throw, so the reading helpers must run beneath it.
[[noreturn]] void refuse(const QString& reason) {
    throw Refusal{reason};
}

// Puts a field's full place in quotes for a message, such as "source.fit.mode" with its quotation
// marks.
QString quoted(const QString& where) {
    return QStringLiteral("\"%1\"").arg(where);
}

// Here where is the prefix with its closing dot, "source." for the key "pixels", whereas the other
// helpers take the whole place. A key that holds null counts as present, which is how a project
// without a mapping passes.
QJsonValue field(const QJsonObject& object, const QString& where, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        refuse(QStringLiteral("%1 is missing").arg(quoted(where + QLatin1String(key))));
    }
    return value;
}

// Null is refused like any other value that is no object, so callers that allow null, as for the
// mapping or the fit, test for it first.
QJsonObject objectAt(const QJsonValue& value, const QString& where) {
    if (!value.isObject()) {
        refuse(QStringLiteral("%1 is not an object").arg(quoted(where)));
    }
    return value.toObject();
}

// A negative length accepts an array of whatever size; readProgress uses that and sets its own
// upper bound. For the fixed arrays this check is what makes the callers' plain indexing stay
// within the array.
QJsonArray arrayAt(const QJsonValue& value, const QString& where, qsizetype length) {
    if (!value.isArray()) {
        refuse(QStringLiteral("%1 is not an array").arg(quoted(where)));
    }
    QJsonArray array = value.toArray();
    if (length >= 0 && array.size() != length) {
        refuse(QStringLiteral("%1 holds %2 entries, not %3")
                   .arg(quoted(where))
                   .arg(array.size())
                   .arg(length));
    }
    return array;
}

// The length is in UTF-16 units, so a character outside the basic plane counts as two. The
// settings pass their own limit, to match the cut settingsText makes.
QString textAt(const QJsonValue& value, const QString& where, std::size_t longest = LongestText) {
    if (!value.isString()) {
        refuse(QStringLiteral("%1 is not a text").arg(quoted(where)));
    }
    QString text = value.toString();
    if (static_cast<std::size_t>(text.size()) > longest) {
        refuse(QStringLiteral("%1 is too long (%2 characters; at most %3)")
                   .arg(quoted(where))
                   .arg(text.size())
                   .arg(longest));
    }
    // No text the program writes holds one, and a file name cannot.
    if (text.contains(QChar(u'\0'))) {
        refuse(QStringLiteral("%1 holds a NUL character").arg(quoted(where)));
    }
    return text;
}

// Numbers and texts are not turned into a bool: 1 or "true" is refused.
bool boolAt(const QJsonValue& value, const QString& where) {
    if (!value.isBool()) {
        refuse(QStringLiteral("%1 is not true or false").arg(quoted(where)));
    }
    return value.toBool();
}

// Checks the type and leaves the range to the caller. The callers write their tests as "not within
// the bounds" rather than "below or above", so that a value that compares false with everything is
// refused too.
double numberAt(const QJsonValue& value, const QString& where) {
    if (!value.isDouble()) {
        refuse(QStringLiteral("%1 is not a number").arg(quoted(where)));
    }
    return value.toDouble();
}

// A whole number within [lowest, highest].
long long wholeAt(const QJsonValue& value, const QString& where, long long lowest,
                  long long highest) {
    const double number = numberAt(value, where);
    // The range comes first because converting a double that long long cannot hold is undefined;
    // the || keeps such a number from reaching the cast. Then 3.5 becomes 3, differs from 3.5 and
    // is refused, while 3.0 passes.
    if (!(number >= static_cast<double>(lowest) && number <= static_cast<double>(highest)) ||
        number != static_cast<double>(static_cast<long long>(number))) {
        refuse(QStringLiteral("%1 is %2, not a whole number from %3 to %4")
                   .arg(quoted(where))
                   .arg(number)
                   .arg(lowest)
                   .arg(highest));
    }
    return static_cast<long long>(number);
}

// Compares exactly, letter case included. Unlike nameOf, it does not fall back on the first row:
// taking an unknown method for another would misstate how the mapping was made.
template <std::size_t N>
int namedAt(const QJsonValue& value, const QString& where, const Named (&names)[N]) {
    const QString text = textAt(value, where);
    for (const Named& named : names) {
        if (text == QLatin1String(named.name)) {
            return named.value;
        }
    }
    // The text comes from the file and may itself hold "%1". Passing both arguments in one arg
    // call fills the markers in a single pass, so nothing inside the text is taken for a marker.
    refuse(
        QStringLiteral("%1 is \"%2\", which this version does not know").arg(quoted(where), text));
}

// The index counts from 0, as in JSON, so "palettes[2]" is the third palette; callers that count
// from 1 pass p - 1.
QString at(const QString& where, qsizetype index) {
    return QStringLiteral("%1[%2]").arg(where).arg(index);
}

// Undoes colorJson, with channel c going to bits 8c and up. For example [255, 128, 0] gives 255 +
// 128 * 256 = 33023, or 0x0080FF, with red in the low byte.
RGBValue colorAt(const QJsonValue& value, const QString& where) {
    const QJsonArray channels = arrayAt(value, where, 3);
    RGBValue color = 0;
    for (qsizetype c = 0; c < 3; ++c) {
        // The bound of 255 also keeps a channel from spilling into the bits of the next one.
        const long long channel = wholeAt(channels[c], at(where, c), 0, 255);
        color |= static_cast<RGBValue>(channel << (8 * c));
    }
    return color;
}

// Demands exactly Cells entries, so no pixel is left at the zero it starts with.
palette::SourcePixels pixelsAt(const QJsonValue& value, const QString& where) {
    const QJsonArray array = arrayAt(value, where, Cells);
    palette::SourcePixels pixels{};
    for (qsizetype i = 0; i < Cells; ++i) {
        pixels[static_cast<std::size_t>(i)] = colorAt(array[i], at(where, i));
    }
    return pixels;
}

// Reads the cells back in the order choicesJson wrote them. The cell number counts from 0 and the
// table from 1: cell 0 is column 1 of row 1, and cell Side is column 1 of row 2.
palette::ColorChoiceTable choicesAt(const QJsonValue& value, const QString& where) {
    const QJsonArray palettes = arrayAt(value, where, Palettes);
    palette::ColorChoiceTable table;
    for (int p = 1; p <= Palettes; ++p) {
        const QString palettePlace = at(where, p - 1);
        const QJsonArray cells = arrayAt(palettes[p - 1], palettePlace, Cells);
        for (int cell = 0; cell < Cells; ++cell) {
            const QJsonValue number = cells[cell];
            // The common case first: a valid colour number needs no message.
            const double n = number.toDouble(-1);
            // The bounds are tested before the cast to int, which is undefined for a double too
            // large for it. A number that passes lies in 1..Colors, the colour numbers of a
            // palette.
            if (number.isDouble() && n >= 1 && n <= Colors && n == static_cast<int>(n)) {
                table(p, cell % Side + 1, cell / Side + 1) = static_cast<std::int16_t>(n);
                continue;
            }
            // Reached just when the test above failed. wholeAt applies the same conditions and so
            // refuses here, which means no cell is skipped; the text for its place is built in
            // this case alone.
            wholeAt(number, at(palettePlace, cell), 1, Colors);
        }
    }
    return table;
}

// The square a fill takes lies inside the original picture and is not empty. Its edges are
// worked out in floating point, so they may pass the picture's by a rounding.
void checkSquare(const FitRecord& fit, int width, int height) {
    // The allowance is in pixels of the original picture. It widens the tests alone: the messages
    // below give the exact limits.
    constexpr double Rounding = 1e-6;
    const double side = fit.squareSide;
    // Ends in refuse, so control does not come back from it and the checks below need no return.
    const auto outside = [](const char* key, double value, double least, double most) {
        refuse(QStringLiteral("\"source.fit.%1\" is %2, outside %3..%4 for this picture")
                   .arg(QLatin1String(key))
                   .arg(value)
                   .arg(least)
                   .arg(most));
    };
    const double shorter = std::min(width, height);
    // The side is checked before the corner, because the corner's limits are worked out from it.
    // In a picture of 400 by 300 the side may be up to 300.
    if (!(side > 0 && side <= shorter + Rounding)) {
        refuse(QStringLiteral("\"source.fit.squareSide\" is %1; a square's side is above 0 and "
                              "at most %2, the picture's shorter side")
                   .arg(side)
                   .arg(shorter));
    }
    // With a side of 300 in a picture 400 wide, the left edge may lie in 0..100, so that the
    // square's right edge does not pass 400. The top follows the same rule with the height.
    if (!(fit.squareLeft >= -Rounding && fit.squareLeft <= width - side + Rounding)) {
        outside("squareLeft", fit.squareLeft, 0, width - side);
    }
    if (!(fit.squareTop >= -Rounding && fit.squareTop <= height - side + Rounding)) {
        outside("squareTop", fit.squareTop, 0, height - side);
    }
}

// Fills the source of a project that starts out with default values, so an optional key that is
// absent leaves its default in place.
void readSource(const QJsonObject& json, Project& project) {
    SourcePicture& source = project.job.source;
    source.pixels = pixelsAt(field(json, "source.", "pixels"), "source.pixels");
    const QJsonObject original =
        objectAt(field(json, "source.", "original"), QStringLiteral("source.original"));
    // Turns the lone surrogates back into the bytes they stood for, since the job keeps the path
    // as the file system knows it and TakeOriginal opens it in that form.
    source.originalPath = picture::BytesFromName(textAt(field(original, "source.original.", "path"),
                                                        "source.original.path"))
                              .toStdString();
    // The width and height are read before the fit, because checkSquare needs them; the lower
    // bound of 1 gives it a picture with a side to measure against.
    source.originalWidth =
        static_cast<int>(wholeAt(field(original, "source.original.", "width"),
                                 "source.original.width", 1, LargestPictureSide));
    source.originalHeight =
        static_cast<int>(wholeAt(field(original, "source.original.", "height"),
                                 "source.original.height", 1, LargestPictureSide));
    if (original.contains("sha256")) {
        const QString digest = textAt(original.value("sha256"), "source.original.sha256");
        // This tests the form of the text. Whether it belongs to the embedded bytes is settled in
        // checkEmbeddedPicture, once both have been read.
        if (!IsSha256Text(digest.toStdString())) {
            refuse(QStringLiteral("\"source.original.sha256\" is no SHA-256 digest"));
        }
        project.originalSha256 = digest;
    }
    if (original.contains("bytes")) {
        // Read without textAt, whose LongestText would otherwise limit the whole base64 text. The
        // bound that applies is on the decoded size, below.
        if (!original.value("bytes").isString()) {
            refuse(QStringLiteral("\"source.original.bytes\" is not a text"));
        }
        const QByteArray base64 = original.value("bytes").toString().toLatin1();
        // Without this option the decoder skips characters that are not base64 and returns other
        // bytes than were saved, with no sign of it.
        const auto decoded =
            QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() > LargestEmbeddedOriginal) {
            refuse(QStringLiteral("the embedded original picture is damaged"));
        }
        project.originalBytes = decoded.decoded;
    }
    // Left out when neutral, and by files from before the adjustments.
    if (json.contains("adjustments")) {
        const QJsonObject adjustments = objectAt(json.value("adjustments"), "source.adjustments");
        // Ties each key to the member it fills and to its bounds, so that one loop reads and
        // checks all four.
        struct Range {
            const char* key;
            double* value;
            double least;
            double most;
        };
        picture::Adjustments& into = source.adjustments;
        const Range ranges[] = {
            {"brightness", &into.brightness, picture::LeastBrightness, picture::MostBrightness},
            {"contrast", &into.contrast, picture::LeastContrast, picture::MostContrast},
            {"saturation", &into.saturation, picture::LeastSaturation, picture::MostSaturation},
            {"gamma", &into.gamma, picture::LeastGamma, picture::MostGamma},
        };
        for (const Range& range : ranges) {
            const QString where = QStringLiteral("source.adjustments.") + QLatin1String(range.key);
            const double value =
                numberAt(field(adjustments, "source.adjustments.", range.key), where);
            if (!(value >= range.least && value <= range.most)) {
                refuse(QStringLiteral("%1 is %2, outside %3..%4")
                           .arg(quoted(where))
                           .arg(value)
                           .arg(range.least)
                           .arg(range.most));
            }
            *range.value = value;
        }
    }
    // A fit of null is taken like an absent one: source.fit stays empty.
    if (json.contains("fit") && !json.value("fit").isNull()) {
        const QJsonObject fit = objectAt(json.value("fit"), "source.fit");
        FitRecord record;
        record.mode = static_cast<picture::FitMode>(
            namedAt(field(fit, "source.fit.", "mode"), "source.fit.mode", FitNames));
        // The two arrays run side by side, so the members and the keys must stay in the same
        // order.
        double* const square[] = {&record.squareLeft, &record.squareTop, &record.squareSide};
        const char* const keys[] = {"squareLeft", "squareTop", "squareSide"};
        for (std::size_t i = 0; i < 3; ++i) {
            const QString where = QStringLiteral("source.fit.") + QLatin1String(keys[i]);
            const double value = numberAt(field(fit, "source.fit.", keys[i]), where);
            // A wide bound that holds for each mode. For "fit" and "stretch" it is the one check
            // the square gets; a fill is held to the picture's real size just below.
            if (!(value >= -LargestPictureSide && value <= LargestPictureSide)) {
                refuse(QStringLiteral("%1 is out of range").arg(quoted(where)));
            }
            *square[i] = value;
        }
        if (record.mode == picture::FitMode::Fill) {
            checkSquare(record, source.originalWidth, source.originalHeight);
        }
        source.fit = record;
    }
}

// Builds the record on its own and hands it to the project at the end, after the last check has
// passed.
void readMapping(const QJsonObject& json, Project& project) {
    MappingRecord mapping;
    const QJsonObject request = objectAt(field(json, "mapping.", "request"), "mapping.request");
    mapping.request.method = static_cast<palette::Method>(namedAt(
        field(request, "mapping.request.", "method"), "mapping.request.method", MethodNames));
    mapping.request.metric = static_cast<palette::Metric>(namedAt(
        field(request, "mapping.request.", "metric"), "mapping.request.metric", MetricNames));
    mapping.request.strength =
        numberAt(field(request, "mapping.request.", "strength"), "mapping.request.strength");
    // A strength of exactly 0 or 1 is allowed.
    if (!(mapping.request.strength >= 0 && mapping.request.strength <= 1)) {
        refuse(QStringLiteral("\"mapping.request.strength\" is outside 0..1"));
    }
    // The pointers lead into the local record, so it must not be moved until the loop below is
    // done.
    const std::pair<const char*, std::uint64_t*> wholes[] = {{"seed", &mapping.request.seed},
                                                             {"skip", &mapping.request.skip}};
    // Depends on the method, which has therefore been read first. A speckled mapping must give
    // both numbers; another may leave either out and gets 0, but one that is present is still read
    // and must be valid.
    for (const auto& [key, target] : wholes) {
        const QString where = QStringLiteral("mapping.request.") + QLatin1String(key);
        // Files of mappings without random draws leave the seed out; older ones gave it.
        if (mapping.request.method != palette::Method::Speckle &&
            !request.contains(QLatin1String(key))) {
            *target = 0;
            continue;
        }
        // Read from text because a double would lose the last digits: 9007199254740993, which is
        // 2^53 + 1, would come back as 9007199254740992.
        if (!ReadUnsigned64(textAt(field(request, "mapping.request.", key), where).toStdString(),
                            *target)) {
            refuse(QStringLiteral("%1 is not a whole number").arg(quoted(where)));
        }
    }
    mapping.name = textAt(field(json, "mapping.", "name"), "mapping.name").toStdString();
    mapping.pictureName =
        textAt(field(json, "mapping.", "pictureName"), "mapping.pictureName").toStdString();
    mapping.source = pixelsAt(field(json, "mapping.", "source"), "mapping.source");
    mapping.result.ColorChoice = choicesAt(field(json, "mapping.", "choices"), "mapping.choices");
    const QJsonArray errors =
        arrayAt(field(json, "mapping.", "errors"), "mapping.errors", Palettes);
    // An error of 0 is accepted, a negative one is not. The array counts from 0 and PaletteError
    // from 1.
    for (int p = 1; p <= Palettes; ++p) {
        const double error = numberAt(errors[p - 1], at("mapping.errors", p - 1));
        if (!(error >= 0)) {
            refuse(QStringLiteral("%1 is negative").arg(quoted(at("mapping.errors", p - 1))));
        }
        mapping.result.PaletteError(p) = error;
    }
    project.job.mapping = std::move(mapping);
}

// The boxes are kept as typed, not as numbers: the reader checks their length and that they hold
// no NUL, and leaves their meaning to whoever uses the settings.
void readSettings(const QJsonObject& json, ChartSettings& settings) {
    const std::pair<const char*, std::string*> texts[] = {{"cellSide", &settings.cellSide},
                                                          {"cellFontSize", &settings.cellFontSize},
                                                          {"cellBetween", &settings.cellBetween},
                                                          {"red", &settings.red},
                                                          {"green", &settings.green},
                                                          {"blue", &settings.blue}};
    for (const auto& [key, target] : texts) {
        *target = textAt(field(json, "settings.", key), QStringLiteral("settings.") + key,
                         LongestSettingsText)
                      .toStdString();
    }
    settings.numbers = boolAt(field(json, "settings.", "numbers"), "settings.numbers");
    settings.quarters = boolAt(field(json, "settings.", "quarters"), "settings.quarters");
}

// Sets the listed cells and leaves the others as they are, which is why it is given the marks of a
// fresh project. Order does not matter, and a cell named twice is marked once: [5, 5, 2] marks
// cells 2 and 5.
void readProgress(const QJsonValue& value, std::array<DoneCells, Palettes>& done) {
    const QJsonArray palettes = arrayAt(value, "progress", Palettes);
    for (int p = 0; p < Palettes; ++p) {
        const QString where = at("progress", p);
        const QJsonArray cells = arrayAt(palettes[p], where, -1);
        // As no fixed length was asked for above, this keeps a list of repeated numbers from
        // growing past one entry for each cell.
        if (cells.size() > Cells) {
            refuse(QStringLiteral("%1 holds more than %2 cells").arg(quoted(where)).arg(Cells));
        }
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // The bounds 0..Cells - 1 are checked before the number is used as an index into the
            // marks.
            done[static_cast<std::size_t>(p)].set(
                static_cast<std::size_t>(wholeAt(cells[i], at(where, i), 0, Cells - 1)));
        }
    }
}

// The digits come out in lower case, the same form TakeOriginal stores, so two digests can be
// compared as plain text.
QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The embedded original is the file as it was saved: its digest says so, and it reads as the
// fit reads a picture file, through the program's own decoders and their bounds, so that
// whether it opens does not depend on what was loaded before it.
void checkEmbeddedPicture(const Project& project) {
    // A project may carry the bytes without a digest; then there is nothing to compare and the
    // picture just has to decode.
    if (!project.originalSha256.isEmpty() &&
        sha256Of(project.originalBytes) != project.originalSha256) {
        refuse(QStringLiteral(
            "\"source.original.sha256\" does not match the embedded original picture's bytes"));
    }
    if (picture::ProblemOfPictureBytes(project.originalBytes) != picture::PictureProblem::None) {
        refuse(QStringLiteral("the embedded original picture does not decode"));
    }
}

// Goes from the outside in: valid JSON, then the format, then the version, and the fields last. A
// file from a newer version is thus told to be newer, rather than refused over some field that has
// changed.
Project readProject(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        refuse(QStringLiteral("it is not valid JSON (%1 at byte %2)")
                   .arg(error.errorString())
                   .arg(error.offset));
    }
    if (!document.isObject() ||
        document.object().value("format").toString() != QLatin1String(ProjectFormat)) {
        refuse(QStringLiteral("it is not a Tessarine project"));
    }
    const QJsonObject json = document.object();
    const QJsonValue version = json.value("version");
    if (!version.isDouble()) {
        refuse(QStringLiteral("it gives no version"));
    }
    // Tested apart from wholeAt, which would just call the number out of range. The comparison is
    // between doubles, so a huge version needs no cast.
    if (version.toDouble() > ProjectVersion) {
        refuse(QStringLiteral("it was saved by a newer Tessarine (project version %1; this "
                              "version reads version %2 and older)")
                   .arg(version.toDouble())
                   .arg(ProjectVersion));
    }
    // Called for its refusal, not its result: what is left to catch is 0, a negative number or a
    // fraction such as 0.5.
    wholeAt(version, "version", 1, ProjectVersion);

    Project project;
    readSource(objectAt(field(json, "", "source"), "source"), project);
    const QJsonArray palettes = arrayAt(field(json, "", "palettes"), "palettes", Palettes);
    for (int p = 1; p <= Palettes; ++p) {
        const QJsonArray colors = arrayAt(palettes[p - 1], at("palettes", p - 1), Colors);
        for (int k = 1; k <= Colors; ++k) {
            project.job.palettes(p, k) = colorAt(colors[k - 1], at(at("palettes", p - 1), k - 1));
        }
    }
    // The key must be there, but null means the job has no mapping. Then "charts" is not looked at
    // and job.charts stays empty; with a mapping, "charts" is required.
    const QJsonValue mapping = field(json, "", "mapping");
    if (!mapping.isNull()) {
        readMapping(objectAt(mapping, "mapping"), project);
        project.job.charts = choicesAt(field(json, "", "charts"), "charts");
    }
    readSettings(objectAt(field(json, "", "settings"), "settings"), project.job.settings);
    readProgress(field(json, "", "progress"), project.job.done);
    // Palettes count from 1, so the 0 allowed here names none of them.
    project.job.lastCharted =
        static_cast<int>(wholeAt(field(json, "", "lastCharted"), "lastCharted", 0, Palettes));
    // A mosaic is kept only by projects that have one.
    if (const QJsonValue mosaic = json.value("mosaic"); !mosaic.isUndefined() && !mosaic.isNull()) {
        // MosaicFromJson reports through a return value and a text instead of a throw; this turns
        // its report into a refusal like the others.
        QString problem;
        project.job.mosaic = MosaicFromJson(objectAt(mosaic, "mosaic"), &problem);
        if (!project.job.mosaic.has_value()) {
            refuse(problem);
        }
    }
    // Only an autosave names the project it is a copy of.
    if (const QJsonValue autosave = json.value("autosave");
        !autosave.isUndefined() && !autosave.isNull()) {
        const QJsonValue file = field(objectAt(autosave, "autosave"), "autosave.", "projectFile");
        if (!file.isString()) {
            refuse(QStringLiteral("\"autosave.projectFile\" is not a text"));
        }
        project.autosaveOf = file.toString();
    }
    // Left to the end, when the digest and the bytes are both in place and a wrong field has
    // already been refused without decoding a picture.
    if (!project.originalBytes.isEmpty()) {
        checkEmbeddedPicture(project);
    }
    return project;
}

// Shows the file's name without its folders. The two-argument arg fills both markers in one pass,
// so a file named "100%2" does not swallow the reason.
QString fileProblem(const QString& path, const QString& reason) {
    return QStringLiteral("The project \"%1\" cannot be opened: %2.")
        .arg(QFileInfo(path).fileName(), reason);
}

} // namespace

// The counterpart of readProject: a key that one requires the other must write. That is why a
// missing mapping is written as null, while the mosaic, the autosave and the charts are left out
// when there is nothing to keep.
QByteArray ProjectBytes(const Project& project) {
    const JobState& job = project.job;
    QJsonArray palettes;
    for (int p = 1; p <= Palettes; ++p) {
        QJsonArray colors;
        for (int k = 1; k <= Colors; ++k) {
            colors.append(colorJson(job.palettes(p, k)));
        }
        palettes.append(colors);
    }
    const ChartSettings& settings = job.settings;
    QJsonObject json{
        {"source", sourceJson(project)},
        {"palettes", palettes},
        {"mapping", job.mapping.has_value() ? QJsonValue(mappingJson(*job.mapping))
                                            : QJsonValue(QJsonValue::Null)},
        {"settings", QJsonObject{{"cellSide", settingsText(settings.cellSide)},
                                 {"cellFontSize", settingsText(settings.cellFontSize)},
                                 {"cellBetween", settingsText(settings.cellBetween)},
                                 {"red", settingsText(settings.red)},
                                 {"green", settingsText(settings.green)},
                                 {"blue", settingsText(settings.blue)},
                                 {"numbers", settings.numbers},
                                 {"quarters", settings.quarters}}},
        {"progress", progressJson(job.done)},
        {"lastCharted", job.lastCharted},
    };
    if (job.mosaic.has_value()) {
        json.insert("mosaic", MosaicToJson(*job.mosaic));
    }
    // Stays out of an ordinary save, where autosaveOf is empty; its presence is how a reader
    // recognises an autosave.
    if (!project.autosaveOf.isEmpty()) {
        json.insert("autosave", QJsonObject{{"projectFile", project.autosaveOf}});
    }
    // Written whenever there is a mapping, because the reader then requires it. A job without
    // charts of its own gets the mapping's choices, so it comes back with job.charts filled
    // instead of empty.
    if (job.mapping.has_value()) {
        json.insert(
            "charts",
            choicesJson(job.charts.has_value() ? *job.charts : job.mapping->result.ColorChoice));
    }
    // A JSON object keeps its keys sorted; the format and version are put first by hand, so
    // that the desktop can tell a project by its first bytes.
    const QByteArray body = QJsonDocument(json).toJson(QJsonDocument::Compact);
    // mid(1) drops the body's opening brace, which the text in front has already supplied. The
    // comma is right because the body has keys in each case, "source" among them. ProjectFormat
    // goes in as it is, so it must hold nothing that JSON would need to escape.
    return QByteArrayLiteral("{\"format\":\"") + ProjectFormat +
           "\",\"version\":" + QByteArray::number(ProjectVersion) + ',' + body.mid(1);
}

// Turns a refusal into a result with no project and a reason. Other exceptions, such as running
// out of memory, are not caught here and pass on to the caller.
ProjectReading ReadProject(const QByteArray& bytes) {
    try {
        return {readProject(bytes), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.reason};
    }
}

// Adds the file's side to ReadProject: opening, the size limit and the name in the message. It
// opens the path once and works on that descriptor, so the file that was checked is the file that
// is read, even if the name is given to another meanwhile.
ProjectReading ReadProjectFile(const QString& path) {
    // A FIFO or a device named as a project is refused before anything opens it: reading one
    // could wait for ever.
    const auto opened = picture::OpenRegularFile(picture::BytesFromName(path));
    if (!opened) {
        return {std::nullopt,
                fileProblem(path, opened.error().kind == picture::FileRefusal::Kind::NotAFile
                                      ? QStringLiteral("it is not a regular file")
                                      : QString::fromLocal8Bit(
                                            platform::ReasonOfError(opened.error().error)))};
    }
    QFile file;
    // With AutoCloseHandle a successful open hands the descriptor to the QFile, which closes it
    // when it goes out of scope. When the open fails the descriptor is still this function's to
    // close.
    if (!file.open(*opened, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*opened);
        return {std::nullopt, fileProblem(path, file.errorString())};
    }
    // Refuses a file that is plainly too large before memory is taken for it, and can still tell
    // its size.
    if (file.size() > LargestProjectFile) {
        return {std::nullopt,
                fileProblem(path, QStringLiteral("it is %1 MB, larger than any project (%2 MB)")
                                      .arg(file.size() / (1024 * 1024))
                                      .arg(LargestProjectFile / (1024 * 1024)))};
    }
    // Read no more than the limit, should the file grow while it is read.
    const QByteArray bytes = file.read(LargestProjectFile + 1);
    if (file.error() != QFileDevice::NoError) {
        // What could be read says nothing of the file; the disk or the system failed.
        return {
            std::nullopt,
            fileProblem(path, QStringLiteral("it could not be read (%1)").arg(file.errorString()))};
    }
    // The one byte asked for beyond the limit tells the cases apart: a file of exactly
    // LargestProjectFile bytes passes, and one that has grown past it gives a byte more and is
    // refused.
    if (bytes.size() > LargestProjectFile) {
        return {std::nullopt, fileProblem(path, QStringLiteral("it is larger than any project"))};
    }
    ProjectReading reading = ReadProject(bytes);
    // ReadProject gives the bare reason, as it knows no path; the sentence with the file's name is
    // put around it here.
    if (!reading.project.has_value()) {
        reading.problem = fileProblem(path, reading.problem);
    }
    return reading;
}

// Returns an empty text on success and otherwise a whole sentence to show. The bytes are taken as
// they are, without checking that they form a project.
QString WriteProjectFile(const QString& path, const QByteArray& bytes) {
    // Written whole or not at all, and on the disk when this returns: a save that fails, on a
    // full disk or for any other reason, leaves the file that was there as it was.
    const auto written =
        platform::CommitFile(picture::BytesFromName(path).toStdString(),
                             {bytes.constData(), static_cast<std::size_t>(bytes.size())});
    if (!written) {
        return QStringLiteral("The project \"%1\" cannot be saved: %2.")
            .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(written.error()));
    }
    return {};
}

// Ends in one of three states: bytes and digest for a file within the limit, the digest alone for
// a larger one, and neither when the file cannot be opened or read. Clearing both first means an
// early return leaves nothing from an earlier original.
void TakeOriginal(Project& project) {
    project.originalBytes.clear();
    project.originalSha256.clear();
    // The job keeps the path as the bytes of the file's name, whether they are UTF-8 or not.
    // Only a regular file is read: the original's name may have come to name a FIFO since.
    const auto opened =
        picture::OpenRegularFile(QByteArray::fromStdString(project.job.source.originalPath));
    if (!opened) {
        return;
    }
    QFile file;
    if (!file.open(*opened, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*opened);
        return;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The same limit that readSource sets on the decoded bytes, so a picture embedded here is not
    // refused for its size when the project is opened.
    if (file.size() <= LargestEmbeddedOriginal) {
        project.originalBytes = file.readAll();
        hash.addData(project.originalBytes);
    } else {
        // Hashes straight from the file piece by piece, so a large original is not held in memory
        // as a whole.
        hash.addData(&file);
    }
    // A file that fails while it is read has no digest of its own to give.
    if (file.error() != QFileDevice::NoError) {
        // The digest needs no clearing, since it was emptied at the start and is set just below,
        // after this check.
        project.originalBytes.clear();
        return;
    }
    project.originalSha256 = QString::fromLatin1(hash.result().toHex());
}

// Looks at the name alone, so the file need not exist. The suffix is what follows the last dot,
// compared without regard to case: "cat.v2.TESSARINE" is judged by "TESSARINE".
bool IsProjectPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String(ProjectSuffix), Qt::CaseInsensitive) == 0;
}

} // namespace tessarine::job
