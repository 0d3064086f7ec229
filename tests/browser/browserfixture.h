// SPDX-License-Identifier: MIT
#pragma once

// Small folder trees made by the tests themselves, and scoped changes of the
// state the browsing controls read (the current folder, the folder check).

#include "browser/folderio.h"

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

// Makes `folder` the process's current folder for the life of this object.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_previous;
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

// Replaces the folder check for the life of this object.
class ReplacedFolderCheck {
public:
    explicit ReplacedFolderCheck(FolderCheck check) : m_previous(setFolderCheck(std::move(check)))
    {
    }
    ~ReplacedFolderCheck() { setFolderCheck(std::move(m_previous)); }
    ReplacedFolderCheck(const ReplacedFolderCheck&) = delete;
    ReplacedFolderCheck& operator=(const ReplacedFolderCheck&) = delete;

private:
    FolderCheck m_previous;
};

// A check that refuses `refused` with `error` and lets the system decide the rest.
inline FolderCheck refusing(const QString& refused, int error)
{
    return [refused = pathBytes(refused), error](const QByteArray& folder) {
        return folder == refused ? error : systemFolderCheck(folder);
    };
}
