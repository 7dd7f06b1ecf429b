/*
 * Checks that every picture under :/icons draws visible pixels at 16 and 32, and that the main
 * window's tree image keys and toolbar buttons all have drawable pictures. drawsSomething counts a
 * pixmap as drawn only when some pixel has non-zero alpha.
 */
#include "TempConfig.h"
#include "frmMain.h"

#include <QAction>
#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Null when nothing could be drawn, and a drawn picture that is all transparent is as bad.
bool drawsSomething(const QIcon& icon, int size)
{
    // Converting to ARGB32 gives every pixel an alpha value that qAlpha can read, whatever format
    // the pixmap had.
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

// Fails when the SVG icon engine (libqt6svg6) is missing at run time.
TEST(Icons, EveryPictureOfOursIsDrawnAtBothSizes)
{
    QStringList files;
    for (QDirIterator it(QStringLiteral(":/icons")); it.hasNext();)
        files << it.next();
    // At least 24 files guards against the resource being missing or only partly built in.
    ASSERT_GE(files.size(), 24);
    for (const QString& file : files) {
        EXPECT_FALSE(QIcon(file).pixmap(16).isNull()) << file.toStdString();
        for (int size : {16, 32})
            EXPECT_TRUE(drawsSomething(QIcon(file), size)) << file.toStdString() << " at " << size;
    }
}

TEST(Icons, EveryImageKeyAndToolbarButtonHasAPicture)
{
    TempConfig config;
    frmMain window;
    const QStringList keys = {"PC_1",  "PC_2",    "PC_3",      "PC_4",  "PC_CPU",     "PC_DEVICE",    "PC_DRIVE",
                              "PC_IO", "PC_ODBC", "PC_OFFICE", "PC_OS", "PC_PRINTER", "PC_UNINSTALL", "PC_MAIN"};
    // keys() is compared in order, so the image list must hold exactly these fourteen keys in this
    // sequence.
    EXPECT_EQ(window.imlTree().keys(), keys);
    for (const QString& key : keys)
        EXPECT_TRUE(drawsSomething(window.imlTree().icon(key), 16)) << key.toStdString();
    int buttons = 0;
    // Toolbar positions 1 to 15 are walked, separators skipped, and exactly ten real buttons must
    // remain.
    for (int index = 1; index <= 15; ++index) {
        QAction* button = window.toolButton(index);
        if (button->isSeparator())
            continue;
        ++buttons;
        EXPECT_TRUE(drawsSomething(button->icon(), 16)) << button->objectName().toStdString();
    }
    EXPECT_EQ(buttons, 10);
}
