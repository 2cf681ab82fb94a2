#include "xml/XmlServices.h"

#include "common/BackgroundTask.h"
#include "xml/ParserSetup.h"

namespace quintarel::xml {

XmlServices::XmlServices() {
    detail::EnsureLibraryReady();
}

XmlServices::~XmlServices() {
    // Work that was let go (a cancelled run) may still be inside the library.
    if (BackgroundTasksRunning() == 0)
        xmlCleanupParser();
}

} // namespace quintarel::xml
