#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

namespace tessarine::cli {

// One positional argument as --help shows it.
struct HelpArgument {
    QString name;
    QString description;
};

// The text --help prints: the usage line, the description's paragraphs, the options and the
// arguments, laid out for a terminal `width` characters wide. Each option's names stand in a
// column as wide as they need, up to a third of the width; its description is wrapped at
// word boundaries in the rest, and starts on a line of its own below names too long for
// the column.
[[nodiscard]] QString HelpText(const QString& usage, const QString& description,
                               const QList<QCommandLineOption>& options,
                               const QList<HelpArgument>& arguments, int width);

// The width of the terminal standard output writes to (COLUMNS where it is set), 80 when
// it is no terminal, and never narrower than 60 nor wider than 160 characters.
[[nodiscard]] int TerminalWidth();

} // namespace tessarine::cli
