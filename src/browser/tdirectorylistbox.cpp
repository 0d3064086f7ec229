// SPDX-License-Identifier: MIT
#include "browser/tdirectorylistbox.h"

#include "browser/folderio.h"
#include "browser/nameorder.h"
#include "browser/pictures.h"
#include "browser/tdirectorylistboxaccessible.h"
#include "browser/tfilelistbox.h"
#include "browser/vectorlistmodel.h"
#include "platform/displaytext.h"
#include "platform/failures.h"
#include "platform/ioerrors.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <iterator>

namespace {

// Pixels. In /home/user the picture of "/" starts at 2, home at 6, user at 10 and each subfolder
// at 14; the text follows 16 + 4 further right, so that of "/" starts at 22.
constexpr int kFirstIndent = 2;
constexpr int kIndentStep = 4;
constexpr int kPictureWidth = 16;
constexpr int kTextGap = 4;

// In the same order as the file list's names. Names that differ only in case
// are different folders here, so both stay.
void sortFolderRows(std::vector<TDirectoryListBox::Row>& rows)
{
    NameOrder().sort(
        rows, [](const TDirectoryListBox::Row& row) -> const QString& { return row.text; },
        [](const TDirectoryListBox::Row& row) { return QByteArrayView(row.name); });
}

BrowserPicture pictureOf(TDirectoryListBox::RowKind kind)
{
    switch (kind) {
    case TDirectoryListBox::RowKind::Open:
        return BrowserPicture::OpenFolder;
    case TDirectoryListBox::RowKind::Current:
        return BrowserPicture::CurrentFolder;
    case TDirectoryListBox::RowKind::Closed:
        break;
    }
    return BrowserPicture::ClosedFolder;
}

} // namespace

// Only the folder is known at this point; the rows stay empty until windowCreated or a later
// setDirectory builds them.
TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : ListBox(parent), m_model(new VectorListModel<Row>(this)), m_directory(currentFolder())
{
    setModel(m_model);
    m_model->setDescriber(describeFolderRow);
    setItemHeight(16);
}

const std::vector<TDirectoryListBox::Row>& TDirectoryListBox::rows() const
{
    return m_model->items();
}

void TDirectoryListBox::setDirectory(const QByteArray& folder)
{
    // One reading for both lists, before anything changes: a volume that
    // answers the check but not the listing (a share whose server has gone
    // while its attributes are still cached) fails as a drive that is not
    // ready, after one wait, and the rows stay as they were.
    FolderWanted wanted;
    if (m_fileList != nullptr) {
        wanted = m_fileList->wantedOnChange();
    }
    wanted.subfolders = isWindowCreated();
    FolderSnapshot read = readFolder(folder, wanted);
    m_directory = read.folder;
    if (isWindowCreated()) {
        buildRows(read.subfolders);
    }
    emit directoryChanged(m_directory);
    if (m_fileList != nullptr) {
        m_fileList->showFolder(std::move(read));
    }
}

// Empty for a row out of range, -1 included. In /home/user, row 0 gives "/", row 1 "/home", row 2
// the folder itself, and a subfolder docs at row 3 "/home/user/docs".
QByteArray TDirectoryListBox::targetOf(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows().size())) {
        return QByteArray();
    }
    if (row == 0) {
        return QByteArray("/");
    }
    if (row > m_currentRow) {
        return joinPath(m_directory, rows()[static_cast<size_t>(row)].name);
    }
    if (row == m_currentRow) {
        return m_directory;
    }
    // An ancestor: the current folder cut before the separator that follows it.
    QByteArray target;
    // Starts at 1 because the name of row 0 is itself "/" and would double the separator. The
    // names are the system's bytes, not the shown text, so the path stays exact.
    for (int k = 1; k <= row; ++k) {
        target += '/' + rows()[static_cast<size_t>(k)].name;
    }
    return target;
}

