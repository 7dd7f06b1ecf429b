/*
 * Creates, in a test folder, an entry of a named odd kind (a FIFO, a symbolic link, a folder or a
 * 1025-byte file) for tests of code that must refuse such entries; an unknown kind creates nothing
 * and only returns the path.
 */
#pragma once

#include "TestFolder.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The kinds of thing a hostile import folder may hold under an information file's name.
inline QString makeOdd(const TestFolder& folder, const QString& kind, const QString& dir = {})
{
    // dir is put directly before kind, so it must end in its own slash.
    const QString path = folder.path(dir + kind);
    const QByteArray native = QFile::encodeName(path);
    if (kind == u"fifo") {
        EXPECT_EQ(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == u"link-to-dev-zero") {
        EXPECT_EQ(::symlink("/dev/zero", native.constData()), 0);
    } else if (kind == u"link-to-private-file") {
        // The link points at a file named 'private' in the same folder, holding 'secret'.
        EXPECT_EQ(::symlink(QFile::encodeName(folder.write("private", "secret")).constData(), native.constData()), 0);
    } else if (kind == u"dangling-link") {
        EXPECT_EQ(::symlink("missing", native.constData()), 0);
    } else if (kind == u"folder") {
        EXPECT_EQ(::mkdir(native.constData(), 0700), 0);
    } else if (kind == u"too-large") {
        // truncate grows the empty file to 1025 bytes.
        EXPECT_EQ(::truncate(QFile::encodeName(folder.write(dir + kind, "")).constData(), 1025), 0);
    }
    return path;
}
