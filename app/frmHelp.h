#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;

// The help window: the program's own help pages (HTML in the program folder's "help" folder) with
// their contents and a search over every page.
class frmHelp : public QWidget
{
    Q_OBJECT

public:
    // The contents page, which links every other page in the order of the contents.
    static const QString ContentsPage;

    frmHelp(const QString& helpFolder, QWidget* parent = nullptr);

    QTabWidget* tabHelp = nullptr;
    QListWidget* lstContents = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdSearch = nullptr;
    QListWidget* lstResults = nullptr;
    QTextBrowser* txtPage = nullptr;

    // Brings the window up on its contents, or on its search box.
    void showContents();
    void showSearch();
    // Lists the pages that hold every word of `words`, regardless of case.
    void search(const QString& words);

private:
    struct Page
    {
        QString file;
        QString title;
        QString text; // without markup, for the search
    };

    void loadPages();
    void showPage(int index, const QString& highlight = QString());
    void bringUp();

    QString m_folder;
    std::vector<Page> m_pages;
    std::vector<int> m_results;
};
