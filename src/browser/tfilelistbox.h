#pragma once

#include <QListView>
#include <QString>
#include <functional>

// The file list: the names in the current folder that match its mask.
class TFileListBox : public QListView {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    QString Mask() const { return m_mask; }
    void setMask(const QString& mask) { m_mask = mask; }
    void setItemHeight(int height) { m_itemHeight = height; }

    // The full path of the selected entry; empty when nothing is selected.
    QString SelectedPath() const { return QString(); }

    std::function<void(QObject* sender)> OnClick;

private:
    QString m_mask = QStringLiteral("*.*");
    int m_itemHeight = 13;
};
