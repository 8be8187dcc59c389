/*
 * Lays out plain text for the terminal, counting in characters. HelpText puts the usage line
 * first, wraps the description paragraph by paragraph, and turns options and arguments into rows
 * that table sets in two columns. table leaves the breaking of lines to wrapped, which takes the
 * first line's indent apart from the others so that a description can begin beside its names.
 * Nothing is kept between calls, and the width comes from the caller.
 */
#include "cli/HelpText.h"

#include <algorithm>

#include <sys/ioctl.h>
#include <unistd.h>

#include <QStringList>

namespace tessarine::cli {

namespace {

constexpr int Indent = 2;
constexpr int Gap = 2;
constexpr int NarrowestTerminal = 60;
constexpr int WidestTerminal = 160;
constexpr int UsualTerminal = 80;
// The names' column takes at most this share of the width; the descriptions keep the rest.
constexpr int NameColumnShare = 3;

// The words of a text laid out in lines of at most `width` characters, each after
// `indent` spaces; a word longer than a line stands alone on its own.
QString wrapped(const QString& text, int indent, int width, int firstIndent) {
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    QString line;
    int lineIndent = firstIndent;
    const auto flush = [&] {
        // The first indent serves one line; after that the common indent holds.
        out += QString(lineIndent, QLatin1Char(' ')) + line + QLatin1Char('\n');
        line.clear();
        lineIndent = indent;
    };
    for (const QString& word : words) {
        // The 1 is the space before the word. With width 60, indent 20 and 35 characters in the
        // line, a word of 4 just fits (60) and one of 5 starts a new line. An empty line is not
        // flushed, or a word too long for it would leave a blank line above.
        if (!line.isEmpty() && lineIndent + line.size() + 1 + word.size() > width) {
            flush();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) {
        flush();
    }
    return out;
}

QString namesOf(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names()) {
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) {
        text += QStringLiteral(" <%1>").arg(option.valueName());
    }
    return text;
}

// A column of names and their descriptions.
QString table(const QList<std::pair<QString, QString>>& rows, int width) {
    qsizetype longest = 0;
    for (const auto& [names, description] : rows) {
        longest = std::max(longest, names.size());
    }
    // At width 80, a longest name of 20 gives min(24, 26) = 24; one of 30 would need 34 and is
    // held to 26.
    const int column = std::min(static_cast<int>(longest) + Indent + Gap, width / NameColumnShare);
    QString out;
    for (const auto& [names, description] : rows) {
        QString entry = QString(Indent, QLatin1Char(' ')) + names;
        // In a column of 26 the indented names may take 24, which keeps the gap before the
        // description.
        if (entry.size() + Gap <= column) {
            entry = entry.leftJustified(column, QLatin1Char(' '));
            // The first line starts after the names, in the same column as the others.
            out += entry + wrapped(description, column, width, column).mid(column);
        } else {
            out += entry + QLatin1Char('\n') + wrapped(description, column, width, column);
        }
    }
    return out;
}

} // namespace

QString HelpText(const QString& usage, const QString& description,
                 const QList<QCommandLineOption>& options, const QList<HelpArgument>& arguments,
                 int width) {
    QString out = usage + QLatin1Char('\n');
    for (const QString& paragraph : description.split(QStringLiteral("\n\n"))) {
        out += wrapped(paragraph, 0, width, 0) + QLatin1Char('\n');
    }
    QList<std::pair<QString, QString>> rows;
    for (const QCommandLineOption& option : options) {
        if (!(option.flags() & QCommandLineOption::HiddenFromHelp)) {
            rows.append({namesOf(option), option.description()});
        }
    }
    out += QStringLiteral("Options:\n") + table(rows, width);
    if (!arguments.isEmpty()) {
        QList<std::pair<QString, QString>> argumentRows;
        for (const HelpArgument& argument : arguments) {
            argumentRows.append({argument.name, argument.description});
        }
        out += QStringLiteral("\nArguments:\n") + table(argumentRows, width);
    }
    return out;
}

int TerminalWidth() {
    bool given = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &given);
    // Zero stands for no usable COLUMNS: unset, not a number, or not above 0. The terminal is
    // asked then.
    int width = given && columns > 0 ? columns : 0;
    if (width == 0) {
        winsize size{};
        // A terminal can report 0 columns, which counts as no answer.
        if (::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
            size.ws_col > 0) {
            width = size.ws_col;
        } else {
            width = UsualTerminal;
        }
    }
    // COLUMNS is held to the limits too: 200 gives 160, 40 gives 60.
    return std::clamp(width, NarrowestTerminal, WidestTerminal);
}

} // namespace tessarine::cli
