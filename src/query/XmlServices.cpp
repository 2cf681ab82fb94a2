#include "query/XmlServices.h"

#include "query/XmlLibrary.h"

namespace quintarel::xml {

XmlServices::XmlServices() {
    detail::EnsureLibraryReady();
}

XmlServices::~XmlServices() {
    xmlCleanupParser();
}

} // namespace quintarel::xml
