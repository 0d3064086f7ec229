#pragma once

#include <QComboBox>

class TDirectoryListBox;

// The drive box: one entry per volume; choosing one moves the folder list there.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    void setDirList(TDirectoryListBox* dirList) { m_dirList = dirList; }

private:
    TDirectoryListBox* m_dirList = nullptr;
};
