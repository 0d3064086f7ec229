// SPDX-License-Identifier: MIT
#include "browser/tfilelistbox.h"

#include "browser/folderio.h"
#include "browser/vectorlistmodel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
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

// The names found while reading, kept as listed in one buffer: no allocation
// per name, and a sort that moves small records only.
class ListedNames {
public:
    void add(std::string_view name)
    {
        m_entries.push_back(
            {static_cast<uint32_t>(m_bytes.size()), static_cast<uint32_t>(name.size())});
        m_bytes.append(name);
    }

    size_t size() const { return m_entries.size(); }

    // Sorted alphabetically without regard to case, as text.
    std::vector<QString> sorted()
    {
        std::sort(m_entries.begin(), m_entries.end(), [this](const Entry& a, const Entry& b) {
            return compareNamesWithoutCase(view(a), view(b)) < 0;
        });
        std::vector<QString> names;
        names.reserve(m_entries.size());
        for (const Entry& entry : m_entries) {
            names.push_back(QString::fromUtf8(m_bytes.data() + entry.offset, entry.length));
        }
        return names;
    }

private:
    struct Entry {
        uint32_t offset;
        uint32_t length;
    };

    std::string_view view(const Entry& entry) const
    {
        return std::string_view(m_bytes).substr(entry.offset, entry.length);
    }

    std::string m_bytes;
    std::vector<Entry> m_entries;
};

} // namespace

TFileListBox::TFileListBox(QWidget* parent)
    : ListBox(parent), m_model(new VectorListModel<QString>(this)), m_directory(QDir::currentPath())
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

void TFileListBox::setDirectory(const QString& folder)
{
    // Names on this system differ by case, so folders are compared exactly.
    if (folder == m_directory) {
        return;
    }
    m_directory = enterFolder(folder);
    if (isWindowCreated()) {
        readFileNames();
    }
}

const std::vector<QString>& TFileListBox::Items() const
{
    return m_model->items();
}

QByteArray TFileListBox::SelectedPath() const
{
    const int row = selectedRow();
    if (row < 0) {
        return QByteArray();
    }
    return QFile::encodeName(joinPath(m_directory, Items()[static_cast<size_t>(row)]));
}

void TFileListBox::windowCreated()
{
    readFileNames();
}

void TFileListBox::readFileNames()
{
    BusyPointer busy;
    m_model->setItems({}); // the selection goes with the old names
    ListedNames names;
    listPlainFiles(m_directory, NameMask(m_mask), [&](std::string_view name) {
        names.add(name);
        if (names.size() == kBusyFromEntry) {
            busy.switchOn();
        }
        if (m_readObserver) {
            m_readObserver(static_cast<int>(names.size()));
        }
    });
    m_model->setItems(names.sorted());
}

void TFileListBox::userSelected(int /*row*/)
{
    if (OnClick) {
        OnClick(this);
    }
}

void TFileListBox::drawRowContents(QPainter& painter, const QRect& rect, int row) const
{
    constexpr int kTextLeft = 2;
    painter.drawText(rect.adjusted(kTextLeft, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     Items()[static_cast<size_t>(row)]);
}
