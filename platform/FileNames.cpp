#include "FileNames.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace files {

namespace {
// A byte that is not part of valid UTF-8 stands in a decoded name as this plus the byte.
constexpr char16_t EscapedByte = 0xDC00;

bool isEscapedByte(QStringView name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    return c >= EscapedByte + 0x80 && c <= EscapedByte + 0xFF && !(i > 0 && name[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence of two or more bytes at `i` with its code point, or 0 when
// there is none (a stray or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
int utf8Sequence(QByteArrayView bytes, qsizetype i, char32_t& code)
{
    const uchar lead = uchar(bytes[i]);
    const int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > bytes.size())
        return 0;
    code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const uchar next = uchar(bytes[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= least[length] && code <= 0x10FFFF && !surrogate ? length : 0;
}

// `name` with its case changed by `change` (QString::toLower or toUpper) everywhere but in the bytes
// that are not UTF-8, which Qt's case mapping may turn into U+FFFD.
QString changeCase(const QString& name, QString (QString::*change)() const&)
{
    QString result;
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscapedByte(name, i))
            continue;
        result += (name.mid(from, i - from).*change)();
        result += name[i];
        from = i + 1;
    }
    return from == 0 ? (name.*change)() : result + (name.mid(from).*change)();
}
} // namespace

char foldedAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isAsciiName(QStringView name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QString lowerCaseName(const QString& name)
{
    return changeCase(name, &QString::toLower);
}

// `name` as the system takes it, NUL-terminated in `room`: an ASCII name without an allocation.
void nativeName(const QString& name, QVarLengthArray<char, 256>& room)
{
    if (isAsciiName(name)) {
        room.resize(name.size() + 1);
        for (qsizetype i = 0; i < name.size(); ++i)
            room[i] = char(name[i].unicode());
    } else {
        const QByteArray bytes = encodeName(name);
        room.resize(bytes.size() + 1);
        std::memcpy(room.data(), bytes.constData(), size_t(bytes.size()));
    }
    room[room.size() - 1] = '\0';
}

QString decodeName(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes[i]);
        char32_t code = lead;
        const int length = lead < 0x80 ? 1 : utf8Sequence(bytes, i, code);
        if (length == 0) {
            name += QChar(char16_t(EscapedByte + lead));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            name += QChar(QChar::highSurrogate(code));
            name += QChar(QChar::lowSurrogate(code));
        } else {
            name += QChar(char16_t(code));
        }
        i += length;
    }
    return name;
}

QByteArray encodeName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscapedByte(name, i))
            continue;
        bytes += QStringView(name).mid(from, i - from).toUtf8();
        bytes += char(name[i].unicode() - EscapedByte);
        from = i + 1;
    }
    bytes += QStringView(name).mid(from).toUtf8();
    return bytes;
}

QString shownName(const QString& name)
{
    const auto hex = [](uint value) { return QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0')); };
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (isEscapedByte(name, i))
            shown += hex(c - EscapedByte);
        else if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            shown += hex(c);
        else if (c == 0x2028 || c == 0x2029)
            shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16);
        else
            shown += name[i];
    }
    return shown;
}

QString upperCaseName(const QString& name)
{
    return changeCase(name, &QString::toUpper);
}

bool listingLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a < b;
}

QString joinPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return name;
    QString base = dir;
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\')))
        base.chop(1);
    return base + u'/' + name;
}

bool matchesWildcard(const QString& name, const QString& pattern)
{
    // Greedy match with one backtrack point for the last "*": linear enough for file names.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

StemProblem fileStemProblem(const QString& name)
{
    // Every file made from it ("NAME.PNF", "NAME.ORG") fits the file system's name limit; a name from
    // outside is also copied into every row of its computer.
    constexpr qsizetype longestSuffix = 4;
    if (name.isEmpty())
        return StemProblem::Empty;
    // A character takes three bytes at the most (a pair of surrogates four): a name of usual length
    // is not encoded to be measured.
    if (name.size() * 3 > NAME_MAX - longestSuffix && encodeName(name).size() > NAME_MAX - longestSuffix)
        return StemProblem::TooLong;
    if (name == u"." || name == u"..")
        return StemProblem::Unusable;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return StemProblem::Unusable;
        switch (c.unicode()) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return StemProblem::Unusable;
        default:
            break;
        }
    }
    return StemProblem::None;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace files
