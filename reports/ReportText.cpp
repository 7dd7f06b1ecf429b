#include "ReportText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Line breaks of any convention end a line; other control characters show as blanks.
QString displayed(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    for (QChar& c : shown) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
        else if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return shown;
}

// Lays the text out in lines of `width` points (no wrapping when `width` is negative), calling `line` for
// each.
template <typename LineFn> void layOut(QTextLayout& layout, double width, Qt::Alignment align, LineFn line)
{
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(width >= 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Widths independent of the device, so that screen, printer and PDF break lines alike.
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
        next.setLineWidth(width >= 0 ? std::max(1.0, width) : 1e9);
        line(next);
    }
    layout.endLayout();
}

} // namespace

ReportText::ReportText(const QFont& font) : m_font(font)
{
    // Without kerning a text is no wider than the sum of its characters; without hinting it has the
    // same width on every device.
    m_font.setKerning(false);
    m_font.setHintingPreference(QFont::PreferNoHinting);
    // Nor ligatures: "ffi" stays three letters, so that a PDF reader finds the words of a printed report.
    m_font.setStyleStrategy(QFont::StyleStrategy(m_font.styleStrategy() | QFont::PreferNoShaping));
    const QFontMetricsF metrics(m_font);
    m_height = metrics.height();
    m_ascent = metrics.ascent();
    m_lineSpacing = metrics.lineSpacing();
    m_advance.fill(-1);
}

double ReportText::advance(char16_t c) const
{
    float& advance = m_advance[c];
    if (advance < 0) {
        QTextLayout layout(QString(QChar(c)), m_font);
        layOut(layout, -1, Qt::AlignLeft, [&](QTextLine& line) { advance = float(line.naturalTextWidth()); });
        // Rounded up to the float's precision, so the sum stays a bound.
        advance = std::nextafter(advance, std::numeric_limits<float>::max());
    }
    return advance;
}

double ReportText::quickWidth(const QString& text) const
{
    // A character's width alone is never less than its share of a word's (the fonts do not kern), so
    // the sum bounds the text's width from above.
    double sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            return -1;
        sum += advance(u);
    }
    return sum;
}

double ReportText::width(const QString& text) const
{
    const double quick = quickWidth(text);
    return quick >= 0 ? quick : layoutWidth(displayed(text));
}

double ReportText::layoutWidth(const QString& shown) const
{
    double widest = 0;
    QTextLayout layout(shown, m_font);
    layOut(layout, -1, Qt::AlignLeft, [&](QTextLine& line) { widest = std::max(widest, line.naturalTextWidth()); });
    return widest;
}

double ReportText::width(QByteArrayView utf8) const
{
    double sum = 0;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F)
            return width(QString::fromUtf8(utf8));
        sum += advance(u);
    }
    return sum;
}

double ReportText::widestWord(const QString& text) const
{
    // The places where the text layout may break a line, as it finds them.
    const QString shown = displayed(text);
    // Measured as width() measures the whole: a sum of character widths may exceed the laid-out width
    // it bounds, and a word must never seem wider than its text.
    const bool quick = quickWidth(text) >= 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shown);
    double widest = 0;
    qsizetype start = 0;
    for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
        // Blanks at the end of a line take no room.
        qsizetype last = end;
        while (last > start && shown.at(last - 1).isSpace())
            --last;
        if (last > start) {
            const QString word = shown.mid(start, last - start);
            widest = std::max(widest, quick ? width(word) : layoutWidth(word));
        }
        start = end;
    }
    return widest;
}

int ReportText::lineCount(const QString& text, double width) const
{
    const double quick = quickWidth(text);
    if (quick >= 0 && quick <= width)
        return 1;
    int count = 0;
    QTextLayout layout(displayed(text), m_font);
    layOut(layout, width, Qt::AlignLeft, [&](QTextLine&) { ++count; });
    return std::max(1, count);
}

void ReportText::paint(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment align, int first,
                       int count) const
{
    if (text.isEmpty() || count <= 0)
        return;
    QTextLayout layout(displayed(text), m_font);
    int index = 0;
    layOut(layout, rect.width(), align, [&](QTextLine& line) {
        // Every line on the baseline of the report's font: a line holding characters of a fallback
        // font (Japanese, say) would take that font's larger ascent and reach into the next line.
        line.setPosition(QPointF(0, (index - first) * m_lineSpacing + m_ascent - line.ascent()));
        ++index;
    });
    painter.setFont(m_font);
    const int end = int(std::min<qint64>(qint64(first) + count, layout.lineCount()));
    for (int i = std::max(0, first); i < end; ++i)
        layout.lineAt(i).draw(&painter, rect.topLeft());
}
