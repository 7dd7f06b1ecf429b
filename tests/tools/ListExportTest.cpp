/*
 * Tests the list export: the clipboard text and the CSV made from a ListTable, CSV written whole
 * to a QIODevice or to a file, an old file kept whole when a write fails or the process is killed,
 * and the Copy and Export menu commands on a real ListView. PlainTable feeds fixed rows to
 * ListExport, and csvOf captures writeCsv into a buffer for comparison with expected bytes.
 * exportCsv reports failures by throwing AppError. The command tests drive ToolCommands through
 * the ScriptedUi singleton, whose queued files and answers feed the dialogs and whose recorded
 * boxes, calls and busy state are checked afterwards.
 */
#include "ListExport.h"
#include "AppError.h"
#include "FakeConsole.h"
#include "ListView.h"
#include "ScriptedUi.h"
#include "SmallFileSystem.h"
#include "TestFolder.h"
#include "Text.h"
#include "ThreadedSuites.h"
#include "ToolCommands.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Their code runs threads of its own: the ThreadSanitizer stage runs them.
THREADED_SUITE(ListExportFile);
THREADED_SUITE(CopyAndExport);

namespace {

// A list of plain rows; a row shorter than the headers has unset cells.
class PlainTable : public ListTable
{
public:
    // Each cell is converted to UTF-8 once and stored, so the views that rowsUtf8 hands out point
    // into bytes that live as long as the table; a short row is stored short, not padded.
    PlainTable(QStringList headers, std::vector<QStringList> rows) : m_headers(std::move(headers))
    {
        for (const QStringList& row : rows) {
            m_rows.emplace_back();
            for (const QString& cell : row)
                m_rows.back().push_back(cell.toUtf8());
        }
    }
    int columnCount() const override { return int(m_headers.size()); }
    QString header(int column) const override { return m_headers.at(column); }
    int rowCount() const override { return int(m_rows.size()); }
    // Fills cells row by row, columnCount views for each requested row, so the caller must give
    // room for count times columnCount views. A cell beyond a short row becomes a default, empty
    // view: row {"b"} under two headers yields "b" and an empty view, exported as "b\t" and
    // "\"b\",\"\"". An out-of-range row index throws through at().
    void rowsUtf8(const int* rows, int count, QByteArrayView* cells) const override
    {
        for (int i = 0; i < count; ++i) {
            const auto& texts = m_rows.at(size_t(rows[i]));
            for (size_t column = 0; column < size_t(m_headers.size()); ++column)
                *cells++ = column < texts.size() ? QByteArrayView(texts[column]) : QByteArrayView();
        }
    }

private:
    QStringList m_headers;
    std::vector<std::vector<QByteArray>> m_rows;
};

// A false return from writeCsv records a test failure, but whatever reached the buffer is still
// returned, so the comparison that follows shows the partial output.
QByteArray csvOf(const ListExport& exporter)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(exporter.writeCsv(buffer));
    return buffer.data();
}

// taken holds the selected row indices, empty meaning every row; clipboard and csv are the exact
// expected outputs.
struct TextCase
{
    const char* name;
    QStringList headers;
    std::vector<QStringList> rows;
    std::vector<int> taken;
    QString clipboard;
    QByteArray csv;
};

class ListText : public testing::TestWithParam<TextCase>
{
};

