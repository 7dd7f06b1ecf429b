/*
 * Fills the main window's list from the database, one category view at a time. A view's spec,
 * found by category code, gives its headers, query, columns, image and row-key form. Each fill
 * adds headers first, then opens its query through openQuery, which closes the session's shared
 * recordset. Rows are then added inside a FillScope, which brackets beginFill and endFill and
 * reapplies any sort the user chose. DisplayUsers lists every computer of table Net with its logon
 * date and time, plus a marker state read from ".pnf" files in the import folder.
 */
#include "CategoryViews.h"

#include "AppError.h"
#include "CellText.h"
#include "Clock.h"
#include "ConsoleSettings.h"
#include "Database.h"
#include "DbSession.h"
#include "FileNames.h"
#include "Helpers.h"
#include "InventoryTree.h"
#include "ListView.h"
#include "ProgressDisplay.h"
#include "Text.h"
#include "Ui.h"
#include "ViewSpecs.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

namespace {

// Rows are added between these, so the views refresh once; a sort the user chose applies to the new
// rows too, also when the fill stopped early.
class FillScope
{
public:
    explicit FillScope(ListView& list) : m_list(list) { m_list.beginFill(); }
    // Also runs when an exception leaves the fill, so endFill always follows beginFill. A sort
    // column of 0 or more is reapplied over all rows, old and new.
    ~FillScope()
    {
        m_list.endFill();
        if (m_list.sortColumn() >= 0)
            m_list.sortByColumn(m_list.sortColumn(), m_list.sortOrder());
    }
    FillScope(const FillScope&) = delete;
    FillScope& operator=(const FillScope&) = delete;

private:
    ListView& m_list;
};

// Views a NUL-terminated header's bytes, its length taken by strlen, with no copy.
QByteArrayView latin1(const char* text)
{
    return QByteArrayView(text, qsizetype(std::strlen(text)));
}

} // namespace

CategoryViews::CategoryViews(DbSession& session, ListView& list, ProgressDisplay& progress,
                             const ConsoleSettings& settings)
    : m_session(session), m_list(list), m_progress(progress), m_settings(settings)
{
}

bool CategoryViews::CheckIfSelected() const
{
    return m_list.hasSelectedRows();
}

// With a computer name, bindAll binds it. A null pointer leaves the statement unbound, as the
// all-computers views need.
Statement CategoryViews::openQuery(const QString& sql, const QString* sComputerName)
{
    // Every view replaces what the shared recordset held.
    m_session.closeRecordset();
    Statement statement(m_session.connection(), sql);
    if (sComputerName)
        statement.bindAll({*sComputerName});
    return statement;
}

void CategoryViews::addHeaders(const std::vector<ColumnSpec>& columns)
{
    for (const ColumnSpec& column : columns)
        m_list.addColumn(QString::fromLatin1(column.header), column.twips);
}

void CategoryViews::addDescValueHeaders()
{
    addHeaders({descriptionHeader, valueHeader});
}

// Takes the all-computers spec (findViewSpec with true). Throws AppError InvalidUse before adding
// any header when the code has none.
void CategoryViews::Get_All(const QString& code, int iConfID)
{
    const ViewSpec* spec = findViewSpec(code, true);
    if (!spec)
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("No view for category %1.").arg(code));
    fill(*spec, nullptr, iConfID);
}

void CategoryViews::Get_One(const QString& code, const QString& sComputerName, int iConfID)
{
    // MSO has its own method because its rows come from two queries. Other codes use the
    // one-computer spec.
    if (code == QLatin1String("MSO")) {
        Get_MSO(sComputerName, iConfID);
        return;
    }
    const ViewSpec* spec = findViewSpec(code, false);
    if (!spec)
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("No view for category %1.").arg(code));
    fill(*spec, &sComputerName, iConfID);
}

// Headers are added before the query opens and before FillScope begins. A DescValue view uses only
// the first result row, giving one list row per column spec: its header as label, its field as
// value.
void CategoryViews::fill(const ViewSpec& spec, const QString* sComputerName, int iConfID)
{
    if (spec.kind == ViewKind::DescValue)
        addDescValueHeaders();
    else
        addHeaders(spec.columns);
    Statement rows = openQuery(viewQuery(spec, iConfID), sComputerName);
    FillScope scope(m_list);
    if (spec.kind == ViewKind::DescValue) {
        if (rows.step())
            addDescValueRows(spec.columns, QString::fromLatin1(spec.image), rows);
    } else {
        fillRows(spec, rows);
    }
}

