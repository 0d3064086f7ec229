// SPDX-License-Identifier: MIT
#include "browser/tdirectorylistbox.h"

#include "browser/folderio.h"
#include "browser/pictures.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "browser/vectorlistmodel.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kFirstIndent = 2;
constexpr int kIndentStep = 4;
constexpr int kPictureWidth = 16;
constexpr int kTextGap = 4;

// In the locale's alphabetical order without regard to case. Names that differ
// only in case are different folders here, so both stay, in a fixed order.
// (Sort keys would be quicker, but in the C locale they ignore the case setting.)
void sortFolderNames(std::vector<QString>& names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        if (const int c = collator.compare(a, b); c != 0) {
            return c < 0;
        }
        return a < b;
    });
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

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : ListBox(parent), m_model(new VectorListModel<Row>(this)), m_directory(QDir::currentPath())
{
    setModel(m_model);
    setItemHeight(16);
}

const std::vector<TDirectoryListBox::Row>& TDirectoryListBox::rows() const
{
    return m_model->items();
}

void TDirectoryListBox::setDirectory(const QString& folder)
{
    m_directory = enterFolder(folder);
    if (isWindowCreated()) {
        buildRows();
    }
    if (m_driveCombo != nullptr) {
        m_driveCombo->folderListMoved(m_directory);
    }
    if (m_fileList != nullptr) {
        m_fileList->setDirectory(m_directory);
    }
}

QString TDirectoryListBox::targetOf(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows().size())) {
        return QString();
    }
    if (row == 0) {
        return QStringLiteral("/");
    }
    if (row > m_currentRow) {
        return joinPath(m_directory, rows()[static_cast<size_t>(row)].text);
    }
    if (row == m_currentRow) {
        return m_directory;
    }
    // An ancestor: the current folder cut before the separator that follows it.
    const QStringList parts = m_directory.split(u'/', Qt::SkipEmptyParts);
    return QStringLiteral("/") + parts.mid(0, row).join(u'/');
}

void TDirectoryListBox::openRow(int row)
{
    const QString target = targetOf(row);
    if (target.isEmpty() || target == m_directory) {
        return;
    }
    setDirectory(target);
}

void TDirectoryListBox::buildRows()
{
    std::vector<Row> rows;
    const QStringList parts = m_directory.split(u'/', Qt::SkipEmptyParts);
    rows.push_back(
        {QStringLiteral("/"), parts.isEmpty() ? RowKind::Current : RowKind::Open, kFirstIndent});
    for (qsizetype i = 0; i < parts.size(); ++i) {
        rows.push_back({parts.at(i), i + 1 == parts.size() ? RowKind::Current : RowKind::Open,
                        kFirstIndent + kIndentStep * static_cast<int>(i + 1)});
    }
    m_currentRow = static_cast<int>(rows.size()) - 1;
    const int subfolderIndent = rows.back().indent + kIndentStep;
    const ListedNames listed = listSubfolders(QFile::encodeName(m_directory));
    std::vector<QString> names;
    names.reserve(listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        const std::string_view name = listed.at(i);
        names.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    sortFolderNames(names);
    for (QString& name : names) {
        rows.push_back({std::move(name), RowKind::Closed, subfolderIndent});
    }
    m_model->setItems(std::move(rows));
    selectRow(m_currentRow);
}

void TDirectoryListBox::windowCreated()
{
    buildRows();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        openRow(selectedRow());
        return;
    }
    ListBox::keyPressEvent(event);
}

void TDirectoryListBox::rowDoubleClicked(int row)
{
    openRow(row);
}

void TDirectoryListBox::drawRowContents(QPainter& painter, const QRect& rect, int row) const
{
    const Row& entry = rows()[static_cast<size_t>(row)];
    const QPixmap& picture = browserPicture(pictureOf(entry.kind));
    const int left = rect.left() + entry.indent;
    painter.drawPixmap(left, rect.top() + (rect.height() - picture.height()) / 2, picture);
    const int textLeft = entry.indent + kPictureWidth + kTextGap;
    painter.drawText(rect.adjusted(textLeft, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry.text);
}
