/*
 * Checks ColumnOrder against SQLite itself. For each of the BINARY, NOCASE and RTRIM collations,
 * every pair of awkward values must compare as a SQLite CASE over COLLATE says, and this holds
 * through compare(), through the byte keys from key() and through the 64-bit prefix(). A second
 * test checks that the mode reading number texts as numbers still gives a total order, and where
 * such values fall in it.
 */
#include "ColumnOrder.h"
#include "Database.h"
#include "ReportRows.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

// compare() may return any negative or positive number, so only its sign is checked.
int sign(int order)
{
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Values that SQLite orders in ways easy to get wrong: kinds side by side, numbers at the edges of a
// double's precision, letters that NOCASE folds and those it does not, trailing blanks.
QVariantList trickyValues()
{
    // 9007199254740992 is 2^53, and 2^53+1 has no double of its own, so it rounds to that same
    // double; 9223372036854775808.0 is one past qint64's largest value.
    return {QVariant(), qint64(0), -0.0, qint64(-1), 1.5, qint64(9007199254740992), qint64(9007199254740993),
            9007199254740992.0, qint64(std::numeric_limits<qint64>::max()), 9223372036854775808.0, -1e300, QString(""),
            QString(" "), QString("a"), QString("a "), QString("A"), QString("ab"), QString("_"), QString("10"),
            QString("9"), QString("1A"), QString::fromUtf8("caf\u00e9"), QString::fromUtf8("CAF\u00c9"),
            QString::fromUtf8("Caf\u00e9"), QString::fromUtf8("\u00c9cole"), QString::fromUtf8("\u00e9cole"),
            QString::fromUtf8("stra\u00dfe"), QString::fromUtf8("STRASSE"), QString::fromUtf8("\u65e5\u672c"),
            QString::fromUtf8("\U0001F600"),
            // A NUL inside a text: NOCASE compares no further, the length still counts.
            QString::fromUtf8("a\0x", 3), QString::fromUtf8("A\0y", 3), QString::fromUtf8("a\0yz", 4),
            QString::fromUtf8("a\0", 2), QByteArray(), QByteArray("\x00", 1), QByteArray("a"), QByteArray("\xff")};
}

struct CollationCase
{
    const char* name;
    ColumnOrder::Collation collation;
};

class ColumnOrderTest : public ::testing::TestWithParam<CollationCase>
{
protected:
    // Each test gets a fresh database, used only to ask SQLite for its answer.
    void SetUp() override { folder.createDatabase(db); }
    TestFolder folder;
    Database db;
};

TEST_P(ColumnOrderTest, ComparesEveryPairAsSQLiteDoes)
{
    const QVariantList values = trickyValues();
    ReportRows rows({"v"});
    for (const QVariant& value : values)
        rows.appendRow({value});
    const ColumnOrder order(GetParam().collation);
    // ?1 and ?2 are bound to the pair, and the CASE returns -1, 1 or 0, the sign that compare()
    // must match.
    Statement sqlite(db, QStringLiteral("SELECT CASE WHEN ?1 COLLATE %1 < ?2 THEN -1 WHEN ?1 COLLATE %1 > ?2 THEN 1 "
                                        "ELSE 0 END")
                             .arg(GetParam().name));
    std::string keyA, keyB;
    for (qsizetype a = 0; a < rows.rowCount(); ++a) {
        for (qsizetype b = 0; b < rows.rowCount(); ++b) {
            // NULL sorts first; SQL's "<" has no answer for it.
            const bool nullA = values[a].isNull(), nullB = values[b].isNull();
            // With a Null involved: a Null against a value gives 0 - 1 = -1, a value against a
            // Null gives 1, and two Nulls give 0.
            int expected = nullA || nullB ? int(nullB) - int(nullA) : 0;
            if (!nullA && !nullB) {
                sqlite.bindAll({values[a], values[b]});
                ASSERT_TRUE(sqlite.step());
                expected = sqlite.value(0).toInt();
            }
            SCOPED_TRACE(QStringLiteral("%1 against %2").arg(rows.text(a, 0), rows.text(b, 0)).toStdString());
            EXPECT_EQ(sign(order.compare(rows.value(a, 0), rows.value(b, 0))), expected);
            // The keys must reproduce SQLite's order by comparing bytes alone, and equal keys must
            // mean equal values.
            order.key(rows.value(a, 0), keyA);
            order.key(rows.value(b, 0), keyB);
            EXPECT_EQ(sign(ColumnOrder::compareKeys(keyA, keyB)), expected);
            EXPECT_EQ(keyA == keyB, expected == 0);
            // The prefix never contradicts the order, and equal values share it.
            const quint64 prefixA = order.prefix(rows.value(a, 0)), prefixB = order.prefix(rows.value(b, 0));
            EXPECT_TRUE(expected < 0 ? prefixA <= prefixB : expected > 0 ? prefixA >= prefixB : prefixA == prefixB);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Collations, ColumnOrderTest,
                         ::testing::Values(CollationCase{"BINARY", ColumnOrder::Collation::Binary},
                                           CollationCase{"NOCASE", ColumnOrder::Collation::NoCase},
                                           CollationCase{"RTRIM", ColumnOrder::Collation::RTrim}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnOrder, NumbersWrittenAsTextCanSortAsNumbersInATotalOrder)
{
    // In AsNumbers mode, texts that read as numbers are compared as numbers.
    const ColumnOrder order(ColumnOrder::Collation::NoCase, ColumnOrder::TextNumbers::AsNumbers);
    const QVariantList values = trickyValues() + QVariantList{QString(" 2.5e1 "), QString("+7"),     QString("1e"),
                                                              QString("."),       QString("nan"),    QString("inf"),
                                                              QString("1e999"),   QString("-1e999"), QString("1e-999")};
    ReportRows rows({"v"});
    for (const QVariant& value : values)
        rows.appendRow({value});
    const auto compare = [&](qsizetype a, qsizetype b) {
        return sign(order.compare(rows.value(a, 0), rows.value(b, 0)));
    };
    // With 47 values, the loops check every pair for antisymmetry and all 103,823 triples for
    // transitivity; ASSERT stops at the first break.
    const qsizetype n = rows.rowCount();
    for (qsizetype a = 0; a < n; ++a) {
        for (qsizetype b = 0; b < n; ++b) {
            ASSERT_EQ(compare(a, b), -compare(b, a)) << a << ", " << b;
            for (qsizetype c = 0; c < n; ++c) {
                if (compare(a, b) <= 0 && compare(b, c) <= 0) {
                    ASSERT_LE(compare(a, c), 0) << a << ", " << b << ", " << c;
                }
            }
        }
    }
    // Numbers first, whether held as numbers or as texts, then texts.
    const auto at = [&](const QVariant& value) { return qsizetype(values.indexOf(value)); };
    EXPECT_LT(compare(at(QString("9")), at(QString("10"))), 0);
    EXPECT_LT(compare(at(QString("10")), at(QString("1A"))), 0);
    EXPECT_LT(compare(at(QString("9")), at(QString("1A"))), 0);
    EXPECT_EQ(compare(at(QString("+7")), at(QString("+7"))), 0);
    // ' 2.5e1 ', blanks included, reads as 25, so it sorts below 2^53+1.
    EXPECT_GT(compare(at(qint64(9007199254740993)), at(QString(" 2.5e1 "))), 0);
    // 'nan' and '1e' are not read as numbers here, so they sort as texts, after every number, even
    // qint64's largest.
    EXPECT_GT(compare(at(QString("nan")), at(QString("10"))), 0);
    EXPECT_GT(compare(at(QString("1e")), at(qint64(std::numeric_limits<qint64>::max()))), 0);
    // Beyond a double: infinite, or zero, as SQLite reads them.
    EXPECT_GT(compare(at(QString("1e999")), at(qint64(std::numeric_limits<qint64>::max()))), 0);
    EXPECT_LT(compare(at(QString("-1e999")), at(QString("+7"))), 0);
    EXPECT_LT(compare(at(QString("1e-999")), at(QString("+7"))), 0);
    // '1e-999' reads as zero, which lies above '-1e999', read as minus infinity.
    EXPECT_GT(compare(at(QString("1e-999")), at(QString("-1e999"))), 0);
}

} // namespace