// Field positions and each column's cell rule are resolved once, before the loop. With
// cpuAllRules, ruleByTypeFirst derives each rule from the result. Column 0's text creates the row,
// and the other columns are then set on that row.
void CategoryViews::fillRows(const ViewSpec& spec, Statement& rows)
{
    ListViewModel& model = *m_list.model();
    const int image = model.imageIndex(QString::fromLatin1(spec.image));
    const std::vector<int> fields = fieldPositions(spec.columns, rows);
    const int nameField = fieldPosition(spec.nameField, rows);
    const int idField = spec.idField ? fieldPosition(spec.idField, rows) : -1;
    std::vector<Cell> rules;
    for (size_t column = 0; column < spec.columns.size(); ++column) {
        const Cell rule = spec.columns[column].rule;
        rules.push_back(spec.cpuAllRules ? ruleByTypeFirst(rows, fields[column], rule) : rule);
    }
    // MultiRow rows get numbered keys whose prefix holds the view's code between "?MULTI?" and
    // "?".
    if (spec.key == KeyForm::MultiRow)
        model.beginNumberedKeys(QByteArray("?MULTI?") + spec.code + '?');
    const QByteArray oneRowSuffix = QByteArray("?") + spec.code;

    // Buffers reused across rows; key is cleared before each build.
    QByteArray key, scratch, lastName;
    bool named = false;
    // With cpuAllRules, the stored name of the last row added becomes the list's tooltip. It runs
    // after the loop and also before a rethrow, so a stopped fill still shows the last name
    // reached.
    const auto showName = [&] {
        if (spec.cpuAllRules && named)
            m_list.setToolTipText(QString::fromUtf8(lastName));
    };
    try {
        while (rows.step()) {
            const QByteArrayView text = cellText(rules[0], rows, fields[0], scratch);
            // Keys use the stored name, never its "n/a".
            const QByteArrayView name =
                spec.key != KeyForm::None || spec.cpuAllRules ? rows.rawText(nameField) : QByteArrayView();
            int row = 0;
            // OneRow keys are the name plus "?" and the code: name PC1 with code X gives PC1?X.
            // Device keys are "DEV_", the id field, "_" and the name. None adds no key.
            switch (spec.key) {
            case KeyForm::None:
                row = model.addRowUtf8({}, text, image);
                break;
            case KeyForm::OneRow:
                key.clear();
                key.append(name).append(oneRowSuffix);
                row = model.addRowUtf8(key, text, image);
                break;
            case KeyForm::MultiRow:
                row = model.addNumberedRowUtf8(name, text, image);
                break;
            case KeyForm::Device:
                key.clear();
                key.append("DEV_").append(rows.rawText(idField)).append('_').append(name);
                row = model.addRowUtf8(key, text, image);
                break;
            }
            if (spec.cpuAllRules) {
                lastName = name.toByteArray();
                named = true;
            }
            for (size_t column = 1; column < spec.columns.size(); ++column)
                model.setTextUtf8(row, int(column), cellText(rules[column], rows, fields[column], scratch));
        }
    } catch (...) {
        showName();
        throw;
    }
    showName();
}

void CategoryViews::addDescValueRows(const std::vector<ColumnSpec>& labels, const QString& image, Statement& record)
{
    ListViewModel& model = *m_list.model();
    const int imageIndex = model.imageIndex(image);
    const std::vector<int> fields = fieldPositions(labels, record);
    QByteArray scratch;
    for (size_t i = 0; i < labels.size(); ++i) {
        const int row = model.addRowUtf8({}, latin1(labels[i].header), imageIndex);
        model.setTextUtf8(row, 1, cellText(labels[i].rule, record, fields[i], scratch));
    }
}

void CategoryViews::Get_Main(const QString& sComputerName, int /*iConfID*/)
{
    // Net and Personal hold one row per computer, so the configuration plays no part.
    addDescValueHeaders();
    // One scope spans both queries. The Net statement is destroyed at the end of its block before
    // the Personal query opens.
    FillScope scope(m_list);
    {
        Statement net = openQuery(mainNetQuery(), &sComputerName);
        if (net.step())
            addDescValueRows(mainNetRows(), QString(), net);
    }
    Statement personal = openQuery(mainPersonalQuery(), &sComputerName);
    if (personal.step())
        addDescValueRows(mainPersonalRows(), QString(), personal);
}

