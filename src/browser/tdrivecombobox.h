// SPDX-License-Identifier: MIT
#pragma once

#include "platform/volumes.h"

#include <QComboBox>
#include <QHash>
#include <functional>

class TDirectoryListBox;

// The drive box: one entry per mounted volume that holds user files, with a
// picture by its kind; the user cannot type into it. Choosing a volume, with
// the mouse in the opened list or with the keyboard even while it is closed,
// moves the folder list to the folder last shown on that volume in this run,
// or to its mount point the first time and once that folder is gone. The
// mouse wheel chooses nothing and does not take the keyboard focus.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // The folder list that follows the chosen volume; this box in turn follows
    // the list when its folder moves to another volume.
    void setDirList(TDirectoryListBox* dirList);
    TDirectoryListBox* DirList() const { return m_dirList; }

    // The mount point of the current volume, or empty for none.
    QByteArray Drive() const { return m_drive; }

    const QList<Volume>& volumes() const { return m_volumes; }

    // Where the volumes come from; the system's mounts unless replaced
    // (tests offer their own).
    using VolumeSource = std::function<QList<MountRecord>()>;
    void setVolumeSource(VolumeSource source) { m_volumeSource = std::move(source); }

    // Chooses entry `index` as the user would. Throws EInOutError when the
    // folder list cannot move there; this box then shows the new volume while
    // the lists keep the old folder.
    void chooseEntry(int index);

    // The row height of the entries: the larger of the font's character cell
    // and the drive picture.
    int entryHeight() const;

    // Draws entry `index` into `rect` as the list and the closed box show it.
    void drawEntry(QPainter& painter, const QRect& rect, int index, bool selected) const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildDriveList();
    int editFieldWidth() const;
    // The folder list now shows `folder`.
    void folderListMoved(const QByteArray& folder);

    TDirectoryListBox* m_dirList = nullptr;
    QMetaObject::Connection m_dirListMoves;
    VolumeSource m_volumeSource;
    QList<Volume> m_volumes;
    QByteArray m_drive;
    QByteArray m_startFolder;
    QHash<QByteArray, QByteArray> m_lastFolders; // mount point -> last folder shown there
    bool m_windowCreated = false;
};
