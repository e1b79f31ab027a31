// eventdash-client: the desktop window that loads the AI modules of its plug-in folder.
#include "ClientApp.h"

int main(int argc, char** argv)
{
    return EventDashClient::runClient(argc, argv);
}
