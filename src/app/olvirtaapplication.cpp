#include "app/olvirtaapplication.h"

#include "app/errorbox.h"
#include "platform/fonts.h"

#include <QIcon>
#include <QStyleFactory>

static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

OlvirtaApplication::OlvirtaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    initResources();
    // The classic look: two-pixel 3-D frames drawn from the palette's roles.
    setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    registerFontSubstitutes();
    setWindowIcon(QIcon(QStringLiteral(":/olvirta/olvirta.png")));
}

bool OlvirtaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorBox::report(std::current_exception());
        return true;
    }
}
