// SPDX-License-Identifier: MIT
#include "browser/tdrivecombobox.h"

#include "browser/folderio.h"
#include "browser/listbox.h"
#include "browser/pictures.h"
#include "browser/rowdelegate.h"
#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecomboboxaccessible.h"
#include "platform/failures.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr int kPictureLeft = 2;
constexpr int kTextLeft = 22; // picture width 16 plus 6
constexpr int kPictureHeight = 11;
constexpr int kVisibleEntries = 8;

BrowserPicture pictureOf(VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Removable:
        return BrowserPicture::Floppy;
    case VolumeKind::Network:
        return BrowserPicture::Network;
    case VolumeKind::Optical:
        return BrowserPicture::CdRom;
    case VolumeKind::Ram:
        return BrowserPicture::Ram;
    case VolumeKind::Fixed:
        break;
    }
    return BrowserPicture::Hard;
}

// The list's rows drawn by the box; a row whose text is cut shows it whole
// as a tooltip.
class DriveEntryDelegate : public RowDelegate {
public:
    explicit DriveEntryDelegate(TDriveComboBox* box)
        : RowDelegate(
              box,
              [box](QPainter& painter, const QStyleOptionViewItem& option, int row) {
                  box->drawEntry(painter, option.rect, row,
                                 option.state.testFlag(QStyle::State_Selected));
              },
              [box] { return box->entryHeight(); }),
          m_box(box)
    {
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid() ||
            index.row() >= m_box->volumes().size()) {
            return RowDelegate::helpEvent(event, view, option, index);
        }
        return showTextIfCut(event->globalPos(), m_box->volumes().at(index.row()).text,
                             option.rect.width() - kTextLeft, view);
    }

private:
    TDriveComboBox* m_box;
};

} // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent)
    : QComboBox(parent), m_volumeSource(mountedFileSystems), m_startFolder(currentFolder())
{
    setEditable(false);
    // Not the combo box's wheel focus: a wheel turn over the closed box
    // chooses nothing, so it must not take the keys away from another control
    // either.
    setFocusPolicy(Qt::StrongFocus);
    setMaxVisibleItems(kVisibleEntries);
    setItemDelegate(new DriveEntryDelegate(this));
    // Every choice the user makes arrives here, from the opened list or the
    // keys. It runs from the event loop, once the list has closed, and its
    // failure is reported here: it never unwinds through the signal.
    connect(
        this, &QComboBox::activated, this,
        [this](int index) { runReportingFailure([this, index] { chooseEntry(index); }); },
        Qt::QueuedConnection);
    keepChoiceSelected(this);
}

void TDriveComboBox::setDirList(TDirectoryListBox* dirList)
{
    disconnect(m_dirListMoves);
    m_dirList = dirList;
    if (m_dirList != nullptr) {
        m_dirListMoves = connect(m_dirList, &TDirectoryListBox::directoryChanged, this,
                                 &TDriveComboBox::folderListMoved);
    }
}

int TDriveComboBox::entryHeight() const
{
    return std::max(fontMetrics().height(), kPictureHeight);
}

void TDriveComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    if (!m_windowCreated) {
        m_windowCreated = true;
        runReportingFailure([this] { buildDriveList(); });
    }
}

void TDriveComboBox::buildDriveList()
{
    m_volumes = volumesOf(m_volumeSource());
    clear();
    for (const Volume& volume : m_volumes) {
        addItem(volume.text);
    }
    // The folder list has already read the same folder: nothing more to read.
    const QByteArray folder = m_dirList != nullptr ? m_dirList->Directory() : m_startFolder;
    const qsizetype index = volumeHolding(m_volumes, folder);
    m_drive = index >= 0 ? m_volumes.at(index).mountPoint : QByteArray();
    if (index >= 0) {
        m_lastFolders.insert(m_drive, folder);
    }
    setCurrentIndex(static_cast<int>(index));
}

void TDriveComboBox::chooseEntry(int index)
{
    if (index < 0 || index >= m_volumes.size()) {
        return;
    }
    const QByteArray drive = m_volumes.at(index).mountPoint;
    if (!m_drive.isEmpty() && drive == m_drive) {
        setCurrentIndex(index);
        return;
    }
    m_drive = drive;
    setCurrentIndex(index);
    if (m_dirList == nullptr) {
        return;
    }
    if (volumeHolding(m_volumes, m_dirList->Directory()) == index) {
        return; // the folder list is there already
    }
    // The folder last shown there, unless it has gone since: then the
    // volume's mount point, which is there as long as the volume is.
    QByteArray target = m_lastFolders.value(drive, drive);
    if (target != drive && folderIsGone(target)) {
        m_lastFolders.remove(drive);
        target = drive;
    }
    m_dirList->setDirectory(target);
}

void TDriveComboBox::folderListMoved(const QByteArray& folder)
{
    if (!m_windowCreated) {
        return;
    }
    // Outside every volume no entry is chosen, so that any choice moves the lists.
    const qsizetype index = volumeHolding(m_volumes, folder);
    m_drive = index >= 0 ? m_volumes.at(index).mountPoint : QByteArray();
    if (index >= 0) {
        m_lastFolders.insert(m_drive, folder);
    }
    setCurrentIndex(static_cast<int>(index));
}

void TDriveComboBox::wheelEvent(QWheelEvent* event)
{
    // A volume is chosen with the opened list or the keys only: a stray
    // scroll must not walk the lists into a failing or stalled volume.
    event->accept();
}

bool TDriveComboBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = currentIndex();
        const QString text = index >= 0 ? m_volumes.at(index).text : QString();
        if (!showTextIfCut(help->globalPos(), text, editFieldWidth() - kTextLeft, this)) {
            event->ignore();
        }
        return true;
    }
    return QComboBox::event(event);
}

int TDriveComboBox::editFieldWidth() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .width();
}

void TDriveComboBox::drawEntry(QPainter& painter, const QRect& rect, int index, bool selected) const
{
    const QPalette& colours = palette();
    painter.fillRect(
        rect, colours.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base));
    if (index < 0 || index >= m_volumes.size()) {
        return;
    }
    const Volume& volume = m_volumes.at(index);
    const QPixmap& picture = browserPicture(pictureOf(volume.kind));
    painter.drawPixmap(rect.left() + kPictureLeft,
                       rect.top() + (rect.height() - picture.height()) / 2, picture);
    painter.setPen(
        colours.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(font());
    // No mnemonic flag, so "&" shows as itself.
    painter.drawText(rect.adjusted(kTextLeft, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, volume.text);
}

void TDriveComboBox::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    // The chosen entry inside the closed box; highlighted while the box has
    // the keyboard focus, with the focus rectangle around it.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int top = field.top() + (field.height() - entryHeight()) / 2;
    const QRect entry(field.left(), top, field.width(), entryHeight());
    drawEntry(painter, entry, currentIndex(), hasFocus());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = entry;
        focus.backgroundColor = palette().color(QPalette::Active, QPalette::Highlight);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