TEST_P(ListText, ClipboardIsTabSeparatedAndCsvQuotedWithCrLf)
{
    const TextCase& c = GetParam();
    const PlainTable table(c.headers, c.rows);
    const ListExport exporter(table, c.taken);
    EXPECT_EQ(exporter.clipboardText(), c.clipboard);
    EXPECT_EQ(csvOf(exporter), c.csv);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListText,
    testing::Values(TextCase{"NoColumns", {}, {}, {}, "\r\n", "\r\n"},
                    TextCase{"NoRows", {"Name", "Size"}, {}, {}, "Name\tSize\t\r\n", "\"Name\",\"Size\"\r\n"},
                    TextCase{"EveryRowWhenNoneSelected",
                             {"Name", "Size"},
                             {{"a", "1"}, {"b"}, {"c", "3"}},
                             {},
                             "Name\tSize\t\r\na\t1\r\nb\t\r\nc\t3\r\n",
                             "\"Name\",\"Size\"\r\n\"a\",\"1\"\r\n\"b\",\"\"\r\n\"c\",\"3\"\r\n"},
                    TextCase{"SelectedRowsInListOrder",
                             {"Name", "Size"},
                             {{"a", "1"}, {"b", "2"}, {"c", "3"}},
                             {0, 2},
                             "Name\tSize\t\r\na\t1\r\nc\t3\r\n",
                             "\"Name\",\"Size\"\r\n\"a\",\"1\"\r\n\"c\",\"3\"\r\n"},
                    TextCase{"OneColumn", {"Name"}, {{"a"}}, {}, "Name\t\r\na\r\n", "\"Name\"\r\n\"a\"\r\n"},
                    TextCase{"QuoteIsDoubledInCsvOnly",
                             {"Name"},
                             {{"a\"b"}, {"x,y"}},
                             {},
                             "Name\t\r\na\"b\r\nx,y\r\n",
                             "\"Name\"\r\n\"a\"\"b\"\r\n\"x,y\"\r\n"},
                    TextCase{"ControlCharactersAsTheyAre",
                             {"Name", "Note"},
                             {{"line\r\nbreak", "tab\there"}, {"a\"b", "\u00e9"}, {"\x7f", ""}},
                             {},
                             "Name\tNote\t\r\nline\r\nbreak\ttab\there\r\na\"b\t\u00e9\r\n\x7f\t\r\n",
                             "\"Name\",\"Note\"\r\n\"line\r\nbreak\",\"tab\there\"\r\n\"a\"\"b\",\"\xe9\"\r\n"
                             "\"\x7f\",\"\"\r\n"},
                    TextCase{"Windows1252InCsv",
                             {"Caf\u00e9"},
                             {{"\u00e9\u20ac"}, {"\u4e2d"}},
                             {},
                             "Caf\u00e9\t\r\n\u00e9\u20ac\r\n\u4e2d\r\n",
                             "\"Caf\xe9\"\r\n\"\xe9\x80\"\r\n\"?\"\r\n"},
                    TextCase{"BeyondTheBasicPlaneOneQuestionMarkPerHalf",
                             {"Name"},
                             {{"a\U0001F600\"b"}},
                             {},
                             "Name\t\r\na\U0001F600\"b\r\n",
                             "\"Name\"\r\n\"a??\"\"b\"\r\n"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The output has to be assembled from many pieces, so this checks that no piece is lost, repeated
// or reordered.
TEST(ListExportFile, ALargeListIsWrittenWholeAcrossThePiecesHandedToTheDevice)
{
    // Rows of many sizes, among them one far larger than a piece, and quotes here and there.
    std::vector<QStringList> rows;
    QByteArray expected = "\"Name\",\"Value\"\r\n";
    for (int row = 0; row < 20000; ++row) {
        // Row 7777 gets 200000 characters; any other row gets row % 50 copies of a letter picked
        // by row % 26, so row 53 holds "bbb".
        const QString value = row == 7777 ? QString(200000, u'x') : QString(row % 50, QChar(char16_t(u'a' + row % 26)));
        // Rows divisible by 1000 get a name holding quotes, so quote doubling is checked in pieces
        // all through the output; every text is ASCII, which is why toLatin1 gives the expected
        // bytes.
        const QString name = row % 1000 == 0 ? QStringLiteral("say \"%1\"").arg(row) : QStringLiteral("PC%1").arg(row);
        rows.push_back({name, value});
        expected += "\"" + name.toLatin1().replace("\"", "\"\"") + "\",\"" + value.toLatin1() + "\"\r\n";
    }
    const PlainTable table({"Name", "Value"}, rows);
    EXPECT_EQ(csvOf(ListExport(table, {})), expected);

    // Selected rows in the given order, across the pieces too.
    std::vector<int> taken;
    QByteArray expectedTaken = "\"Name\",\"Value\"\r\n";
    // Rows 19999, 19996, … down to 1, 6667 rows in all, descending, so the CSV must follow the
    // given order rather than list order.
    for (int row = 19999; row >= 0; row -= 3) {
        taken.push_back(row);
        expectedTaken += "\"" + rows[size_t(row)][0].toLatin1().replace("\"", "\"\"") + "\",\"" +
                         rows[size_t(row)][1].toLatin1() + "\"\r\n";
    }
    EXPECT_EQ(csvOf(ListExport(table, taken)), expectedTaken);

    // A device that refuses the first piece is told, whichever piece is made first.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // A read-only buffer refuses every write, so writeCsv must return false.
    EXPECT_FALSE(ListExport(table, {}).writeCsv(readOnly));
}

// A plain value is recognised sixteen or eight bytes at a time: a quote or a non-ASCII character at any
// place of any length, the last partial block included, still takes the careful way.
TEST(ListExportFile, AQuoteOrAnAccentAnywhereIsFoundWhateverTheLength)
{
    std::vector<QStringList> rows;
    QByteArray expected = "\"Name\"\r\n";
    // Lengths 1 to 40 cover several whole 16-byte blocks and every partial tail; each place of
    // each length gets a quote and an é, giving 820 places times 2, so 1640 rows.
    for (int length = 1; length <= 40; ++length) {
        for (int place = 0; place < length; ++place) {
            for (const char16_t odd : {u'"', u'\u00e9'}) {
                QString value(length, u'x');
                value[place] = QChar(odd);
                rows.push_back({value});
                // toCp1252 gives the expected single byte for é; the quote is doubled as in any
                // CSV field.
                expected += "\"" + text::toCp1252(value).replace("\"", "\"\"") + "\"\r\n";
            }
        }
    }
    const PlainTable table({"Name"}, rows);
    EXPECT_EQ(csvOf(ListExport(table, {})), expected);
}

TEST(ListExportFile, AFailedExportLeavesWhatWasThere)
{
    TestFolder folder;
    const PlainTable table({"Name"}, {{"a"}});
    const ListExport exporter(table, {});

    const QString old = folder.write("old.csv", "old content");
    // Exporting over an existing file replaces its content completely.
    exporter.exportCsv(old);
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "\"Name\"\r\n\"a\"\r\n");

    // A folder where the file must go, and a parent that is a regular file.
    folder.write("taken/keep.txt", "kept");
    // Each target must throw AppError with the given number: a folder in place of the file, a
    // parent that is a regular file, and a parent that does not exist.
    const struct
    {
        QString path;
        int number;
    } failures[] = {{folder.path("taken"), ErrorNumber::PathFileAccess},
                    {folder.path("old.csv/new.csv"), ErrorNumber::PathNotFound},
                    {folder.path("missing/new.csv"), ErrorNumber::PathNotFound}};
    for (const auto& failure : failures) {
        try {
            exporter.exportCsv(failure.path);
            ADD_FAILURE() << failure.path.toStdString();
        } catch (const AppError& error) {
            EXPECT_EQ(error.number(), failure.number) << failure.path.toStdString();
        }
    }
    // The folder that blocked the export still holds its file unchanged.
    QFile kept(folder.path("taken/keep.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");

    // A full disk is told in the system's words, and the old file stays whole.
    const SmallFileSystem disk(folder.path("disk"), 4096);
    if (disk.mounted()) {
        const QString kept = folder.write("disk/kept.csv", "kept");
        // The filler takes up the space, so the 2000-row export runs out of room partway.
        folder.write("disk/filler", QByteArray(4096, 'x'));
        const PlainTable large({"Name"}, std::vector<QStringList>(2000, {"some value"}));
        try {
            ListExport(large, {}).exportCsv(kept);
            ADD_FAILURE() << "a full disk was not told";
        } catch (const AppError& error) {
            // The description is the fixed prefix followed by the system's text for the error.
            EXPECT_EQ(error.description(), "Path/File access error: No space left on device");
        }
        // Only the two files written before remain, so the export left nothing beside them after
        // failing.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "kept.csv"}));
    }

    // A device that refuses writes is told.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(exporter.writeCsv(readOnly));
}

// An export killed while its threads write, at a few points of the new content beside the file, leaves
// the old file whole or the new one whole under its name.
TEST(ListExportFile, AnExportKilledWhileItWritesLeavesTheOldFileOrTheNewOneWhole)
{
    TestFolder folder;
    // Each row takes 81 bytes in CSV, so the output is about 24.3 million bytes and the kill
    // points of 0, 1 MiB and 8 MiB all fall while it is still being written.
    const PlainTable table({"Name", "Value"},
                           std::vector<QStringList>(300000, {QStringLiteral("PC-with-a-name"), QString(60, u'v')}));
    const QByteArray whole = csvOf(ListExport(table, {}));
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    for (const qint64 killAt : {qint64(0), qint64(1) << 20, qint64(8) << 20}) {
        const QString target = folder.write("list.csv", "old content");
        // The export runs in a forked child so the child can be killed mid-write; _exit skips the
        // test framework's teardown and atexit handlers there.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                ListExport(table, {}).exportCsv(target);
            } catch (...) {
            }
            ::_exit(0);
        }
        // Killed once the content being written beside the file holds killAt bytes, or after it ended.
        bool reaped = false;
        // Polls until some file other than list.csv reaches killAt bytes (with 0 any such file at
        // all) or until WNOHANG reaps a child that already ended.
        for (bool due = false; !due && !reaped;) {
            const QFileInfoList beside =
                QDir(folder.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            reaped = ::waitpid(child, nullptr, WNOHANG) == child;
            for (const QFileInfo& file : beside)
                due = due || (file.fileName() != "list.csv" && file.size() >= killAt);
        }
        // A child still running is killed and then reaped, so no zombie is left.
        if (!reaped) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        const QByteArray now = read(target);
        // Any partial content under the target name fails here.
        EXPECT_TRUE(now == "old content" || now == whole) << "killed at " << killAt << ": " << now.size() << " bytes";
    }
}

// The commands on a real list control.
class ListViewConsole : public FakeConsole
{
public:
    // Commands reach the list through lvListView, so they see this owned ListView.
    ListView* lvListView() const override { return list.get(); }
    std::unique_ptr<ListView> list = std::make_unique<ListView>();
};

class CopyAndExport : public testing::Test
{
protected:
    void SetUp() override
    {
        // ScriptedUi is one shared instance, so queued and recorded state from earlier tests must
        // be cleared.
        ui.clear();
        list().addColumn("Computer Name");
        list().addColumn("Value");
        // Three rows: one with a quote, one with é€ to check the CSV encoding, one plain; addItem
        // returns the new row, whose column 1 is then set.
        for (const auto& [name, value] : {std::pair{"PC1", "a\"b"}, {"PC2", "\u00e9\u20ac"}, {"PC3", "x"}}) {
            const int row = list().addItem(QString(), name);
            list().setSubItem(row, 1, value);
        }
    }
    ListView& list() { return *console.list; }
    QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    ScriptedUi& ui = ScriptedUi::instance();
    TestFolder folder;
    ListViewConsole console;
    // ToolCommands works on the console's workspace, which reaches the list through lvListView.
    ToolCommands commands{console.workspace};
};

TEST_F(CopyAndExport, CopyPutsTheSelectedRowsOrAllOnTheClipboard)
{
    QGuiApplication::clipboard()->setText("before");
    // With nothing selected every row is copied.
    commands.mnuCopy_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Computer Name\tValue\t\r\nPC1\ta\"b\r\nPC2\t\u00e9\u20ac\r\nPC3\tx\r\n");
    // Rows are selected 2 then 0 but copied in list order, PC1 before PC3.
    list().setSelected(2, true);
    list().setSelected(0, true);
    commands.mnuCopy_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Computer Name\tValue\t\r\nPC1\ta\"b\r\nPC3\tx\r\n");

    // Without columns the clipboard keeps what it had.
    list().clearItems();
    list().clearColumns();
    // No columns: the copy leaves the earlier text and shows no message box.
    commands.mnuCopy_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Computer Name\tValue\t\r\nPC1\ta\"b\r\nPC3\tx\r\n");
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(CopyAndExport, ExportAsksForTheFileWritesItAndTellsEachStep)
{
    // The chosen path has two NUL characters after it, yet the file is written at list.csv, so
    // they are not part of the name.
    ui.queueFile(folder.path("list.csv") + QChar(0) + QChar(0));
    commands.mnuExport_Click();
    EXPECT_EQ(read(folder.path("list.csv")),
              "\"Computer Name\",\"Value\"\r\n\"PC1\",\"a\"\"b\"\r\n\"PC2\",\"\xe9\x80\"\r\n\"PC3\",\"x\"\r\n");
    // The prompt text, then its clearing, then progress and completion, in that order.
    EXPECT_EQ(console.statusTexts,
              (QStringList{"Enter a export filename name ...", "", "Export in progress ...", "Export completed ..."}));
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.calls().first().kind, "save");
    EXPECT_EQ(ui.calls().first().title, "Please enter export filename");
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes().first().text, "Exported Ok!");
    EXPECT_EQ(ui.boxes().first().flags, Ui::OkOnly + Ui::Question);
    EXPECT_EQ(ui.boxes().first().title, "Export");
    EXPECT_FALSE(ui.busy());

    // An existing file: No keeps it untouched, Yes replaces it with the selected rows.
    ui.clear();
    console.statusTexts.clear();
    const QString existing = folder.write("old.csv", "old");
    ui.queueFile(existing);
    ui.queueAnswer(Ui::No);
    commands.mnuExport_Click();
    EXPECT_EQ(read(existing), "old");
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes().first().text, QStringLiteral("Overwrite '%1' this file?").arg(existing));
    EXPECT_EQ(ui.boxes().first().flags, Ui::YesNo + Ui::Critical + Ui::DefaultButton2);
    EXPECT_EQ(ui.boxes().first().title, "Overwrite?");
    // A No to the overwrite prompt ends the command right after the file prompt is cleared.
    EXPECT_EQ(console.statusTexts, (QStringList{"Enter a export filename name ...", ""}));

    // A Yes to the overwrite prompt writes only the selected row 2.
    list().setSelected(2, true);
    ui.queueFile(existing);
    ui.queueAnswer(Ui::Yes);
    commands.mnuExport_Click();
    EXPECT_EQ(read(existing), "\"Computer Name\",\"Value\"\r\n\"PC3\",\"x\"\r\n");
}