void CategoryViews::Get_MSO(const QString& sComputerName, int iConfID)
{
    addDescValueHeaders();
    FillScope scope(m_list);
    ListViewModel& model = *m_list.model();
    const QString image = QStringLiteral("PC_OFFICE");
    {
        // The product name may come from either configuration.
        Statement product = openQuery(officeProgramQuery(), &sComputerName);
        // The Office version row is added even when the query returns no row, with an empty value
        // then. Any "|" is removed from the name.
        QByteArray name;
        if (product.step()) {
            name = product.rawText(0).toByteArray();
            name.replace("|", "");
        }
        const int row = model.addRowUtf8({}, "Microsoft Office Version", model.imageIndex(image));
        model.setTextUtf8(row, 1, name);
    }
    Statement office = openQuery(officeQuery(iConfID), &sComputerName);
    if (office.step())
        addDescValueRows(officeRows(), image, office);
}

void CategoryViews::DisplayUsers()
{
    // Only AppError is caught and shown in an error box. Any other exception passes to the caller.
    try {
        fillUsers();
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void CategoryViews::fillUsers()
{
    for (const auto& [header, twips] : {std::pair{"User Name", 3000}, std::pair{"Logon Date", 1000},
                                        std::pair{"Logon Time", 1000}, std::pair{"Retrieve Personal Info", 2000}})
        m_list.addColumn(QString::fromLatin1(header), twips);
    // The count is 0 when the connection is closed. The progress bar is then left untouched,
    // though the query still opens.
    const int count = m_session.connection().isOpen()
                          ? m_session.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM Net")).toInt()
                          : 0;
    Statement rows = openQuery(QStringLiteral("SELECT * FROM Net"), nullptr);
    if (count > 0) {
        m_progress.setProgressMaximum(count);
        // The bar stands full while the list fills.
        m_progress.setProgressValue(count);
    }

    // One listing of the import folder's names serves every computer; a computer's marker is then
    // looked at once. Names that could point outside the folder (separators, colons, wildcards)
    // form no path and show no marker state.
    const QString importDir = m_settings.text(Setting::ImportDir);
    // The import folder is listed once for every computer, not once per computer.
    QHash<QString, QString> markers; // lower-case name -> name
    if (!importDir.isEmpty()) {
        QDirIterator names(importDir, QDir::Files | QDir::Hidden | QDir::System);
        while (names.hasNext()) {
            // Keeps the text after the last "/", the file's bare name.
            const QString name = names.next().section(QLatin1Char('/'), -1);
            if (name.endsWith(QLatin1String(".pnf"), Qt::CaseInsensitive))
                markers.insert(name.toLower(), name);
        }
    }
    ListViewModel& model = *m_list.model();
    const int nameField = fieldPosition("COMPUTERNAME", rows);
    const int dateField = fieldPosition("Logon Date", rows);
    const int timeField = fieldPosition("Logon Time", rows);
    QByteArray key, scratch;
    {
        FillScope scope(m_list);
        while (rows.step()) {
            const QVariant logonDate = rows.value(dateField);
            // A Null logon date marks the last import as "N/A".
            if (logonDate.isNull())
                m_session.markLastImportUnknown(QStringLiteral("N/A"));
            const int ageClass = InventoryTree::ageClass(logonDate, Clock::today());
            const QByteArrayView name = rows.rawText(nameField);
            key.clear();
            key.append(name).append("?MAIN");
            const int row = model.addRowUtf8(key, cellText(Cell::Text, rows, nameField, scratch),
                                             model.imageIndex(QStringLiteral("PC_%1").arg(ageClass)));
            model.setTextUtf8(row, 1, cellText(Cell::Text, rows, dateField, scratch));
            model.setTextUtf8(row, 2, cellText(Cell::Text, rows, timeField, scratch));
            const QString computerName = QString::fromUtf8(name);
            QByteArrayView state;
            // A Null name, or a name that isSafeFileStem rejects, such as one with separators,
            // colons or wildcards, gets an empty state. So does any name when the folder holds no
            // ".pnf" file.
            if (!markers.isEmpty() && rows.storage(nameField) != Statement::Storage::Null &&
                files::isSafeFileStem(computerName)) {
                // Name plus ".PNF", lower-cased, so a file named pc1.pnf matches computer PC1. An
                // unknown name gives an empty file name and no marker.
                const QString file = markers.value((computerName + QStringLiteral(".PNF")).toLower());
                const QFileInfo marker(files::joinPath(importDir, file));
                // A folder of that name counts as no file.
                if (!file.isEmpty() && marker.isFile())
                    state = marker.size() == 0 ? QByteArrayView("Marked") : QByteArrayView("Retrieved");
            }
            model.setTextUtf8(row, 3, state);
        }
    }
    // After the scope closes, the bar is reset, the recordset is closed and the status text is
    // set.
    m_progress.setProgressValue(0);
    m_session.closeRecordset();
    m_progress.setStatusText(QStringLiteral("Database Open."));
}
