// SPDX-License-Identifier: MIT
#pragma once

// Small folder trees made by the tests themselves; the state the browsing
// controls read (the current folder, the folder check) is replaced for a test
// with the scoped replacements.

#include "browser/folderio.h"
#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "desktop/fonts.h"
#include "scopedreplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A temporary folder filled from a list of relative paths: a path ending in
// "/" is a folder, any other an empty file. The root is given resolved, as the
// controls report folders.
class FolderTree {
public:
    explicit FolderTree(const QStringList& paths = {})
    {
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        add(paths);
    }

    void add(const QStringList& paths) const
    {
        for (const QString& path : paths) {
            const QString full = m_root + u'/' + path;
            if (path.endsWith(u'/')) {
                QVERIFY2(QDir().mkpath(full), qPrintable(full));
            } else {
                QDir().mkpath(QFileInfo(full).path());
                QFile file(full);
                QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(full));
            }
        }
    }

    QString root() const { return m_root; }
    QString path(const QString& relative) const { return m_root + u'/' + relative; }

private:
    QTemporaryDir m_dir;
    QString m_root;
};

// The controls keep paths as bytes; the trees of these tests are ASCII, so the
// two convert without loss.
inline QString pathText(const QByteArray& path)
{
    return QFile::decodeName(path);
}
inline QByteArray pathBytes(const QString& path)
{
    return QFile::encodeName(path);
}

// A check that refuses `refused` with `error` and lets the system decide the rest.
inline FolderCheck refusing(const QString& refused, int error)
{
    return [refused = pathBytes(refused), error](const QByteArray& folder) {
        return folder == refused ? error : systemFolderCheck(folder);
    };
}

inline QStringList itemsOf(const TFileListBox& list)
{
    QStringList texts;
    for (const TFileListBox::Entry& entry : list.Items()) {
        texts << entry.text;
    }
    return texts;
}

inline QStringList rowTexts(const TDirectoryListBox& list)
{
    QStringList texts;
    for (const TDirectoryListBox::Row& row : list.rows()) {
        texts << row.text;
    }
    return texts;
}

// Gives the three controls the window's font and mask and links them as the
// window does; the drive box lists `mounts`.
inline void linkAsTheWindowDoes(TFileListBox& files, TDirectoryListBox& folders,
                                TDriveComboBox& drives, const QList<MountRecord>& mounts)
{
    for (QWidget* control : {static_cast<QWidget*>(&files), static_cast<QWidget*>(&folders),
                             static_cast<QWidget*>(&drives)}) {
        control->setFont(formFont());
    }
    files.setMask(QStringLiteral("*.bmp"));
    folders.setFileList(&files);
    drives.setDirList(&folders);
    drives.setVolumeSource([mounts] { return mounts; });
}