// An export is the user's document: a new one gets what the umask leaves, a replaced one keeps its
// permissions, as a document editor does.
TEST_F(CopyAndExport, ExportFollowsTheUmaskAsADocumentDoes)
{
    const QString replaced = folder.write("shared.csv", "old");
    QFile::setPermissions(replaced, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // With umask 027 a new file gets 0666 minus 027, that is 0640; the replaced file keeps 0604.
    // The old umask is restored before any check can stop the test.
    const mode_t saved = ::umask(027);
    ui.queueFile(folder.path("new.csv"));
    commands.mnuExport_Click();
    ui.queueFile(replaced);
    ui.queueAnswer(Ui::Yes);
    commands.mnuExport_Click();
    ::umask(saved);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder.path("new.csv")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(QFile::encodeName(replaced).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
}

TEST_F(CopyAndExport, ExportTellsNothingToExportCancelAndFailures)
{
    // Cancelled: nothing written and the status panel empty.
    commands.mnuExport_Click();
    EXPECT_EQ(console.statusTexts.last(), "");
    EXPECT_TRUE(ui.boxes().isEmpty());

    // A folder that does not exist: the failure is told and the status stays.
    ui.queueFile(folder.path("missing/list.csv"));
    commands.mnuExport_Click();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes().first().title, "Error #76");
    EXPECT_EQ(ui.boxes().first().flags, Ui::OkOnly + Ui::Critical);
    // After a failure the progress status is left as it was.
    EXPECT_EQ(console.statusTexts.last(), "Export in progress ...");
    EXPECT_FALSE(ui.busy());

    // Boxes from the failure are cleared so that only the next command's box is counted.
    ui.clear();
    list().clearItems();
    list().clearColumns();
    commands.mnuExport_Click();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes().first().text, "There's nothing to export.");
    EXPECT_EQ(ui.boxes().first().flags, Ui::OkOnly + Ui::Question);
    EXPECT_EQ(ui.boxes().first().title, "Export");
    // With nothing to export the command ends before asking for a file.
    EXPECT_TRUE(ui.calls().isEmpty());
}

} // namespace
