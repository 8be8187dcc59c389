/*
 * Turns a mosaic record into a JSON object and back. Choices are written as names from fixed
 * tables that both directions share, and the fitted picture as base64 of three bytes a pixel.
 * Reading trusts no entry: each is checked for type and range before the record is returned, and
 * the first that fails ends the reading with a reason. The picture is checked last, because its
 * expected length follows from the columns and rows read at the start.
 */
#include "job/qt/MosaicJson.h"

#include <array>
#include <cmath>
#include <utility>

#include <QByteArray>

#include "job/ProjectLimits.h"
#include "picture/qt/FileNames.h"

namespace tessarine::job {

namespace {

template <typename Choice, std::size_t Count>
using NameTable = std::array<std::pair<Choice, const char*>, Count>;

// These names are part of the file format: after one is changed, files that hold the old name are
// refused. A choice without a row here would be written as an empty text, which cannot be read
// back.
constexpr NameTable<palette::Method, 6> MethodNames{
    {{palette::Method::Closest, "closest"},
     {palette::Method::Speckle, "speckle"},
     {palette::Method::FloydSteinberg, "floyd-steinberg"},
     {palette::Method::Atkinson, "atkinson"},
     {palette::Method::Bayer4, "bayer4"},
     {palette::Method::Bayer8, "bayer8"}}};
constexpr NameTable<palette::Metric, 3> MetricNames{{{palette::Metric::Rgb, "rgb"},
                                                     {palette::Metric::Ciede2000, "ciede2000"},
                                                     {palette::Metric::Oklab, "oklab"}}};
constexpr NameTable<picture::FitMode, 3> FitNames{{{picture::FitMode::Fill, "fill"},
                                                   {picture::FitMode::Fit, "fit"},
                                                   {picture::FitMode::Stretch, "stretch"}}};
constexpr NameTable<chart::TilePaletteRule, 2> RuleNames{
    {{chart::TilePaletteRule::Each, "each"}, {chart::TilePaletteRule::Same, "same"}}};

constexpr int BytesPerPixel = 3;

template <typename Choice, std::size_t Count>
QString nameOf(const NameTable<Choice, Count>& table, Choice choice) {
    for (const auto& [entry, name] : table) {
        if (entry == choice) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

// A missing entry or one that is not a text gives an empty text, which matches no name, so it ends
// as nullopt just like an unknown name.
template <typename Choice, std::size_t Count>
std::optional<Choice> choiceOf(const NameTable<Choice, Count>& table, const QJsonValue& value) {
    for (const auto& [entry, name] : table) {
        if (value.toString() == QLatin1String(name)) {
            return entry;
        }
    }
    return std::nullopt;
}

} // namespace

QJsonObject MosaicToJson(const MosaicRecord& record) {
    QByteArray pixels;
    pixels.reserve(static_cast<qsizetype>(record.picture.size() * BytesPerPixel));
    for (const RGBValue colour : record.picture) {
        const auto packed = static_cast<std::uint32_t>(colour);
        // The lowest byte goes first and the top byte is left out: 0x030201 is stored as the bytes
        // 1, 2, 3.
        pixels.append(static_cast<char>(packed & 0xFFu));
        pixels.append(static_cast<char>((packed >> 8) & 0xFFu));
        pixels.append(static_cast<char>((packed >> 16) & 0xFFu));
    }
    // The seed goes in as text because a JSON number kept as a double holds whole numbers exactly
    // only up to 2^53, and a seed may use all 64 bits.
    return QJsonObject{
        {QStringLiteral("columns"), record.size.columns},
        {QStringLiteral("rows"), record.size.rows},
        {QStringLiteral("tilePalette"), nameOf(RuleNames, record.rule)},
        {QStringLiteral("method"), nameOf(MethodNames, record.request.method)},
        {QStringLiteral("metric"), nameOf(MetricNames, record.request.metric)},
        {QStringLiteral("strength"), record.request.strength},
        {QStringLiteral("seed"), QString::number(record.request.seed)},
        {QStringLiteral("fit"), nameOf(FitNames, record.mode)},
        {QStringLiteral("area"), QJsonObject{{QStringLiteral("left"), record.areaLeft},
                                             {QStringLiteral("top"), record.areaTop},
                                             {QStringLiteral("width"), record.areaWidth},
                                             {QStringLiteral("height"), record.areaHeight}}},
        // The name's own bytes, those that are not UTF-8 as the escapes \udc80..\udcff.
        {QStringLiteral("originalPath"),
         picture::NameFromBytes(QByteArray::fromStdString(record.originalPath))},
        {QStringLiteral("picture"), QString::fromLatin1(pixels.toBase64())},
    };
}

// On failure the reason goes to error, which may be null, and no half-filled record gets out; on
// success error is left untouched.
std::optional<MosaicRecord> MosaicFromJson(const QJsonObject& object, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<MosaicRecord> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    MosaicRecord record;
    const QJsonValue columns = object.value(QStringLiteral("columns"));
    const QJsonValue rows = object.value(QStringLiteral("rows"));
    record.size = {columns.toInt(0), rows.toInt(0)};
    // toInt gives its default 0 for a number with a fraction, so 2.5 is compared with 0 and
    // refused instead of being rounded. The range matters beyond the message, as the picture's
    // size is computed from these two.
    if (!columns.isDouble() || !rows.isDouble() || columns.toDouble() != record.size.columns ||
        rows.toDouble() != record.size.rows || !record.size.IsValid()) {
        return fail(QStringLiteral("the mosaic's columns and rows must be whole numbers from "
                                   "1 to 8"));
    }
    const auto rule = choiceOf(RuleNames, object.value(QStringLiteral("tilePalette")));
    const auto method = choiceOf(MethodNames, object.value(QStringLiteral("method")));
    const auto metric = choiceOf(MetricNames, object.value(QStringLiteral("metric")));
    const auto mode = choiceOf(FitNames, object.value(QStringLiteral("fit")));
    if (!rule || !method || !metric || !mode) {
        return fail(QStringLiteral("the mosaic's tilePalette, method, metric or fit is not one "
                                   "Tessarine knows"));
    }
    record.rule = *rule;
    record.request.method = *method;
    record.request.metric = *metric;
    record.mode = *mode;
    // Files from before the strength was kept map at full strength.
    const QJsonValue strength = object.value(QStringLiteral("strength"));
    // A strength that is present but not a number becomes -1. The range test below is written as a
    // negated "inside", so that NaN would fail it too.
    record.request.strength = strength.isUndefined() ? 1.0 : strength.toDouble(-1);
    if (!strength.isUndefined() &&
        (!strength.isDouble() || !(record.request.strength >= 0 && record.request.strength <= 1))) {
        return fail(QStringLiteral("\"mosaic.strength\" must be a number from 0 to 1"));
    }
    // ASCII digits only, as the project's own seed: no sign, no spaces.
    const QJsonValue seed = object.value(QStringLiteral("seed"));
    if (!seed.isString() || !ReadUnsigned64(seed.toString().toStdString(), record.request.seed)) {
        return fail(QStringLiteral("the mosaic's seed must be a whole number written as text"));
    }
    const QJsonObject area = object.value(QStringLiteral("area")).toObject();
    for (const char* side : {"left", "top", "width", "height"}) {
        if (!area.value(QLatin1String(side)).isDouble()) {
            return fail(QStringLiteral("the mosaic's area must be four numbers of 0 or more"));
        }
    }
    record.areaLeft = area.value(QStringLiteral("left")).toDouble();
    record.areaTop = area.value(QStringLiteral("top")).toDouble();
    record.areaWidth = area.value(QStringLiteral("width")).toDouble();
    record.areaHeight = area.value(QStringLiteral("height")).toDouble();
    for (const double side :
         {record.areaLeft, record.areaTop, record.areaWidth, record.areaHeight}) {
        if (!std::isfinite(side) || side < 0) {
            return fail(QStringLiteral("the mosaic's area must be four numbers of 0 or more"));
        }
        // Edges and sides in a picture's pixels are no larger than its largest side.
        if (side > LargestPictureSide) {
            return fail(QStringLiteral("the mosaic's area must lie within %1 pixels each way; "
                                       "\"mosaic.area\" holds %2")
                            .arg(LargestPictureSide)
                            .arg(side));
        }
    }
    const QJsonValue path = object.value(QStringLiteral("originalPath"));
    const QString pathText = path.toString();
    // An absent path is accepted and counts as an empty text; a null or a number is refused.
    if (!path.isUndefined() && !path.isString()) {
        return fail(QStringLiteral("\"mosaic.originalPath\" is not a text"));
    }
    // The length is counted in UTF-16 units, before the text is turned back into the name's bytes.
    if (static_cast<std::size_t>(pathText.size()) > LongestText) {
        return fail(
            QStringLiteral("\"mosaic.originalPath\" is too long (%1 characters; at most %2)")
                .arg(pathText.size())
                .arg(LongestText));
    }
    // A NUL would cut the name short wherever it is used as a C string.
    if (pathText.contains(QChar(u'\0'))) {
        return fail(QStringLiteral("\"mosaic.originalPath\" holds a NUL character"));
    }
    record.originalPath = picture::BytesFromName(pathText).toStdString();

    // With this option a stray character makes the decoding fail; by default it would be skipped.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        object.value(QStringLiteral("picture")).toString().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    const picture::BoxSize box = record.size.PictureSize();
    // For 2 columns and 1 row the picture is 64 x 32 pixels, so 6144 bytes are expected. The exact
    // match also keeps the loop below, which reads three bytes at a time, inside the data.
    const qsizetype expected = static_cast<qsizetype>(box.width) * box.height * BytesPerPixel;
    if (!decoded || decoded.decoded.size() != expected) {
        return fail(QStringLiteral("the mosaic's picture must be base64 of %1 x %2 pixels")
                        .arg(box.width)
                        .arg(box.height));
    }
    // Read as unsigned, because bytes of 128 and more would be negative where char is signed and
    // spoil the sum.
    const auto* bytes = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    record.picture.reserve(static_cast<std::size_t>(box.width) *
                           static_cast<std::size_t>(box.height));
    for (qsizetype at = 0; at < expected; at += BytesPerPixel) {
        // Reverses the packing in MosaicToJson: the bytes 1, 2, 3 give 1 + 512 + 196608 = 197121,
        // which is 0x030201 again.
        record.picture.push_back(bytes[at] + 256 * bytes[at + 1] + 65536 * bytes[at + 2]);
    }
    return record;
}

} // namespace tessarine::job
