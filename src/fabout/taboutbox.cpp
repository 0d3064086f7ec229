#include "fabout/taboutbox.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Olvirta Hakkında..."));
    setFixedSize(343, 266);
}

void TAboutBox::FormCreate(QObject* /*Sender*/) {}
