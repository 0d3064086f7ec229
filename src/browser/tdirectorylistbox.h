// SPDX-License-Identifier: MIT
#pragma once

#include "browser/folderio.h"
#include "browser/listbox.h"

#include <QByteArray>
#include <QString>
#include <vector>

template <typename Item>
class VectorListModel;
class TFileListBox;

// The folder list: the path from "/" down to the current folder, one row per
// folder, then the subfolders of the current folder. A double click or Enter
// opens the highlighted row; clicks and arrows only move the highlight.
class TDirectoryListBox : public ListBox {
    Q_OBJECT
public:
    enum class RowKind { Open, Current, Closed }; // ancestors and root, current, subfolders

    struct Row {
        QString text;    // as shown
        QByteArray name; // as the system gives it
        RowKind kind = RowKind::Closed;
        int indent = 0; // of the picture, from the left edge
    };

    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // The file list that follows this list's folder.
    void setFileList(TFileListBox* fileList) { m_fileList = fileList; }
    TFileListBox* FileList() const { return m_fileList; }

    // The current folder: absolute, as the system resolves it.
    QByteArray Directory() const { return m_directory; }
    // Moves to `folder`, rebuilds the rows and hands the folder to the file
    // list, both from one reading of it. Throws EInOutError when the folder
    // may not be entered or its volume does not answer, and then nothing
    // changes.
    void setDirectory(const QByteArray& folder);

    // Opens `row` as a double click would, and throws as setDirectory does; the
    // double click and the Enter key report the failure.
    void openRow(int row);

    const std::vector<Row>& rows() const;
    int currentFolderRow() const { return m_currentRow; }

    // The folder that opening `row` leads to.
    QByteArray targetOf(int row) const;

signals:
    // This list now shows `folder`; sent before the file list follows, so that
    // a receiver sees the move even when the file list then fails. Receivers
    // must not throw: the move is done and cannot be undone.
    void directoryChanged(const QByteArray& folder);

protected:
    void windowCreated() override;
    void keyPressEvent(QKeyEvent* event) override;
    void rowDoubleClicked(int row) override;
    void drawRowContents(QPainter& painter, const QRect& rect, int row) const override;
    int textLeft(int row) const override;

private:
    // The rows of the current folder, whose subfolders are `listed`.
    void buildRows(const ListedNames& listed);

    VectorListModel<Row>* m_model;
    TFileListBox* m_fileList = nullptr;
    QByteArray m_directory;
    int m_currentRow = -1;
};
