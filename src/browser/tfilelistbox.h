// SPDX-License-Identifier: MIT
#pragma once

#include "browser/folderio.h"
#include "browser/listbox.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

template <typename Item>
class VectorListModel;

// The file list: the plain files of its folder whose names match its mask,
// in the locale's alphabetical order without regard to case (NameOrder). It
// reads its folder when its window is first shown and again on every change
// of folder, and only then; the process's current folder follows it.
class TFileListBox : public ListBox {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    QString Mask() const { return m_mask; }
    void setMask(const QString& mask);

    // The folder listed: absolute, as the system resolves it.
    QByteArray Directory() const { return m_directory; }
    // Moves the list to `folder` and reads it, unless it is the folder already
    // listed. Throws EInOutError when the folder may not be entered or its
    // volume does not answer; the list then stays as it was.
    void setDirectory(const QByteArray& folder);
    // What a change of folder must read for this list.
    FolderWanted wantedOnChange() const;
    // Moves the list to the folder `snapshot` has read (with wantedOnChange()),
    // unless it is the folder already listed, and shows its files.
    void showFolder(FolderSnapshot snapshot);
    // The subfolders of `folder`, read with its names when this list's window
    // was created there, for the folder list to show without a second
    // reading (empty when the volume did not answer); nothing once taken, or
    // for another folder.
    std::optional<ListedNames> takeStartSubfolders(const QByteArray& folder);

    // A listed entry: its name as shown, and where its name as the system
    // gives it is kept.
    struct Entry {
        QString text;
        uint32_t name = 0; // its index in the names as read
    };

    // The listed entries, in their order.
    const std::vector<Entry>& Items() const;
    // The name of entry `row` as the system gives it.
    QByteArray ItemName(int row) const;
    // The selected entry, or -1.
    int ItemIndex() const { return selectedRow(); }

    // The full path of the selected entry, as bytes for the system to open;
    // empty when nothing is selected.
    QByteArray SelectedPath() const;

    // Fires on every selection the user makes, once it is in place; never
    // when the program changes or clears the selection. Its failure is
    // reported where it is called, and goes no further.
    std::function<void(QObject* sender)> OnClick;

    // What a screen reader hears of the picked entry besides its name, while it
    // stays selected: what the pick did, told by `failed` whether OnClick ended
    // in a failure (or has not returned yet). Nothing unless set. The list
    // announces the entry as it is picked, before it calls OnClick, and says
    // that its description changed once OnClick is done, either way.
    void setPickDescriber(std::function<QString(bool failed)> describe);

    // From this entry on, a reading shows the busy pointer until it ends.
    static constexpr int kBusyFromEntry = 101;

    // Called after each entry found while reading, with the number found so
    // far. Lets tests watch the pointer while a folder is read.
    void setReadObserver(std::function<void(int entries)> observer)
    {
        m_readObserver = std::move(observer);
    }

protected:
    void windowCreated() override;
    void userSelected(int row) override;
    void drawRowContents(QPainter& painter, const QRect& rect, int row) const override;
    int textLeft(int row) const override;

private:
    // Reads the current folder; a volume that does not answer gives no names.
    void readFileNames();
    // Makes `names` the list's entries, in order.
    void takeNames(ListedNames names);

    VectorListModel<Entry>* m_model;
    ListedNames m_names;
    std::optional<ListedNames> m_startSubfolders;
    QString m_mask = QStringLiteral("*.*");
    QByteArray m_directory;
    std::function<void(int entries)> m_readObserver;
    // The entry of the last pick, and whether its OnClick failed.
    int m_pickRow = -1;
    bool m_pickFailed = false;
};
