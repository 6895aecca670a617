/*
 * Turns a QTextDocument into plain values that tests can compare with == and print when they
 * differ. Blocks covers the paragraph side: text, alignment and list membership. ViewOf covers the
 * character side by resolving a format against the document's default font, and both RunAt and
 * Describe go through it, so a looked-up run and a dumped one follow the same rules. Describe also
 * builds its text with the RunView stream operator, so changing what that prints changes what
 * Describe can tell apart.
 */
#include "platform/rtf/RtfTestSupport.h"

#include "platform/rtf/RtfReader.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

// Stays in the global namespace, where QString lives: googletest finds PrintTo by
// argument-dependent lookup and would miss it inside tallowin::testing.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tallowin::testing {

QByteArray ReadRtfFixture(const char* name)
{
    QFile file(QStringLiteral(TALLOWIN_TEST_DATA "/rtf/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE and not an ASSERT macro, since those return without a value and cannot be
        // used in a function that returns one. The test carries on with empty bytes.
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return file.readAll();
}

std::ostream& operator<<(std::ostream& out, const BlockView& block)
{
    return out << '"' << block.text.toStdString() << "\" align " << block.alignment << " list "
               << block.listStyle << '#' << block.list;
}

std::vector<BlockView> Blocks(const QTextDocument& document)
{
    std::vector<BlockView> blocks;
    std::vector<const QTextList*> lists;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        BlockView view { block.text(), block.blockFormat().alignment() & Qt::AlignHorizontal_Mask };
        if (const QTextList* list = block.textList()) {
            // Lists are told apart by object, not by style: two bullet lists with a plain
            // paragraph between them give 1, 0, 2, and a later paragraph of the first list gives 1
            // again.
            auto found = std::find(lists.begin(), lists.end(), list);
            if (found == lists.end())
                found = lists.insert(lists.end(), list);
            view.listStyle = list->format().style();
            view.list = static_cast<int>(found - lists.begin()) + 1;
        }
        blocks.push_back(view);
    }
    return blocks;
}

std::ostream& operator<<(std::ostream& out, const RunView& run)
{
    return out << run.family.toStdString() << ' ' << run.points << (run.bold ? " bold" : "")
               << (run.italic ? " italic" : "") << (run.underline ? " underline" : "")
               << (run.strike ? " strike" : "") << ' '
               << (run.color.isValid() ? run.color.name().toStdString() : "auto")
               << (run.background.isValid() ? " on " + run.background.name().toStdString() : "")
               << (run.position == 1          ? " super"
                          : run.position == 2 ? " sub"
                                              : "")
               << (run.link.isEmpty() ? "" : " link " + run.link.toStdString())
               << (run.hidden.isEmpty() ? "" : " hidden " + run.hidden.toStdString());
}

RunView ViewOf(const QTextCharFormat& format, const QTextDocument& document)
{
    RunView run;
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    run.family = families.isEmpty() ? document.defaultFont().family() : families.first();
    // A format without its own size reports 0, which means the document's default applies.
    run.points
        = format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF();
    run.bold = format.fontWeight() >= QFont::Bold;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    run.strike = format.fontStrikeOut();
    // An unset brush still has a colour, black, so its style is tested first. Otherwise automatic
    // text would look the same as text explicitly set to black.
    if (format.foreground().style() != Qt::NoBrush)
        run.color = format.foreground().color();
    if (format.background().style() != Qt::NoBrush)
        run.background = format.background().color();
    run.position = format.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
        : format.verticalAlignment() == QTextCharFormat::AlignSubScript            ? 2
                                                                                   : 0;
    if (format.isAnchor())
        run.link = format.anchorHref();
    run.hidden = HiddenTextOf(format);
    return run;
}

RunView RunAt(const QTextDocument& document, const QString& text)
{
    const QTextCursor found = document.find(text, 0, QTextDocument::FindCaseSensitively);
    if (found.isNull()) {
        ADD_FAILURE() << "text not found: " << text.toStdString();
        return {};
    }
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // start. With "bold" found at 8, position 8 would give the format of the preceding space, and
    // 9 gives that of the "b".
    cursor.setPosition(found.selectionStart() + 1);
    return ViewOf(cursor.charFormat(), document);
}

QString Describe(const QTextDocument& document)
{
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        out += QStringLiteral("[align %1 list %2]")
                   .arg(int(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask))
                   .arg(list ? list->format().style() : 0);
        // Starts empty in each paragraph, and an empty optional differs from any run, so the first
        // fragment of a line always gets its attributes printed.
        std::optional<RunView> last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const RunView run = ViewOf(it.fragment().charFormat(), document);
            if (run != last) {
                std::ostringstream attributes;
                attributes << run;
                out += QStringLiteral(" <%1>").arg(QString::fromStdString(attributes.str()));
            }
            out += it.fragment().text();
            last = run;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace tallowin::testing
