#include "app/errorbox.h"
#include "app/olvirtaapplication.h"
#include "app/startup.h"

int main(int argc, char** argv)
{
    OlvirtaApplication app(argc, argv);
    try {
        return runOlvirta(app);
    } catch (...) {
        reportStartupFailure(ErrorBox::messageOf(std::current_exception()));
        return 1;
    }
}
