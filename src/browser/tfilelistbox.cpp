// SPDX-License-Identifier: MIT
#include "browser/tfilelistbox.h"

#include "browser/folderio.h"
#include "browser/nameorder.h"
#include "browser/vectorlistmodel.h"
#include "platform/displaytext.h"
#include "platform/failures.h"
#include "platform/ioerrors.h"

#include <QApplication>
#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The busy pointer from the moment it is switched on until the reading ends,
// however it ends.
class BusyPointer {
public:
    BusyPointer() = default;
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    ~BusyPointer()
    {
        if (m_on) {
            QApplication::restoreOverrideCursor();
        }
    }
    void switchOn()
    {
        if (!m_on) {
            m_on = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }

private:
    bool m_on = false;
};

// The entries of `names`, in the order of the names.
std::vector<TFileListBox::Entry> sortedEntries(const ListedNames& names)
{
    auto bytesOf = [&names](uint32_t index) {
        const std::string_view name = names.at(index);
        return QByteArrayView(name.data(), static_cast<qsizetype>(name.size()));
    };
    std::vector<TFileListBox::Entry> entries;
    entries.reserve(names.size());
    for (uint32_t index = 0; index < names.size(); ++index) {
        entries.push_back({displayText(bytesOf(index)), index});
    }
    NameOrder().sort(
        entries, [](const TFileListBox::Entry& entry) -> const QString& { return entry.text; },
        [&bytesOf](const TFileListBox::Entry& entry) { return bytesOf(entry.name); });
    return entries;
}

// Empties `names` and frees what it held at once. A list assigned over would
// keep its text buffer as spare room when the one assigned has none of its own
// (an empty folder's), holding a large folder's names after it is left.
void freeNames(ListedNames& names)
{
    const ListedNames freed = std::move(names);
}

} // namespace

TFileListBox::TFileListBox(QWidget* parent)
    : ListBox(parent), m_model(new VectorListModel<Entry>(this)), m_directory(currentFolder())
{
    setModel(m_model);
    setItemHeight(13);
}

void TFileListBox::setMask(const QString& mask)
{
    if (mask == m_mask) {
        return;
    }
    m_mask = mask;
    if (isWindowCreated()) {
        readFileNames();
    }
}

void TFileListBox::setDirectory(const QByteArray& folder)
{
    // Names on this system differ by case, so folders are compared exactly.
    if (folder == m_directory) {
        return;
    }
    showFolder(readFolder(folder, wantedOnChange()));
}

FolderWanted TFileListBox::wantedOnChange() const
{
    FolderWanted wanted;
    if (isWindowCreated()) {
        wanted.files = NameMask(m_mask);
    }
    return wanted;
}

void TFileListBox::showFolder(FolderSnapshot snapshot)
{
    if (snapshot.folder == m_directory) {
        return;
    }
    // Should taking the names fail, the list stays in its folder.
    if (isWindowCreated()) {
        takeNames(std::move(snapshot.files));
    }
    m_directory = std::move(snapshot.folder);
    m_startSubfolders.reset();
    changeWorkingFolder(m_directory);
}

std::optional<ListedNames> TFileListBox::takeStartSubfolders(const QByteArray& folder)
{
    std::optional<ListedNames> taken;
    if (folder == m_directory) {
        taken.swap(m_startSubfolders);
    }
    m_startSubfolders.reset();
    return taken;
}

void TFileListBox::setPickDescriber(std::function<QString(bool failed)> describe)
{
    if (!describe) {
        m_model->setDescriber(nullptr);
        return;
    }
    m_model->setDescriber([this, describe = std::move(describe)](const Entry& entry) {
        const int row = static_cast<int>(&entry - Items().data());
        const bool picked = row == m_pickRow && row == ItemIndex();
        return picked ? describe(m_pickFailed) : QString();
    });
}

const std::vector<TFileListBox::Entry>& TFileListBox::Items() const
{
    return m_model->items();
}

QByteArray TFileListBox::ItemName(int row) const
{
    if (row < 0 || row >= static_cast<int>(Items().size())) {
        return QByteArray();
    }
    const std::string_view name = m_names.at(Items()[static_cast<size_t>(row)].name);
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

QByteArray TFileListBox::SelectedPath() const
{
    const int row = selectedRow();
    if (row < 0) {
        return QByteArray();
    }
    return joinPath(m_directory, ItemName(row));
}

void TFileListBox::windowCreated()
{
    // The start folder's subfolders come with its names, read once, for the
    // folder list that shows them next.
    std::optional<FolderSnapshot> read = listFolder(m_directory, {true, NameMask(m_mask)});
    m_startSubfolders = read ? std::move(read->subfolders) : ListedNames();
    takeNames(read ? std::move(read->files) : ListedNames());
}

void TFileListBox::readFileNames()
{
    // A volume that does not answer in time gives an empty list, without a
    // message, as a folder that cannot be listed does.
    takeNames(listPlainFiles(m_directory, NameMask(m_mask)).value_or(ListedNames()));
}

void TFileListBox::takeNames(ListedNames names)
{
    BusyPointer busy;
    // The names came from a call of their own, bounded in time; they are
    // taken into the list one by one, the busy pointer from the 101st on.
    // The old names stay until the new ones are all in hand.
    for (size_t taken = 1; taken <= names.size(); ++taken) {
        if (taken == kBusyFromEntry) {
            busy.switchOn();
        }
        if (m_readObserver) {
            m_readObserver(static_cast<int>(taken));
        }
    }
    std::vector<Entry> entries = sortedEntries(names);
    m_model->setItems({}); // the selection goes with the old names
    freeNames(m_names);
    m_names = std::move(names);
    m_model->setItems(std::move(entries));
}

void TFileListBox::userSelected(int /*row*/)
{
    if (!OnClick) {
        return;
    }
    m_pickRow = ItemIndex();
    m_pickFailed = true; // until OnClick has returned
    runReportingFailure([this] {
        // Said once the pick ends, either way, before a failure is reported.
        const auto described = qScopeGuard([this] { rowDescriptionChanged(m_pickRow); });
        OnClick(this);
        m_pickFailed = false;
    });
}

int TFileListBox::textLeft(int /*row*/) const
{
    return 2;
}

void TFileListBox::drawRowContents(QPainter& painter, const QRect& rect, int row) const
{
    painter.drawText(rect.adjusted(textLeft(row), 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     Items()[static_cast<size_t>(row)].text);
}
