#include "browser/tfilelistbox.h"

#include "browser/folderio.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <string>

// The names of the list, held as plain strings: a folder may hold tens of
// thousands of pictures, far too many for one object per row.
class FileNameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_names.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
            return QVariant();
        }
        return m_names[static_cast<size_t>(index.row())];
    }

    const std::vector<QString>& names() const { return m_names; }

    void setNames(std::vector<QString> names)
    {
        beginResetModel();
        m_names = std::move(names);
        endResetModel();
    }

private:
    std::vector<QString> m_names;
};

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
    : ListBox(parent), m_model(new FileNameModel(this)), m_directory(QDir::currentPath())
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
    if (m_windowCreated) {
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
    if (m_windowCreated) {
        readFileNames();
    }
}

const std::vector<QString>& TFileListBox::Items() const
{
    return m_model->names();
}

QString TFileListBox::SelectedPath() const
{
    const int row = selectedRow();
    if (row < 0) {
        return QString();
    }
    return joinPath(m_directory, Items()[static_cast<size_t>(row)]);
}

void TFileListBox::showEvent(QShowEvent* event)
{
    ListBox::showEvent(event);
    if (!m_windowCreated) {
        m_windowCreated = true;
        readFileNames();
    }
}

void TFileListBox::readFileNames()
{
    BusyPointer busy;
    m_model->setNames({}); // the selection goes with the old names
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
    m_model->setNames(names.sorted());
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
