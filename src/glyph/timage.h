#pragma once

#include <QWidget>

// The preview image: shows its picture unscaled from its top-left corner.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
};