void TDirectoryListBox::openRow(int row)
{
    const QByteArray target = targetOf(row);
    // No selection, or the folder already open, does nothing; opening the current row doesn't read
    // it again.
    if (target.isEmpty() || target == m_directory) {
        return;
    }
    setDirectory(target);
}

void TDirectoryListBox::buildRows(const ListedNames& listed)
{
    std::vector<Row> rows;
    // Splitting "/home/user" gives an empty first part, and "/" gives only empty parts, which
    // leaves `names` empty and makes the root the current row.
    const QList<QByteArray> parts = m_directory.split('/');
    QList<QByteArray> names;
    for (const QByteArray& part : parts) {
        if (!part.isEmpty()) {
            names.append(part);
        }
    }
    rows.push_back({QStringLiteral("/"), QByteArray("/"),
                    names.isEmpty() ? RowKind::Current : RowKind::Open, kFirstIndent});
    for (qsizetype i = 0; i < names.size(); ++i) {
        rows.push_back({displayText(names.at(i)), names.at(i),
                        i + 1 == names.size() ? RowKind::Current : RowKind::Open,
                        kFirstIndent + kIndentStep * static_cast<int>(i + 1)});
    }
    // Taken before the subfolders are added, while the last row is still the current folder: 2 for
    // /home/user. targetOf relies on every later row being a subfolder.
    m_currentRow = static_cast<int>(rows.size()) - 1;
    const int subfolderIndent = rows.back().indent + kIndentStep;
    std::vector<Row> subfolders;
    subfolders.reserve(listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        // Copies the bytes, so the row doesn't depend on the listing staying alive.
        const QByteArray name(listed.at(i).data(), static_cast<qsizetype>(listed.at(i).size()));
        subfolders.push_back({displayText(name), name, RowKind::Closed, subfolderIndent});
    }
    // Only the subfolders are sorted; the path above them must keep its order from the root down.
    sortFolderRows(subfolders);
    std::move(subfolders.begin(), subfolders.end(), std::back_inserter(rows));
    m_model->setItems(std::move(rows));
    // Comes after setItems, because the number refers to the new rows.
    selectRow(m_currentRow);
}

void TDirectoryListBox::windowCreated()
{
    // At start-up a volume that does not answer shows its folder without
    // subfolders, and no message. The file list, shown first, has read them.
    std::optional<ListedNames> subfolders;
    if (m_fileList != nullptr) {
        subfolders = m_fileList->takeStartSubfolders(m_directory);
    }
    if (!subfolders) {
        subfolders = listSubfolders(m_directory);
    }
    buildRows(subfolders.value_or(ListedNames()));
}

// Enter is accepted even when it opens nothing, so it doesn't travel on to the parent widget. A
// failure is reported inside the handler instead of being thrown through Qt's event dispatch.
void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        runReportingFailure([this] { openRow(selectedRow()); });
        return;
    }
    ListBox::keyPressEvent(event);
}

void TDirectoryListBox::rowDoubleClicked(int row)
{
    runReportingFailure([this, row] { openRow(row); });
}

// `row` must exist, as there is no range check. An indent of 10 puts the text at 30.
int TDirectoryListBox::textLeft(int row) const
{
    return rows()[static_cast<size_t>(row)].indent + kPictureWidth + kTextGap;
}

void TDirectoryListBox::drawRowContents(QPainter& painter, const QRect& rect, int row) const
{
    const Row& entry = rows()[static_cast<size_t>(row)];
    const QPixmap& picture = browserPicture(pictureOf(entry.kind));
    const int left = rect.left() + entry.indent;
    // Centred in the row: a picture 15 high in a row of 20 starts 2 pixels down.
    painter.drawPixmap(left, rect.top() + (rect.height() - picture.height()) / 2, picture);
    // Only the left edge moves in. Without a mnemonic flag, "&" in a folder name is drawn as it
    // is.
    painter.drawText(rect.adjusted(textLeft(row), 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry.text);
}
