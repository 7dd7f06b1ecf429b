#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QRectF>
#include <QString>
#include <Qt>
#include <array>
#include <limits>

class QPainter;

// The texts of a report in one font: measured, wrapped to a width where a line may break (between words,
// after a hyphen ...; a word longer than the width anywhere) and painted line by line, so that a value is
// never cut. Coordinates are points of the page. A row of a large report is measured by adding up cached
// character widths, and laid out in full only when it may need more than one line.
class ReportText
{
public:
    explicit ReportText(const QFont& font);

    // One line's height and the distance from one line's top to the next.
    double height() const { return m_height; }
    double lineSpacing() const { return m_lineSpacing; }

    // The width the text needs on one line (its widest line when it holds line breaks); never less
    // than the width it is painted with.
    double width(const QString& text) const;
    // The same for a text given as UTF-8; plain ASCII is measured without making a QString.
    double width(QByteArrayView utf8) const;
    // The width of its widest word (the widest stretch between two places where a line may break): the
    // least it can be wrapped to without breaking a word.
    double widestWord(const QString& text) const;
    // The lines the text takes wrapped to `width`; at least 1.
    int lineCount(const QString& text, double width) const;
    // Paints lines first .. first + count - 1 of the text wrapped to the rectangle's width, the first of
    // them at the rectangle's top; a line break in the text starts a new line.
    void paint(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment align, int first = 0,
               int count = std::numeric_limits<int>::max()) const;

private:
    // The width of its widest line, laid out in full.
    double layoutWidth(const QString& shown) const;
    // The width by cached character widths; negative when a character needs the full layout.
    double quickWidth(const QString& text) const;
    // The width of a Latin-1 character alone, measured on first use.
    double advance(char16_t c) const;

    QFont m_font;
    double m_height = 0, m_lineSpacing = 0, m_ascent = 0;
    mutable std::array<float, 256> m_advance; // Latin-1 characters, measured on first use; < 0 unknown
};
