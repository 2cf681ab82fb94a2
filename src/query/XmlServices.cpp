#include "query/XmlServices.h"

#include "common/BackgroundTask.h"
#include "query/XmlLibrary.h"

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
