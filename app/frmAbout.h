#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

// "About VandPro": the program's title and version and the maker's contact links, which turn red
// while the mouse is over them and open the browser or mail program when clicked.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    static const QColor LinkColour;
    static const QColor HoverColour;

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    std::array<QLabel*, 4> txtEmail{};
    QLabel* lblWeb = nullptr;
    QPushButton* cmdOK = nullptr;

    void Form_Load();
    void cmdOK_Click();
    void Form_MouseMove();
    void lblWeb_Click();
    void lblWeb_MouseMove();
    void txtEmail_Click(int Index);
    void txtEmail_MouseMove(int Index);

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* linkLabel(const QString& name, const QString& text, int left, int top);
};
