// What the RTF tests look at in a QTextDocument: its paragraphs and the format of a piece of text.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <ostream>
#include <vector>

class QTextDocument;

// Readable QString values in test failures.
void PrintTo(const QString& text, std::ostream* out);

namespace tallowin::testing {

QByteArray ReadRtfFixture(const char* name);

struct BlockView {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    int listStyle = 0; // QTextListFormat::Style, 0 outside lists
    int list = 0; // which list in order of appearance, 1 for the first; 0 outside lists

    bool operator==(const BlockView&) const = default;
};
std::ostream& operator<<(std::ostream& out, const BlockView& block);

std::vector<BlockView> Blocks(const QTextDocument& document);

// The attributes of a run as a reader of the document sees them, defaults resolved.
struct RunView {
    QString family;
    double points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor color = {}; // invalid: the automatic colour
    QColor background = {}; // invalid: none
    int position = 0; // QTextCharFormat::VerticalAlignment: 1 superscript, 2 subscript
    QString link = {}; // the address of a link
    QString hidden = {}; // the text of a hidden-text object

    bool operator==(const RunView&) const = default;
};
std::ostream& operator<<(std::ostream& out, const RunView& run);

RunView ViewOf(const QTextCharFormat& format, const QTextDocument& document);
// The run holding the first character of the first occurrence of `text`.
RunView RunAt(const QTextDocument& document, const QString& text);
// Every paragraph with its runs (adjacent runs that look the same merged), one line each.
QString Describe(const QTextDocument& document);

} // namespace tallowin::testing
