#pragma once

#include <QListView>

class TFileListBox;

// The folder list: the path from the root to the current folder and its subfolders.
class TDirectoryListBox : public QListView {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    void setFileList(TFileListBox* fileList) { m_fileList = fileList; }
    void setItemHeight(int height) { m_itemHeight = height; }

private:
    TFileListBox* m_fileList = nullptr;
    int m_itemHeight = 16;
};
