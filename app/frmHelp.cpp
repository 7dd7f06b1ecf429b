/*
 * Shows HTML help pages from one folder in a QTextBrowser, with a contents list and a word search.
 * loadPages reads the contents page, then each local .html file it links, once each and in link
 * order. For every page it keeps the file name, title and markup-free text in m_pages, and it adds
 * rows to lstContents in that same order, so a contents row is an index into m_pages. search fills
 * m_results with page indices in step with the rows of lstResults. Picking either list's row calls
 * showPage, which loads the file from disk. showContents and showSearch switch tabs and bring the
 * window forward.
 */
#include "frmHelp.h"

#include "FileNames.h"
#include "WidgetHelpers.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

// The contents page always ends up at m_pages[0], which showContents and showSearch rely on when
// they show row 0.
const QString frmHelp::ContentsPage = QStringLiteral("index.html");

namespace {
// A missing or unreadable file gives an empty string; loadPages then drops a linked page, and
// titleOf falls back.
QString readPage(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Takes the first title, matched non-greedily across line breaks, with its whitespace collapsed:
// "<title>\n  Importing  Data </title>" gives "Importing Data". A page with no title, or a blank
// one, gets `fallback`.
QString titleOf(const QString& html, const QString& fallback)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(html);
    const QString text = match.hasMatch() ? match.captured(1).simplified() : QString();
    return text.isEmpty() ? fallback : text;
}
} // namespace

frmHelp::frmHelp(const QString& helpFolder, QWidget* parent) : QWidget(parent, Qt::Window), m_folder(helpFolder)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("VAND Admin Help"));

    tabHelp = new QTabWidget(this);
    tabHelp->setObjectName(QStringLiteral("tabHelp"));
    lstContents = new QListWidget(tabHelp);
    lstContents->setObjectName(QStringLiteral("lstContents"));
    tabHelp->addTab(lstContents, QStringLiteral("Contents"));

    auto* searchPage = new QWidget(tabHelp);
    txtSearch = new QLineEdit(searchPage);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    cmdSearch = new QPushButton(QStringLiteral("&Search"), searchPage);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    lstResults = new QListWidget(searchPage);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(txtSearch);
    searchRow->addWidget(cmdSearch);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(lstResults);
    tabHelp->addTab(searchPage, QStringLiteral("Search"));

    txtPage = new QTextBrowser(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    // The search path lets relative links and pictures inside a page resolve against the help
    // folder; external links open in the system browser.
    txtPage->setSearchPaths({m_folder});
    txtPage->setOpenExternalLinks(true);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabHelp);
    splitter->addWidget(txtPage);
    // Only the page side grows when the window is widened.
    splitter->setStretchFactor(1, 1);
    (new QVBoxLayout(this))->addWidget(splitter);
    resize(820, 560);
    centreOver(*this, parent);

    // Esc closes it, as it closes every other window of the console.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(lstContents, &QListWidget::currentRowChanged, this, [this](int row) { showPage(row); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { search(txtSearch->text()); });
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] { search(txtSearch->text()); });
    // The bounds check covers the "No page holds these words." row, which has no entry in
    // m_results, and the -1 sent when the list is cleared. The highlight is the first word of the
    // search text.
    connect(lstResults, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && static_cast<size_t>(row) < m_results.size())
            showPage(m_results[static_cast<size_t>(row)],
                     txtSearch->text().simplified().section(QLatin1Char(' '), 0, 0));
    });

    loadPages();
}

void frmHelp::loadPages()
{
    // The contents page is entry 0 even when it cannot be read; it is then titled "Contents" and
    // has no text.
    const QString contents = readPage(files::joinPath(m_folder, ContentsPage));
    m_pages.push_back({ContentsPage, titleOf(contents, QStringLiteral("Contents")), QString()});
    // The capture must start right after the opening quote and hold no '#', ':' or '/' before
    // ".html". So href="setup.html" and href="setup.html#top" both give setup.html, while a full
    // URL or href="sub/a.html" gives nothing.
    static const QRegularExpression link(QStringLiteral("href\\s*=\\s*\"([^\"#:/]+\\.html)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch& match : link.globalMatch(contents)) {
        const QString file = match.captured(1);
        // Names are compared case-insensitively against every page kept so far, the contents page
        // included. A page linked twice, or a link back to the contents, is kept once, at its
        // first link.
        const bool known = std::any_of(m_pages.begin(), m_pages.end(), [&file](const Page& page) {
            return page.file.compare(file, Qt::CaseInsensitive) == 0;
        });
        const QString html = known ? QString() : readPage(files::joinPath(m_folder, file));
        if (!html.isEmpty())
            m_pages.push_back({file, titleOf(html, file), html});
    }
    // The contents text is stored only now, after its links were read from the markup, so that the
    // loop below strips it like every other page.
    m_pages.front().text = contents;
    for (Page& page : m_pages) {
        QTextDocument document;
        // Markup is converted to plain text so that searching never matches tag or attribute
        // names.
        document.setHtml(page.text);
        page.text = document.toPlainText();
        lstContents->addItem(page.title);
    }
}

void frmHelp::showPage(int index, const QString& highlight)
{
    // An index outside m_pages does nothing, which covers the -1 sent when a list is cleared.
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size())
        return;
    // The page is loaded from its file, not from m_pages, whose text has had its markup removed.
    txtPage->setSource(QUrl::fromLocalFile(files::joinPath(m_folder, m_pages[static_cast<size_t>(index)].file)));
    if (!highlight.isEmpty())
        txtPage->find(highlight);
}

void frmHelp::search(const QString& words)
{
    lstResults->clear();
    m_results.clear();
    // Words are split on spaces with empty parts dropped. A page matches when each word occurs as
    // a substring of its text or title, regardless of case: "install printer" matches a page that
    // holds "Installing" and "Printer".
    const QStringList wanted = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Page& page = m_pages[i];
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&page](const QString& word) {
            return page.text.contains(word, Qt::CaseInsensitive) || page.title.contains(word, Qt::CaseInsensitive);
        });
        if (all) {
            m_results.push_back(static_cast<int>(i));
            lstResults->addItem(page.title);
        }
    }
    // The placeholder row has no entry in m_results, so selecting it shows nothing.
    if (m_results.empty())
        lstResults->addItem(QStringLiteral("No page holds these words."));
}

void frmHelp::bringUp()
{
    show();
    // raise and activateWindow bring an already open window in front, not only a newly shown one.
    raise();
    activateWindow();
}

void frmHelp::showContents()
{
    tabHelp->setCurrentIndex(0);
    // A page already chosen stays; otherwise selecting row 0 shows the contents page through
    // currentRowChanged.
    if (lstContents->currentRow() < 0)
        lstContents->setCurrentRow(0);
    bringUp();
}

void frmHelp::showSearch()
{
    tabHelp->setCurrentIndex(1);
    // The contents page is shown only when nothing has been shown yet, so a page already open
    // stays open.
    if (txtPage->source().isEmpty())
        showPage(0);
    bringUp();
    txtSearch->setFocus();
}
